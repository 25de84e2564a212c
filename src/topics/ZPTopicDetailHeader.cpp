// The topic detail's header: the topic, the check-in block, the join and download routing,
// the reminder after publishing and the sticker package list.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPMarkUploadReturn.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Window.h"
#include "service/JNetworkManager.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "topics/ZPTopicDetailVC.h"
#include "topics/ZPTopicListCell.h"

namespace {

// Height of the check-in block at the header's top; the block is either shown or clipped off by
// moving the header up by this amount.
constexpr double kMarkBlockHeight = 88;

// Builds the coloured, rounded buttons used for both "我要参与" join buttons.
std::shared_ptr<ui::Button> topicHeaderButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(14));
    button->setBackgroundColor(gfx::Color::fromRGB255(245, 123, 110));
    button->layer()->setCornerRadius(4);
    button->setClipsToBounds(true);
    return button;
}

// The picture's height over its width; a topic without a size shows a square.
double topicHeaderAspect(const Result& topic) {
    if (!topic.image2_size) return 1;
    const double width = topic.image2_size->width.doubleValue();
    const double height = topic.image2_size->height.doubleValue();
    // A 640 by 480 size gives 0.75. A width not above 0, a negative height or a NaN fails these
    // comparisons and yields 1.
    if (!(width > 0) || !(height >= 0)) return 1;
    return height / width;
}

// Several layout offsets differ on system 8 and later; this check picks between them.
bool topicHeaderSystem8() { return ui::Device::systemVersionAtLeast("8.0"); }

}  // namespace

void ZPTopicDetailVC::makeHeaderViews() {
    // Builds every header view once with fixed positions; layoutHeader later sets the frames that
    // depend on width and picture size.
    themHeaderView = std::make_shared<ui::View>();
    themHeaderView->setBackgroundColor(gfx::Color::white());
    myMarkPortraitIV = std::make_shared<ui::ImageView>(gfx::Rect(10, 10, 40, 40));
    myMarkPortraitIV->setContentMode(ui::ContentMode::ScaleAspectFill);
    myMarkTitleLab = std::make_shared<ui::Label>(gfx::Rect(58, 10, 150, 18));
    myMarkTitleLab->setFont(gfx::Font::system(14));
    myMarkTitleLab->setTextColor(gfx::Color::fromRGB255(62, 58, 57));
    myMarkGenderIV = std::make_shared<ui::ImageView>(gfx::Rect(210, 12, 14, 14));
    myMarkProgress = std::make_shared<ui::View>(gfx::Rect(58, 34, 150, 10));
    myMarkStateLab = std::make_shared<ui::Label>(gfx::Rect(58, 48, 160, 16));
    myMarkStateLab->setFont(gfx::Font::system(12));
    myMarkStateLab->setTextColor(gfx::Color::fromRGB255(128, 128, 128));
    myMarkSuppleLab = std::make_shared<ui::Label>(gfx::Rect(10, 66, 300, 16));
    myMarkSuppleLab->setFont(gfx::Font::system(11));
    myMarkSuppleLab->setTextColor(gfx::Color::fromRGB255(245, 123, 110));
    myMarkStateBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    myMarkStateBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    myMarkStateBtn->titleLabel()->setFont(gfx::Font::system(13));
    // Targets capture the screen weakly, so buttons kept alive by their views don't keep the
    // screen alive.
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    myMarkStateBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->clickMarkSuccessBtn(&c);
    }, "clickMarkSuccessBtn:");
    topIMG = std::make_shared<ui::ImageView>();
    topIMG->setContentMode(ui::ContentMode::ScaleAspectFill);
    topIMG->setClipsToBounds(true);
    popCountDisp = std::make_shared<ui::Label>();
    myTopicDescription = std::make_shared<ui::Label>();
    myTopicDescription->setNumberOfLines(0);
    myTopicDescription->setTextColor(gfx::Color::fromRGB255(89, 87, 87));
    joinTopicBtn = topicHeaderButton("我要参与");
    downloadFace = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    uponJoinTopicBtn = topicHeaderButton("我要参与");
    uponDownloadFace = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    // The header holds the check-in block, the picture, the count, the description and the
    // in-header buttons; the floating pair goes onto the screen's own view.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{myMarkPortraitIV, myMarkTitleLab, myMarkGenderIV, myMarkProgress,
                                                                myMarkStateLab, myMarkSuppleLab, myMarkStateBtn, topIMG, popCountDisp,
                                                                myTopicDescription, joinTopicBtn, downloadFace}) {
        themHeaderView->addSubview(v);
    }
    // The floating buttons start hidden and transparent; scrollViewDidScroll shows them once the
    // table has scrolled past floatingThreshold.
    uponJoinTopicBtn->setHidden(true);
    uponJoinTopicBtn->setAlpha(0);
    uponDownloadFace->setHidden(true);
    uponDownloadFace->setAlpha(0);
    view()->addSubview(uponJoinTopicBtn);
    view()->addSubview(uponDownloadFace);
}

double ZPTopicDetailVC::floatingThreshold(double w) {
    // Scroll offset at which the in-header buttons give way to the floating ones. For w 320:
    // 304·33/85 ≈ 118.02, plus 19, plus 96, plus 78.84, minus 28 gives 283.86. That is ceiled to
    // 284, and minus 64 gives 220.
    return std::ceil((w - 16) * 33 / 85 + 19 + (w - 32) / 3 + w * 17 / 69 - 28) - 64;
}

void ZPTopicDetailVC::configureTableHeaderViewRefresh(bool refresh) {
    // Does nothing until both the topic and the header views exist. A refresh keeps the texts and
    // button targets already set, and only re-lays out the header and refits the bar.
    if (!mainThem_ || !themHeaderView) return;
    layoutHeader();
    if (!refresh) rebuildTexts();
    makeProgressBar();
}

void ZPTopicDetailVC::layoutHeader() {
    const double W = view()->bounds().width();
    const double S = ui::Device::screenSize().width;
    const bool system8 = topicHeaderSystem8();
    const double picture = W * topicHeaderAspect(*mainThem_);
    // B is the picture plus 47 plus the screen's extra width over 320, nudged on phones with 736
    // and 568 point long sides. For a square picture on a 320-wide phone with a 568 long side on
    // system 8: 320 + 47 + 0 + 51 = 418.
    double B = picture + 47 + (S - 320);
    if (ui::Device::userInterfaceIdiom() == ui::Device::Idiom::Phone) {
        if (ui::Device::screenLongSide() == 736) B -= 38;
        if (system8 && ui::Device::screenLongSide() == 568) B += 51;
    }
    double D = 0;
    const std::string description = mainThem_->xx_description.stringValue();
    if (description.empty()) {
        myTopicDescription->setHidden(true);
        // An empty description hides its label and takes 11 points off on system 8. Otherwise D is
        // the measured height of the text at 13 points within the screen width less 16.
        D = system8 ? -11 : 0;
    } else {
        myTopicDescription->setHidden(false);
        myTopicDescription->setText(description);
        myTopicDescription->setFont(gfx::Font::system(13));
        gfx::AttributedString measured(description, gfx::Font::system(13));
        D = gfx::TextMeasurer::current()->boundingSize(measured, S - 16).height;
    }
    // R is the header's height without the check-in block; with D = -11 the example gives
    // ceil(407) = 407.
    const double R = std::ceil(B + D);
    // Inside the header: the check-in block, the picture, then the joined count with the
    // buttons and the description.
    const double top = kMarkBlockHeight;
    topIMG->setFrame({0, top, W, picture});
    popCountDisp->setFrame({8, top + picture + 6, W - 140, 28});
    joinTopicBtn->setFrame({W - 90, top + picture + 6, 82, 28});
    downloadFace->setFrame({W - 130, top + picture + 6, 32, 28});
    // A negative D still yields a zero-height description label.
    myTopicDescription->setFrame({8, top + picture + 40, S - 16, std::max(D, 0.0)});
    myMarkProgress->setFrame({58, 34, std::max(W - 58 - 100, 40.0), 10});
    myMarkStateBtn->setFrame({W - 86, 20, 76, 28});
    myMarkSuppleLab->setFrame({10, 66, W - 20, 16});
    // The floating buttons sit 72 points from the top of the screen's view, not inside the header.
    uponJoinTopicBtn->setFrame({W - 90, 72, 82, 28});
    uponDownloadFace->setFrame({W - 130, 72, 32, 28});
    const auto login = AppState::shared().myPersonLoginInfo;
    // The check-in block is shown only when isOpenMark is non-zero and the user is signed in. In
    // that case the header goes straight into the table and any clipping container is dropped.
    if (isOpenMark != 0 && login) {
        themHeaderView->setFrame({0, 0, W, system8 ? R + kMarkBlockHeight - 51 : R + kMarkBlockHeight});
        themHeaderView->removeFromSuperview();
        headerContainer_.reset();
        mainTable_->setTableHeaderView(themHeaderView);
        myMarkTitleLab->setText(login->nickname.value_or(""));
        // The gender icon follows the nickname, whose measured width is capped at 150, the label's
        // width.
        const double nameWidth = std::min(
            gfx::TextMeasurer::current()->boundingSize(gfx::AttributedString(login->nickname.value_or(""), gfx::Font::system(14)), 150).width,
            150.0);
        myMarkGenderIV->setFrame({58 + nameWidth + 6, 12, 14, 14});
        myMarkPortraitIV->layer()->setCornerRadius(5);
        myMarkPortraitIV->setClipsToBounds(true);
        // Avatars 0 to 29 are bundled pictures numbered from 1, so avatar 4 shows "avatar_5.jpg".
        // Other values load avatar_path from the service's base address, with "versionIcon" as the
        // placeholder.
        if (login->avatar < 0 || login->avatar > 29) {
            ui::setImageWithURL(*myMarkPortraitIV, ServiceAddress::baseAddress() + login->avatar_path.value_or(""),
                                gfx::Image::named("versionIcon"), {}, {}, ui::WebImageTransition::None);
        } else {
            myMarkPortraitIV->setImage(gfx::Image::named("avatar_" + std::to_string(login->avatar + 1) + ".jpg"));
        }
        // Genders other than 1 and 2 leave the icon unchanged.
        if (login->gender == 1) myMarkGenderIV->setImage(gfx::Image::named("sex_male"));
        if (login->gender == 2) myMarkGenderIV->setImage(gfx::Image::named("sex_female"));
        return;
    }
    // The check-in block is cut off: the header sits 88 points up inside a clipping container.
    themHeaderView->setFrame({0, -kMarkBlockHeight, W, system8 ? R + kMarkBlockHeight - 51 : R + kMarkBlockHeight + 2});
    if (!headerContainer_) {
        headerContainer_ = std::make_shared<ui::View>();
        headerContainer_->setClipsToBounds(true);
    }
    // With R 407 on system 8, the container is 357 tall and shows the 444-tall header from its
    // 88th point on.
    headerContainer_->setFrame({0, 0, W, system8 ? R - 50 : R + 2});
    // The header is moved only when it isn't already inside the container, so repeated layouts
    // reuse the same container.
    if (themHeaderView->superview() != headerContainer_) {
        themHeaderView->removeFromSuperview();
        headerContainer_->addSubview(themHeaderView);
    }
    mainTable_->setTableHeaderView(headerContainer_);
}

void ZPTopicDetailVC::rebuildTexts() {
    // The joined count and the picture come from the topic; the picture shows a grey placeholder
    // while it loads.
    popCountDisp->setAttributedText(ZPTopicListCell::joinedCountText(mainThem_->joined_count.stringValue()));
    ui::setImageWithURL(*topIMG, mainThem_->image2.stringValue(), gfx::Image::named("grey_placeholder_H.png"), {}, {},
                        ui::WebImageTransition::None);
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    // Targets are removed before adding, so repeated configurations don't stack handlers. Tag 10
    // marks the header's join button and tag 11 the floating one.
    for (const auto& [button, tag] : {std::pair{joinTopicBtn, 10}, std::pair{uponJoinTopicBtn, 11}}) {
        button->removeAllTargets();
        button->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
            if (auto vc = weak.lock()) vc->jioinTopicTouched(c);
        }, "jioinTopicTouched:");
        button->setTag(tag);
    }
    const int64_t packageId = mainThem_->packageId.integerValue();
    // A topic without a package (id 0) hides both download buttons and skips their targets.
    if (packageId == 0) {
        downloadFace->setHidden(true);
        uponDownloadFace->setHidden(true);
        return;
    }
    downloadFace->setHidden(false);
    // The header's button acts as the floating one does; each carries its own tag.
    for (const auto& button : {downloadFace, uponDownloadFace}) {
        button->removeAllTargets();
        button->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
            if (auto vc = weak.lock()) vc->downloadFaceBtn(c);
        }, "downloadFaceBtn:");
    }
    downloadFace->setTag(12);
    uponDownloadFace->setTag(13);
    auto& defaults = base::UserDefaults::standard();
    // Download state is read from defaults: "download_<id>" says the package was fetched, and
    // "<id>_version" holds its stored version, which is compared with the topic's version. Package
    // 5 stored at version 2, with topic version 3, shows the update images.
    const bool downloaded = defaults.boolForKey("download_" + mainThem_->packageId.stringValue());
    const bool upToDate = defaults.integerForKey(base::stringf("%d_version", static_cast<int>(packageId))) >=
                          mainThem_->version.integerValue();
    const char* header = !downloaded ? "face_download" : upToDate ? "face_gain_d" : "face_update";
    const char* floating = !downloaded ? "face_download_b" : upToDate ? "face_gain_w" : "face_update_b";
    downloadFace->setImage(gfx::Image::named(header), ui::ControlStateNormal);
    uponDownloadFace->setImage(gfx::Image::named(floating), ui::ControlStateNormal);
}

void ZPTopicDetailVC::makeProgressBar() {
    // One bar for the screen's life; each configuration only fits it to its container.
    const gfx::Rect frame{0, 0, myMarkProgress->bounds().width(), 10};
    if (!myProgress) {
        myProgress = std::make_shared<ext::GradientProgressView>(frame);
        myProgress->setVertical(false);
        myProgress->setBorderWidth(0);
        myProgress->setColors(gfx::Color::fromRGB255(135, 169, 255), gfx::Color::fromRGB255(71, 255, 175));
        myProgress->setEmptyAlpha(0.85);
        myProgress->setAnimationDuration(1.2);
        myMarkProgress->addSubview(myProgress);
        myMarkProgress->layer()->setCornerRadius(5);
        // The track's rounded clipping gives the bar its rounded ends.
        myMarkProgress->setClipsToBounds(true);
    }
    myProgress->setFrame(frame);
}

// Picks the check-in hint, and for finished check-ins a button title, from open and the user's
// state. When open is 1 or -1 and the user joined, status 1 offers "领取奖励" and status 2 shows
// "已领奖". When open is 1: not joined gives the not-joined hint; status 0 shows the ongoing hint
// while continue_1 is 1 or remain plus user stays below need (remain 2, user 3, need 7), and
// otherwise the interruption hint. When open is -1 with status 0, the hint depends on join.
// Anything else gives an empty hint.
ZPTopicDetailVC::MarkSentence ZPTopicDetailVC::markSentence(int32_t open, const ZPUserMarkState& s) {
    const char* const going = "(连续打卡,完成打卡进度后即可领取精美限量贴纸!)";
    if (s.join == 1 && (open == 1 || open == -1)) {
        if (s.status == 1) return {"(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)", "领取奖励"};
        if (s.status == 2) return {"(恭喜您已获得限量版表情包哦!创作分享给朋友吧!)", "已领奖"};
    }
    if (open == 1) {
        if (s.join != 1) return {"(尚未参加活动!连续打卡后即可领取精美限量贴纸!)", std::nullopt};
        if (s.status == 0) {
            if (s.continue_1 == 1) return {going, std::nullopt};
            if (s.remain_times + s.user_times < s.need_times) return {going, std::nullopt};
            return {"(亲,您中断了打卡,请保持每天打卡哦!)", std::nullopt};
        }
    }
    if (open == -1 && s.status == 0) {
        if (s.join == 0) return {"(亲!很遗憾,当前打卡活动已结束!)", std::nullopt};
        if (s.join == 1) return {"(亲!很遗憾,您没有在活动时间内完成打卡!)", std::nullopt};
    }
    return {"", std::nullopt};
}

void ZPTopicDetailVC::refresh_UI() {
    // A missing state is replaced by an empty one, so the block shows zero progress rather than
    // being skipped.
    if (!UserMarkState) UserMarkState = std::make_shared<ZPUserMarkState>();
    auto& state = *UserMarkState;
    // No days needed reads as no progress.
    const float ratio = state.need_times == 0 ? 0.0f : static_cast<float>(state.user_times) / static_cast<float>(state.need_times);
    makeProgressBar();
    // With user_times 3 of need_times 7, the bar animates to about 0.43.
    myProgress->setProgress(ratio, true);
    myProgress->setHidden(false);
    myMarkStateLab->setText(base::stringf("当前打卡进度: %d/%d", state.user_times, state.need_times));
    // The button is reset to the "查看奖励" look first, since only the chosen sentence's button text
    // changes it below.
    myMarkStateBtn->setTitle("查看奖励", ui::ControlStateNormal);
    myMarkStateBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    myMarkStateBtn->layer()->setCornerRadius(5);
    myMarkStateBtn->layer()->setBorderWidth(0);
    myMarkStateBtn->setBackgroundColor(gfx::Color::fromRGB255(236, 100, 92));
    const auto shown = markSentence(isOpenMark, state);
    myMarkSuppleLab->setText(shown.sentence);
    if (shown.button && *shown.button == "领取奖励") {
        myMarkStateBtn->setTitle("领取奖励", ui::ControlStateNormal);
    } else if (shown.button) {
        myMarkStateBtn->setTitle("已领奖", ui::ControlStateNormal);
        myMarkStateBtn->setTitleColor(gfx::Color::fromRGB255(60, 60, 60), ui::ControlStateNormal);
        myMarkStateBtn->layer()->setBorderWidth(1);
        myMarkStateBtn->layer()->setBorderColor(gfx::Color::gray());
        myMarkStateBtn->setBackgroundColor(gfx::Color::white());
    }
    // The shown hint and progress are written back onto the shared state, which
    // clickMarkSuccessBtn passes on as "inputMarkState".
    state.show_mark_tip = shown.sentence;
    state.cur_progress = ratio;
}

void ZPTopicDetailVC::refresh_progress() {
    // Runs only after isReturnMarkStateOK is set, and clears the flag, so a second call does
    // nothing until the flag is raised again; any pending refresh timer is stopped first.
    if (!isReturnMarkStateOK) return;
    if (myRefreshTimer_) {
        myRefreshTimer_->invalidate();
        myRefreshTimer_.reset();
    }
    if (mainThem_) {
        popCountDisp->setAttributedText(ZPTopicListCell::joinedCountText(mainThem_->joined_count.stringValue()));
        ui::setImageWithURL(*topIMG, mainThem_->image2.stringValue(), gfx::Image::named("grey_placeholder_H.png"), {}, {},
                            ui::WebImageTransition::None);
    }
    isReturnMarkStateOK = false;
    refresh_UI();
}

// ---- routing

void ZPTopicDetailVC::pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated) {
    auto nav = navigationController();
    // A missing navigation controller, or a screen the registry couldn't make, is ignored.
    if (nav && screen) nav->pushViewController(screen, animated);
}

std::shared_ptr<ui::ViewController> ZPTopicDetailVC::makePackageDetail() {
    return ui::ScreenRegistry::shared().make("cameraTool", "JDownloadDetailVC");
}

void ZPTopicDetailVC::openJoinBridge(bool withPackage) {
    auto bridge = ui::ScreenRegistry::shared().make("PasteStoryBoard", "sbEnterJoinTopicVC");
    if (!bridge || !mainThem_) return;
    // The bridge receives this screen plus the topic's id and title, and the package id only when
    // the package is ready.
    ui::setValueForKey(bridge.get(), "topicDetailVC", std::any{std::static_pointer_cast<ui::ViewController>(self())});
    ui::setValueForKey(bridge.get(), "topic_theme_id", std::any{mainThem_->xx_id.integerValue()});
    ui::setValueForKey(bridge.get(), "topic_title", std::any{mainThem_->title.stringValue()});
    if (withPackage) ui::setValueForKey(bridge.get(), "packageId", std::any{mainThem_->packageId.integerValue()});
    pushScreen(bridge);
}

void ZPTopicDetailVC::clickMarkSuccessBtn(ui::Control*) {
    // isNeedRefreshWhenReturn is raised before any check, so the screen is marked for refresh even
    // when no detail screen opens.
    isNeedRefreshWhenReturn = true;
    auto detail = makePackageDetail();
    if (!detail) return;
    const auto state = UserMarkState ? UserMarkState : std::make_shared<ZPUserMarkState>();
    // The reward, not the topic's package, is passed as "packageID".
    ui::setValueForKey(detail.get(), "packageID", std::any{static_cast<int64_t>(state->reward)});
    ui::setValueForKey(detail.get(), "inputMarkState", std::any{state});
    pushScreen(detail);
}

void ZPTopicDetailVC::downloadFaceBtn(ui::Control& sender) {
    isNeedRefreshWhenReturn = true;
    auto detail = makePackageDetail();
    if (!detail || !mainThem_) return;
    ui::setValueForKey(detail.get(), "topic_title", std::any{mainThem_->title.stringValue()});
    ui::setValueForKey(detail.get(), "topic_theme_id", std::any{mainThem_->xx_id.integerValue()});
    ui::setValueForKey(detail.get(), "packageID", std::any{mainThem_->packageId.integerValue()});
    // butTag is the tapped button's tag: 12 for the header's download button and 13 for the
    // floating one.
    ui::setValueForKey(detail.get(), "butTag", std::any{static_cast<int64_t>(sender.tag())});
    pushScreen(detail);
}

void ZPTopicDetailVC::jioinTopicTouched(ui::Control& sender) {
    isNeedRefreshWhenReturn = true;
    if (!mainThem_) return;
    const int64_t packageId = mainThem_->packageId.integerValue();
    // There are three routes. No package goes straight to the bridge. A downloaded package whose
    // stored version is at least the topic's goes to the bridge with the package. Anything else
    // opens the package detail, which also gets the check-in state when an older version is
    // downloaded.
    if (packageId == 0) {
        openJoinBridge(false);
        return;
    }
    auto& defaults = base::UserDefaults::standard();
    const bool downloaded = defaults.boolForKey("download_" + mainThem_->packageId.stringValue());
    const int64_t stored = defaults.integerForKey(base::stringf("%d_version", static_cast<int>(packageId)));
    if (downloaded && stored >= mainThem_->version.integerValue()) {
        openJoinBridge(true);
        return;
    }
    auto detail = makePackageDetail();
    if (!detail) return;
    if (downloaded) {
        ui::setValueForKey(detail.get(), "packageID", std::any{packageId});
        ui::setValueForKey(detail.get(), "inputMarkState", std::any{UserMarkState ? UserMarkState : std::make_shared<ZPUserMarkState>()});
    } else {
        ui::setValueForKey(detail.get(), "packageID", std::any{packageId});
    }
    ui::setValueForKey(detail.get(), "topic_theme_id", std::any{mainThem_->xx_id.integerValue()});
    ui::setValueForKey(detail.get(), "topic_title", std::any{mainThem_->title.stringValue()});
    ui::setValueForKey(detail.get(), "butTag", std::any{static_cast<int64_t>(sender.tag())});
    pushScreen(detail);
}

void ZPTopicDetailVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != mainTable_.get() || !uponJoinTopicBtn) return;
    const double W = view()->bounds().width();
    const bool hasPackage = mainThem_ && mainThem_->packageId.integerValue() != 0;
    auto join = uponJoinTopicBtn;
    auto download = uponDownloadFace;
    // Past the threshold, the in-header buttons hide and the floating join fades in over 0.3 s.
    // Above it, the header's join returns, and its download button returns only when the topic has
    // a package. The floating download's alpha goes to 0 in both branches.
    if (scrollView.contentOffset().y >= floatingThreshold(W)) {
        joinTopicBtn->setHidden(true);
        downloadFace->setHidden(true);
        uponJoinTopicBtn->setHidden(false);
        ui::View::animate(0.3, [join, download] {
            join->setAlpha(1);
            download->setAlpha(0);
        });
    } else {
        uponJoinTopicBtn->setHidden(true);
        uponDownloadFace->setHidden(true);
        joinTopicBtn->setHidden(false);
        if (hasPackage) downloadFace->setHidden(false);
        ui::View::animate(0.3, [join, download] {
            join->setAlpha(0);
            download->setAlpha(0);
        });
    }
}

// ---- the reminder after publishing

void ZPTopicDetailVC::markReturnTip() {
    // Shared with the theme page: whichever page appears first takes the text.
    const auto stored = ZPMarkUploadReturn::takeStoredMarkState();
    if (!stored) return;
    // A positive status shows the success picture; otherwise a valid of 0 shows the remaining-days
    // picture; any other stored state shows nothing.
    if (stored->status > 0) {
        tipShowWithStr("", true);
    } else if (stored->valid == 0) {
        tipShowWithStr("", false);
    }
}

void ZPTopicDetailVC::tipShowWithStr(const std::string&, bool success) {
    ui::Window* window = ui::Window::keyWindow();
    if (!window) return;
    // A tip already up is taken off before a new one is built.
    if (myBlackView) myBlackView->removeFromSuperview();
    if (myTipImgView) myTipImgView->removeFromSuperview();
    myBlackView = std::make_shared<ui::View>(view()->frame());
    myBlackView->setBackgroundColor(gfx::Color::black());
    myBlackView->setAlpha(0.65);
    myTipImgView = std::make_shared<ui::ImageView>();
    myTipImgView->setUserInteractionEnabled(true);
    myTipImgView->setImage(gfx::Image::named(success ? "mark_success" : "mark_surplus_time"));
    const gfx::Rect screen = ui::Device::screenBounds();
    const gfx::Point centre{view()->frame().midX(), view()->frame().midY()};
    myTipImgView->setFrame({centre.x, centre.y, 0, 0});
    window->addSubview(myBlackView);
    window->addSubview(myTipImgView);
    // The picture starts as a zero-size point at the view's centre and grows to 72.22% by 54.62%
    // of the screen, centred; on a 375 by 667 screen that is about 271 by 364.
    const double w = 0.7222 * screen.width();
    const double h = 0.5462 * screen.height();
    const gfx::Rect grown{(screen.width() - w) / 2, (screen.height() - h) / 2, w, h};
    std::weak_ptr<ui::ImageView> image = myTipImgView;
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    // Days left are read now as need_times less user_times, or 0 without a state.
    const int32_t remaining = UserMarkState ? UserMarkState->need_times - UserMarkState->user_times : 0;
    ui::View::animate(
        0.6, [image, grown] {
            if (auto shown = image.lock()) shown->setFrame(grown);
        },
        [image, weak, success, w, h, remaining](bool) {
            auto shown = image.lock();
            if (!shown) return;
            // After growing, the picture's bottom 80 points are split into two halves. The left
            // half always closes the tip; the right half opens the sticker reward on success and
            // closes the tip otherwise.
            auto left = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, h - 80, w / 2, 80));
            auto right = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(w / 2, h - 80, w / 2, 80));
            left->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
                if (auto vc = weak.lock()) vc->clickCancelTip();
            }, "clickCancelTip:");
            right->addTarget(ui::ControlEventTouchUpInside, [weak, success](ui::Control&) {
                auto vc = weak.lock();
                if (!vc) return;
                if (success) {
                    vc->clickJumpExpressionDetail();
                } else {
                    vc->clickCancelTip();
                }
            }, success ? "clickJumpExpressionDetail:" : "clickCancelTip:");
            shown->addSubview(left);
            shown->addSubview(right);
            if (!success) {
                // The failure picture gets the days-left number placed at fixed fractions of its
                // size.
                auto days = std::make_shared<ui::Label>(gfx::Rect(0.5418 * w, 0.4851 * h, 15, 15));
                days->setTextColor(gfx::Color::fromRGB255(255, 165, 0));
                days->setFont(gfx::Font::system(13));
                days->setText(std::to_string(remaining));
                shown->addSubview(days);
            }
        });
}

void ZPTopicDetailVC::clickCancelTip() {
    auto& defaults = base::UserDefaults::standard();
    // Closing clears the "tip_join_mark" default and writes it out at once.
    defaults.removeObjectForKey("tip_join_mark");
    defaults.synchronize();
    closeTipView(std::nullopt);
}

void ZPTopicDetailVC::clickJumpExpressionDetail() { closeTipView(std::string("JumpExpressionDetail")); }

void ZPTopicDetailVC::closeTipView(const std::optional<std::string>& followUp) {
    std::weak_ptr<ui::ImageView> image = myTipImgView;
    std::weak_ptr<ui::View> black = myBlackView;
    const gfx::Point centre{view()->frame().midX(), view()->frame().midY()};
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    // Only the "JumpExpressionDetail" follow-up opens the package detail after closing.
    const bool jump = followUp && *followUp == "JumpExpressionDetail";
    ui::View::animate(
        0.3, [image, black, centre] {
            if (auto shown = image.lock()) {
                shown->setFrame({centre.x, centre.y, 0, 0});
                shown->setAlpha(0);
            }
            if (auto shown = black.lock()) shown->setAlpha(0);
        },
        [image, black, weak, jump](bool) {
            // Views are removed and fields cleared only after the shrink animation finishes; then
            // the follow-up runs through clickMarkSuccessBtn.
            if (auto shown = image.lock()) shown->removeFromSuperview();
            if (auto shown = black.lock()) shown->removeFromSuperview();
            auto vc = weak.lock();
            if (!vc) return;
            vc->myTipImgView.reset();
            vc->myBlackView.reset();
            if (jump) vc->clickMarkSuccessBtn(nullptr);
        });
}

// ---- sticker packages

void ZPTopicDetailVC::fetchExpressionListFromServer() {
    // The callback captures nothing from the screen, so it runs even after the screen is gone; a
    // missing list or package array is only logged.
    JNetworkManager::sharedManager()->fetchExpressionListFromServer([](std::optional<JNetworkManager::PackageList> list) {
        if (!list) {
            base::Log::line("fetchExpressionListFromServer error dic");
            return;
        }
        if (!list->packages) {
            base::Log::line("fetchExpressionListFromServer error array");
            return;
        }
        auto context = JCoreDataManager::sharedManager()->tempManagedObjectContext();
        // Packages are handed to the fetcher along with the store's temporary context.
        JExpressionPackageFetcher::expressionPackagesWithList(std::move(*list->packages), context);
    });
}
