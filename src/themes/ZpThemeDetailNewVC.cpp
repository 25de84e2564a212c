/*
 * Drives the theme page: a pull-down or the automatic footer asks for a page of posts through
 * paging_, and pageArrived filters the posts, checks the ticket is still current and appends them.
 * Page 0 also brings the theme record, which sets the title and the join button picture, attaches
 * the header and fills the camera's theme context. Each appearance detects a change of signed-in
 * user and starts a pull-down when needed, then replays the like, delete and follow changes made
 * on other screens into the list with respondToGlobal. Scrolling past the header slides the
 * floating join button in.
 */
#include "themes/ZpThemeDetailNewVC.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ThemeCheckInData.h"
#include "model/ThemeDetailNewData.h"
#include "model/VidOraArticleInfo.h"
#include "model/ZPMarkUploadReturn.h"
#include "model/ZpUser.h"
#include "kit/TimedTextHUD.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/VidOraListCells.h"
#include "service/ZpApiForThemeUtil.h"

namespace {

// The four keys written into the camera's theme context. The destructor erases every one of them,
// so the context no longer names this theme once the page is gone.
constexpr const char* kThemeContextKeys[] = {"AppTopicTitle", "AppTopicTheme", "AppTopicExp", "AppTopicExpKind"};

// An integer input: the number itself, or its decimal text (the command line hands texts).
bool themeIntegerInput(const std::any& value, int64_t& out) {
    // Takes a stored integer first. Otherwise the text must be non-empty and parse as decimal to
    // its very end: "12" gives 12, while "12a" or "" fail and leave out unchanged.
    if (ui::anyValue(value, out)) return true;
    const auto* text = std::any_cast<std::string>(&value);
    if (!text || text->empty()) return false;
    int64_t parsed = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), parsed);
    if (error != std::errc() || end != text->data() + text->size()) return false;
    out = parsed;
    return true;
}

}  // namespace

ZpThemeDetailNewVC::ZpThemeDetailNewVC() = default;

// Detaches the table's data source and delegate first, so the table keeps no link to a page that
// is being destroyed. Erasing by key is only valid on a JSON object, hence the type check.
ZpThemeDetailNewVC::~ZpThemeDetailNewVC() {
    if (mainTableView) {
        mainTableView->setDataSource({});
        mainTableView->setDelegate({});
    }
    auto& context = AppState::shared().dictionaryForThemeCamera();
    if (context.is_object()) {
        for (const char* key : kThemeContextKeys) context.erase(key);
    }
}

// Uses shared_from_this, so the page must already be owned by a shared_ptr, as the registry's
// make_shared factory does, before any method calls this.
std::shared_ptr<ZpThemeDetailNewVC> ZpThemeDetailNewVC::self() {
    return std::static_pointer_cast<ZpThemeDetailNewVC>(shared_from_this());
}

// Accepts only these two keys. A value that is neither an integer nor full decimal text returns
// false and leaves the field unchanged.
bool ZpThemeDetailNewVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "theme_id") return themeIntegerInput(value, theme_id);
    if (key == "fromFlag") return themeIntegerInput(value, fromFlag);
    return false;
}

// ---- life cycle

void ZpThemeDetailNewVC::viewDidLoad() {
    const gfx::Rect bounds = view()->bounds();
    view()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.96f));
    mainTableView = std::make_shared<ui::TableView>(bounds);
    mainTableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mainTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    mainTableView->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.96f));
    // The table holds the page through self(), so this must run after the page is shared-owned.
    mainTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mainTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    mainTableView->registerClass<VidOraListAuthorCell>(VidOraListAuthorCell::kReuseIdentifier);
    mainTableView->registerClass<VidOraListImageCell>(VidOraListImageCell::kReuseIdentifier);
    mainTableView->registerClass<ui::TableViewCell>("vidOraDescriptionCell");
    mainTableView->registerClass<PortraitsLikeCell>(PortraitsLikeCell::kReuseIdentifier);
    mainTableView->registerClass<VidOraListFunCell>(VidOraListFunCell::kReuseIdentifier);
    view()->addSubview(mainTableView);

    // A 56×56 button whose right edge sits 20 from the view's right side (width−76+56) and whose
    // bottom sits 34 above the view's bottom (height−90+56). The margin masks keep it in that
    // corner when the view resizes.
    joinThemeBtn = std::make_shared<ui::Button>(gfx::Rect(bounds.width() - 76, bounds.height() - 90, 56, 56));
    joinThemeBtn->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
    joinThemeBtn->setImage(gfx::Image::named("normalTopicUpon"), ui::ControlStateNormal);
    joinThemeBtn->setHidden(true);
    // A weak capture, so the button's target does not keep the page alive.
    std::weak_ptr<ZpThemeDetailNewVC> weak = self();
    joinThemeBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->joinThemeBtnEvent(static_cast<ui::Button&>(c));
    }, "joinThemeBtnEvent:");
    view()->addSubview(joinThemeBtn);
    // The last row scrolls clear of the floating join button.
    gfx::Insets clearOfJoin = mainTableView->contentInset();
    // Grows the bottom inset by the distance from the button's top to the view's bottom. For a
    // view 800 high the button's minY is 710, so the inset grows by 90.
    clearOfJoin.bottom += bounds.height() - joinThemeBtn->frame().minY();
    mainTableView->setContentInset(clearOfJoin);

    // Makes the first viewDidAppear start a pull-down rather than the check-in return path.
    firstFlag = true;
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](ZpThemeDetailNewVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*mainTableView, header_);
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self(), [](ZpThemeDetailNewVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*mainTableView, footer_);
    // The list starts empty; respondToGlobal does nothing until a page has arrived.
    arrayAllVidOra.clear();
}

void ZpThemeDetailNewVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
    // Runs again on each appearance, so the sticker button reflects a package stored while the
    // page was hidden.
    if (headerView) headerView->checkExpDownloaded();
}

void ZpThemeDetailNewVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto user = ZpUser::currentZpUser();
    const int64_t userId = user ? user->user_id : 0;
    // Signing out counts as user 0, so signing in or out also triggers the rebuild.
    if (userId != currentUserId) {
        // The header shows the user's own check-in part: build it again for the new user.
        currentUserId = userId;
        // Dropping the header makes attachHeader build a new one on the next page 0.
        headerView = nullptr;
        firstFlag = true;
    }
    if (firstFlag) {
        header_->beginRefreshing();
        firstFlag = false;
    } else {
        // Runs only on later appearances. On the first one the pull-down fetches the progress
        // through attachHeader.
        markReturnTip();
    }
    // Runs after every appearance, including the first, where the still-empty list makes it return
    // at once.
    respondToGlobal();
}

// ---- loading

void ZpThemeDetailNewVC::refreshPullDown() {
    // mPullType records the last pull kind: 1 for a pull-down, 2 for a pull-up. paging_.refresh()
    // hands out the ticket for page 0.
    mPullType = 1;
    getListVidOraOfTheme(0, paging_.refresh());
}

void ZpThemeDetailNewVC::refreshPullUp() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // Page 0 or a page is on its way: this pull would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    getListVidOraOfTheme(ticket->page, *ticket);
}

void ZpThemeDetailNewVC::getListVidOraOfTheme(int64_t page, const ui::ListPaging::Ticket& ticket) {
    ZpApiForThemeUtil::getListVidOraOfThemeTask(
        page, theme_id,
        base::weakly(self(),
                     [page, ticket](ZpThemeDetailNewVC& vc, std::shared_ptr<ThemeDetailNewData> theme,
                                    std::vector<std::shared_ptr<VidOraArticleInfo>> posts) {
                         vc.pageArrived(page, ticket, theme, std::move(posts));
                     }),
        base::weakly(self(), [ticket](ZpThemeDetailNewVC& vc, const std::optional<base::Error>&) {
            // The list and the page counter stay: the next pull-up asks for the same page.
            if (ticket.refresh) {
                vc.header_->endRefreshing();
            } else {
                vc.footer_->endRefreshing();
            }
            // Only a failure that paging_ still treats as current shows the message. A stale
            // ticket returns silently, after the spinner has already been stopped.
            if (!vc.paging_.failed(ticket)) return;
            // After a failed next page, the last rows no longer ask again until a drag begins or a
            // first page arrives.
            if (!ticket.refresh) vc.nextPageWaitsForScroll_ = true;
            TimedTextHUD::show(vc.view().get(), "加载失败，请检查网络！", 1.5);
        }));
}

void ZpThemeDetailNewVC::pageArrived(int64_t page, const ui::ListPaging::Ticket& ticket,
                                     const std::shared_ptr<ThemeDetailNewData>& theme,
                                     std::vector<std::shared_ptr<VidOraArticleInfo>> posts) {
    const bool firstPage = ticket.refresh;
    if (firstPage) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
    // Drops null entries and non-posts before counting, so paging_ counts only the posts the table
    // will show.
    posts.erase(std::remove_if(posts.begin(), posts.end(), [](const auto& post) { return !post || !post->isPost(); }),
                posts.end());
    // A page asked before the last pull-down belongs to the list it replaced.
    if (!paging_.arrived(ticket, posts.size())) return;
    // The theme record is applied from page 0 only. A nonzero theme_act_type selects the activity
    // picture for the join button.
    if (theme && page == 0) {
        themeDetailData = theme;
        setTitle(theme->theme_name.value_or(""));
        joinThemeBtn->setImage(gfx::Image::named(theme->theme_act_type != 0 ? "topicUpon" : "normalTopicUpon"),
                               ui::ControlStateNormal);
        attachHeader();
        writeThemeContext();
    }
    // A first page replaces the list: the old posts and their cached description heights go, and
    // the footer, hidden after an earlier empty page, comes back.
    if (firstPage) {
        footer_->setHidden(false);
        nextPageWaitsForScroll_ = false;
        arrayAllVidOra.clear();
        descHeights_.clear();
    }
    const bool any = !posts.empty();
    for (auto& post : posts) arrayAllVidOra.push_back(std::move(post));
    // An empty first page emptied the list: the table must not go on showing its rows.
    if (any || firstPage) mainTableView->reloadData();
    // No posts: the end of the list until the next pull-down; the page number stays.
    if (!any) footer_->setHidden(true);
}

void ZpThemeDetailNewVC::attachHeader() {
    // The header is built once per signed-in user and kept across pull-downs. It is only
    // re-attached and its progress fetched again.
    if (!headerView) {
        headerView = ThemeDetailHeaderView::initWithThemeData(themeDetailData);
        headerView->setDelegate(std::static_pointer_cast<ThemeDetailHeaderViewEventDelegate>(self()));
    }
    mainTableView->setTableHeaderView(headerView);
    // The weak capture means a reply that arrives after the page is gone is ignored. The record is
    // kept even while no header exists.
    getProgressInfo([weak = std::weak_ptr<ZpThemeDetailNewVC>(self())](std::shared_ptr<ThemeCheckInData> checkIn) {
        auto vc = weak.lock();
        if (!vc) return;
        vc->checkInData = checkIn;
        if (vc->headerView) vc->headerView->setUserCheckInData(checkIn);
    });
}

void ZpThemeDetailNewVC::writeThemeContext() {
    auto& context = AppState::shared().dictionaryForThemeCamera();
    // Anything other than an object is replaced with an empty one, so the keyed writes below
    // succeed.
    if (!context.is_object()) context = nlohmann::json::object();
    // Only what is known: before the first page only the theme id is.
    context["AppTopicTheme"] = theme_id;
    if (!themeDetailData) return;
    if (themeDetailData->theme_name) context["AppTopicTitle"] = *themeDetailData->theme_name;
    // The sticker and kind ids are always written, while the title is written only when the theme
    // has a name.
    context["AppTopicExp"] = themeDetailData->theme_exp_id;
    context["AppTopicExpKind"] = themeDetailData->theme_kind_id;
}

void ZpThemeDetailNewVC::getProgressInfo(std::function<void(std::shared_ptr<ThemeCheckInData>)> completion) {
    base::Log::line("start themeCheckInProgressTask");
    ZpApiForThemeUtil::themeCheckInProgressTask(
        theme_id,
        [completion = std::move(completion)](std::shared_ptr<ThemeCheckInData> checkIn) {
            // The completion runs only with a non-null record. Errors are dropped, so the header
            // keeps the progress it last showed.
            if (completion && checkIn) completion(std::move(checkIn));
        },
        [](const std::optional<base::Error>&) {});
}

void ZpThemeDetailNewVC::markReturnTip() {
    auto stored = base::UserDefaults::standard().stringForKey(ZPMarkUploadReturn::kMarkStateKey);
    // Any four-field state counts ("1-3-5-1" as well as "1-13-15-1"); other text stays put.
    if (!stored || !ZPMarkUploadReturn::fromMarkStateText(*stored)) return;
    getProgressInfo([weak = std::weak_ptr<ZpThemeDetailNewVC>(self())](std::shared_ptr<ThemeCheckInData> checkIn) {
        auto vc = weak.lock();
        if (!vc) return;
        vc->checkInData = checkIn;
        if (vc->headerView) vc->headerView->setUserCheckInData(checkIn);
        // The stored state is removed only once a progress reply has arrived. A failed request
        // leaves it for the next appearance.
        base::UserDefaults::standard().removeObjectForKey(ZPMarkUploadReturn::kMarkStateKey);
    });
}

// ---- the change lists made on other screens

void ZpThemeDetailNewVC::respondToGlobal() {
    // Without posts there is nothing to update, and the table keeps whatever it shows.
    if (arrayAllVidOra.empty()) return;
    // Small lists: worked through on the main thread together with the table, so the table
    // never shows a list other than the one it was told about.
    auto& state = AppState::shared();
    const auto likes = state.globalLikeVidOraIdsSnapshot();
    const auto deletions = state.globalDeleteVidOraIdsSnapshot();
    const auto follows = state.globalFriendshipSnapshot();
    auto user = ZpUser::currentZpUser();

    // The state of a post before its like changes: whether it had likers (like_count > 0) and its
    // row count. applyRowChange needs both to pick its batch.
    struct LikeChange {
        std::shared_ptr<VidOraArticleInfo> post;
        bool likersBefore;
        long rowsBefore;
    };
    std::vector<LikeChange> likeChanges;
    for (const auto& like : likes) {
        // Matches only a post whose like state differs from the record, so replaying the same
        // record on a later appearance does not count it twice. Only the first matching post is
        // changed.
        auto it = std::find_if(arrayAllVidOra.begin(), arrayAllVidOra.end(), [&like](const auto& post) {
            return post->vidOra_id == like.vidOra_id && post->isLiked != like.isLike;
        });
        if (it == arrayAllVidOra.end()) continue;
        auto& post = **it;
        likeChanges.push_back({*it, post.like_count > 0, rowCountFor(post)});
        post.isLiked = like.isLike;
        if (!post.listLikeUser) post.listLikeUser.emplace();
        auto& likers = *post.listLikeUser;
        if (like.isLike) {
            auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
            // The new liker goes first. While signed out it is stored with id 0 and no portrait.
            liker->like_user_id = user ? user->user_id : 0;
            liker->like_portrait = user ? user->user_portrait : std::nullopt;
            likers.insert(likers.begin(), liker);
            post.like_count += 1;
        } else {
            const int64_t me = user ? user->user_id : 0;
            auto mine = std::find_if(likers.begin(), likers.end(), [me](const auto& l) { return l && l->like_user_id == me; });
            if (mine != likers.end()) likers.erase(mine);
            // Clamped at 0, so an unlike on a post already counted at zero never goes negative.
            post.like_count = std::max<int64_t>(0, post.like_count - 1);
        }
    }

    bool reloadAll = false;
    for (int64_t id : deletions) {
        auto it = std::find_if(arrayAllVidOra.begin(), arrayAllVidOra.end(), [id](const auto& post) { return post->vidOra_id == id; });
        if (it == arrayAllVidOra.end()) continue;
        // A deletion shifts every later section, so the table needs a full reload rather than row
        // updates.
        arrayAllVidOra.erase(it);
        reloadAll = true;
    }
    for (const auto& follow : follows) {
        for (auto& post : arrayAllVidOra) {
            // A follow change applies to every post by that author, not only the first one.
            if (post->author_id != follow.user_id || post->is_m_friend == follow.is_m_friend) continue;
            post->is_m_friend = follow.is_m_friend;
            reloadAll = true;
        }
    }
    if (reloadAll) {
        mainTableView->reloadData();
        // A full reload already shows the like changes, so the per-row batches are skipped.
        return;
    }
    for (const auto& change : likeChanges) {
        const long section = sectionOf(change.post.get());
        // A negative section means the post is no longer in the list, so there is no row to
        // change.
        if (section < 0) continue;
        applyRowChange(section, change.rowsBefore, change.likersBefore, change.post->vidOra_desc && !change.post->vidOra_desc->empty());
    }
}

// A card's rows are author 0, picture 1, then the description at 2 when there is one. d shifts the
// likers and button rows: with a description (d = 1), a card without likers has 4 rows with the
// buttons at 3, and one with likers has 5 rows with the likers at 3 and the buttons at 4.
void ZpThemeDetailNewVC::applyRowChange(long section, long rowsBefore, bool likersBefore, bool hadDescription) {
    const auto post = postAt(section);
    if (!post) return;
    const long d = hadDescription ? 1 : 0;
    const bool likersAfter = post->like_count > 0;
    const long rowsAfter = rowCountFor(*post);
    mainTableView->beginUpdates();
    if (!likersBefore && likersAfter) {
        // The old button row is redrawn as the likers row; a new button row follows it.
        mainTableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(2 + d, section)}, ui::TableViewRowAnimation::None);
        mainTableView->insertRowsAtIndexPaths({ui::IndexPath::forRow(2 + d, section)}, ui::TableViewRowAnimation::None);
    } else if (likersBefore && !likersAfter) {
        mainTableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(3 + d, section)}, ui::TableViewRowAnimation::None);
        mainTableView->deleteRowsAtIndexPaths({ui::IndexPath::forRow(2 + d, section)}, ui::TableViewRowAnimation::None);
    } else {
        // Same layout on both sides: redraws every row from the likers or button row up to the
        // smaller of the two counts.
        std::vector<ui::IndexPath> rows;
        for (long row = 2 + d; row < std::min(rowsBefore, rowsAfter); ++row) rows.push_back(ui::IndexPath::forRow(row, section));
        mainTableView->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    }
    mainTableView->endUpdates();
}

// Clears the wait set by a failed next page, so the last rows coming into view may ask again.
void ZpThemeDetailNewVC::scrollViewWillBeginDragging(ui::ScrollView&) { nextPageWaitsForScroll_ = false; }

// ---- the floating join button

void ZpThemeDetailNewVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!joinThemeBtn) return;
    const double y = scrollView.contentOffset().y;
    const double h = headerView ? headerView->frame().height() : 0;
    // The button shows once the offset plus 64 passes the header's height. For a header 300 high
    // it appears past an offset of 236. Acting only on a change of visibility keeps the animation
    // from restarting on every scroll.
    if (y + 64 > h && joinThemeBtn->isHidden()) {
        const double x0 = view()->bounds().width() - 76;
        gfx::Rect frame = joinThemeBtn->frame();
        // Starts 200 to the right of its resting x, then overshoots 10 to the left, swings 5 to
        // the right and settles at x0, over 0.52 seconds in total.
        frame.origin.x = x0 + 200;
        joinThemeBtn->setFrame(frame);
        joinThemeBtn->setHidden(false);
        // The animation closures hold the button weakly, so a page torn down mid-animation leaves
        // nothing to move.
        std::weak_ptr<ui::Button> weak = joinThemeBtn;
        auto moveTo = [weak](double x) {
            if (auto button = weak.lock()) {
                gfx::Rect f = button->frame();
                f.origin.x = x;
                button->setFrame(f);
            }
        };
        ui::View::animate(0.3, [moveTo, x0] { moveTo(x0 - 10); }, [moveTo, x0](bool) {
            ui::View::animate(0.12, [moveTo, x0] { moveTo(x0 + 5); }, [moveTo, x0](bool) {
                ui::View::animate(0.1, [moveTo, x0] { moveTo(x0); });
            });
        });
    } else if (y + 64 <= h && !joinThemeBtn->isHidden()) {
        joinThemeBtn->setHidden(true);
    }
}
