/*
 * Builds the first row of an entry page as stacked blocks inside contentView: author, description,
 * pictures, rating, judges' remark, featured comment and separator. setWorkDetailData clears and
 * refills each block from a WorkDetailData and stores each block's height in a *Constraint field.
 * layoutSubviews then stacks the blocks top to bottom by those heights. getCellHeight is a static
 * rule that recomputes the same heights without a cell, so a change to one block's height has to
 * be made in both places. Author and picture taps go to the weakly held host, the featured
 * comment's like goes to ZpApiForThemeUtil, and a tap on a stopped rating panel posts
 * "cantPingFeng".
 */
#include "activities/MyWorkTableViewCell.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "activities/EntryRowParts.h"
#include "activities/MyWorkTableViewHost.h"
#include "activities/startPointView.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/ZingboFont.h"
#include "model/WorkDetailData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebImage.h"
#include "posts/PostTapCarriers.h"
#include "service/ZpApiForThemeUtil.h"

namespace {

// Colour of the featured comment's nickname and "说:" prefix.
const gfx::Color kEntryRowCoral = gfx::Color::fromRGB255(247, 114, 110);

using activities::entryRowCategory;
using activities::entryRowPictureHeight;
using activities::entryRowWidth;

// A missing value and an empty string both count as no text.
bool entryRowHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

double entryRowMeasure(const std::string& text, const gfx::Font& font, double width) {
    return activities::entryRowTextHeight(text, font, width);
}

// Only a non-empty JSON array counts; null, other JSON types or an empty array hide the remark
// block.
bool entryRowHasList(const std::shared_ptr<nlohmann::json>& list) { return list && list->is_array() && !list->empty(); }

// Callers check entryRowHasList first; this reads "content" of the first opinion only.
std::string entryRowFirstRemark(const WorkDetailData& e) {
    const nlohmann::json& first = (*e.opinion_list)[0];
    return base::stringValue(first, "content");
}

// The featured comment shows only when ifShowShen is exactly "0"; a missing ifShowShen hides it.
bool entryRowShowsFeatured(const WorkDetailData& e) {
    return e.ifShowShen.value_or("") == "0" && entryRowHasText(e.content_hot);
}

// The featured comment as the rule measures it (full-width colon) and as the row shows it.
std::string entryRowFeaturedMeasureText(const WorkDetailData& e) {
    return e.nickName_hot.value_or("") + " 说：" + e.content_hot.value_or("");
}
std::string entryRowFeaturedShownText(const WorkDetailData& e) {
    return e.nickName_hot.value_or("") + " 说:" + e.content_hot.value_or("");
}

}  // namespace

MyWorkTableViewCell::MyWorkTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    activities::addEntryRowAuthorViews(*contentView(), {15, 13, 36, 36}, backView, authorView, authorImageView, authorName,
                                       createTime);
    moreBtn = std::make_shared<ui::Button>();
    moreBtn->titleLabel()->setFont(gfx::Font::system(20));
    moreBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    authorView->addSubview(moreBtn);
    activities::addEntryRowBodyViews(*contentView(), descriptionView, descriptionLabel, picBackView);
    starView = std::make_shared<ui::View>();
    contentView()->addSubview(starView);
    commentView = std::make_shared<ui::View>();
    contentView()->addSubview(commentView);
    shenhuifuView = std::make_shared<ui::View>();
    contentView()->addSubview(shenhuifuView);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(colorWithHex(0xEFEFF4));
    contentView()->addSubview(lineView);
}

MyWorkTableViewCell::~MyWorkTableViewCell() = default;

// Adds up the block heights. Example: no description gives 61.1, work_status 2 gives 50, no remark
// 0.1, no featured comment 5 and ifComment true 5, so the row is 121.2 plus the picture height.
double MyWorkTableViewCell::getCellHeight(ui::TableView*, const WorkDetailData& e, bool ingComment) {
    const double w = entryRowWidth();
    // A description is measured at width w - 60, then 15 and the author height are added; without
    // one the value is 61.1.
    const double a = entryRowHasText(e.description_art)
                         ? entryRowMeasure(*e.description_art, getFont(1), w - 60) + 15 + kAuthorHeight
                         : 61.1;
    const double p = entryRowPictureHeight(e, w, true);
    const double s = e.work_status == 2 ? 50 : e.work_status == 1 ? (ingComment ? 200 : 150) : 0.1;
    // Text measured at width w - 100, plus 70 for the avatar row and margins; processCommendCell
    // draws the text under that row.
    const double r = entryRowHasList(e.opinion_list)
                         ? entryRowMeasure(entryRowFirstRemark(e), getFont(1), w - 100) + 15 + 35 + 5 + 15
                         : 0.1;
    // The setter stores only the measured part. The extra 40 here makes room for the bubble, which
    // processShenhuifuCell draws at y 25 with height x + 25, past shenhuifuView's height.
    const double f = entryRowShowsFeatured(e)
                         ? entryRowMeasure(entryRowFeaturedMeasureText(e), gfx::Font::system(15), w - 125) + 40
                         : 5;
    // 5 when ifComment is true. Otherwise 30, the band that holds the "最新评论(0)" label.
    const double l = e.ifComment ? 5 : 30;
    return r + (a + p + s + f + l);
}

void MyWorkTableViewCell::setWorkDetailData(const std::shared_ptr<WorkDetailData>& data, bool ifShowlalapiao) {
    data_ = data;
    // Null data returns after storing it, so the previous subviews stay in place.
    if (!data) return;
    const WorkDetailData& e = *data;
    const double w = entryRowWidth();

    // Author.
    authorHeightConstrait = kAuthorHeight;
    authorView->setUserInteractionEnabled(true);
    // Held weakly, so taps after the host is gone do nothing.
    std::weak_ptr<MyWorkTableViewHost> host = themeDetail_pvc;
    // The returned tap is kept in authorTap_ and passed back on the next fill.
    authorTap_ = activities::fillEntryAuthor(
        e, *authorImageView, *authorName, *createTime, authorTap_,
        [host](TapAuthor& tap) {
            if (auto h = host.lock()) h->tapAuthorAction(tap);
        },
        std::static_pointer_cast<MyWorkTableViewCell>(shared_from_this()));

    // Description.
    activities::fillEntryDescription(*descriptionLabel, e, w, descriptionLabelConstrait, descriptionHeightConstraint);

    // Pictures.
    activities::removeAllSubviews(*picBackView);
    // Type 4 shows one picture and type 6 a sized image or grid; other types leave the block
    // empty, but its height still comes from entryRowPictureHeight.
    if (e.type == 4) {
        processWorkDetailCell(*this, e);
    } else if (e.type == 6) {
        processMutableImageCell(*this, e);
    }
    picHeightContraint = entryRowPictureHeight(e, w, false);

    // Rating block.
    activities::removeAllSubviews(*starView);
    // Dropped so a row that is now ended or not rated keeps no panel from before.
    starPanel.reset();
    // Set before processStarCell, which reads it to size the running-activity panel.
    starHeightConstraint = e.work_status == 2 ? 50 : e.work_status == 1 ? (ifShowlalapiao ? 200 : 150) : 0.1;
    processStarCell(*this, e, ifShowlalapiao);

    // Judges' remark.
    activities::removeAllSubviews(*commentView);
    if (entryRowHasList(e.opinion_list)) {
        processCommendCell(*this, e);
        commentHeightConstraint = entryRowMeasure(entryRowFirstRemark(e), getFont(1), w - 100) + 15 + 35 + 5 + 15;
    } else {
        // With no remark the block collapses to 0.
        commentHeightConstraint = 0;
    }

    // Featured comment.
    activities::removeAllSubviews(*shenhuifuView);
    if (entryRowShowsFeatured(e)) {
        processShenhuifuCell(*this, e);
        shenhuifuHeightConstraint = entryRowMeasure(entryRowFeaturedMeasureText(e), gfx::Font::system(15), w - 125);
    } else {
        shenhuifuHeightConstraint = 0;
    }

    // Separator.
    activities::removeAllSubviews(*lineView);
    // With ifComment false, a 30-high band with a fixed "最新评论(0)" label is added at the foot of
    // the row.
    if (e.ifComment) {
        lineHeightConstraint = 5;
    } else {
        lineHeightConstraint = 30;
        auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, w, 30});
        label->setTextColor(colorWithHex(0x898989));
        label->setFont(gfx::Font::system(12));
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setText("   最新评论(0)");
        lineView->addSubview(label);
    }
    // Forces layout now so frames follow the new heights at once.
    setNeedsLayout();
    layoutIfNeeded();
}

// Adds the picture at index to picBackView through the helper; a tap reaches the host's
// showPicOfAllScreen only while the host still exists.
std::shared_ptr<ui::ImageView> MyWorkTableViewCell::pictureView(const WorkDetailData& data, size_t index,
                                                                 const gfx::Rect& frame) {
    std::weak_ptr<MyWorkTableViewHost> host = themeDetail_pvc;
    return activities::addEntryPicture(*picBackView, data, data_, index, frame, [host](PicDetailAllOfScreenTap& tap) {
        if (auto h = host.lock()) h->showPicOfAllScreen(tap);
    });
}

// Type 4 shows only the first picture, (w - 60) wide and (w - 30) high; an empty list shows
// nothing.
void MyWorkTableViewCell::processWorkDetailCell(MyWorkTableViewCell&, const WorkDetailData& data) {
    if (data.picList.empty()) return;
    const double w = entryRowWidth();
    pictureView(data, 0, {15, 0, w - 60, w - 30});
}

void MyWorkTableViewCell::processMutableImageCell(MyWorkTableViewCell&, const WorkDetailData& data) {
    const double w = entryRowWidth();
    // The layout follows file_count, not the size of picList.
    const int64_t n = data.file_count;
    auto styled = [](const std::shared_ptr<ui::ImageView>& image) {
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
    };
    // With no files the block gets near-zero bounds and no image.
    if (n == 0) {
        picBackView->setBounds({0, 0, w - 40, 0.1});
        return;
    }
    if (n == 1) {
        if (data.picList.empty()) return;
        // With w = 375, side is 251.25. overSize 0 gives a square, 1 a wide picture 157.03 high,
        // -1 a tall one of the same ratio; any other value shows nothing.
        const double side = (w - 40) * 0.75;
        std::shared_ptr<ui::ImageView> image;
        switch (data.picList.front()->overSize) {
        case 0: image = pictureView(data, 0, {15, 0, side, side}); break;
        case 1: image = pictureView(data, 0, {15, 0, side, side * 0.625}); break;
        case -1: image = pictureView(data, 0, {15, 0, side * 0.625, side}); break;
        default: return;
        }
        styled(image);
        if (data.picList.front()->overSize != 0) activities::addLongPictureMark(*image);
        return;
    }
    // A list shorter than file_count shows the pictures it has.
    const double s = (w - 40 - 14) / 3;
    // A negative count becomes 0 and shows nothing; the count is also capped at the list size.
    const size_t shown = std::min(static_cast<size_t>(std::max<int64_t>(n, 0)), data.picList.size());
    for (size_t i = 0; i < shown; ++i) {
        const int64_t over = data.picList[i]->overSize;
        // A picture with an unknown overSize is skipped, and its grid slot stays empty because
        // positions come from i.
        if (over != 0 && over != 1 && over != -1) continue;
        auto image = pictureView(data, i,
                                 {15 + static_cast<double>(i % 3) * (s + 7), static_cast<double>(i / 3) * (s + 7), s, s});
        styled(image);
        if (over != 0) activities::addLongPictureMark(*image);
    }
}

void MyWorkTableViewCell::processStarCell(MyWorkTableViewCell&, const WorkDetailData& data, bool ifShowlalapiao) {
    const double w = entryRowWidth();
    if (data.work_status == 2) {
        // Ended activity: a total button and three category buttons, each a quarter of w - 60
        // wide, 48 high and 10 apart.
        const double bw = (w - 60) * 0.25;
        starBtnView = std::make_shared<PicAndNumButton>(gfx::Rect{10, 0, bw, 48});
        starBtnView->titleLabel()->setFont(gfx::Font::system(17));
        int64_t total = 0;
        // The total is the sum of the three category scores, shown as a 32-bit integer.
        for (size_t i = 0; i < 3; ++i) total += WorkDetailData::categoryScore(entryRowCategory(data, i));
        starBtnView->setImageWithTitle(gfx::Image{}, std::to_string(static_cast<int32_t>(total)), ui::ControlStateNormal);
        starBtnView->setTitleColor(colorWithHex(0xF57B6E), ui::ControlStateNormal);
        // The star is centred vertically on the total button and added before it, so the button is
        // drawn above the star.
        star_like = std::make_shared<ui::ImageView>(gfx::Rect{20, starBtnView->frame().midY() - 10, 20, 20});
        star_like->setImage(gfx::Image::named("selected_star"));
        starView->addSubview(star_like);
        starView->addSubview(starBtnView);
        // Maps category index 0, 1 and 2 to brainBtnView, subjectBtnView and beautifyBtnView.
        std::shared_ptr<PicAndNumButton>* slots[] = {&brainBtnView, &subjectBtnView, &beautifyBtnView};
        double x = starBtnView->frame().maxX() + 10;
        for (size_t i = 0; i < 3; ++i) {
            const nlohmann::json& category = entryRowCategory(data, i);
            auto button = std::make_shared<PicAndNumButton>(gfx::Rect{x, 0, bw, 48});
            button->setButtonWithTitle(base::stringValue(category, "name"),
                                       std::to_string(WorkDetailData::categoryScore(category)), ui::ControlStateNormal);
            // Disabled, so the category buttons only display scores.
            button->setEnabled(false);
            starView->addSubview(button);
            *slots[i] = button;
            x = button->frame().maxX() + 10;
        }
        return;
    }
    // Any status other than 1 or 2 leaves the rating block empty.
    if (data.work_status != 1) return;
    const double block = starHeightConstraint;
    auto panel = std::make_shared<startPointView>(
        ifShowlalapiao ? gfx::Rect{0, 10, w, block - 70} : gfx::Rect{0, 10, w, block});
    // workClose is true only when comeFrom is exactly "myWork".
    panel->workClose = comeFrom.value_or("") == "myWork";
    panel->ifShowScore = stopStar;
    panel->ifStopPin = stopStar;
    // When scoring is stopped, a tap on the panel posts the notification instead.
    if (stopStar) {
        std::weak_ptr<MyWorkTableViewCell> self = std::static_pointer_cast<MyWorkTableViewCell>(shared_from_this());
        panel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
            if (auto row = self.lock()) row->pushNotification();
        }));
    }
    if (ifShowlalapiao) {
        auto canvass = std::make_shared<ui::Button>(gfx::Rect{w / 2 - 50, panel->frame().maxY() + 10, 100, 40});
        canvass->setBackgroundColor(colorWithHex(0xF57B6E));
        canvass->setTitle("拉拉票呀", ui::ControlStateNormal);
        canvass->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        canvass->layer()->setCornerRadius(10);
        canvass->setClipsToBounds(true);
        starView->addSubview(canvass);
    }
    starView->addSubview(panel);
    panel->makeStarWith(data);
    starPanel = panel;
}

void MyWorkTableViewCell::processCommendCell(MyWorkTableViewCell&, const WorkDetailData& data) {
    // Only the first opinion is shown.
    const nlohmann::json& first = (*data.opinion_list)[0];
    auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{25, 5, 35, 35});
    avatar->setBackgroundColor(gfx::Color::clear());
    Helper::setLayerCornerRadius(avatar.get(), 35.0 / 2);
    ui::setImageWithURL(*avatar, base::stringValue(first, "avatar"), gfx::Image{});
    commentView->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(gfx::Rect{avatar->frame().maxX() + 5, avatar->frame().minY(), 200, 20});
    name->setTextColor(gfx::Color::lightGray());
    name->setFont(gfx::Font::system(13));
    name->setText(base::stringValue(first, "nickname"));
    commentView->addSubview(name);
    const std::string content = base::stringValue(first, "content");
    auto remark = std::make_shared<ui::Label>();
    remark->setNumberOfLines(0);
    remark->setFont(gfx::Font::system(13));
    remark->setTextColor(gfx::Color::white());
    remark->setBackgroundColor(colorWithHex(0xF57B6E));
    remark->layer()->setCornerRadius(5);
    remark->setClipsToBounds(true);
    // The two leading spaces pad the text inside the coral bubble.
    remark->setText("  " + content);
    const double x = name->frame().minX() + 5;
    const double y = name->frame().maxY() + 5;
    // Text longer than 9 UTF-16 units wraps at width 200 with its measured height plus 10; shorter
    // text gets a single-line bubble sized to the text plus 10 each way. Neither measures the two
    // spaces.
    if (base::utf16Length(content) > 9) {
        remark->setFrame({x, y, 200, entryRowMeasure(content, getFont(1), 200) + 10});
    } else {
        const gfx::Size one = gfx::TextMeasurer::current()->boundingSize(content, gfx::Font::system(13), 1e9, 1);
        remark->setFrame({x, y, one.width + 10, one.height + 10});
    }
    // A 5 × 5 mark placed 4 points left of the bubble's top-left corner.
    auto mark = std::make_shared<ui::ImageView>(gfx::Rect{remark->frame().minX() - 4, remark->frame().minY(), 5, 5});
    mark->setImage(gfx::Image::named("remark"));
    commentView->addSubview(mark);
    commentView->addSubview(remark);
}

void MyWorkTableViewCell::processShenhuifuCell(MyWorkTableViewCell&, const WorkDetailData& data) {
    const double w = entryRowWidth();
    const std::string text = entryRowFeaturedShownText(data);
    // Height of the shown text at width w - 125, used for both the background and the label.
    const double x = entryRowMeasure(text, gfx::Font::system(15), w - 125);
    auto background = std::make_shared<ui::ImageView>(gfx::Rect{25, 25, w - 60, x + 25});
    background->setImage(gfx::Image::named("com_topic.png"));
    background->setUserInteractionEnabled(true);
    shenhuifuView->addSubview(background);
    auto label = std::make_shared<ui::Label>(gfx::Rect{25, 5, w - 125, x + 10});
    label->setNumberOfLines(0);
    label->setTextColor(gfx::Color::lightGray());
    gfx::AttributedString styled(text, getFontMiddle(1), gfx::Color::lightGray());
    const std::size_t coloured =
        std::min(styled.length(), base::utf16Length(data.nickName_hot.value_or("")) + 3);
    styled.addColor(kEntryRowCoral, {0, coloured});
    label->setAttributedText(styled);
    background->addSubview(label);
    // Carries data_, so comLikeBtn finds the entry through the button itself, not through the
    // cell.
    auto like = std::make_shared<PicAndNumButton>(gfx::Rect{w - 90, x / 2, 25, 25});
    like->workDetailData = data_;
    like->setImage(gfx::Image::named(data.is_liked_comment_hot ? "comLiked_btn.png" : "comLike_btn.png"),
                   ui::ControlStateNormal);
    std::weak_ptr<MyWorkTableViewCell> self = std::static_pointer_cast<MyWorkTableViewCell>(shared_from_this());
    // The row is held weakly, so a tap after the row is gone does nothing.
    like->addTarget(ui::ControlEventTouchUpInside, [self](ui::Control& sender) {
        if (auto row = self.lock()) row->comLikeBtn(static_cast<PicAndNumButton&>(sender));
    }, "comLikeBtn:");
    background->addSubview(like);
    auto badge = std::make_shared<ui::ImageView>(gfx::Rect{15, 5, 40, 35});
    badge->setImage(gfx::Image::named("best_comment.png"));
    // Added after the background, so the badge lies over its top-left area.
    shenhuifuView->addSubview(badge);
}

void MyWorkTableViewCell::comLikeBtn(PicAndNumButton& sender) {
    auto entry = sender.workDetailData;
    if (!entry) return;
    // Held weakly; the image changes only if the button still exists when the reply arrives.
    std::weak_ptr<PicAndNumButton> button = std::static_pointer_cast<PicAndNumButton>(sender.shared_from_this());
    ZpApiForThemeUtil::getCommentLike(
        entry->comment_id_hot,
        [entry, button](bool liked) {
            // A like the service did not take leaves the comment as it was.
            if (!liked) return;
            // Only the liked flag changes; no count is updated, and errors are ignored.
            entry->is_liked_comment_hot = 1;
            if (auto b = button.lock()) b->setImage(gfx::Image::named("comLiked_btn.png"), ui::ControlStateNormal);
        },
        [](const std::optional<base::Error>&) {});
}

// Posted with no object, for whoever observes "cantPingFeng".
void MyWorkTableViewCell::pushNotification() { base::NotificationCenter::defaultCenter().post("cantPingFeng"); }

bool MyWorkTableViewCell::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto view = touch.view.lock();
    // Recognizers that use this cell as their delegate get only touches on an ImageView; a touch
    // with no view is refused.
    return view && dynamic_cast<ui::ImageView*>(view.get()) != nullptr;
}

void MyWorkTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = entryRowWidth();
    const double height = bounds().height();
    backView->setFrame({0, 0, w, height});
    authorView->setFrame({0, 0, w, authorHeightConstrait});
    authorName->setFrame({60, 14, w - 140, 18});
    createTime->setFrame({60, 35, w - 140, 14});
    moreBtn->setFrame({w - 75, 13, 60, 36});
    // Blocks are stacked in fixed order, each starting where the previous one's stored height
    // ends.
    double y = authorHeightConstrait;
    descriptionView->setFrame({0, y, w, descriptionHeightConstraint});
    // The label is 13 taller than its stored height, with a floor of 0.
    descriptionLabel->setFrame({15, 0, w - 60, std::max(0.0, descriptionLabelConstrait + 13)});
    y += descriptionHeightConstraint;
    picBackView->setFrame({0, y, w, picHeightContraint});
    y += picHeightContraint;
    starView->setFrame({0, y, w, starHeightConstraint});
    y += starHeightConstraint;
    commentView->setFrame({0, y, w, commentHeightConstraint});
    y += commentHeightConstraint;
    shenhuifuView->setFrame({0, y, w, shenhuifuHeightConstraint});
    // The separator sits at the row's foot, under the featured comment's bubble.
    lineView->setFrame({0, std::max(y + shenhuifuHeightConstraint, height - lineHeightConstraint), w,
                        lineHeightConstraint});
}
