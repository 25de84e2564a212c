/*
 * Builds and lays out one comic row. buildViews creates the views once, keeping the five vote
 * buttons and bars both in numbered members and in clickUPBtnArr and clickUPViewArr under the same
 * index. Each layout pass resets the bars and borders, then redraws the text, body and counts from
 * the shared ZPArticle record; the avatar and body reload only when their inputs change. A vote
 * marks the button and the record at once and posts the choice. It then refetches the article so
 * refreshCounts can copy the service's counts into the voted record and animate the bars if the
 * row still shows it.
 */
#include "comics/ZPCartoonGroupDetailCell.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "comics/ComicIds.h"
#include "kit/Helper.h"
#include "model/ServiceAddress.h"
#include "model/ZPArticle.h"
#include "platform/base/Date.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/WebImage.h"
#include "service/ZPNetUtil.h"

namespace {

// Top of the body in the full form, below the author line and the two title lines; the simple form
// starts it at 8.
constexpr double kComicRowFullBodyY = 114;
constexpr double kComicRowSimpleBodyY = 8;
constexpr double kComicRowVoteSize = 36;
// Progress given to a bar with no votes, so an empty emoticon still shows a sliver.
constexpr double kComicRowEmptyBar = 0.1;
const gfx::Color kComicRowGrey = gfx::Color::withWhite(0.53f);

// Reads the record's count list as int32 values in order; a missing list or a list that is not an
// array gives no counts.
std::vector<int64_t> comicRowCounts(const ZPArticle& article) {
    std::vector<int64_t> counts;
    if (article.emoticon_count_list && article.emoticon_count_list->is_array()) {
        for (const auto& count : *article.emoticon_count_list) counts.push_back(base::int32Value(count));
    }
    return counts;
}

std::shared_ptr<ui::Label> comicRowLabel(double fontSize, const gfx::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::system(fontSize));
    label->setTextColor(color);
    return label;
}

}  // namespace

ZPCartoonGroupDetailCell::ZPCartoonGroupDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    buildViews();
}

ZPCartoonGroupDetailCell::~ZPCartoonGroupDetailCell() = default;

// Runs once from the constructor, so each of the two vectors holds exactly five entries;
// placeViews and layoutSubviews index 0-4 without checks.
void ZPCartoonGroupDetailCell::buildViews() {
    auto content = contentView();
    myAuthorImage = std::make_shared<ui::ImageView>();
    myAuthorImage->layer()->setCornerRadius(10);
    myAuthorImage->layer()->setMasksToBounds(true);
    myAuthorImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    myAuthorImage->setImage(gfx::Image::named("placeholder_unLogin.png"));
    myAuthor = comicRowLabel(15, gfx::Color::withWhite(0.24f));
    myAuthorSex = std::make_shared<ui::ImageView>();
    myLastestTime = comicRowLabel(12, kComicRowGrey);
    myReadedCount = comicRowLabel(12, kComicRowGrey);
    myReadedCount->setTextAlignment(gfx::TextAlignment::Right);
    myTitle = std::make_shared<ui::Label>();
    myTitle->setFont(gfx::Font::boldSystem(17));
    myArticleView = std::make_shared<ui::View>();
    myArticleView->setClipsToBounds(true);
    content->addSubview(myAuthorImage);
    content->addSubview(myAuthor);
    content->addSubview(myAuthorSex);
    content->addSubview(myLastestTime);
    content->addSubview(myReadedCount);
    content->addSubview(myTitle);
    content->addSubview(myArticleView);

    std::shared_ptr<ui::Button>* buttons[] = {&clickImage1, &clickImage2, &clickImage3, &clickImage4, &clickImage5};
    std::shared_ptr<ui::View>* columns[] = {&animateView1, &animateView2, &animateView3, &animateView4, &animateView5};
    std::shared_ptr<ui::ProgressView>* bars[] = {&pv1, &pv2, &pv3, &pv4, &pv5};
    for (int i = 0; i < 5; ++i) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        button->setImage(gfx::Image::named("emoticon_vote_" + std::to_string(i + 1)), ui::ControlStateNormal);
        // The tag is the vote's index, read back by chooseTypeOfFive; the service gets tag + 1.
        button->setTag(i);
        button->layer()->setCornerRadius(kComicRowVoteSize / 2);
        // The buttons live inside the row, so the row outlives their actions.
        button->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control& sender) {
            chooseTypeOfFive(static_cast<ui::Button&>(sender));
        }, "chooseTypeOfFive:");
        content->addSubview(button);
        *buttons[i] = button;
        clickUPBtnArr.push_back(button);

        auto column = std::make_shared<ui::View>();
        content->addSubview(column);
        *columns[i] = column;
        // Each bar sits inside its own column view, so placeViews sets bar frames relative to the
        // column.
        auto bar = std::make_shared<ui::ProgressView>();
        bar->setProgressTintColor(gfx::Color::fromRGB255(255, 160, 60));
        bar->setTrackTintColor(gfx::Color::withWhite(0.9f));
        bar->setProgress(kComicRowEmptyBar);
        column->addSubview(bar);
        *bars[i] = bar;
        clickUPViewArr.push_back(bar);
    }

    buttonBackView = std::make_shared<ui::View>();
    likeBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    buttonBackView->addSubview(likeBtn);
    content->addSubview(buttonBackView);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// The reader adds a fresh like action each time it configures a row, so the old one is dropped
// here to keep a reused row from firing twice.
void ZPCartoonGroupDetailCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    likeBtn->removeAllTargets();
}

// The parsed date and now are in seconds. For example, 600 s ago gives "10分钟前", exactly 60 minutes
// gives "60分钟前", and 90 minutes gives 1.5 hours, printed by %.0f as "2小时前". A future time gives
// negative minutes and so "刚刚".
std::string ZPCartoonGroupDetailCell::timeText(const std::string& datetime, double now) {
    const auto date = base::Date::parse(datetime);
    if (date) {
        const double minutes = (now - *date) / 60.0;
        if (minutes < 5) return "刚刚";
        if (minutes <= 60) return base::stringf("%.0f分钟前", minutes);
        if (minutes / 60 < 24) return base::stringf("%.0f小时前", minutes / 60);
    }
    // "MM-dd HH:mm" out of the text itself; a short text shows what it has.
    return base::substringUtf16(datetime, 5, 11);
}

double ZPCartoonGroupDetailCell::barProgress(int64_t count, int64_t total) {
    // For example, 3 of 12 gives 0.25. A zero count or a zero total gives the tenth.
    if (count == 0 || total == 0) return kComicRowEmptyBar;
    return static_cast<double>(count) / static_cast<double>(total);
}

// Everything shown comes from article on each pass, so a reused row redraws fully for its new
// record.
void ZPCartoonGroupDetailCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!article) return;
    const ZPArticle& a = *article;
    // Gender sign: other values leave the sign as it was.
    if (a.author_gender == 1) myAuthorSex->setImage(gfx::Image::named("sex_male"));
    if (a.author_gender == 2) myAuthorSex->setImage(gfx::Image::named("sex_female"));

    // Bars and borders are cleared first, so a reused row keeps no vote marks from its previous
    // record.
    for (auto& bar : clickUPViewArr) bar->setProgress(kComicRowEmptyBar);
    for (auto& button : clickUPBtnArr) button->layer()->setBorderWidth(0);

    // A missing avatar path gives the bare base address. The address is remembered so repeated
    // layout passes do not restart the download.
    const std::string avatar = ServiceAddress::baseAddress() + a.author_image.value_or("");
    if (avatar != avatarAddress_) {
        avatarAddress_ = avatar;
        ui::setImageWithURL(*myAuthorImage, avatar, gfx::Image::named("placeholder_unLogin.png"));
    }
    myAuthorImage->setUserInteractionEnabled(true);

    // Computed against the current time on every pass, so the relative text refreshes whenever the
    // row is laid out.
    finalDateStr = timeText(a.datetime.value_or(""), base::Date::now());
    myLastestTime->setText(finalDateStr);
    myTitle->setText(a.title.value_or(""));
    myAuthor->setText(a.author.value_or(""));
    myReadedCount->setText(base::stringf("阅读次数:%ld", static_cast<long>(a.read_count)));

    const double bodyY = isShowSimpleArticle ? kComicRowSimpleBodyY : kComicRowFullBodyY;
    const double bodyHeight = a.heightOfArticle;
    // Frames are placed before the width check below, so it compares against the body's current
    // width.
    placeViews(bodyY, bodyHeight);
    if (bodyHeight <= 0) {
        myArticleView->setHidden(true);
    } else {
        myArticleView->setHidden(false);
        // Rebuilt only for another record or another width, so pictures are not refetched on every
        // layout pass.
        if (bodyArticle_ != article.get() || bodyWidth_ != myArticleView->bounds().width()) rebuildBody();
    }

    // The bars are set without animation here; only a vote refresh animates them.
    clickUPArr = comicRowCounts(a);
    showCounts(false);
    // emoticon_id 1-5 maps to buttons 0-4. Any other value marks no button and leaves
    // oldClickBtnNO as it was.
    if (a.emoticon_id > 0 && a.emoticon_id <= 5) {
        auto& chosen = clickUPBtnArr[static_cast<size_t>(a.emoticon_id - 1)];
        chosen->layer()->setBorderWidth(borderWidth);
        chosen->layer()->setBorderColor(gfx::Color::orange());
        oldClickBtnNO = a.emoticon_id - 1;
    }
}

// In the simple form the author, time, count and title views are hidden but still given frames.
// The votes, columns and like button always follow below the body.
void ZPCartoonGroupDetailCell::placeViews(double bodyY, double bodyHeight) {
    const double w = bounds().width();
    const bool simple = isShowSimpleArticle;
    myAuthorImage->setHidden(simple);
    myAuthor->setHidden(simple);
    myAuthorSex->setHidden(simple);
    myLastestTime->setHidden(simple);
    myReadedCount->setHidden(simple);
    myTitle->setHidden(simple);
    myAuthorImage->setFrame({8, 8, 40, 40});
    // The name label is as wide as its text plus 2, capped at w - 190 (185 on a 375-wide row). The
    // sex sign follows it, and the width is clamped at zero on narrow rows.
    const double nameWidth = std::min(Helper::getTextSingleLineSize(myAuthor->text(), "", 15).width + 2, w - 190);
    myAuthor->setFrame({56, 8, std::max(nameWidth, 0.0), 20});
    myAuthorSex->setFrame({56 + std::max(nameWidth, 0.0) + 4, 11, 14, 14});
    myLastestTime->setFrame({56, 30, 150, 16});
    myReadedCount->setFrame({w - 128, 30, 120, 16});
    myTitle->setFrame({8, 62, w - 16, 40});
    myTitle->setNumberOfLines(2);
    myArticleView->setFrame({8, bodyY, w - 16, std::max(bodyHeight, 0.0)});

    const double top = bodyY + std::max(bodyHeight, 0.0) + 8;
    // The five votes share the width less 16: at w = 375 each slot is 71.8, and the first 36-point
    // button starts at 8 + 17.9 = 25.9.
    const double slot = (w - 16) / 5;
    for (size_t i = 0; i < 5; ++i) {
        const double x = 8 + static_cast<double>(i) * slot;
        clickUPBtnArr[i]->setFrame({x + (slot - kComicRowVoteSize) / 2, top, kComicRowVoteSize, kComicRowVoteSize});
    }
    ui::View* columns[] = {animateView1.get(), animateView2.get(), animateView3.get(), animateView4.get(),
                           animateView5.get()};
    for (size_t i = 0; i < 5; ++i) columns[i]->setFrame({8 + static_cast<double>(i) * slot, top + 40, slot, 20});
    // The bars sit centred in the columns, placed by the first column's width.
    const double cw = animateView1->bounds().width();
    // With the first column 71.8 wide, the 20-point bars start at 25.9. A column of 20 or less
    // puts them at 0.
    const double barX = cw > 20 ? (cw - 20) / 2 : 0;
    for (auto& bar : clickUPViewArr) bar->setFrame({barX, 0, 20, 20});
    // The like button's round back view is centred 64 below the vote row, below the buttons and
    // the bar columns.
    buttonBackView->setFrame({w / 2 - 25, top + 64, 50, 50});
    // Round at its laid-out size (the reader may configure the row before it is laid out).
    if (buttonBackView->layer()->borderWidth() > 0) buttonBackView->layer()->setCornerRadius(25);
    likeBtn->setFrame(buttonBackView->bounds());
}

// bodyArticle_ and bodyWidth_ are stored before the content check, so a record without content is
// not retried on every pass.
void ZPCartoonGroupDetailCell::rebuildBody() {
    // Iterates over a copy, because removing a view changes the subviews list.
    for (auto view : std::vector<std::shared_ptr<ui::View>>(myArticleView->subviews())) view->removeFromSuperview();
    bodyArticle_ = article.get();
    const double width = myArticleView->bounds().width();
    bodyWidth_ = width;
    if (!article || !article->contentOfArticle) return;
    double y = 0;
    // Blocks stack from the top at their finalHeight. A block with text becomes a label; one
    // without text becomes a picture from its address.
    for (const auto& block : article->contentOfArticle->imageArr) {
        if (!block) continue;
        const gfx::Rect frame{0, y, width, block->finalHeight};
        if (block->text) {
            auto label = std::make_shared<ui::Label>(frame);
            label->setFont(gfx::Font::system(14));
            label->setNumberOfLines(0);
            label->setText(*block->text);
            myArticleView->addSubview(label);
        } else {
            auto picture = std::make_shared<ui::ImageView>(frame);
            picture->setContentMode(ui::ContentMode::ScaleAspectFit);
            ui::setImageWithURL(*picture, block->imageURL.value_or(""));
            myArticleView->addSubview(picture);
        }
        y += block->finalHeight;
    }
}

void ZPCartoonGroupDetailCell::showCounts(bool animated) {
    // The total is the record's totalOfClickUPTime, not the sum of clickUPArr; refreshCounts makes
    // the two agree after a vote.
    int64_t total = article ? article->totalOfClickUPTime : 0;
    auto apply = [this, total] {
        for (size_t i = 0; i < clickUPViewArr.size(); ++i) {
            // When there are fewer counts than bars, the extra bars get a zero count and so show
            // the tenth.
            const int64_t count = i < clickUPArr.size() ? clickUPArr[i] : 0;
            clickUPViewArr[i]->setProgress(barProgress(count, total));
        }
    };
    if (animated) {
        ui::View::animate(0.5, apply);
    } else {
        apply();
    }
}

// The record and the button border change before the request, so the tap shows at once whatever
// the service replies.
void ZPCartoonGroupDetailCell::chooseTypeOfFive(ui::Button& sender) {
    if (!article) return;
    const long tag = sender.tag();
    if (tag < 0 || tag > 4) return;
    // oldClickBtnNO starts at 0, so the first tap also clears button 0's border, which is harmless
    // if it had none.
    if (oldClickBtnNO >= 0 && oldClickBtnNO < static_cast<int64_t>(clickUPBtnArr.size())) {
        clickUPBtnArr[static_cast<size_t>(oldClickBtnNO)]->layer()->setBorderWidth(0);
    }
    // All five marks are reset to "0" before the tapped one is set, so only one vote is marked on
    // the record.
    article->markFiveArr = {"0", "0", "0", "0", "0"};
    article->markClickUpWithTag(tag);
    // Stored as 1-5, so later layout passes re-mark the same button.
    article->emoticon_id = static_cast<int32_t>(tag + 1);
    oldClickBtnNO = tag;

    auto ripple = std::make_shared<ui::LayerAnimation>();
    ripple->kind = ui::LayerAnimation::Kind::Transition;
    ripple->transitionType = animateType;
    ripple->duration = animateTime;
    sender.layer()->addAnimation(ripple, "animation");
    sender.layer()->setBorderWidth(borderWidth);
    sender.layer()->setBorderColor(gfx::Color::orange());

    // Only a decimal id goes out: a record without one sends nothing.
    const auto articleId = comics::decimalId(article->myArticleID);
    if (!articleId) return;
    // The callback keeps the voted record itself, so its counts update even if the row is reused
    // for another record meanwhile.
    auto voted = article;
    auto self = std::static_pointer_cast<ZPCartoonGroupDetailCell>(shared_from_this());
    const int64_t id = *articleId;
    // The callback is tied to the row through base::weakly and receives the id the vote was sent
    // for.
    ZPNetUtil::postClickEmotionByApi("set_user_article_emoticon", id, tag + 1,
                                     base::weakly(self, [voted, id](ZPCartoonGroupDetailCell& cell) {
                                         cell.refreshCounts(voted, id);
                                     }));
}

// Refetches the article at the row's width. The service's counts are written to the voted record,
// and the bars move only if this row still shows that record.
void ZPCartoonGroupDetailCell::refreshCounts(const std::shared_ptr<ZPArticle>& voted, int64_t articleId) {
    auto self = std::static_pointer_cast<ZPCartoonGroupDetailCell>(shared_from_this());
    const float width = static_cast<float>(bounds().width());
    ZPNetUtil::getArticleByApiName(
        "show_article", articleId, width,
        [weak = std::weak_ptr<ZPCartoonGroupDetailCell>(self), voted](std::shared_ptr<ZPArticle> fresh) {
            // A reply without an array of counts leaves both the record and the bars untouched.
            if (!fresh || !fresh->emoticon_count_list || !fresh->emoticon_count_list->is_array()) return;
            // The record takes the service's counts whatever the row shows now.
            voted->emoticon_count_list = std::make_shared<nlohmann::json>(*fresh->emoticon_count_list);
            int64_t total = 0;
            for (int64_t count : comicRowCounts(*voted)) total += count;
            // The new total is the sum of the counts, clamped to int32: [3, 1, 0, 0, 6] gives 10,
            // so the first bar shows 0.3.
            voted->totalOfClickUPTime = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
            auto cell = weak.lock();
            // A row reused for another record, or already freed, keeps its own bars.
            if (!cell || cell->article != voted) return;
            cell->clickUPArr = comicRowCounts(*voted);
            cell->showCounts(true);
        });
}
