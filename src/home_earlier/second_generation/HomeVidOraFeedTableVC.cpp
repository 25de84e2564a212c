// The earlier home feeds' life cycle, paging and the change lists applied at each appearance.
#include "home_earlier/second_generation/HomeVidOraFeedTableVC.h"

#include <algorithm>

#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "posts/VidOraDetailCells.h"
#include "posts/VidOraListCells.h"

// The settings are fixed for the controller's life. They choose the author cell class, separators,
// the topic tag, how likers are filled and whether follows are applied.
HomeVidOraFeedTableVC::HomeVidOraFeedTableVC(FeedSettings settings) : settings_(settings) {}
HomeVidOraFeedTableVC::~HomeVidOraFeedTableVC() = default;

// Valid only once the controller is owned by a shared pointer; every weak handler in both files
// starts from here.
std::shared_ptr<HomeVidOraFeedTableVC> HomeVidOraFeedTableVC::feedSelf() {
    return std::static_pointer_cast<HomeVidOraFeedTableVC>(shared_from_this());
}

// Only "superViewController" is accepted, as either a weak or a shared pointer. Any other key or
// value type returns false, so the caller knows the value was not taken.
bool HomeVidOraFeedTableVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "superViewController") return false;
    if (const auto* weak = std::any_cast<std::weak_ptr<ui::ViewController>>(&value)) {
        superViewController = *weak;
        return true;
    }
    if (const auto* strong = std::any_cast<std::shared_ptr<ui::ViewController>>(&value)) {
        superViewController = *strong;
        return true;
    }
    return false;
}

void HomeVidOraFeedTableVC::viewDidLoad() {
    auto table = tableView();
    // The scene's prototype rows and the rows registered by class.
    table->registerClass<PortraitsLikeCell>(PortraitsLikeCell::kReuseIdentifier);
    // The author class registered here matches processAuthorCell's branch for the same setting, so
    // its dequeue cast finds the right type.
    if (settings_.detailAuthorRow) {
        table->registerClass<VidOraDetailAuthorCell>(VidOraDetailAuthorCell::kReuseIdentifier);
    } else {
        table->registerClass<VidOraListAuthorCell>(VidOraListAuthorCell::kReuseIdentifier);
    }
    table->registerClass<VidOraListImageCell>(VidOraListImageCell::kReuseIdentifier);
    table->registerClass<VidOraDescriptionCell>(VidOraDescriptionCell::kReuseIdentifier);
    table->registerClass<VidOraListFunCell>(VidOraListFunCell::kReuseIdentifier);
    firstFlag = true;
    if (settings_.separatorsOff) table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initRefreshHeaderController();
    initRefreshFooterController();
    // The list starts empty, so the table shows no sections until the first page arrives.
    arrayAllVidOra.clear();
    table->setBackgroundColor(settings_.background);
    // The containers' re-tap reaches a page by this name.
    registerAction("beginTableViewHeaderRefresh", base::weakly(feedSelf(), [](HomeVidOraFeedTableVC& vc) {
                       vc.beginTableViewHeaderRefresh();
                   }));
}

// A pull-down calls refreshPullDown; the header's idle title is empty and its time and state
// labels are hidden.
void HomeVidOraFeedTableVC::initRefreshHeaderController() {
    header_ = std::make_shared<ui::RefreshHeader>(
        base::weakly(feedSelf(), [](HomeVidOraFeedTableVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->stateLabel()->setHidden(true);
    ui::setRefreshHeader(*tableView(), header_);
}

// The auto footer calls refreshPullUp; its idle title is empty and its refreshing title is hidden.
void HomeVidOraFeedTableVC::initRefreshFooterController() {
    footer_ = std::make_shared<ui::RefreshAutoFooter>(
        base::weakly(feedSelf(), [](HomeVidOraFeedTableVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*tableView(), footer_);
}

void HomeVidOraFeedTableVC::refreshPullDown() {
    // 1 marks a pull-down and 2 marks a pull-up; the value is set before the request goes out.
    mPullType = 1;
    getListVidOra(paging_.refresh());
}

void HomeVidOraFeedTableVC::refreshPullUp() {
    const auto request = paging_.nextPage(header_.get());
    if (!request) {
        // A pull-down or a page is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    getListVidOra(*request);
}

void HomeVidOraFeedTableVC::beginTableViewHeaderRefresh() {
    // This does nothing without a header or while either control is refreshing, so a re-tap cannot
    // start a second request.
    if (!header_ || header_->isRefreshing() || (footer_ && footer_->isRefreshing())) return;
    header_->beginRefreshing();
}

void HomeVidOraFeedTableVC::willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& indexPath) {
    // Only cells in the last section can start the next page.
    if (arrayAllVidOra.empty() || indexPath.section != static_cast<long>(arrayAllVidOra.size()) - 1) return;
    // It also waits after an empty or failed page, during any refresh, and once the feed has ended
    // (footer hidden).
    if (waitsForScroll_ || header_->isRefreshing() || footer_->isHidden() || footer_->isRefreshing()) return;
    footer_->beginRefreshing();
}

void HomeVidOraFeedTableVC::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    ui::TableViewController::scrollViewWillBeginDragging(scrollView);
    // Clearing the wait on a drag means an empty or failed page is retried only after the user
    // scrolls again, not each time the last cells are redrawn.
    waitsForScroll_ = false;
}

// ---- page requests

bool HomeVidOraFeedTableVC::acceptReply(const PageRequest& request) {
    if (paging_.isCurrent(request)) return true;
    // A pull-up continues the list it was asked for: not one a later pull-down replaced.
    endRefreshing(request);
    return false;
}

void HomeVidOraFeedTableVC::endRefreshing(const PageRequest& request) {
    // The request's kind picks which control stops.
    if (request.refresh) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void HomeVidOraFeedTableVC::beginPage(const PageRequest& request) {
    // Clearing the list only when the reply arrives keeps the old list on screen while the
    // pull-down is running. Showing the footer again ends the stop set by an earlier empty page.
    if (request.refresh) {
        header_->endRefreshing();
        footer_->setHidden(false);
        arrayAllVidOra.clear();
        waitsForScroll_ = false;
    } else {
        footer_->endRefreshing();
    }
}

void HomeVidOraFeedTableVC::endPage(const PageRequest& request, bool anyPosts) {
    // Paging is told whether the page had posts, as 1 or 0.
    paging_.arrived(request, anyPosts ? 1 : 0);
    // An empty pull-up blocks auto loading until the next drag; an empty pull-down does not set
    // the wait, but hiding the footer stops auto loading anyway.
    if (!request.refresh && !anyPosts) waitsForScroll_ = true;
    tableView()->reloadData();
    // An empty page ends the feed until the next pull-down.
    if (!anyPosts) footer_->setHidden(true);
}

void HomeVidOraFeedTableVC::pageFailed(const PageRequest& request) {
    // Paging is told first, then the control stops and a 1.5-second notice says loading failed and
    // asks the user to check the network.
    paging_.failed(request);
    if (!request.refresh) waitsForScroll_ = true;
    endRefreshing(request);
    TimedTextHUD::show(view().get(), "加载失败，请检查网络！", 1.5);
}

// ---- change lists made elsewhere

void HomeVidOraFeedTableVC::applyLikeRows(const std::shared_ptr<VidOraArticleInfo>& post, const std::vector<RowKind>& rowsBefore) {
    // buttonRow is updated even when the post has left the list.
    buttonRow = buttonsRowOf(*post);
    // The post's section now, wherever the list has moved it; gone, only the record changed.
    const long section = sectionOf(post.get());
    if (section < 0) return;
    // rowsBefore must come from the post before its like changed. For example, going from 0 to 1
    // like without a description turns [A,P,B] into [A,P,L,B]: Likers is inserted at row 2 and
    // Buttons is reloaded at its old row 2; unliking reverses this.
    const auto rowsAfter = rowKindsOf(*post);
    auto indexIn = [](const std::vector<RowKind>& rows, RowKind kind) -> long {
        auto it = std::find(rows.begin(), rows.end(), kind);
        return it == rows.end() ? -1 : static_cast<long>(it - rows.begin());
    };
    std::vector<ui::IndexPath> reloads, inserts, deletes;
    for (RowKind kind : {RowKind::Likers, RowKind::Buttons}) {
        const long before = indexIn(rowsBefore, kind);
        const long after = indexIn(rowsAfter, kind);
        // Reloads and deletes use the old row indices and inserts use the new ones, all inside one
        // update block.
        if (before >= 0 && after >= 0) {
            reloads.push_back(ui::IndexPath::forRow(before, section));
        } else if (before >= 0) {
            deletes.push_back(ui::IndexPath::forRow(before, section));
        } else if (after >= 0) {
            inserts.push_back(ui::IndexPath::forRow(after, section));
        }
    }
    auto table = tableView();
    table->beginUpdates();
    if (!reloads.empty()) table->reloadRowsAtIndexPaths(reloads, ui::TableViewRowAnimation::None);
    if (!deletes.empty()) table->deleteRowsAtIndexPaths(deletes, ui::TableViewRowAnimation::None);
    if (!inserts.empty()) table->insertRowsAtIndexPaths(inserts, ui::TableViewRowAnimation::None);
    table->endUpdates();
}

void HomeVidOraFeedTableVC::respondToGlobal() {
    if (arrayAllVidOra.empty()) return;
    auto& state = AppState::shared();
    // Only posts whose isLiked differs from the snapshot change, so the same snapshot applied
    // again neither changes anything nor counts twice.
    const auto likes = state.globalLikeVidOraIdsSnapshot();
    const auto deletions = state.globalDeleteVidOraIdsSnapshot();
    std::vector<std::pair<int64_t, bool>> follows;
    if (settings_.appliesFollowList) {
        for (const auto& follow : state.globalFriendshipSnapshot()) follows.emplace_back(follow.user_id, follow.is_m_friend);
    }
    auto user = ZpUser::currentZpUser();
    // The signed-out user counts as id 0.
    const int64_t me = user ? user->user_id : 0;
    for (const auto& like : likes) {
        auto it = std::find_if(arrayAllVidOra.begin(), arrayAllVidOra.end(), [&like](const auto& post) {
            return post->isPost() && post->vidOra_id == like.vidOra_id && post->isLiked != like.isLike;
        });
        if (it == arrayAllVidOra.end()) continue;
        auto post = *it;
        const auto rowsBefore = rowKindsOf(*post);
        post->isLiked = like.isLike;
        if (!post->listLikeUser) post->listLikeUser.emplace();
        auto& likers = *post->listLikeUser;
        // A like puts the current user at the front of the likers with their portrait; an unlike
        // removes the first entry with their id. The count changes either way, even when no entry
        // is found.
        if (like.isLike) {
            auto own = std::make_shared<VidOraArticleLikeUserInfo>();
            own->like_user_id = me;
            own->like_portrait = user ? user->user_portrait : std::nullopt;
            likers.insert(likers.begin(), own);
            post->like_count += 1;
        } else {
            auto mine = std::find_if(likers.begin(), likers.end(), [me](const auto& l) { return l && l->like_user_id == me; });
            if (mine != likers.end()) likers.erase(mine);
            post->like_count -= 1;
        }
        applyLikeRows(post, rowsBefore);
    }
    // Deletions a second later, then follows, on the list the feed holds by then.
    base::RunLoop::main().after(1.0, base::weakly(feedSelf(), [deletions, follows](HomeVidOraFeedTableVC& vc) {
                                    vc.applyDeletions(deletions);
                                    if (vc.settings_.appliesFollowList) vc.applyFollows(follows);
                                }));
}

void HomeVidOraFeedTableVC::applyDeletions(const std::vector<int64_t>& deletions) {
    bool removed = false;
    for (const int64_t id : deletions) {
        // Only the first post with each id is removed.
        auto it = std::find_if(arrayAllVidOra.begin(), arrayAllVidOra.end(),
                               [id](const auto& post) { return post->isPost() && post->vidOra_id == id; });
        if (it == arrayAllVidOra.end()) continue;
        arrayAllVidOra.erase(it);
        removed = true;
    }
    // A single reload covers all removals, and there is none when nothing matched.
    if (removed) tableView()->reloadData();
}

void HomeVidOraFeedTableVC::applyFollows(const std::vector<std::pair<int64_t, bool>>& follows) {
    bool changed = false;
    for (const auto& [userId, follows_] : follows) {
        for (auto& post : arrayAllVidOra) {
            // Every post by that author is updated, but is_friend_m is left unchanged.
            if (!post->isPost() || post->author_id != userId || post->is_m_friend == follows_) continue;
            post->is_m_friend = follows_;
            changed = true;
        }
    }
    if (changed) tableView()->reloadData();
}
