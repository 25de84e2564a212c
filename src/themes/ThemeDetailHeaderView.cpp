/*
 * Builds the header of a theme detail screen inside a rounded card, top to bottom: an optional
 * current-user strip with check-in progress, the feature picture, a strip with the participant
 * count and the join and sticker-download buttons, then the description. initWithThemeData creates
 * the view and runs build, which lays everything out from the theme data and the screen width and
 * starts the sticker-package check. Button and tap handlers hold the view weakly and forward to
 * its delegate. setUserCheckInData later fills in the progress and status text. checkExpDownloaded
 * compares the package's listed sticker ids with the local sticker database to choose the download
 * button's picture.
 */
#include "themes/ThemeDetailHeaderView.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "model/ExpressionDetailListItem.h"
#include "model/GRUtil.h"
#include "model/ThemeCheckInData.h"
#include "model/ThemeDetailNewData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "service/HttpHandler.h"
#include "stickers/store/ExpItemsInfo.h"
#include "stickers/store/ExpressionDataBaseHelper.h"

namespace {

const gfx::Color kHeaderAccent = gfx::Color::fromRGB255(245, 123, 110);

// The sticker ids a package detail ("show_expression_cat") lists, read on the worker that
// received it: "exp_id" of each object of "result"."list" (a whole number, or the number a text
// starts with; 0 otherwise); nothing when that is not a list.
std::optional<std::vector<int64_t>> themeHeaderListedStickerIds(const nlohmann::json* reply) {
    if (!reply) return std::nullopt;
    auto list = GRUtil::checkDictionary(*reply, "list");
    if (!list) return std::nullopt;
    std::vector<int64_t> listed;
    for (const auto& entry : *list) {
        // Non-object entries are skipped, but an object without a usable "exp_id" still adds 0 and
        // keeps its place.
        if (!entry.is_object()) continue;
        ExpressionDetailListItem item;
        const auto id = entry.find("exp_id");
        if (id != entry.end()) {
            if (id->is_number_integer()) item.expID = id->get<int64_t>();
            else if (id->is_string()) item.expID = std::strtoll(id->get<std::string>().c_str(), nullptr, 10);
        }
        listed.push_back(item.expID);
    }
    return listed;
}
const gfx::Color kHeaderGrey = gfx::Color::withWhite(0.24f);

// 1 and 2 choose the male and female icons; every other value, including the 0 used when there is
// no user, gets the third picture.
const char* headerGenderPicture(int64_t gender) {
    if (gender == 1) return "sex_male";
    if (gender == 2) return "sex_female";
    return "sex_shemale";
}

// Single-line width in the system font of the given size; used to size labels and to place the
// views that follow them.
double headerTextWidth(const std::string& text, double size) { return Helper::getTextSingleLineSize(text, "", size).width; }

}  // namespace

ThemeDetailHeaderView::ThemeDetailHeaderView() = default;
ThemeDetailHeaderView::~ThemeDetailHeaderView() = default;

// Requires the object to be owned by a shared_ptr already, which is why initWithThemeData creates
// it with make_shared before build registers its weak handlers.
std::shared_ptr<ThemeDetailHeaderView> ThemeDetailHeaderView::self() {
    return std::static_pointer_cast<ThemeDetailHeaderView>(shared_from_this());
}

std::shared_ptr<ThemeDetailHeaderView> ThemeDetailHeaderView::initWithThemeData(const std::shared_ptr<ThemeDetailNewData>& data) {
    auto header = std::make_shared<ThemeDetailHeaderView>();
    // A null data is replaced by a default ThemeDetailNewData so build can dereference it
    // unconditionally.
    header->build(data ? data : std::make_shared<ThemeDetailNewData>());
    return header;
}

std::string ThemeDetailHeaderView::progressText(int64_t userTimes, int64_t needTimes) {
    // The casts to long long make the arguments match %lld whatever type int64_t is defined as.
    return base::stringf("当前打卡进度：%lld/%lld", static_cast<long long>(userTimes), static_cast<long long>(needTimes));
}

void ThemeDetailHeaderView::build(const std::shared_ptr<ThemeDetailNewData>& data) {
    themeDetailData = data;
    // W sizes the content from the application frame and screenW sizes the card; with W 375 the
    // picture is a 355-point square.
    const double W = ui::Device::applicationFrame().width();
    const double screenW = ui::Device::screenBounds().width();
    auto user = ZpUser::currentZpUser();
    currentUserId = user ? user->user_id : 0;
    // The key is "download_<theme_exp_id>", e.g. "download_42"; this flag is only a first guess
    // that checkExpDownloaded may replace.
    alreadyDownloaded =
        base::UserDefaults::standard().boolForKey(base::stringf("download_%lld", static_cast<long long>(data->theme_exp_id)));

    // The user strip appears only for a logged-in user on a theme whose theme_act_type is not 0;
    // otherwise uh is 0 and every section moves up 90 points.
    const bool hasUserPart = currentUserId != 0 && data->theme_act_type != 0;
    userViewHeight = 0;
    if (hasUserPart) {
        buildUserView(W);
        userViewHeight = 90;
    }
    const double uh = userViewHeight;

    // Each section's y is the sum of the sections above it: the picture at uh, the button strip at
    // uh + W - 20, and the description at uh + W - 20 + 35.
    themeFeatureImage = std::make_shared<ui::ImageView>(gfx::Rect(0, uh, W - 20, W - 20));
    themeFeatureImage->setClipsToBounds(true);
    themeFeatureImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(
        themeFeatureImage.get(), data->theme_feature_image.value_or(""), gfx::Image::named("placeHolderImage-article.jpg"));

    // The strip: participants, join and sticker buttons.
    buttonView = std::make_shared<ui::View>(gfx::Rect(0, uh + W - 20, W, 35));
    const std::string count = std::to_string(data->joined_count);
    const std::string joined = "已有" + count + "人参与";
    joinedLabel = std::make_shared<ui::Label>(gfx::Rect(10, 12.5, headerTextWidth(joined, 14) + 5, 20));
    gfx::AttributedString joinedText(joined, gfx::Font::system(14), gfx::Color::fromRGB255(191, 191, 191));
    // Only the count is coloured: the range starts after the two leading characters and its length
    // drops them and the three trailing ones. For 12 participants the text has 2 + 2 + 3 units, so
    // the range is {2, 2}.
    joinedText.addColor(kHeaderAccent, {2, gfx::utf16Length(joined) - 5});
    joinedLabel->setAttributedText(joinedText);
    buttonView->addSubview(joinedLabel);

    // The join button is 93.75 wide and ends 30 points before the strip's right edge; the sticker
    // button sits 10 points to its left.
    joinBtn = std::make_shared<ui::Button>(gfx::Rect(W - 123.75, 10, 93.75, 25));
    joinBtn->setImage(gfx::Image::named(data->theme_act_type != 0 ? "Topic-enter" : "normalTopic-enter"), ui::ControlStateNormal);
    joinBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The handlers capture a weak pointer so that the buttons, which this view owns, do not keep
    // it alive through a cycle.
    std::weak_ptr<ThemeDetailHeaderView> weak = self();
    joinBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        auto header = weak.lock();
        if (!header) return;
        if (auto d = header->delegate()) d->joinThemeBtnEvent(static_cast<ui::Button&>(c));
    }, "joinThemeBtnEvent:");
    buttonView->addSubview(joinBtn);

    downloadExpBtn = std::make_shared<ui::Button>(gfx::Rect(W - 123.75 - 57.325, 10, 47.325, 25));
    downloadExpBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Shown only for a positive package id and a logged-in user.
    downloadExpBtn->setHidden(!(data->theme_exp_id >= 1 && currentUserId != 0));
    downloadExpBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        auto header = weak.lock();
        if (!header) return;
        if (auto d = header->delegate()) d->downloadExpBtnEvent(static_cast<ui::Button&>(c));
    }, "downloadExpBtnEvent:");
    // The picture is set from the cached flag before the network check, so the button shows a
    // picture at once.
    showExpButtonPicture();
    buttonView->addSubview(downloadExpBtn);
    // Started after downloadExpBtn exists, because the reply updates its picture.
    checkExpDownloaded();

    // The description.
    const std::string desc = data->theme_desc.value_or("");
    // The description wraps at W - 20; an empty description takes height 0, so its section is just
    // 20 points of padding.
    const double h = desc.empty() ? 0 : Helper::getTextOfMultiLineSize(desc, "", 14, W - 20).height();
    const double pictureHeight = W - 20;
    descView = std::make_shared<ui::View>(gfx::Rect(0, uh + pictureHeight + 35, W, h + 20));
    descLabel = std::make_shared<ui::Label>(gfx::Rect(10, 10, W - 40, h + 5));
    descLabel->setFont(gfx::Font::system(14));
    descLabel->setNumberOfLines(0);
    descLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    descLabel->setTextColor(kHeaderGrey);
    descLabel->setText(desc);
    descView->addSubview(descLabel);

    const double descHeight = h + 20;
    // With W 375, no user strip and an empty description, the card is 375 + 35 + 20 = 430 tall and
    // the header 441; the extra 11 matches the card's top offset.
    backView = std::make_shared<ui::View>(gfx::Rect(10, 11, screenW - 20, uh + W + 35 + descHeight));
    backView->setBackgroundColor(gfx::Color::white());
    backView->layer()->setCornerRadius(10);
    backView->layer()->setBorderWidth(1);
    backView->layer()->setBorderColor(gfx::Color(0.86f, 0.87f, 0.87f));
    backView->setClipsToBounds(true);
    addSubview(backView);
    // currentUserView exists only when build ran buildUserView; otherwise this add is skipped.
    if (currentUserView) backView->addSubview(currentUserView);
    backView->addSubview(themeFeatureImage);
    backView->addSubview(buttonView);
    backView->addSubview(descView);
    setFrame({0, 0, W, uh + W + 35 + descHeight + 11});
    setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.96f));
}

void ThemeDetailHeaderView::buildUserView(double W) {
    auto user = ZpUser::currentZpUser();
    // Reads the current user again; a missing user, portrait or nickname gives empty text and the
    // default pictures.
    currentUserView = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 90));
    avatarView = std::make_shared<ui::ImageView>(gfx::Rect(10, 10, 50, 50));
    avatarView->layer()->setCornerRadius(25);
    avatarView->setClipsToBounds(true);
    avatarView->setUserInteractionEnabled(true);
    ui::setImageWithURL(*avatarView, user && user->user_portrait ? *user->user_portrait : "",
                        gfx::Image::named("placeholder_unLogin.png"));
    std::weak_ptr<ThemeDetailHeaderView> weak = self();
    avatarView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto header = weak.lock();
        if (!header) return;
        // Passes the currentUserId that build stored.
        if (auto d = header->delegate()) d->showUserCenterEvent(header->currentUserId);
    }));
    currentUserView->addSubview(avatarView);

    const std::string nick = user && user->user_nick ? *user->user_nick : "";
    const double nickWidth = headerTextWidth(nick, 15);
    nickLabel = std::make_shared<ui::Label>(gfx::Rect(70, 10, nickWidth + 5, 20));
    nickLabel->setFont(gfx::Font::system(15));
    nickLabel->setTextColor(kHeaderGrey);
    nickLabel->setText(nick);
    currentUserView->addSubview(nickLabel);
    // The gender icon follows the nickname at its measured width plus 8 points.
    genderIcon = std::make_shared<ui::ImageView>(gfx::Rect(70 + nickWidth + 8, 12, 15, 15));
    genderIcon->setImage(gfx::Image::named(headerGenderPicture(user ? user->user_gender : 0)));
    currentUserView->addSubview(genderIcon);

    const std::string rewardTitle = "查看奖励";
    const double b = headerTextWidth(rewardTitle, 12) + 20;
    // Sized to its title plus 20 points of padding, ending 30 points from the right.
    rewardBtn = std::make_shared<ui::Button>(gfx::Rect(W - b - 30, 10, b, 24));
    rewardBtn->setTitle(rewardTitle, ui::ControlStateNormal);
    rewardBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    rewardBtn->titleLabel()->setFont(gfx::Font::system(12));
    rewardBtn->setBackgroundColor(kHeaderAccent);
    rewardBtn->layer()->setCornerRadius(3);
    rewardBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        auto header = weak.lock();
        if (!header) return;
        // The reward is 0 until setUserCheckInData has stored check-in data.
        const int64_t reward = header->checkInData ? header->checkInData->reward : 0;
        if (auto d = header->delegate()) d->showRewardEvent(static_cast<ui::Button&>(c), reward);
    }, "showRewardEvent:");
    currentUserView->addSubview(rewardBtn);

    // The label is laid out with the "0/1" text, so the bar starts after the label's width for
    // that text; later progress texts reuse the same label frame.
    const std::string first = progressText(0, 1);
    const double labelWidth = headerTextWidth(first, 12);
    progressLabel = std::make_shared<ui::Label>(gfx::Rect(70, 42, labelWidth + 5, 18));
    progressLabel->setFont(gfx::Font::system(12));
    progressLabel->setTextColor(kHeaderGrey);
    progressLabel->setText(first);
    currentUserView->addSubview(progressLabel);
    const double barX = 70 + labelWidth + 8;
    progressView = std::make_shared<ext::GradientProgressView>(gfx::Rect(barX, 46, W - barX - 30, 10));
    progressView->setColors(gfx::Color::fromRGB255(135, 169, 255), gfx::Color::fromRGB255(71, 255, 175));
    progressView->setBorderWidth(0);
    progressView->setEmptyAlpha(0.85);
    progressView->setAnimationDuration(1);
    // Starts empty without animation; setUserCheckInData later animates it.
    progressView->setProgress(0, false);
    progressView->layer()->setCornerRadius(5);
    progressView->setClipsToBounds(true);
    currentUserView->addSubview(progressView);

    themeJoinStatusLabel = std::make_shared<ui::Label>(gfx::Rect(10, 70, W - 40, 20));
    themeJoinStatusLabel->setFont(gfx::Font::system(12));
    themeJoinStatusLabel->setTextColor(gfx::Color::fromRGB255(252, 94, 93));
    themeJoinStatusLabel->setText("尚未参加活动！连续打卡后即可领取精美限量贴纸！");
    currentUserView->addSubview(themeJoinStatusLabel);
}

void ThemeDetailHeaderView::setUserCheckInData(const std::shared_ptr<ThemeCheckInData>& checkIn) {
    // Ignored unless build made the user strip, which needed the same conditions: a user, an
    // activity type other than 0, and the strip view.
    if (!checkIn || currentUserId == 0 || !themeDetailData || themeDetailData->theme_act_type == 0 || !currentUserView) return;
    checkInData = checkIn;
    progressLabel->setText(progressText(checkIn->user_times, checkIn->need_times));
    // A need of 0 is treated as 1 to avoid dividing by zero; 3 of 7 gives about 0.43, and the
    // ratio is passed as it is even when it exceeds 1.
    const double need = checkIn->need_times == 0 ? 1.0 : static_cast<double>(checkIn->need_times);
    progressView->setProgress(static_cast<float>(static_cast<double>(checkIn->user_times) / need), true);
    setThemeStatus();
}

// For an active theme (1) the text follows join and status. For an ended one (-1), status 0 splits
// on join, and statuses 1 and 2 require join. Any other case gives empty text.
std::string ThemeDetailHeaderView::themeStatusText(int64_t actType, const ThemeCheckInData& c) {
    if (actType == 1) {
        if (!c.join) return "尚未参加活动！连续打卡后即可领取精美限量贴纸！";
        if (c.status == 0) {
            // 2 done plus 3 remaining is 5, below 6 needed, which selects the first text; 4 + 3 =
            // 7 with act_continue false selects the interruption text.
            if (c.act_continue || c.user_times + c.remain_times < c.need_times) return "连续打卡,完成打卡进度后即可领取精美限量贴纸！";
            return "亲,您中断了打卡,请保持每天打卡哦！";
        }
        if (c.status == 1) return "恭喜您打卡完成咯！赶紧下载限量版表情包试用吧！";
        if (c.status == 2) return "恭喜您已获得限量版表情包哦！创作分享给朋友吧！";
        return {};
    }
    if (actType == -1) {
        if (c.status == 0) return c.join ? "亲！很遗憾,您没有在活动时间内完成打卡！" : "亲！很遗憾,当前打卡活动已结束！";
        if (c.join && c.status == 1) return "恭喜您打卡完成咯！赶紧下载限量版表情包试用吧！";
        if (c.join && c.status == 2) return "恭喜您已获得限量版表情包哦！创作分享给朋友吧！";
    }
    return {};
}

void ThemeDetailHeaderView::setThemeStatus() {
    if (!themeJoinStatusLabel || !checkInData || !themeDetailData) return;
    themeJoinStatusLabel->setText(themeStatusText(themeDetailData->theme_act_type, *checkInData));
}

bool ThemeDetailHeaderView::downloadedFromLists(const std::vector<int64_t>& listed, const std::vector<int64_t>& stored,
                                                bool current) {
    // With no stored stickers the current flag stays, so an empty database never overrides the
    // user-defaults flag. Otherwise every listed id must be stored, and an empty list counts as
    // downloaded.
    if (stored.empty()) return current;
    // A linear search for each id, so the cost is the listed count times the stored count.
    return std::all_of(listed.begin(), listed.end(), [&stored](int64_t id) {
        return std::find(stored.begin(), stored.end(), id) != stored.end();
    });
}

void ThemeDetailHeaderView::showExpButtonPicture() {
    if (!downloadExpBtn) return;
    downloadExpBtn->setImage(gfx::Image::named(alreadyDownloaded ? "face_gain_d" : "face_download"), ui::ControlStateNormal);
}

void ThemeDetailHeaderView::checkExpDownloaded() {
    if (!themeDetailData) return;
    const int64_t packageId = themeDetailData->theme_exp_id;
    // The reply is reduced to ids by themeHeaderListedStickerIds on the receiving worker; the
    // handler then works on the header view.
    HttpHandler::getExpressionDetailWithExpPackageID<std::optional<std::vector<int64_t>>>(
        packageId, themeHeaderListedStickerIds,
        base::weakly(self(), [packageId](ThemeDetailHeaderView& header, std::optional<std::vector<int64_t>> listed) {
            // A reply without a list leaves the flag and the picture unchanged.
            if (!listed) return;
            // The database helper is created on first need and kept on the view; if creation
            // fails, stored stays empty, which keeps the flag.
            if (!header.expDBHelper) header.expDBHelper = ExpressionDataBaseHelper::initWithCreateTable();
            std::vector<int64_t> stored;
            if (header.expDBHelper) {
                for (const auto& sticker : header.expDBHelper->queryAllExpItemsByCatId(packageId)) {
                    if (sticker) stored.push_back(sticker->exp_id);
                }
            }
            header.alreadyDownloaded = downloadedFromLists(*listed, stored, header.alreadyDownloaded);
            header.showExpButtonPicture();
        }),
        [](const std::optional<base::Error>& error) {
            // Failures are only logged; the button keeps the picture chosen from the user-defaults
            // flag.
            base::Log::linef("Error :%s", error ? error->description().c_str() : "");
        });
}
