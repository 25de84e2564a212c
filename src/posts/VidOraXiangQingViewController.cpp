/*
 * Runs the post detail screen. viewDidLoad builds the bar buttons, the table, the hidden more-menu
 * child, the label-hit observer and the pull-to-refresh pair, then starts the first load. The
 * table's data source is a separate VidOraXiangQingTableViewDataSource, and its delegate is this
 * controller. headerRereshing and footerRereshing ask ZpApiUtil for a page under a ticket from
 * paging_, parse the reply through detailPageReader, and apply it only while paging_ still accepts
 * that ticket. The reply target (iToUserID, iToCommentID, strUserName) is set by startReply or
 * cleared, and onSend reads it when the pushed editor sends. Most methods dereference tabView,
 * datSource, vcMore or header_, so viewDidLoad must run first; callbacks hold the controller
 * weakly so a closed screen ignores late replies.
 */
#include "posts/VidOraXiangQingViewController.h"

#include <nlohmann/json.hpp>

#include "kit/PicAndNumButton.h"
#include "kit/Utility.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTableViewDataSource.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"
#include "service/ZpApiUtil.h"

namespace {

// Builds a 40×40 bar button that shows only the named image, with an empty title and a clear
// background. The action is wrapped so the control argument is dropped, and name is passed to
// addTarget along with it.
std::shared_ptr<ui::Button> detailBarButton(const char* picture, std::function<void()> action, const char* name) {
    auto button = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    button->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    button->setTitle(std::string(), ui::ControlStateNormal);
    button->setBackgroundColor(gfx::Color::clear());
    button->addTarget(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) { action(); }, name);
    return button;
}

// The detail's page, made on the worker that read it for the user signed in when it was asked.
// A later page whose comments are not a list fails (it is asked again).
std::function<posts::PostDetailPage(const nlohmann::json&)> detailPageReader(bool laterPage) {
    return [signedIn = VidoraAndShareData::signedInUserId(), laterPage](const nlohmann::json& reply) {
        if (laterPage) base::requireList(base::valueForKey(reply, "result"), "last_comment");
        return posts::postDetailPage(reply, signedIn);
    };
}

}  // namespace

// The title is set at construction, before any view exists; viewDidLoad shows the same text again
// in a custom title view.
VidOraXiangQingViewController::VidOraXiangQingViewController() { setTitle("详情"); }

VidOraXiangQingViewController::~VidOraXiangQingViewController() = default;

// Requires this controller to be owned by a shared_ptr, because shared_from_this throws
// std::bad_weak_ptr otherwise; self() therefore cannot be called from the constructor.
std::shared_ptr<VidOraXiangQingViewController> VidOraXiangQingViewController::self() {
    return std::static_pointer_cast<VidOraXiangQingViewController>(shared_from_this());
}

// Takes only the key "iArticle_id"; any other key returns false. A string must be a whole base-10
// number: "123" sets 123. "12a" is refused because end stops at 'a'. "" is refused because strtoll
// gives 0 with end already at the terminator, which is why the empty check is needed. A refused
// value leaves iArticle_id unchanged.
bool VidOraXiangQingViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "iArticle_id") return false;
    if (ui::anyValue(value, iArticle_id)) return true;
    if (const auto* text = std::any_cast<std::string>(&value)) {
        char* end = nullptr;
        const long long id = std::strtoll(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0') return false;
        iArticle_id = id;
        return true;
    }
    return false;
}

// Returns the data source's own vector by reference, so host code that edits it edits the table's
// rows. It is valid only once viewDidLoad has made datSource.
std::vector<std::shared_ptr<VidoraAndShareData>>& VidOraXiangQingViewController::shownPosts() {
    return datSource->arrayArticle;
}

void VidOraXiangQingViewController::viewDidLoad() {
    // The closures below are stored in buttons, the menu and an observer that this controller
    // keeps, so they hold it weakly to avoid a reference cycle.
    auto weak = std::weak_ptr<VidOraXiangQingViewController>(self());
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto back = detailBarButton("back_topic", [weak] {
        auto vc = weak.lock();
        // Pops only while this controller is still on the stack, so a tap after its removal does
        // nothing.
        if (auto nav = vc ? vc->navigationController() : nullptr) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backAction:");
    // The negative fixed space before the button pulls it 10 points toward the screen edge; the
    // right side is built the same way.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    moreButton_ = detailBarButton("more_newTopic", [weak] {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    }, "btnEventSetting");
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(moreButton_)});
    auto titleView = Utility::getNavigationItemTitleView();
    titleView->setText("详情");
    navigationItem().setTitleView(titleView);

    tabView = std::make_shared<ui::TableView>(view()->bounds());
    tabView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(tabView);
    // Starts with no reply target, so a first comment answers nobody.
    clearReplyTarget();
    datSource = std::make_shared<VidOraXiangQingTableViewDataSource>();
    tabView->setDataSource(datSource);
    // The table asks the controller for heights, headers and selection, and the delegate methods
    // below pass the heights and headers back to datSource.
    tabView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    datSource->setPParentVC(std::static_pointer_cast<VidOraXiangQingHost>(self()));

    // The menu is a full-size child laid over the table and kept hidden. The order
    // addChildViewController, addSubview, didMoveToParentViewController follows view controller
    // containment. blkTap toggles the menu and blkFun reports a chosen row.
    vcMore = std::make_shared<VidOraXiangQingMoreViewController>();
    addChildViewController(vcMore);
    vcMore->view()->setHidden(true);
    vcMore->blkTap = [weak] {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    };
    vcMore->blkFun = [weak](long row) {
        if (auto vc = weak.lock()) vc->menuRowChosen(row);
    };
    vcMore->view()->setFrame(view()->bounds());
    vcMore->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(vcMore->view());
    vcMore->didMoveToParentViewController(this);
    // The comment order starts from the data source's value and is copied to the controller and
    // the menu; menuRowChosen keeps all three equal.
    iACS = datSource->iACS();
    vcMore->setIACS(iACS);

    // Only taps on this screen's own comments start a reply here.
    labelHitObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        kLabelHitNotice, [weak](const base::Notification& n) {
            auto vc = weak.lock();
            if (vc && n.object == vc->tabView.get()) vc->labelHitNoticefacation(n);
        });

    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](VidOraXiangQingViewController& vc) {
        vc.headerRereshing();
    }));
    // The pull-down header shows no text: its idle title is empty and both of its labels are
    // hidden.
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*tabView, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](VidOraXiangQingViewController& vc) {
        vc.footerRereshing();
    }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*tabView, footer_);
    registerRowActions();
    // Starts the first page through the header's callback, which is headerRereshing.
    header_->beginRefreshing();
}

void VidOraXiangQingViewController::viewWillAppear(bool animated) {
    ThemeDetailCellHost::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    // Read on every appearance, because btnEventSetting checks currentUser before it opens the
    // menu.
    readCurrentUser();
}

// ---- loading

void VidOraXiangQingViewController::headerRereshing() {
    // A pull-down always gets a ticket. Its page is the one asked for, and the same ticket goes
    // back to paging_ whether the reply succeeds or fails.
    const auto ticket = paging_.refresh();
    ZpApiUtil::getVidOraXiangQing<posts::PostDetailPage>(
        iArticle_id, ticket.page, iACS, detailPageReader(false),
        base::weakly(self(), [ticket](VidOraXiangQingViewController& vc, posts::PostDetailPage page) {
            // The spinner stops before the ticket check, so a reply that is then dropped still
            // ends the refresh.
            vc.header_->endRefreshing();
            // A later first page (a new order, a comment sent) is on its way and fills the list.
            if (!vc.paging_.arrived(ticket, page.comments.latest.size())) return;
            // A first page replaces what the list held, and its first entry, the post itself,
            // becomes the one the more menu acts on.
            vc.datSource->updateDataSoureBegin(std::move(page));
            if (!vc.datSource->arrayArticle.empty()) vc.selectedArticle = vc.datSource->arrayArticle.front();
            vc.tabView->reloadData();
        }),
        base::weakly(self(), [ticket](VidOraXiangQingViewController& vc, const std::optional<base::Error>&) {
            vc.header_->endRefreshing();
            vc.paging_.failed(ticket);
        }));
}

void VidOraXiangQingViewController::footerRereshing() {
    // Unlike a pull-down, a pull-up may get no ticket at all.
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // The first page or a page is on its way: this pull would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    ZpApiUtil::getVidOraXiangQing<posts::PostDetailPage>(
        iArticle_id, ticket->page, iACS, detailPageReader(true),
        base::weakly(self(), [ticket = *ticket](VidOraXiangQingViewController& vc, posts::PostDetailPage page) {
            vc.footer_->endRefreshing();
            // Comments of the list before the last first page (another order, perhaps).
            if (!vc.paging_.arrived(ticket, page.comments.latest.size())) return;
            // A later page is added to the rows already shown instead of replacing them.
            vc.datSource->updateDataSoureAgain(std::move(page));
            vc.tabView->reloadData();
        }),
        base::weakly(self(), [ticket = *ticket](VidOraXiangQingViewController& vc, const std::optional<base::Error>&) {
            vc.footer_->endRefreshing();
            vc.paging_.failed(ticket);
        }));
}

// ---- the more menu

void VidOraXiangQingViewController::btnEventSetting() {
    // The menu opens only for a signed-in user; otherwise the login screen is shown and nothing
    // toggles.
    if (!currentUser) {
        showLogin();
        return;
    }
    auto menuView = vcMore->view();
    // Before the post has arrived the menu has nothing to act on.
    if (!selectedArticle && menuView->isHidden()) return;
    vcMore->setShareData(selectedArticle);
    if (vcMore->tabView) vcMore->tabView->reloadData();
    // Toggles between shown and hidden; the z-order keeps an open menu above the table and a
    // hidden one behind it.
    menuView->setHidden(!menuView->isHidden());
    if (menuView->isHidden()) view()->sendSubviewToBack(menuView.get());
    else view()->bringSubviewToFront(menuView.get());
}

void VidOraXiangQingViewController::menuRowChosen(long row) {
    // Toggles the open menu shut before acting on the row.
    btnEventSetting();
    auto weak = std::weak_ptr<VidOraXiangQingViewController>(self());
    switch (row) {
        case 0: {
            // Row 0 flips the order: 0 becomes 1 and any other value becomes 0. The new order goes
            // to the data source, the menu and iACS, then the list reloads from its first page.
            const int64_t order = datSource->iACS() == 0 ? 1 : 0;
            datSource->setIACS(order);
            vcMore->setIACS(order);
            iACS = order;
            header_->beginRefreshing();
            break;
        }
        case 1: {
            // With no post, a temporary empty record is passed. Its address can never equal the
            // list's front entry, so cellShowing returns null and only the else branch, which also
            // needs a post, could share.
            auto* cell = cellShowing(selectedArticle ? *selectedArticle : VidoraAndShareData{});
            if (cell && cell->shareBtn) {
                shareBtnAction(*cell->shareBtn);
            } else if (selectedArticle) {
                // The post row is off screen: the shown post is shared all the same.
                posts::sharePost(*this, *selectedArticle, nullptr);
            }
            break;
        }
        case 2:
            // Rows 2 to 4 run on a later turn of the main loop, after the menu has closed; the
            // weak pointer lets a screen closed in between skip them.
            base::RunLoop::main().post([weak] {
                if (auto vc = weak.lock()) vc->guanZhu();
            });
            break;
        case 3:
            base::RunLoop::main().post([weak] {
                if (auto vc = weak.lock()) vc->reportArticle();
            });
            break;
        case 4:
            base::RunLoop::main().post([weak] {
                auto vc = weak.lock();
                if (!vc || !vc->selectedArticle) return;
                // A nonzero is_in_blacklist means the author is already black-listed, so the row
                // removes them; zero adds them.
                if (vc->selectedArticle->is_in_blacklist != 0) vc->removeBlackList();
                else vc->addBlackList();
            });
            break;
        default:
            break;
    }
}

// ---- the post row's differences

void VidOraXiangQingViewController::moreBtnAction(PicAndNumButton& sender) {
    // The button carries its post; without one the tap does nothing.
    if (!sender.vidOraAndShareData) return;
    selectedArticle = sender.vidOraAndShareData;
    // selectedArticle and selectUserId are set before any branch, so the follow and black-list
    // calls act on this button's post and author.
    selectUserId = selectedArticle->user_id_art;
    // This check reads ZpUser::currentZpUser directly rather than currentUser.
    if (!ZpUser::currentZpUser()) {
        showLogin();
    } else if (selectedArticle->is_in_blacklist != 0) {
        removeBlackList();
    } else {
        guanZhu();
    }
}

// Redraws the whole table after a follow changes.
void VidOraXiangQingViewController::followChanged(const std::shared_ptr<VidoraAndShareData>&) { tabView->reloadData(); }

void VidOraXiangQingViewController::authorBlackListed(const std::shared_ptr<VidoraAndShareData>& post) {
    // The flag is set locally so that the next black-list choice in the menu (row 4) offers
    // removal.
    post->is_in_blacklist = 1;
    tabView->reloadData();
}

ThemeDetailCell* VidOraXiangQingViewController::cellShowing(const VidoraAndShareData& post) {
    // Only the post row can answer. The post must be the very object at the front of arrayArticle,
    // compared by address and not by content, and the cell at section 0, row 0 must be a
    // ThemeDetailCell; otherwise the result is null.
    if (!tabView || datSource->arrayArticle.empty() || datSource->arrayArticle.front().get() != &post) return nullptr;
    return dynamic_cast<ThemeDetailCell*>(tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get());
}

// ---- comments and replies

void VidOraXiangQingViewController::clearReplyTarget() {
    // Zero ids and an empty name mean a plain comment when onSend passes them to the server.
    iToUserID = 0;
    iToCommentID = 0;
    strUserName.clear();
}

void VidOraXiangQingViewController::pushEditor(const std::string& placeholder) {
    auto editor = std::make_shared<VidOraCommentEditViewController>();
    // The editor reports back through onSend; with no navigation controller, nothing is pushed.
    editor->delegate = std::static_pointer_cast<VidOraCommentEditViewControllerDelegate>(self());
    editor->setPlaceHolderString(placeholder);
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void VidOraXiangQingViewController::startReply(int64_t commentId, int64_t userId, const std::string& name) {
    // The target is stored before the checks. A signed-out tap therefore keeps it, while a
    // self-reply clears it: user 7 tapping a comment by user 7 gets a notice and zeros.
    iToCommentID = commentId;
    iToUserID = userId;
    strUserName = name;
    auto user = ZpUser::currentZpUser();
    if (!user) {
        showNotice("请先登录");
        return;
    }
    if (user->user_id == iToUserID) {
        showNotice("不能回复自己哦！");
        clearReplyTarget();
        return;
    }
    pushEditor("回复:" + strUserName);
}

void VidOraXiangQingViewController::labelHitNoticefacation(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    // Reads an id that may come as a number or a numeric string: 42 and "42" both give 42, while a
    // missing key, another type or "abc" gives 0.
    auto integer = [&info](const char* key) -> int64_t {
        if (!info.is_object() || !info.contains(key)) return 0;
        const auto& v = info[key];
        if (v.is_number()) return v.get<int64_t>();
        if (v.is_string()) return std::strtoll(v.get<std::string>().c_str(), nullptr, 10);
        return 0;
    };
    std::string name;
    // A missing or non-string name leaves the name empty.
    if (info.is_object() && info.contains("LOCAL_USER_NAME") && info["LOCAL_USER_NAME"].is_string()) {
        name = info["LOCAL_USER_NAME"].get<std::string>();
    }
    startReply(integer("LOCAL_COMMENT_ID"), integer("LOCAL_USRE_ID"), name);
}

void VidOraXiangQingViewController::tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) {
    // The quoted comment answers like a tap on the comment's text.
    auto record = datSource->getData(tap.indexPath);
    if (!record) return;
    // An absent name becomes an empty string, so the editor's placeholder shows only its prefix.
    startReply(record->iCommentA_ID, record->iUserA_ID, record->strNameA.value_or(""));
}

void VidOraXiangQingViewController::commentTopicDetail(PicAndNumButton&) {
    if (!ZpUser::currentZpUser()) {
        // Without sign-in, the login screen is built from the registry and pushed; if it cannot be
        // built, nothing happens.
        auto login = ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC");
        if (!login) return;
        login->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController()) nav->pushViewController(login, true);
        return;
    }
    // A plain comment answers nobody.
    clearReplyTarget();
    pushEditor("输入评论");
}

void VidOraXiangQingViewController::onSend(const std::string& text) {
    auto weak = std::weak_ptr<VidOraXiangQingViewController>(self());
    ZpApiUtil::addArticleComment(
        iArticle_id, text, iToUserID, iToCommentID,
        [weak](ReplyOutcome outcome) {
            auto vc = weak.lock();
            if (!vc) return;
            if (!outcome.statusIsTrue) {
                vc->showNotice("评论失败");
                return;
            }
            vc->showNotice("评论成功");
            vc->clearReplyTarget();
            base::RunLoop::main().post([weak] {
                if (auto later = weak.lock()) later->header_->beginRefreshing();
            });
        },
        [weak](const std::optional<base::Error>&) {
            // The text is gone with the editor; at least the writer learns it did not go out.
            if (auto vc = weak.lock()) vc->showNotice("评论失败");
        });
}

void VidOraXiangQingViewController::btnEventPrize(VidOraXiangQingUIButton& button) {
    auto record = datSource->getData(button.indexPaht);
    // A comment already liked, or an index path with no record, gets no second like.
    if (!record || record->bIsLike) return;
    if (!ZpUser::currentZpUser()) {
        showLogin();
        return;
    }
    const ui::IndexPath at = button.indexPaht;
    auto weak = std::weak_ptr<VidOraXiangQingViewController>(self());
    // The like is shown at once, before the server answers. The flag is set and the count rises by
    // one (4 becomes 5), and the row reloads on a later main-loop turn.
    auto finish = [weak, record, at] {
        record->bIsLike = true;
        record->iCount += 1;
        base::RunLoop::main().post([weak, at] {
            auto vc = weak.lock();
            if (vc) vc->tabView->reloadRowsAtIndexPaths({at}, ui::TableViewRowAnimation::Fade);
        });
    };
    // When the row's cell is visible with its +1 label, the label floats 20 points up and fades
    // over 0.5 seconds, and the local like is applied once that ends; otherwise it is applied at
    // once.
    auto cell = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(tabView->cellForRowAtIndexPath(at));
    if (cell && cell->labAdd1) {
        auto label = cell->labAdd1;
        label->setAlpha(1);
        label->setHidden(false);
        label->setTextColor(gfx::Color::fromRGB255(247, 114, 110));
        label->setTransform(gfx::AffineTransform::identity());
        ui::View::animate(
            0.5,
            [label] {
                label->setAlpha(0);
                label->setTransform(gfx::AffineTransform::makeTranslation(0, -20));
            },
            [label, finish](bool) {
                label->setHidden(true);
                label->setTransform(gfx::AffineTransform::identity());
                finish();
            });
    } else {
        finish();
    }
    // The request goes out alongside the animation. Its result only shows a notice and never
    // undoes the local like.
    ZpApiUtil::addPrizeToComment(
        record->iCommentA_ID,
        [weak](ReplyOutcome outcome) {
            if (auto vc = weak.lock()) vc->showNotice(outcome.statusIsTrue ? "点赞成功" : "点赞异常");
        },
        [weak](const std::optional<base::Error>&) {
            if (auto vc = weak.lock()) vc->showNotice("点赞异常");
        });
}

// ---- table delegate

double VidOraXiangQingViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Heights and section headers come from the data source, which holds the rows.
    return datSource->heightForRowAtIndexPath(tableView, indexPath);
}

double VidOraXiangQingViewController::heightForHeaderInSection(ui::TableView& tableView, long section) {
    return datSource->heightForHeaderInSection(tableView, section);
}

double VidOraXiangQingViewController::heightForFooterInSection(ui::TableView& tableView, long section) {
    return datSource->heightForFooterInSection(tableView, section);
}

std::shared_ptr<ui::View> VidOraXiangQingViewController::viewForHeaderInSection(ui::TableView& tableView, long section) {
    return datSource->viewForHeaderInSection(tableView, section);
}

void VidOraXiangQingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Selection is cleared at once; rows act through their own buttons and taps.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
