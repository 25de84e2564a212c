/*
 * Drives the comic group reader. viewDidLoad builds the header, bars and gestures; loadGroup then
 * resolves a decimal group id from the banner, the group or the push text and fetches the group on
 * a worker. On main, showGroup fills and sizes the header and starts the chapter, comment and
 * like-state loads, all keyed by that stored id. Section 0 shows chapters as full group-detail
 * rows, matched to their ids and like states by row index; other sections show comments. A group
 * like changes the header at once and rolls back when its request fails, while a chapter like
 * changes its row only after the service confirms it.
 */
#include "comics/ZPCartoonGroupDetailTVC.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "comics/ComicIds.h"
#include "comics/ZPCartoonCommentCell.h"
#include "comics/ZPCartoonGroupDetailCell.h"
#include "kit/ShareSheet.h"
#include "kit/TimedTextHUD.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/CartoonCommentList.h"
#include "model/ServiceAddress.h"
#include "model/ZPArticle.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPCartoonGroupDetail.h"
#include "model/ZPSecondLevel.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "posts/VidOraCommentCell.h"
#include "service/ZPNetUtil.h"

namespace {

// Shown in the text HUD both when no decimal id resolves and when the group fetch returns nothing.
constexpr const char* kGroupReaderLoadFailure = "加载失败，请检查网络！";
// Used as the text for the WeChat session, Timeline and Qzone shares, and inside the longer Sina
// text.
constexpr const char* kGroupReaderShareText =
    "1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！";
// Colours the liked count in the header and the border and title of a liked chapter's like button.
const gfx::Color kGroupReaderLiked = gfx::Color::fromRGB255(242, 131, 121);

// The cover is 440 × 264 of the width; the header adds the text lines and the buttons row.
float groupReaderCoverHeight(float w) { return w * 264.0f / 440.0f; }

}  // namespace

ZPCartoonGroupDetailTVC::ZPCartoonGroupDetailTVC() = default;

ZPCartoonGroupDetailTVC::~ZPCartoonGroupDetailTVC() = default;

// Valid only once the screen is held by a shared_ptr, as the registry's factories create it.
std::shared_ptr<ZPCartoonGroupDetailTVC> ZPCartoonGroupDetailTVC::self() {
    return std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this());
}

// Takes the values an opener passes by key. An unknown key returns false and changes nothing.
bool ZPCartoonGroupDetailTVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "cartoonGroup") return ui::anyValue(value, cartoonGroup);
    if (key == "banner") return ui::anyValue(value, banner);
    if (key == "list_push_string") return ui::anyValue(value, list_push_string);
    return false;
}

// The banner wins over the group, and the group over the push text. A banner whose group_id is not
// decimal gives no id even when a group is also set.
std::optional<int64_t> ZPCartoonGroupDetailTVC::groupIdToAsk() const {
    if (banner) return comics::decimalId(banner->group_id);
    if (cartoonGroup) return comics::decimalId(cartoonGroup->group_id);
    return comics::decimalId(list_push_string);
}

// Gives 0 until loadGroup has stored a resolved id.
int64_t ZPCartoonGroupDetailTVC::groupIdForRequests() const { return askedGroupId_.value_or(0); }

// At w = 375 the cover is 225 high, so the header is 225 + 97 = 322 plus the description's height.
float ZPCartoonGroupDetailTVC::headerHeight(float w) const {
    const float description = cartoonGroup ? cartoonGroup->getDescriptionHeight() : 0;
    return groupReaderCoverHeight(w) + 118 - 21 + description;
}

// ---- life cycle

void ZPCartoonGroupDetailTVC::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto table = tableView();
    table->registerClass<ZPCartoonCommentCell>(ZPCartoonCommentCell::kIdentifier);
    table->registerClass<ZPCartoonGroupDetailCell>(ZPCartoonGroupDetailCell::kFullIdentifier);
    table->registerClass<VidOraCommentCell>(VidOraCommentCell::kIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(gfx::Color::white());
    auto& center = base::NotificationCenter::defaultCenter();
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    keyboardShowToken_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardChange(n, true);
    });
    keyboardHideToken_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardChange(n, false);
    });
    // No comment target yet: no comment id or user, and row -1.
    commentToId = 0;
    commentToUserId = 0;
    commentToRow = -1;
    auto user = ZpUser::currentZpUser();
    currentUserId = user ? user->user_id : 0;
    // Read before buildHeader, which sizes the header from this width.
    screenWidth = static_cast<float>(view()->bounds().width());
    articleIdArr.clear();
    articleArr.clear();
    saveHeightOfCellArr.clear();
    buildHeader();
    createFloatBar();
    createDropdownList();
    addSwipe();
    addSwipe2();
    addTap();
    // Loaded last, because showGroup writes into the header and bar views built above.
    loadGroup();
}

// The navigation bar and tab bar stay hidden while the reader shows; viewWillDisappear restores
// them and ends both page logs begun here.
void ZPCartoonGroupDetailTVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    ext::Analytics::shared()->beginLogPageView(kPageName);
    ext::Analytics2::shared()->trackPageBegin(kPageName);
}

void ZPCartoonGroupDetailTVC::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    ext::Analytics::shared()->endLogPageView(kPageName);
    ext::Analytics2::shared()->trackPageEnd(kPageName);
}

// ---- the header

void ZPCartoonGroupDetailTVC::buildHeader() {
    // Built before the group arrives. The labels and the button row get their frames only in
    // showGroup.
    const float w = screenWidth;
    const float cover = groupReaderCoverHeight(w);
    myHeaderView = std::make_shared<ui::View>(gfx::Rect{0, 0, w, headerHeight(w)});
    myHeaderView->setBackgroundColor(gfx::Color::white());
    myHeaderIV = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, w, cover});
    myHeaderIV->setContentMode(ui::ContentMode::ScaleAspectFill);
    myHeaderIV->setClipsToBounds(true);
    myHeaderIV->setBackgroundColor(gfx::Color::withWhite(0.92f));
    myHeaderView->addSubview(myHeaderIV);
    myListTitle = std::make_shared<ui::Label>();
    myListTitle->setFont(gfx::Font::boldSystem(17));
    myListReadedCount = std::make_shared<ui::Label>();
    myListReadedCount->setFont(gfx::Font::system(12));
    myListReadedCount->setTextColor(gfx::Color::withWhite(0.53f));
    myListLovedCount = std::make_shared<ui::Label>();
    myListLovedCount->setFont(gfx::Font::system(12));
    myListLovedCount->setTextColor(kGroupReaderLiked);
    myListDetailTitle = std::make_shared<ui::Label>();
    myListDetailTitle->setFont(gfx::Font::system(14));
    myListDetailTitle->setTextColor(gfx::Color::withWhite(0.4f));
    myListDetailTitle->setNumberOfLines(0);
    for (const auto& label : {myListTitle, myListReadedCount, myListLovedCount, myListDetailTitle}) {
        myHeaderView->addSubview(label);
    }
    // The like and share buttons rest where the floating bar's own ones rest, so both pairs
    // trade places in the same row.
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    // At w = 375 the share button starts at 69.5, its words run from 113.5 to 175.5, and the like
    // button starts at 179.5, so the three sit side by side.
    myShareBtn = std::make_shared<ui::Button>(gfx::Rect{w / 2 - 118, 0, 44, 44});
    myShareBtn->setImage(gfx::Image::named("btn-share"), ui::ControlStateNormal);
    myShareBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickShare();
    }, "clickShare:");
    myLoveBtn = std::make_shared<ui::Button>(gfx::Rect{w / 2 - 8, 0, 44, 44});
    myLoveBtn->setImage(gfx::Image::named("btn-love"), ui::ControlStateNormal);
    myLoveBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickLoveList();
    }, "clickLoveList:");
    // The words go with the share picture they name, between it and the like button.
    myShareLab = std::make_shared<ui::Label>(gfx::Rect{w / 2 - 118 + 44, 12, 62, 20});
    myShareLab->setFont(gfx::Font::system(12));
    myShareLab->setTextColor(gfx::Color::withWhite(0.53f));
    myShareLab->setText("分享给好友");
    myShareLab->setUserInteractionEnabled(true);
    myShareLab->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->clickShareLab();
    }));
    auto buttonsRow = std::make_shared<ui::View>();
    // The tag lets showGroup find the row again and move it below the description.
    buttonsRow->setTag(1001);
    buttonsRow->addSubview(myShareBtn);
    buttonsRow->addSubview(myLoveBtn);
    buttonsRow->addSubview(myShareLab);
    myHeaderView->addSubview(buttonsRow);
    tableView()->setTableHeaderView(myHeaderView);
}

// Runs on main with the fetched group. The header's height follows the description, so the table
// header is set again after resizing.
void ZPCartoonGroupDetailTVC::showGroup(const std::shared_ptr<ZPCartoonGroup>& group) {
    cartoonGroup = group;
    // Only a liked group changes the pictures; otherwise both buttons keep the unliked picture
    // they were built with.
    isUserClickedLove = group->is_liked;
    if (isUserClickedLove) {
        myLoveBtn->setImage(gfx::Image::named("myLoveClicked"), ui::ControlStateNormal);
        myNewLoveBtn->setImage(gfx::Image::named("myLoveClicked"), ui::ControlStateNormal);
    }
    myListDetailTitle->setText("    简介: " + group->description2.value_or(""));
    myListTitle->setText(group->title.value_or(""));
    localLoveListCount = group->like_count;
    myListLovedCount->setText(base::stringf("%d人喜欢", localLoveListCount));
    myListReadedCount->setText(base::stringf("%d次阅读", group->read_count));

    const float w = static_cast<float>(view()->bounds().width());
    const float cover = groupReaderCoverHeight(w);
    myHeaderIV->setFrame({0, 0, w, cover});
    ui::setImageWithURL(*myHeaderIV, group->cover_image.value_or(""));
    const float description = group->getDescriptionHeight();
    // The same height as headerHeight, computed from the fetched group's description.
    const float height = cover + 118 - 21 + description;
    myListTitle->setFrame({8, cover + 6, w - 16, 22});
    myListReadedCount->setFrame({8, cover + 30, 100, 16});
    myListLovedCount->setFrame({108, cover + 30, 120, 16});
    myListDetailTitle->setFrame({8, cover + 50, w - 16, description});
    if (auto row = myHeaderView->viewWithTag(1001)) row->setFrame({0, cover + 50 + description, w, 44});
    myHeaderView->setFrame({0, 0, w, height});
    tableView()->setTableHeaderView(myHeaderView);
    // The header's height less 74: for a 322-high header this is 248.
    funcBtnHidHeigh = height - 8 - 22 - 42 - 2;

    // These loads run only after a group arrives, so groupIdForRequests already holds the resolved
    // id.
    loadChapters();
    createCommentBar();
    loadComments();
    loadLikeStates();
}

// ---- loading

void ZPCartoonGroupDetailTVC::loadGroup() {
    // Stored before the fetch, so every later request uses the same id as the group shown.
    askedGroupId_ = groupIdToAsk();
    if (!askedGroupId_) {
        // Not a decimal id: nothing is asked, as when the service knows no such group.
        showLoadFailure();
        return;
    }
    const int64_t groupId = *askedGroupId_;
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    // The blocking fetch runs on a worker; the screen goes on with the group on main.
    base::DispatchQueue::global()->async([weak, groupId] {
        auto groups = ZPNetUtil::getListSyncByApi("show_group_attr", groupId);
        base::DispatchQueue::mainQueue()->async([weak, groups = std::move(groups)] {
            auto vc = weak.lock();
            if (!vc) return;
            // Only the first group is used; an empty or null result counts as a failure.
            if (groups && !groups->empty() && groups->front()) {
                vc->showGroup(groups->front());
            } else {
                vc->showLoadFailure();
            }
        });
    });
}

void ZPCartoonGroupDetailTVC::showLoadFailure() {
    // Marks the failure before the HUD, which removes itself from the view once hidden after 3
    // seconds.
    groupLoadFailed = true;
    auto hud = std::make_shared<ui::ProgressHUD>(view().get());
    view()->addSubview(hud);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText(kGroupReaderLoadFailure);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setGraceTime(1.5);
    hud->show(true);
    hud->hide(true, 3.0);
}

void ZPCartoonGroupDetailTVC::loadChapters() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    ZPNetUtil::getCartoonGroupDetailByApiName(
        "", groupIdForRequests(), screenWidth, [weak](std::shared_ptr<ZPSecondLevel> level) {
            auto vc = weak.lock();
            if (!vc || !level) return;
            vc->secondLevel = level;
            vc->articleArr = level->articleArr.value_or(std::vector<std::shared_ptr<ZPArticle>>{});
            vc->articleIdArr = level->articleIDArr;
            // The table reload is queued on main, whatever thread the callback runs on.
            base::DispatchQueue::mainQueue()->async([weak] {
                if (auto later = weak.lock()) later->tableView()->reloadData();
            });
            vc->createChapterButtons();
        });
}

void ZPCartoonGroupDetailTVC::loadLikeStates() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    // A parse failure is only logged and leaves clickLikeList unset, so rows show a grey like with
    // "0".
    ZPNetUtil::postCartoonLikeClickTask(
        groupIdForRequests(),
        [weak](std::vector<std::shared_ptr<ZPCartoonGroupDetail>> states) {
            if (auto vc = weak.lock()) vc->clickLikeList = std::move(states);
        },
        [](const std::optional<base::Error>&) { base::Log::line("解析失败"); });
}

// ---- rows

long ZPCartoonGroupDetailTVC::numberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0) return static_cast<long>(articleArr.size());
    return static_cast<long>(commentList.size());
}

std::shared_ptr<ui::TableViewCell> ZPCartoonGroupDetailTVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    // The cast relies on viewDidLoad registering ZPCartoonGroupDetailCell under kFullIdentifier.
    if (indexPath.section == 0) {
        auto cell = std::static_pointer_cast<ZPCartoonGroupDetailCell>(
            tableView.dequeueReusableCellWithIdentifier(ZPCartoonGroupDetailCell::kFullIdentifier, indexPath));
        configureChapterRow(*cell, indexPath.row);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(VidOraCommentCell::kIdentifier, indexPath);
    configureCommentRow(*cell, indexPath.row);
    return cell;
}

// Gives no state when the states have not arrived, the row is out of range, the chapter id is not
// decimal, or no state carries that id.
std::shared_ptr<ZPCartoonGroupDetail> ZPCartoonGroupDetailTVC::likeStateFor(long row) const {
    if (!clickLikeList || row < 0 || row >= static_cast<long>(articleIdArr.size())) return nullptr;
    // Matched by the chapter's id: the states may come in another order or fewer.
    const auto id = comics::decimalId(articleIdArr[static_cast<size_t>(row)]);
    if (!id) return nullptr;
    for (const auto& state : *clickLikeList) {
        if (state && state->article_id == *id) return state;
    }
    return nullptr;
}

void ZPCartoonGroupDetailTVC::configureChapterRow(ZPCartoonGroupDetailCell& cell, long row) {
    const auto& chapter = articleArr[static_cast<size_t>(row)];
    // The chapter takes its id from the id list, so a vote in the row can send it.
    if (row < static_cast<long>(articleIdArr.size())) chapter->myArticleID = articleIdArr[static_cast<size_t>(row)];
    cell.isShowSimpleArticle = false;
    cell.article = chapter;
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.setNeedsLayout();

    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(self());
    // A reused row would otherwise keep the previous chapter's author tap. The list is copied
    // because removal changes it.
    for (auto recognizer : std::vector<std::shared_ptr<ui::GestureRecognizer>>(cell.myAuthorImage->gestureRecognizers())) {
        cell.myAuthorImage->removeGestureRecognizer(recognizer.get());
    }
    auto tap = std::make_shared<UITapGestureRecognizerForUser>([weak](ui::GestureRecognizer& g) {
        if (auto vc = weak.lock()) vc->showUserCenterGo(static_cast<UITapGestureRecognizerForUser&>(g).user_id);
    });
    // The tap carries the chapter author's user id to the user centre.
    tap->user_id = chapter->author_user_id;
    cell.myAuthorImage->addGestureRecognizer(tap);
    cell.myAuthorImage->setUserInteractionEnabled(true);

    const auto state = likeStateFor(row);
    auto& back = *cell.buttonBackView;
    back.layer()->setBorderWidth(1);
    // Before the first layout the width may be 0; placeViews rounds the back view again at its
    // laid-out size.
    back.layer()->setCornerRadius(back.bounds().width() / 2);
    auto& like = *cell.likeBtn;
    const gfx::Color colour = state && state->is_liked ? kGroupReaderLiked : gfx::Color::lightGray();
    like.setImage(gfx::Image::named(state && state->is_liked ? "comic_like.png" : "comic_like_no.png"),
                  ui::ControlStateNormal);
    back.layer()->setBorderColor(colour);
    like.setTitleColor(colour, ui::ControlStateNormal);
    like.setImageEdgeInsets({-3, 11, 18, 0});
    // The button's title is the chapter's like count, "0" without a state.
    like.setTitle(state ? state->like_count.value_or("0") : "0", ui::ControlStateNormal);
    like.titleLabel()->setFont(gfx::Font::system(15));
    like.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    like.setTitleEdgeInsets({-3, -15, -18, 0});
    const auto chapterId = row < static_cast<long>(articleIdArr.size())
                               ? comics::decimalId(articleIdArr[static_cast<size_t>(row)])
                               : std::nullopt;
    // The tag is the id clickLikeCartoon sends: the state's article id, otherwise the chapter's
    // decimal id, otherwise 0.
    like.setTag(state ? static_cast<long>(state->article_id) : static_cast<long>(chapterId.value_or(0)));
    // Cleared before adding, so a reused row fires only this chapter's like.
    like.removeAllTargets();
    like.addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto vc = weak.lock()) vc->clickLikeCartoon(static_cast<ui::Button&>(sender));
    }, "clickLikeCartoon:");
}

// Chapter rows are the body height plus the full form's 239 extra. With bodies of 100 and 200, row
// 1 returns 439 and stores the running total 339 + 439 = 778 in saveHeightOfCellArr.
double ZPCartoonGroupDetailTVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        const size_t row = static_cast<size_t>(indexPath.row);
        if (row >= articleArr.size()) return 0;
        float total = 0;
        for (size_t i = 0; i <= row; ++i) {
            total += articleArr[i]->heightOfArticle + static_cast<float>(ZPCartoonGroupDetailCell::kFullExtraHeight);
        }
        // The stored list grows to cover the row, and rows not yet measured stay 0.
        if (saveHeightOfCellArr.size() <= row) saveHeightOfCellArr.resize(row + 1, 0);
        saveHeightOfCellArr[row] = total;
        return articleArr[row]->heightOfArticle + ZPCartoonGroupDetailCell::kFullExtraHeight;
    }
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= commentList.size()) return 0;
    return commentRowHeight(commentTextHeight(*commentList[row]));
}

// ---- likes

void ZPCartoonGroupDetailTVC::pushLoginScreen() {
    auto login = ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC");
    if (!login) return;
    if (auto nav = navigationController()) nav->pushViewController(login, true);
}

void ZPCartoonGroupDetailTVC::setGroupLoved(bool loved) {
    const gfx::Image picture = gfx::Image::named(loved ? "myLoveClicked" : "btn-love");
    myLoveBtn->setImage(picture, ui::ControlStateNormal);
    // The floating bar's button is set only when it exists.
    if (myNewLoveBtn) myNewLoveBtn->setImage(picture, ui::ControlStateNormal);
    myListLovedCount->setText(base::stringf("%d人喜欢", localLoveListCount));
}

// Group likes check the app's login info. A busy HUD shows until groupLikeAction's reply hides it.
void ZPCartoonGroupDetailTVC::clickLoveList() {
    if (!AppState::shared().myPersonLoginInfo) {
        pushLoginScreen();
        return;
    }
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    groupLikeAction();
}

// The like flips at once. For example, a liked group at 12 shows 11 unliked; if the request fails,
// the reply restores 12 and the liked picture.
void ZPCartoonGroupDetailTVC::groupLikeAction() {
    const bool wasLoved = isUserClickedLove;
    const int32_t countBefore = localLoveListCount;
    isUserClickedLove = !wasLoved;
    localLoveListCount += wasLoved ? -1 : 1;
    setGroupLoved(isUserClickedLove);
    const std::string message = wasLoved ? "取消点赞" : "点赞成功";
    const std::string action = wasLoved ? "remove_group_like" : "add_group_like";
    int64_t groupId = groupIdForRequests();
    // The group's own id wins when it is decimal; otherwise the id the screen asked with is used.
    if (cartoonGroup) groupId = comics::decimalId(cartoonGroup->group_id).value_or(groupId);
    const std::string value = base::jsonStringUTF8(nlohmann::json{{"group_id", groupId}});
    net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), action, value);
    net::HttpClient::shared().send(
        std::move(request),
        base::weakly(self(), [wasLoved, countBefore, message](ZPCartoonGroupDetailTVC& vc, net::Response response) {
            // The busy HUD from clickLikeList goes away on both outcomes.
            ui::ProgressHUD::hideAllHUDsForView(vc.view().get(), true);
            if (response.error) {
                // Nothing changed at the service: the like goes back to what it was.
                base::Log::line("请求失败 " + response.error->message);
                vc.isUserClickedLove = wasLoved;
                vc.localLoveListCount = countBefore;
                vc.setGroupLoved(wasLoved);
                // What a failed request says everywhere, not the result of a like that was not
                // made.
                TimedTextHUD::show(vc.view().get(), "哎呀糟糕，网络不通Kiru爬不过去鸟！", 1.5);
                return;
            }
            // The confirmation alert shows the like or unlike message and is dismissed without a
            // tap after 0.8 seconds.
            vc.alertView = std::make_shared<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>{}, "");
            vc.alertView->show();
            base::RunLoop::main().after(0.8, base::weakly(vc.self(), [](ZPCartoonGroupDetailTVC& later) {
                if (later.alertView) later.alertView->dismissWithClickedButtonIndex(0, false);
            }));
        }));
}

// Chapter likes check currentUserId, captured in viewDidLoad. Nothing changes on screen until the
// service answers that the like was made.
void ZPCartoonGroupDetailTVC::clickLikeCartoon(ui::Button& sender) {
    if (currentUserId == 0) {
        pushLoginScreen();
        return;
    }
    const int64_t chapterId = sender.tag();
    ZPNetUtil::postCartoonLikeTask(
        chapterId,
        base::weakly(self(), [chapterId](ZPCartoonGroupDetailTVC& vc, bool liked) {
            if (!liked) return;
            // Only the first row whose decimal id equals the tag is updated; a row without a like
            // state stops the search unchanged.
            for (size_t row = 0; row < vc.articleIdArr.size(); ++row) {
                if (comics::decimalId(vc.articleIdArr[row]) != chapterId) continue;
                auto state = vc.likeStateFor(static_cast<long>(row));
                if (!state) return;
                // The count text is read as a number and rewritten one higher, so "5" becomes "6",
                // and the row is reloaded alone.
                const int64_t count = base::integerValue(nlohmann::json(state->like_count.value_or("0")));
                state->like_count = base::stringf("%d", static_cast<int>(count + 1));
                state->is_liked = true;
                vc.tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<long>(row), 0)},
                                                      ui::TableViewRowAnimation::None);
                return;
            }
        }),
        [](const std::optional<base::Error>&) {});
}

// ---- other screens

void ZPCartoonGroupDetailTVC::showUserCenterGo(int64_t userId) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    centre->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(centre, true);
}

void ZPCartoonGroupDetailTVC::showUserCenter(int64_t userId) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    if (auto nav = navigationController()) nav->pushViewController(centre, true);
}

// ---- share

void ZPCartoonGroupDetailTVC::clickShare() { comic_list_share(); }

void ZPCartoonGroupDetailTVC::clickShareLab() { comic_list_share(); }

// The sheet is presented first, then the shared data is filled. The link carries the group's
// decimal id, or the asked id when the group's id is not decimal. Three platforms share a link,
// title and text, while Sina gets one text with the link written into it.
void ZPCartoonGroupDetailTVC::comic_list_share() {
    if (!cartoonGroup) return;
    int64_t groupId = comics::decimalId(cartoonGroup->group_id).value_or(groupIdForRequests());
    const std::string link =
        ServiceAddress::rootAddress() + "/webApp/forward_lianzai.html?id=" + std::to_string(groupId);
    const std::string title = cartoonGroup->title.value_or("");
    auto sharing = ext::Sharing::shared();
    ext::ShareSheetRequest request = kit::shareSheetRequest("icon.png", {ext::kShareWechatSession, ext::kShareSina, ext::kShareQzone, ext::kShareWechatTimeline});
    sharing->presentSnsIconSheetView(view().get(), request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageWeb);
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kGroupReaderShareText);
    }
    data.setText(ext::kShareSina, base::stringf("#Zingbo漫画#%s我刚刚看了《%s》%s@Zingbo漫画APP", kGroupReaderShareText,
                                                title.c_str(), link.c_str()));
    const std::string cover = cartoonGroup->cover_image.value_or("");
    if (!net::Url::parse(cover)) return;  // http and https only
    // The callback fetches the shared data again when the picture arrives and gives the same cover
    // to all four platforms.
    net::fetchDecodedPicture(net::HttpClient::shared(), cover, [](const gfx::Image& picture) {
        // A picture that failed to decode sets nothing.
        if (!picture) return;
        auto& later = ext::Sharing::shared()->data();
        for (const char* platform :
             {ext::kShareWechatSession, ext::kShareSina, ext::kShareQzone, ext::kShareWechatTimeline}) {
            later.setImage(platform, picture);
        }
    });
}
