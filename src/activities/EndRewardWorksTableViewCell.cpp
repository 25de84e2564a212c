/*
 * Builds and lays out one awarded-entry row. setRewardListCellData rebuilds the row's dynamic
 * views from a WorkDetailData record, part by part, and stores each part's height in the
 * *Constraint fields. layoutSubviews then stacks the parts from the top using those heights.
 * getCellHeight totals the part heights from the record alone with the helpers in the anonymous
 * namespace, so the table can size a row before any cell is filled. Taps go to the host held
 * weakly in themeDetail_pvc.
 */
#include "activities/EndRewardWorksTableViewCell.h"

#include "activities/EntryRowParts.h"
#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/ZingboFont.h"
#include "model/WorkDetailData.h"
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

constexpr double kAwardAuthorHeight = 90;
constexpr double kAwardGradesHeight = 48;
constexpr double kAwardBubbleWidth = 200;

double awardWidth() { return activities::entryRowWidth(); }

bool awardHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

double awardMeasure(const std::string& text, const gfx::Font& font, double width) {
    return activities::entryRowTextHeight(text, font, width);
}

// A remark exists only when c_list is present, is an array and has at least one element. Every
// read of (*c_list)[0] below relies on this check having passed.
bool awardHasRemark(const WorkDetailData& e) { return e.c_list && e.c_list->is_array() && !e.c_list->empty(); }

// The bubble's text: the first remark after three spaces.
std::string awardRemarkText(const WorkDetailData& e) {
    // The three leading spaces count toward the length test in awardRemarkTextHeight.
    return "   " + base::stringValue((*e.c_list)[0], "givers_content");
}

// The bubble's text height, measured the one way both the height rule and the layout use:
// wrapped at the bubble's width from the tenth character on, else on one line.
double awardRemarkTextHeight(const std::string& text) {
    const gfx::Font font = gfx::Font::system(13);
    // Example: a seven-character remark becomes ten UTF-16 units with its spaces, so it wraps at
    // 200 points. A six-character remark gives nine units and is measured on one line.
    if (base::utf16Length(text) > 9) return awardMeasure(text, font, kAwardBubbleWidth);
    return gfx::TextMeasurer::current()->singleLineSize(text, font).height;
}

double awardRemarkPartHeight(const WorkDetailData& e) {
    // Without a remark the part is 0.1 high. With one, it is the bubble text height plus 70; for
    // example, a 16-point line gives 86.
    if (!awardHasRemark(e)) return 0.1;
    return awardRemarkTextHeight(awardRemarkText(e)) + 15 + 35 + 5 + 15;
}

}  // namespace

EndRewardWorksTableViewCell::EndRewardWorksTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    activities::addEntryRowAuthorViews(*contentView(), {15, 20, 45, 45}, backView, authorView, authorImageView, authorName,
                                       createTime);
    authorImageView->setBackgroundColor(colorWithHex(0xEFEFF4));
    rewardLabel = std::make_shared<ui::Label>();
    rewardLabel->setFont(gfx::Font::system(13));
    rewardLabel->setTextColor(colorWithHex(0xF57B6E));
    authorView->addSubview(rewardLabel);
    moreBtn = std::make_shared<ui::Button>();
    activities::addEntryRowBodyViews(*contentView(), descriptionView, descriptionLabel, picBackView);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(colorWithHex(0xEFEFF4));
    contentView()->addSubview(lineView);
    commentView = std::make_shared<ui::View>();
    contentView()->addSubview(commentView);
    buttonView = std::make_shared<ui::View>();
    commentView->addSubview(buttonView);
    powerImageView = std::make_shared<ui::ImageView>();
    remarkView = std::make_shared<ui::View>();
    commentView->addSubview(remarkView);
}

EndRewardWorksTableViewCell::~EndRewardWorksTableViewCell() = default;

double EndRewardWorksTableViewCell::getCellHeight(ui::TableView*, const WorkDetailData& e) {
    const double w = awardWidth();
    // Example: with no description, the author and description parts total 90.1. A description
    // measuring 40 at w - 60 gives 40 + 15 + 90 = 145. The picture height, the 0.1 separator, the
    // 48 of grades and the remark part are then added.
    const double a = awardHasText(e.description_art) ? awardMeasure(*e.description_art, getFont(1), w - 60) + 15 + 90
                                                     : 90.1;
    return a + activities::entryRowPictureHeight(e, w, true) + 0.1 + 48 + awardRemarkPartHeight(e);
}

void EndRewardWorksTableViewCell::setRewardListCellData(const std::shared_ptr<WorkDetailData>& data) {
    // data_ is stored before the null check. A null record therefore clears data() and returns
    // without touching the views.
    data_ = data;
    if (!data) return;
    const WorkDetailData& e = *data;
    const double w = awardWidth();
    // Each tap closure captures the host weakly, so rows never keep the screen alive.
    std::weak_ptr<EndRewardWorksHost> host = themeDetail_pvc;

    // 1. Author.
    authorHeightConstrait = kAwardAuthorHeight;
    authorView->setUserInteractionEnabled(true);
    rewardLabel->setText(e.award_name.value_or(""));
    // The more button is removed and rebuilt on every fill. A reused cell never stacks buttons,
    // and the button's workDetailData always names the current entry.
    if (moreBtn2) moreBtn2->removeFromSuperview();
    moreBtn2 = std::make_shared<PicAndNumButton>(gfx::Rect{w - 85, 30, 40, 40});
    moreBtn2->setImage(gfx::Image::named("more_newTopic.png"), ui::ControlStateNormal);
    moreBtn2->workDetailData = data;
    moreBtn2->addTarget(ui::ControlEventTouchUpInside, [host](ui::Control& sender) {
        if (auto h = host.lock()) h->moreBtnAction(static_cast<PicAndNumButton&>(sender));
    }, "moreBtnAction:");
    authorView->addSubview(moreBtn2);
    // fillEntryAuthor is given the previous tap object, and its result is kept for this cell's
    // next fill.
    authorTap_ = activities::fillEntryAuthor(
        e, *authorImageView, *authorName, *createTime, authorTap_,
        [host](TapAuthor& tap) {
            if (auto h = host.lock()) h->tapAuthorAction(tap);
        },
        std::static_pointer_cast<EndRewardWorksTableViewCell>(shared_from_this()));

    // 2. Description.
    activities::fillEntryDescription(*descriptionLabel, e, w, descriptionLabelConstrait, descriptionHeightConstraint);

    // 3. Pictures.
    activities::removeAllSubviews(*picBackView);
    // Type 4 shows one square picture, w - 60 on each side. Type 6 branches on file_count.
    if (e.type == 4) {
        if (!e.picList.empty()) pictureView(e, 0, {15, 0, w - 60, w - 60});
    } else if (e.type == 6 && e.file_count == 1) {
        if (!e.picList.empty()) {
            // Example: w 375 gives a side of 236.25. overSize 1 gives 236.25 × 147.66, -1 gives
            // 147.66 × 236.25, and any value other than 0, 1 or -1 adds no picture. A non-zero
            // overSize also gets the long-picture mark.
            const double side = (w - 60) * 0.75;
            const int64_t over = e.picList.front()->overSize;
            std::shared_ptr<ui::ImageView> image;
            if (over == 0) image = pictureView(e, 0, {15, 0, side, side});
            else if (over == 1) image = pictureView(e, 0, {15, 0, side, side * 0.625});
            else if (over == -1) image = pictureView(e, 0, {15, 0, side * 0.625, side});
            if (image && over != 0) activities::addLongPictureMark(*image);
        }
    } else if (e.type == 6 && e.file_count >= 2) {
        // The grid has three columns with 7-point gaps, starting at x 30. For w 375, s ≈ 100.33,
        // so picture 4 sits in column 1, row 1, at (137.33, 107.33).
        const double s = (w - 74) / 3;
        // Reading never goes past picList, even when file_count is larger. A picture whose
        // overSize is not 0, 1 or -1 is skipped, and its grid cell stays empty.
        const size_t shown = std::min(static_cast<size_t>(e.file_count), e.picList.size());
        for (size_t i = 0; i < shown; ++i) {
            const int64_t over = e.picList[i]->overSize;
            if (over != 0 && over != 1 && over != -1) continue;
            auto image = pictureView(e, i, {30 + static_cast<double>(i % 3) * (s + 7), static_cast<double>(i / 3) * (s + 7), s, s});
            if (over != 0) activities::addLongPictureMark(*image);
        }
    } else if (e.type == 6) {
        // Type 6 with file_count below 1 gets an almost empty back view.
        picBackView->setBounds({0, 0, (w - 60) * 0.1, 0.1});
    }
    // The height comes from entryRowPictureHeight, the helper getCellHeight also calls, there with
    // its last argument true.
    picHeightContraint = activities::entryRowPictureHeight(e, w, false);

    // 4. Separator.
    lineHeightConstraint = 0.1;

    // 5. Grades.
    activities::removeAllSubviews(*buttonView);
    buttonHeightConstraint = kAwardGradesHeight;
    // Four buttons, each a quarter of w - 60, with 10-point gaps. For w 375 each is 78.75 wide, at
    // x 10, 98.75, 187.5 and 276.25.
    const double bw = (w - 60) * 0.25;
    likeBtn = std::make_shared<PicAndNumButton>(gfx::Rect{10, 0, bw, kAwardGradesHeight});
    likeBtn->workDetailData = data;
    int64_t total = 0;
    // The first button shows the sum of the three category averages cast to int32; averages 8, 7
    // and 9 show "24". The star image sits over the button's left part.
    for (size_t i = 0; i < 3; ++i) total += base::integerValue(activities::entryRowCategory(e, i), "avg");
    likeBtn->setImageWithTitle(gfx::Image{}, std::to_string(static_cast<int32_t>(total)), ui::ControlStateNormal);
    likeBtn->setTitleColor(colorWithHex(0xF57B6E), ui::ControlStateNormal);
    buttonView->addSubview(likeBtn);
    star_like = std::make_shared<ui::ImageView>(gfx::Rect{20, likeBtn->frame().midY() - 10, 20, 20});
    star_like->setImage(gfx::Image::named("selected_star"));
    buttonView->addSubview(star_like);
    // The category buttons fill brainBtn, subjectBtn and beautifyBtn in category order 0, 1 and 2.
    std::shared_ptr<PicAndNumButton>* slots[] = {&brainBtn, &subjectBtn, &beautifyBtn};
    double x = likeBtn->frame().maxX() + 10;
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& category = activities::entryRowCategory(e, i);
        auto button = std::make_shared<PicAndNumButton>(gfx::Rect{x, 0, bw, kAwardGradesHeight});
        button->setButtonWithTitle(base::stringValue(category, "name"),
                                   std::to_string(static_cast<int32_t>(base::integerValue(category, "avg"))),
                                   ui::ControlStateNormal);
        // Disabled, so these buttons only display a category name and its average.
        button->setEnabled(false);
        button->workDetailData = data;
        buttonView->addSubview(button);
        *slots[i] = button;
        x = button->frame().maxX() + 10;
    }

    // 6. Remark.
    activities::removeAllSubviews(*remarkView);
    double c = 0.1;
    if (awardHasRemark(e)) {
        c = awardRemarkTextHeight(awardRemarkText(e));
        // Runs only after awardHasRemark, which processRemarkCell needs before it reads
        // (*c_list)[0].
        processRemarkCell(e);
    }
    // Never negative: without a remark the part keeps its 0.1.
    commentHeightConstraint = std::max(0.0, c - 20);
    // The same helper feeds getCellHeight, so the row height and the remark view agree.
    remarHeightConstraint = awardRemarkPartHeight(e);

    // 7.
    setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<ui::ImageView> EndRewardWorksTableViewCell::pictureView(const WorkDetailData& data, size_t index,
                                                                        const gfx::Rect& frame) {
    std::weak_ptr<EndRewardWorksHost> host = themeDetail_pvc;
    auto image = activities::addEntryPicture(*picBackView, data, data_, index, frame, [host](PicDetailAllOfScreenTap& tap) {
        if (auto h = host.lock()) h->showPicOfAllScreen(tap);
    });
    // Type 6 pictures fill their frame and are clipped. Wide and tall pictures are cropped to the
    // square or 0.625 frames chosen above.
    if (data.type == 6) {
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
    }
    return image;
}

// Lays out a 35-point avatar at (15, 5), the giver's name to its right, the bubble 5 points below
// the name and a pointer image. Precondition: c_list holds at least one element.
void EndRewardWorksTableViewCell::processRemarkCell(const WorkDetailData& data) {
    const nlohmann::json& first = (*data.c_list)[0];
    auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{15, 5, 35, 35});
    avatar->setBackgroundColor(gfx::Color::clear());
    ui::setImageWithURL(*avatar, base::stringValue(first, "givers_avatar"), gfx::Image{});
    Helper::setLayerCornerRadius(avatar.get(), 35.0 / 2);
    remarkView->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(gfx::Rect{avatar->frame().maxX() + 5, avatar->frame().minY(), 200, 20});
    name->setTextColor(gfx::Color::lightGray());
    name->setFont(gfx::Font::system(13));
    name->setText(base::stringValue(first, "givers_name"));
    remarkView->addSubview(name);
    const std::string text = awardRemarkText(data);
    auto bubble = std::make_shared<ui::Label>();
    bubble->setNumberOfLines(0);
    bubble->setFont(gfx::Font::system(13));
    bubble->setTextColor(gfx::Color::white());
    bubble->setBackgroundColor(colorWithHex(0xF57B6E));
    bubble->layer()->setCornerRadius(5);
    bubble->setClipsToBounds(true);
    bubble->setText(text);
    const double h = awardRemarkTextHeight(text);
    const double x = name->frame().minX() + 5;
    const double y = name->frame().maxY() + 5;
    // A long remark wraps in a 200-wide bubble. A short one gets its single-line width plus 10.
    // Both get the text height plus 10.
    if (base::utf16Length(text) > 9) {
        bubble->setFrame({x, y, kAwardBubbleWidth, h + 10});
    } else {
        const gfx::Size one = gfx::TextMeasurer::current()->singleLineSize(text, gfx::Font::system(13));
        bubble->setFrame({x, y, one.width + 10, h + 10});
    }
    remarkView->addSubview(bubble);
    // The 5-point pointer starts 4 points left of the bubble, so it overlaps the bubble edge by 1
    // point.
    auto pointer = std::make_shared<ui::ImageView>(gfx::Rect{bubble->frame().minX() - 4, bubble->frame().minY(), 5, 5});
    pointer->setImage(gfx::Image::named("remark"));
    remarkView->addSubview(pointer);
}

void EndRewardWorksTableViewCell::comLikeBtn(PicAndNumButton& sender) {
    auto entry = sender.workDetailData;
    if (!entry) return;
    // The button is held weakly, so a late reply does not keep it alive. Any success reply marks
    // the entry's hot comment liked and swaps the image; a failure changes nothing.
    std::weak_ptr<PicAndNumButton> button = std::static_pointer_cast<PicAndNumButton>(sender.shared_from_this());
    ZpApiForThemeUtil::getCommentLike(
        entry->comment_id_hot,
        [entry, button](bool) {
            entry->is_liked_comment_hot = 1;
            if (auto b = button.lock()) b->setImage(gfx::Image::named("comLiked_btn.png"), ui::ControlStateNormal);
        },
        [](const std::optional<base::Error>&) {});
}

bool EndRewardWorksTableViewCell::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto view = touch.view.lock();
    // Only touches whose view still exists and is an image view of any class reach the recognizer.
    return view && dynamic_cast<ui::ImageView*>(view.get()) != nullptr;
}

void EndRewardWorksTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = awardWidth();
    // The parts stack downward from y 0; with the default 90-point author part, the description
    // starts at y 90.
    backView->setFrame({0, 0, w, bounds().height()});
    double y = 0;
    authorView->setFrame({0, y, w, authorHeightConstrait});
    authorName->setFrame({70, 20, w - 170, 20});
    createTime->setFrame({70, 43, w - 170, 14});
    rewardLabel->setFrame({70, 60, w - 170, 20});
    y += authorHeightConstrait;
    descriptionView->setFrame({0, y, w, descriptionHeightConstraint});
    // The label height is the stored text measure plus 13, never below 0.
    descriptionLabel->setFrame({15, 0, w - 60, std::max(0.0, descriptionLabelConstrait + 13)});
    y += descriptionHeightConstraint;
    picBackView->setFrame({0, y, w, picHeightContraint});
    y += picHeightContraint;
    lineView->setFrame({0, y, w, lineHeightConstraint});
    y += lineHeightConstraint;
    // commentView spans the grades and the remark. Inside it, the remark starts right below the
    // grades, at y 48 by default.
    commentView->setFrame({0, y, w, buttonHeightConstraint + remarHeightConstraint});
    buttonView->setFrame({0, 0, w, buttonHeightConstraint});
    remarkView->setFrame({0, buttonHeightConstraint, w, remarHeightConstraint});
}
