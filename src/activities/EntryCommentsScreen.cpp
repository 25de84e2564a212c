/*
 * Runs an entry's detail screen with its comments. Each entry gets its own table, placed one
 * screen width to the right of the one before, and every table reads from the shared datSource;
 * dateSourceArr and storedRows_ keep each entry's first reply and the rows made from it. A first
 * page is loaded by the view or by a pull-down through loadFirstPage, and later comment pages by a
 * pull-up through footerRereshing; paging_ gives each request a ticket and decides, when the reply
 * comes, whether it still belongs to what is on screen. A bottom button, a dimming cover and an
 * input bar handle comments and replies, and keyboard notifications move the bar and table so the
 * replied-to comment stays in view. The more menu drives sharing, reporting and blacklist changes
 * for the current article.
 */
#include "activities/EntryCommentsScreen.h"

#include <cstdio>

#include "activities/EntryScreenParts.h"
#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "kit/ColorHex.h"
#include "kit/ShareSheet.h"
#include "kit/TimedTextHUD.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/ServiceAddress.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiUtil.h"

namespace {

// The hint comes back after every clear; the network text is shown when a request fails.
constexpr const char* kEntryCommentsHint = "输入评论";
constexpr const char* kEntryCommentsNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
constexpr const char* kEntryCommentsSlogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";

// Read on each call, so layouts always use the current screen size.
double entryCommentsScreenWidth() { return ui::Device::screenSize().width; }
double entryCommentsScreenHeight() { return ui::Device::screenSize().height; }

// A text is returned as it is, null as "", and anything else as integer digits, so 1024 becomes
// "1024".
std::string entryCommentsText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return std::to_string(base::integerValue(value));
}

}  // namespace

EntryCommentsScreen::EntryCommentsScreen() = default;
EntryCommentsScreen::~EntryCommentsScreen() = default;

std::shared_ptr<EntryCommentsScreen> EntryCommentsScreen::sharedScreen() {
    // Requires the screen to be owned by a shared_ptr; used for the weak pointers its callbacks
    // hold.
    return std::static_pointer_cast<EntryCommentsScreen>(shared_from_this());
}

// ---- set-up pieces

void EntryCommentsScreen::showOpaqueNavigationBar() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
}

void EntryCommentsScreen::setUpNavigationButtons() {
    // Each button's target holds only a weak pointer, so the buttons do not keep the screen alive.
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    setAutomaticallyAdjustsScrollViewInsets(false);
    showOpaqueNavigationBar();
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateSelected);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    // A negative fixed space goes before each button to pull it closer to the bar's edge.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto more = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    more->setTitle("", ui::ControlStateNormal);
    more->setBackgroundColor(gfx::Color::clear());
    more->setImage(gfx::Image::named("more_newTopic"), ui::ControlStateNormal);
    more->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    }, "btnEventSetting");
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(more)});
}

void EntryCommentsScreen::addBottomView() {
    bottomView = std::make_shared<ui::View>();
    bottomView->setBackgroundColor(gfx::Color::white());
    view()->addSubview(bottomView);
}

void EntryCommentsScreen::addEndBottomButton() {
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    // The only control on the bottom bar; it opens the input bar.
    endBottomButton = activities::makeFilledBarButton("评论");
    endBottomButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->endRemarkBtnAction();
    }, "endRemarkBtnAction:");
    bottomView->addSubview(endBottomButton);
}

void EntryCommentsScreen::addCover() {
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    viewCover = std::make_shared<ui::View>();
    // Dims what lies behind the input bar; a tap on it closes the bar and drops the draft.
    viewCover->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.3f));
    viewCover->setHidden(true);
    viewCover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->tapCoverView();
    }));
    view()->addSubview(viewCover);
}

void EntryCommentsScreen::addCommentBar() {
    // The bar rests just above the bottom of the view and stays hidden until openBar shows it.
    const double y = entryCommentsScreenHeight() - kBarHeight - 64;
    commentInputView = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, y});
    commentInputView->setFrame({0, y, entryCommentsScreenWidth(), kBarHeight});
    commentInputView->setDelegate(std::static_pointer_cast<CommentInputVidOraXiangQingDelegate>(sharedScreen()));
    commentInputView->setBackgroundColor(gfx::Color::white());
    commentInputView->setHintText(kEntryCommentsHint);
    commentInputView->textViewInput().setBackgroundColor(colorWithHex(0xEFEFF4));
    view()->addSubview(commentInputView);
    commentInputView->setHidden(true);
}

void EntryCommentsScreen::addMoreMenu(long acti, std::function<void()> onTap, std::function<void(long)> onRow) {
    // Reuses the menu the registry last loaded when there is one, otherwise builds one; either way
    // it gets this screen's callbacks.
    vcMore = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraXiangQingMoreViewController>(
        VidOraXiangQingMoreViewController::kInterfaceFile);
    if (!vcMore) vcMore = std::make_shared<VidOraXiangQingMoreViewController>();
    vcMore->iActi = acti;
    vcMore->blkTap = std::move(onTap);
    vcMore->blkFun = std::move(onRow);
    // Added as a child pinned to all edges and kept hidden until toggleMenu shows it.
    addChildViewController(vcMore);
    view()->addSubview(vcMore->view());
    ui::pinToEdges(*vcMore->view());
    vcMore->didMoveToParentViewController(this);
    vcMore->view()->setHidden(true);
}

void EntryCommentsScreen::observeCommentEvents() {
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    auto& center = base::NotificationCenter::defaultCenter();
    // The tokens are kept in observers_; every handler holds only a weak pointer to the screen.
    observers_.push_back(center.addObserver("cantPingFeng", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->showMessage();
    }));
    // Both keyboard notifications go to keyboardChange, which tells them apart by name.
    for (const char* name : {ui::Keyboard::WillShowNotification, ui::Keyboard::WillHideNotification}) {
        observers_.push_back(center.addObserver(name, [weak](const base::Notification& n) {
            if (auto vc = weak.lock()) vc->keyboardChange(n);
        }));
    }
    observers_.push_back(center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->labelHitNoticefacation(n);
    }));
}

std::shared_ptr<ui::TableView> EntryCommentsScreen::makeEntryTable(long page, ui::TableViewStyle style,
                                                                   std::optional<gfx::Color> tint) {
    const double w = entryCommentsScreenWidth();
    auto me = sharedScreen();
    std::weak_ptr<EntryCommentsScreen> weak = me;
    // Each entry's table is offset by its page: page 2 on a 375-point screen starts at x 750. Its
    // height leaves room for the bottom bar.
    auto table = std::make_shared<ui::TableView>(
        gfx::Rect{static_cast<double>(page) * w, 0, w, entryCommentsScreenHeight() - 64 - kBottomHeight}, style);
    // The cell the registry last loaded is preferred; otherwise a new comment cell is built.
    table->registerNib(
        [] {
            auto cell = ui::ScreenRegistry::shared().lastTopLevelObject<MyWorkCommentTableViewCell>(
                MyWorkCommentTableViewCell::kInterfaceFile);
            return cell ? std::static_pointer_cast<ui::TableViewCell>(cell)
                        : std::static_pointer_cast<ui::TableViewCell>(std::make_shared<MyWorkCommentTableViewCell>());
        },
        MyWorkCommentTableViewCell::kReuseIdentifier);
    table->setBackgroundColor(gfx::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(datSource);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // The refresh actions reach the screen through weak pointers, so they stop once it is gone.
    activities::attachEntryRefreshControls(
        *table,
        [weak] {
            if (auto vc = weak.lock()) vc->headerRereshing();
        },
        [weak] {
            if (auto vc = weak.lock()) vc->footerRereshing();
        },
        tint);
    return table;
}

// ---- pages and loading

std::shared_ptr<ui::TableView> EntryCommentsScreen::currentTable() const {
    const long page = currentPage();
    // Returns null for a page with no table, so callers must check it.
    if (page < 0 || static_cast<size_t>(page) >= tableArr.size()) return nullptr;
    return tableArr[static_cast<size_t>(page)];
}

std::optional<nlohmann::json> EntryCommentsScreen::currentArticle() const {
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return std::nullopt;
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    if (!stored.is_object()) return std::nullopt;  // still waiting for its first reply
    // A reply that has arrived but holds no article object gives an empty object, so callers can
    // tell a loaded entry from one still waiting.
    const nlohmann::json& article = base::valueForKey(base::valueForKey(stored, "result"), "article");
    return article.is_object() ? article : nlohmann::json::object();
}

void EntryCommentsScreen::setCurrentArticle(const nlohmann::json& article) {
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    // Only a page whose reply has arrived takes the change; a missing result object is made first.
    if (!stored.is_object()) return;
    if (!stored["result"].is_object()) stored["result"] = nlohmann::json::object();
    stored["result"]["article"] = article;
    // The rows made from the reply no longer say what the stored page says.
    storedRows_.erase(page);
}

void EntryCommentsScreen::storePage(long page, activities::EntryDetailPage& entry) {
    // The reply is moved out of entry, so entry's reply must not be read after this; the rows are
    // shared, not rebuilt.
    dateSourceArr[static_cast<size_t>(page)] = std::move(*entry.reply);
    storedRows_[page] = entry.rows;
}

std::shared_ptr<const activities::EntryRows> EntryCommentsScreen::storedRows(long page) {
    // operator[] makes an empty slot for a page not seen yet, which is then filled from the stored
    // reply.
    auto& rows = storedRows_[page];
    // Only a page whose article the screen changed is read again, here.
    if (!rows) rows = std::make_shared<const activities::EntryRows>(activities::entryRows(dateSourceArr[static_cast<size_t>(page)]));
    return rows;
}

void EntryCommentsScreen::updataViewInfo() { loadFirstPage(Loader::View); }
void EntryCommentsScreen::headerRereshing() { loadFirstPage(Loader::Header); }

bool EntryCommentsScreen::isStored(long page) const {
    // A slot holds an object only once its reply has arrived.
    return page >= 0 && static_cast<size_t>(page) < dateSourceArr.size() && dateSourceArr[static_cast<size_t>(page)].is_object();
}

void EntryCommentsScreen::showStored(long page) {
    // As a first page that has arrived: what was loading for the page shown before is stale.
    paging_.arrived(paging_.refresh(), 1);
    // Marked as shown before it is drawn, so that a later failure for this page does not draw it
    // again.
    shownPage_ = page;
    showStoredPage(page);
}

void EntryCommentsScreen::loadFirstPage(Loader loader) {
    const long page = currentPage();
    // A page outside the entries asks for nothing.
    if (page < 0 || page >= entryCount()) return;
    // Later comment pages and posted comments use this article id.
    iArticle_id = entryArticleId(page);
    const auto ticket = paging_.refresh();
    std::weak_ptr<ui::TableView> table = currentTable();
    std::shared_ptr<ui::ProgressHUD> hud;
    // Only a load started by the view shows a progress HUD; only a pull-down has a header to end.
    if (loader == Loader::View) hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto finish = [loader, table, hud] {
        if (hud) hud->hide(true);
        if (loader == Loader::Header) {
            if (auto t = table.lock()) {
                if (auto header = ui::refreshHeader(*t)) header->endRefreshing();
            }
        }
    };
    ZPApiForActivity::getWorkXiangQing<activities::EntryDetailPage>(
        iArticle_id, ticket.page, iACS, activities::entryDetailPage,
        base::weakly(sharedScreen(), [page, ticket, finish](EntryCommentsScreen& vc, activities::EntryDetailPage entry) {
            base::Log::line("header data   == " + entry.excerpt);
            finish();
            vc.firstPageArrived(page, ticket, std::move(entry));
        }),
        [weak = std::weak_ptr<EntryCommentsScreen>(sharedScreen()), page, ticket, finish](const std::optional<base::Error>&) {
            finish();
            if (auto vc = weak.lock()) vc->firstPageFailed(page, ticket);
        });
}

void EntryCommentsScreen::firstPageArrived(long page, const ui::ListPaging::Ticket& ticket, activities::EntryDetailPage entry) {
    // A current ticket applies the page at once, and it counts as shown only when it is still the
    // page on screen.
    if (paging_.arrived(ticket, 1)) {
        if (page == currentPage()) shownPage_ = page;
        applyFirstPage(page, std::move(entry));
        return;
    }
    // A later first page or a page change superseded this one: it only fills its page while that
    // has none, so a failure of the later first page finds it there.
    if (page >= 0 && static_cast<size_t>(page) < dateSourceArr.size() && !isStored(page)) storePage(page, entry);
}

void EntryCommentsScreen::firstPageFailed(long page, const ui::ListPaging::Ticket& ticket) {
    // paging_.failed returns false for a superseded ticket, which then changes nothing.
    if (!paging_.failed(ticket)) return;
    // An earlier first page of the page on screen came in meanwhile and was only stored: it is
    // what the page shows now.
    if (page == currentPage() && shownPage_ != page && isStored(page)) showStored(page);
}

void EntryCommentsScreen::footerRereshing() {
    std::weak_ptr<ui::TableView> table = currentTable();
    // The footer is reached through a weak pointer to the table that asked, so a table that has
    // gone is skipped.
    auto endFooter = [table] {
        if (auto t = table.lock()) {
            if (auto footer = ui::refreshFooter(*t)) footer->endRefreshing();
        }
    };
    auto shown = table.lock();
    auto header = shown ? ui::refreshHeader(*shown) : nullptr;
    const auto ticket = paging_.nextPage(header.get());
    if (!ticket) {
        // The entry's first page or a further page is on its way: this pull asks for nothing.
        endFooter();
        return;
    }
    ZPApiForActivity::getWorkXiangQing<posts::CommentRows>(
        iArticle_id, ticket->page, iACS,
        [](nlohmann::json& reply) {
            // Parses a later page down to its comment rows only.
            const nlohmann::json& result = base::valueForKey(reply, "result");
            // A further page whose comments are not a list is a failed page, not an empty one.
            base::requireList(result, "last_comment");
            return posts::commentRows(result);
        },
        base::weakly(sharedScreen(), [ticket = *ticket, endFooter](EntryCommentsScreen& vc, posts::CommentRows rows) {
            endFooter();
            // Asked for an entry no longer shown, or before its first page was loaded again.
            if (!vc.paging_.arrived(ticket, rows.latest.size())) return;
            // The new comments are merged into the shared data source before the table reloads.
            vc.datSource->updateDataSoureAgain(std::move(rows));
            if (auto t = vc.currentTable()) t->reloadData();
        }),
        [weak = std::weak_ptr<EntryCommentsScreen>(sharedScreen()), ticket = *ticket, endFooter](const std::optional<base::Error>&) {
            endFooter();
            if (auto vc = weak.lock()) vc->paging_.failed(ticket);
        });
}

// Shown when the "cantPingFeng" notification arrives.
void EntryCommentsScreen::showMessage() { showNotice("不能对自己的作品评分喔"); }

// Every notice lasts kNoticeSeconds over the screen's view.
void EntryCommentsScreen::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kNoticeSeconds); }

// ---- table delegate

double EntryCommentsScreen::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The first row of section 0 is the entry itself, sized from its work record, and takes no
    // height without one; every other row builds its cell through the data source and uses that
    // cell's height.
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto record = datSource->getData(indexPath);
        if (!record.work) return 0;
        return MyWorkTableViewCell::getCellHeight(&tableView, *record.work, _ingComment);
    }
    auto cell = datSource->cellForRowAtIndexPath(tableView, indexPath);
    return static_cast<float>(cell->frame().height());
}

double EntryCommentsScreen::heightForHeaderInSection(ui::TableView&, long section) {
    // Section 0 gets a nearly zero header and the last section a 30-point one for its label; the
    // rest get 10. With three sections: 0.01, 10, 30.
    if (section == 0) return 0.01;
    if (section == static_cast<long>(datSource->sections().size()) - 1) return 30;
    return 10;
}

std::shared_ptr<ui::View> EntryCommentsScreen::viewForHeaderInSection(ui::TableView&, long section) {
    const double w = entryCommentsScreenWidth();
    auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, w, 30});
    header->setBackgroundColor(gfx::Color::clear());
    // Only the last section gets the label; section 0 never does, even when it is the only one.
    if (section != 0 && section == static_cast<long>(datSource->sections().size()) - 1) {
        // A plain table (an entry "下一张" appended) pins it at the top while the comments pass
        // under it: it covers them in the colour that shows behind the clear table.
        header->setBackgroundColor(view()->backgroundColor());
        // Inside the 30-point header: lower down it would lie over the first comment's name.
        auto label = std::make_shared<ui::Label>(gfx::Rect{0, 10, w, 20});
        label->setTextColor(colorWithHex(0x898989));
        label->setFont(gfx::Font::system(12));
        label->setTextAlignment(gfx::TextAlignment::Left);
        // The count from strCountComment is shown in brackets after the label.
        label->setText("     最新评论（" + datSource->strCountComment + "）");
        header->addSubview(label);
    }
    return header;
}

void EntryCommentsScreen::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void EntryCommentsScreen::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    // True when deceleration starts anywhere but the top of the content.
    isYDrag = scrollView.contentOffset().y != 0;
}

// ---- comments

void EntryCommentsScreen::openBar() {
    // The cover and the bar are both brought to the front, the bar last, so it sits above the
    // cover.
    viewCover->setHidden(false);
    commentInputView->setHidden(false);
    view()->bringSubviewToFront(viewCover.get());
    view()->bringSubviewToFront(commentInputView.get());
    commentInputView->showKeyboard();
}

void EntryCommentsScreen::endRemarkBtnAction() { openBar(); }

void EntryCommentsScreen::labelHitNoticefacation(const base::Notification& notification) {
    auto table = currentTable();
    // Only the comments of the page on screen start a reply here.
    if (!table || notification.object != table.get()) return;
    const nlohmann::json& info = notification.userInfo();
    iToCommentID = base::integerValue(info, "LOCAL_COMMENT_ID");
    iToUserID = base::integerValue(info, "LOCAL_USRE_ID");
    strUserName = base::stringValue(info, "LOCAL_USER_NAME");
    auto user = ZpUser::currentZpUser();
    const int64_t me = user ? user->user_id : 0;
    // A reply to one's own comment is refused and the reply target reset; with no signed-in user,
    // me is 0.
    if (me == iToUserID) {
        base::Log::line("不能对自己进行回复");
        showNotice("不能回复自己哦！");
        iToUserID = 0;
        iToCommentID = 0;
        strUserName.clear();
        return;
    }
    gfx::Point point;
    // A point sent with the notification wins; otherwise x and y are read from the user info.
    if (const auto* p = std::any_cast<gfx::Point>(&notification.attachment)) {
        point = *p;
    } else {
        const nlohmann::json& at = base::valueForKey(info, "NOTICE_TIE_TIE_LABEL_HIT_EVENT");
        point = {base::doubleValue(at, "x"), base::doubleValue(at, "y")};
    }
    _pointOffsetBackup = table->contentOffset();
    // The tap point is kept relative to the visible area: a tap at y 900 with the table scrolled
    // to 600 gives 300.
    _iLabelFrameY = static_cast<int64_t>(point.y - table->contentOffset().y);
    commentInputView->setHintText("回复:" + strUserName);
    openBar();
}

void EntryCommentsScreen::tapCoverView() {
    clearText();
    commentInputView->hideKeyboard();
    commentInputView->setHidden(true);
    viewCover->setHidden(true);
}

void EntryCommentsScreen::keyboardChange(const base::Notification& notification) {
    base::Log::line("键盘弹出事件 notification.name = " + notification.name);
    const nlohmann::json& info = notification.userInfo();
    double duration = ui::Keyboard::kAnimationDuration;
    // Defaults apply when the notification carries no duration or curve; the curve is cut to its
    // low four bits.
    unsigned curve = ui::Keyboard::kAnimationCurve;
    if (info.is_object()) {
        if (info.contains(ui::Keyboard::AnimationDurationUserInfoKey)) {
            duration = base::doubleValue(info, ui::Keyboard::AnimationDurationUserInfoKey);
        }
        if (info.contains(ui::Keyboard::AnimationCurveUserInfoKey)) {
            curve = static_cast<unsigned>(base::integerValue(info, ui::Keyboard::AnimationCurveUserInfoKey)) & 0xF;
        }
    }
    gfx::Rect end = ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey);
    // A rectangle sent with the notification replaces the frame read from the user info.
    if (const auto* r = std::any_cast<gfx::Rect>(&notification.attachment)) end = *r;
    _iHeightKeyBoard = static_cast<int64_t>(end.height());
    const bool showing = notification.name == ui::Keyboard::WillShowNotification;
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    // The curve is shifted 16 places into the animation's options argument.
    ui::View::animate(duration, 0, curve << 16, [weak, showing] {
        auto vc = weak.lock();
        if (!vc) return;
        const double w = entryCommentsScreenWidth();
        const double h = entryCommentsScreenHeight();
        if (showing) {
            vc->setTableViewOffset();
            const double barHeight = vc->commentInputView->frame().height();
            vc->commentInputView->setFrame(
                {0, h - 64 - static_cast<double>(vc->_iHeightKeyBoard) - barHeight, w, barHeight});
            vc->view()->bringSubviewToFront(vc->viewCover.get());
        } else {
            // On hide, the table goes back to the offset saved when the reply started, and the bar
            // to its resting height.
            if (auto table = vc->currentTable()) table->setContentOffset(vc->_pointOffsetBackup);
            vc->commentInputView->setFrame({0, h - 64 - kBarHeight, w, kBarHeight});
            vc->view()->sendSubviewToBack(vc->viewCover.get());
        }
        vc->view()->bringSubviewToFront(vc->commentInputView.get());
        vc->view()->layoutIfNeeded();
    });
}

void EntryCommentsScreen::setTableViewOffset() {
    auto table = currentTable();
    if (!table) return;
    // room is the space below the tapped point and covered is what the keyboard and bar hide. With
    // a table 500 high, kBarHeight 50 and the point at 300, room is 250; a 216-point keyboard and
    // a 50-point bar cover 266, so the table scrolls 16 points past the saved offset.
    const int64_t room = static_cast<int64_t>(table->frame().height() + kBarHeight - static_cast<double>(_iLabelFrameY));
    const int64_t covered = static_cast<int64_t>(static_cast<double>(_iHeightKeyBoard) + commentInputView->frame().height());
    if (covered < room) {
        base::Log::linef("_pointOffsetBackup1111111 == %f", _pointOffsetBackup.y);
        table->setContentOffset(_pointOffsetBackup);
    } else {
        table->setContentOffset({0, static_cast<double>(covered - room) + _pointOffsetBackup.y});
    }
}

void EntryCommentsScreen::commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing&, float frameHeight,
                                                             float prevFrameHeight) {
    base::Log::linef("输入框变动事件 height  == %f,prevHeight = = %f", frameHeight, prevFrameHeight);
    std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
    // A bar that grows or shrinks while typing moves the table again, over 0.3 seconds.
    ui::View::animate(0.3, [weak] {
        if (auto vc = weak.lock()) {
            vc->setTableViewOffset();
            vc->view()->layoutIfNeeded();
        }
    });
}

void EntryCommentsScreen::clearText() {
    // Drops the reply target as well as the text, so the next comment goes to the entry itself.
    iToUserID = 0;
    iToCommentID = 0;
    strUserName.clear();
    commentInputView->clearTextContent();
    commentInputView->setHintText(kEntryCommentsHint);
}

void EntryCommentsScreen::commentInputViewSendMessage(ui::TextView&, const std::string& text) {
    // An empty message is never sent; the bar is cleared and the keyboard closed.
    if (text.empty()) {
        clearText();
        commentInputView->hideKeyboard();
        base::Log::line("message == null");
        showNotice("评论不能为空");
        return;
    }
    // The reply target is copied before clearText resets it; the copy is sent and brought back if
    // the request fails.
    const int64_t toUser = iToUserID;
    const int64_t toComment = iToCommentID;
    const std::string toName = strUserName;
    clearText();
    commentInputView->hideKeyboard();
    commentInputView->setHidden(true);
    viewCover->setHidden(true);
    ZpApiUtil::addArticleComment(
        iArticle_id, text, toUser, toComment,
        base::weakly(sharedScreen(), [](EntryCommentsScreen& vc, ReplyOutcome outcome) {
            base::Log::line(" 贴贴回复 add_article_comment == " + outcome.excerpt);
            vc.showNotice("评论成功");
            // The pull-down is posted to the main run loop, so it starts after this callback; it
            // loads the first page again with the new comment.
            base::RunLoop::main().post(base::weakly(vc.sharedScreen(), [](EntryCommentsScreen& later) {
                if (auto table = later.currentTable()) {
                    if (auto header = ui::refreshHeader(*table)) header->beginRefreshing();
                }
            }));
        }),
        base::weakly(sharedScreen(), [text, toUser, toComment, toName](EntryCommentsScreen& vc,
                                                                       const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 贴贴回复 error == ") + (error ? error->description() : "null"));
            // The text is not lost: it waits in the bar, with its reply target, for another try.
            vc.iToUserID = toUser;
            vc.iToCommentID = toComment;
            vc.strUserName = toName;
            if (toUser != 0) vc.commentInputView->setHintText("回复:" + toName);
            vc.commentInputView->textViewInput().setText(text);
            vc.showNotice(kEntryCommentsNetworkText);
        }));
}

void EntryCommentsScreen::btnEventPrize(VidOraXiangQingUIButton& button) {
    const ui::IndexPath ip = button.indexPaht;
    auto record = datSource->getData(ip).comment;
    // A comment already liked, or a row with no comment, is ignored.
    if (!record || record->bIsLike) return;
    auto table = currentTable();
    std::shared_ptr<MyWorkCommentTableViewCell> cell;
    if (table) cell = std::dynamic_pointer_cast<MyWorkCommentTableViewCell>(table->cellForRowAtIndexPath(ip));
    std::weak_ptr<ui::TableView> weakTable = table;
    // The like and the count go up before the server answers; the row reload is posted so it runs
    // after the animation ends.
    auto whenShown = [record, weakTable, ip] {
        record->bIsLike = true;
        record->iCount += 1;
        base::RunLoop::main().post([weakTable, ip] {
            if (auto t = weakTable.lock()) t->reloadRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::None);
        });
    };
    if (cell) {
        auto label = cell->labAdd1;
        const gfx::Rect start = label->frame();
        label->setAlpha(1);
        label->setHidden(false);
        label->setTextColor(gfx::Color::fromRGB255(247, 114, 110));
        // The "+1" label rises 20 points while fading out, then goes back to where it started,
        // ready for the next tap.
        ui::View::animate(
            0.5, [label, start] {
                label->setAlpha(0);
                label->setFrame({start.x(), start.y() - 20, start.width(), start.height()});
            },
            [label, start, whenShown](bool) {
                label->setHidden(true);
                label->setFrame(start);
                whenShown();
            });
    } else {
        // With the row off screen there is nothing to animate, so the count changes at once.
        whenShown();
    }
    // The request goes out straight away, whether or not the animation is still running.
    ZpApiUtil::addPrizeToComment(
        record->iCommentA_ID,
        base::weakly(sharedScreen(), [](EntryCommentsScreen& vc, ReplyOutcome outcome) {
            base::Log::line(" 点赞按钮的响应事件 == " + outcome.excerpt);
            vc.showNotice("点赞成功");
        }),
        base::weakly(sharedScreen(), [](EntryCommentsScreen& vc, const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 点赞按钮的响应事件 error == ") + (error ? error->description() : "null"));
            vc.showNotice("点赞异常");
        }));
}

void EntryCommentsScreen::tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) {
    // A tap on the answered comment starts a reply to the comment it sits on, as a tap on
    // the comment's text does.
    auto record = datSource->getData(tap.indexPath).comment;
    auto table = currentTable();
    if (!record || !table) return;
    // A row off screen gives no cell, and the point falls back to the top.
    auto cell = table->cellForRowAtIndexPath(tap.indexPath);
    gfx::Point point{0, 0};
    // The point is the cell's bottom edge, so the reply offset keeps the whole comment above the
    // bar.
    if (cell) point = {0, cell->frame().maxY()};
    // Posted as a label tap, with the table as object and the point attached, so
    // labelHitNoticefacation treats it like one.
    base::NotificationCenter::defaultCenter().post(
        "NOTICE_TIE_TIE_LABEL_HIT_EVENT", table.get(),
        nlohmann::json{{"NOTICE_TIE_TIE_LABEL_HIT_EVENT", {{"x", point.x}, {"y", point.y}}},
                       {"LOCAL_USRE_ID", record->iUserA_ID},
                       {"LOCAL_USER_NAME", record->strNameA.value_or("")},
                       {"LOCAL_COMMENT_ID", record->iCommentA_ID}},
        point);
}

// ---- the more menu and its actions

void EntryCommentsScreen::btnEventReturn() {
    // Pops only when this screen is on the navigation stack.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void EntryCommentsScreen::toggleMenu() {
    auto menuView = vcMore->view();
    // A shown menu is brought to the front; a hidden one is sent to the back so it cannot catch
    // touches.
    if (menuView->isHidden()) {
        menuView->setHidden(false);
        view()->bringSubviewToFront(menuView.get());
    } else {
        menuView->setHidden(true);
        view()->sendSubviewToBack(menuView.get());
    }
}

void EntryCommentsScreen::reportArticle() {
    auto article = currentArticle();
    // Before the entry has loaded, the id the screen asked for is reported; with no current user,
    // the privilege sent is 0.
    const int64_t articleId = article ? base::integerValue(*article, "article_id") : iArticle_id;
    activities::reportEntryArticle(sharedScreen(), articleId, currentUser ? currentUser->user_privilege : 0);
}

void EntryCommentsScreen::addBlackList() {
    auto article = currentArticle();
    if (!article) return;
    activities::addEntryAuthorToBlackList(sharedScreen(), base::integerValue(*article, "user_id"),
                                          [article](ui::ViewController& screen) {
                                              auto& vc = static_cast<EntryCommentsScreen&>(screen);
                                              nlohmann::json copy = *article;
                                              copy["is_in_blacklist"] = "1";
                                              vc.setCurrentArticle(copy);
                                              if (auto table = vc.currentTable()) table->reloadData();
                                          });
}

void EntryCommentsScreen::removeBlackList() {
    auto article = currentArticle();
    if (!article) return;
    ZpApiUtil::delUserBlackList(
        base::integerValue(*article, "user_id"),
        base::weakly(sharedScreen(), [article](EntryCommentsScreen& vc, int64_t status) {
            base::Log::linef("result == %ld", static_cast<long>(status));
            // Only status 1 counts as removed; any other status keeps the article as it was.
            if (status == 1) {
                nlohmann::json copy = *article;
                copy["is_in_blacklist"] = "0";
                vc.setCurrentArticle(copy);
                if (auto table = vc.currentTable()) table->reloadData();
                vc.showNotice("移除成功");
            } else {
                vc.showNotice("移除失败");
            }
        }),
        base::weakly(sharedScreen(), [](EntryCommentsScreen& vc, const std::optional<base::Error>&) {
            vc.showNotice(kEntryCommentsNetworkText);
        }));
}

void EntryCommentsScreen::setShareImage(const gfx::Image& image) {
    auto& data = ext::Sharing::shared()->data();
    // The same image goes to all four share platforms.
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
        data.setImage(platform, image);
    }
}

void EntryCommentsScreen::shareBtnAction() {
    base::Log::line("单张作品的转发");
    auto article = currentArticle();
    if (!article) return;
    const int64_t articleId = base::integerValue(*article, "article_id");
    char link[64];
    // An article 123 gives "/share/article.html?article_id=123", which is appended to the root
    // address.
    std::snprintf(link, sizeof link, "/share/article.html?article_id=%ld", static_cast<long>(articleId));
    const std::string url = ServiceAddress::rootAddress() + link;
    const std::string title = entryCommentsText(base::valueForKey(*article, "name"));

    auto sharing = ext::Sharing::shared();
    ext::ShareSheetRequest request = kit::shareSheetRequest();
    request.delegate = std::static_pointer_cast<ext::ShareDelegate>(sharedScreen());
    request.hasDelegate = true;
    // The data is cleared before the sheet opens, so nothing is left over from an earlier share;
    // the fields below are filled while the sheet is showing.
    sharing->data().clear();
    sharing->presentSnsIconSheetView(view().get(), request);
    sharing->setFinishToast(true, ext::kShareToastCenter);

    const nlohmann::json& nested = base::valueForKey(*article, "article");
    const nlohmann::json& pictures = base::valueForKey(nested, "pic_list");
    std::string firstPicture;
    if (pictures.is_array() && !pictures.empty()) firstPicture = base::stringValue(pictures[0], "path");
    const int64_t type = base::integerValue(*article, "type");
    // Entries of type 4 send message type 2; every other type sends 0.
    sharing->data().setWechatMessageType(type == 4 ? 2 : 0);
    // A single-picture entry without its picture shares the app's picture, as an entry without
    // pictures does.
    const bool fetch = type == 4 ? !firstPicture.empty() : base::integerValue(nested, "file_count") != 0 && !firstPicture.empty();
    if (fetch) {
        std::weak_ptr<EntryCommentsScreen> weak = sharedScreen();
        // The picture comes later; a null image leaves the share image as it is.
        net::fetchDecodedPicture(net::HttpClient::shared(), firstPicture, [weak](const gfx::Image& image) {
            if (image.isNull()) return;
            // Completions come on the main thread; the share data is set there.
            auto vc = weak.lock();
            if (!vc) return;
            base::Log::line("没错");
            vc->setShareImage(image);
        });
    } else {
        setShareImage(gfx::Image::named("58.png"));
    }
    auto& data = sharing->data();
    // Three platforms get the link, title and slogan as separate fields.
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
        data.setUrl(platform, url);
        data.setTitle(platform, title);
        data.setText(platform, kEntryCommentsSlogan);
    }
    // The fourth platform gets one text instead: the title between hashes, then the slogan and the
    // link.
    data.setText(ext::kShareSina, "#" + title + "#@Zingbo围脖君 " + kEntryCommentsSlogan + url);
}

void EntryCommentsScreen::showPicOfAllScreen(PicDetailAllOfScreenTap& tap) {
    base::Log::line("进入全屏");
    // The picture viewer is opened by the shared activities helper, from this screen.
    activities::presentEntryPictureViewer(*this, tap);
}

void EntryCommentsScreen::tapAuthorAction(TapAuthor& tap) {
    base::Log::line("他人个人中心的方法");
    base::Log::linef("author id = %ld", static_cast<long>(tap.user_id));
    // Opens the author's centre through the shared helper, by the tapped user id.
    activities::pushEntryAuthorCentre(*this, tap.user_id);
}
