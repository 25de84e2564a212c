/*
 * Carries out the post-row actions for screens derived from ThemeDetailCellHost: a row's button
 * and tap calls land here and push, present or share, or start a service request. The more button
 * stores the post in selectedArticle and offers entries whose function names registerRowActions
 * binds to the menu operations; each operation copies selectedArticle and sends one request.
 * Replies hold a weak pointer to the host and a shared pointer to the post, so a screen that
 * closes before the reply can still have its record changed but gets no row, table or notice work.
 * Row removal goes through the host's shownPosts, loadedPosts, rowForPostAt and postSection hooks.
 */
#include "posts/ThemeDetailCellHost.h"

#include <algorithm>
#include <any>

#include "kit/ShareSheet.h"
#include "kit/ActionItemData.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ServiceAddress.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/AllScreenPictureVC.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/PostTapCarriers.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingViewController.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

// Treats user_privilege values 2 and 3 as administrator; used both for the viewer (recommend
// entry, report path) and for a post's author (notice instead of confirmation).
bool rowHostIsAdministrator(int64_t privilege) { return privilege == 2 || privilege == 3; }

// strFunction carries one of the names bound in registerRowActions, which is how the chosen entry
// reaches its operation.
std::shared_ptr<ActionItemData> rowHostItem(std::string title, std::string function) {
    auto entry = std::make_shared<ActionItemData>();
    entry->strTitle = std::move(title);
    entry->strFunction = std::move(function);
    return entry;
}

// The floating "+1" / "-1" over a like or unlike button: up 20 points and out in 0.5 s.
void rowHostFloat(const std::shared_ptr<ui::Label>& label, const char* text) {
    // A null label is skipped, so rows without a cartoon label simply get no float.
    if (!label) return;
    // Resetting alpha, hidden and transform first restarts a float that is still running from a
    // quick second tap.
    label->setAlpha(1);
    label->setHidden(false);
    label->setText(text);
    label->setTransform(gfx::AffineTransform::identity());
    std::weak_ptr<ui::Label> weak = label;
    ui::View::animate(
        0.5,
        [label] {
            label->setAlpha(0);
            label->setTransform(gfx::AffineTransform::makeTranslation(0, -20));
        },
        [weak](bool) {
            // The completion hides the label and returns it to identity, so the next float starts
            // from the button again.
            if (auto l = weak.lock()) {
                l->setHidden(true);
                l->setTransform(gfx::AffineTransform::identity());
            }
        });
}

}  // namespace

ThemeDetailCellHost::ThemeDetailCellHost() = default;
ThemeDetailCellHost::~ThemeDetailCellHost() = default;

// Needs the host to be owned by a shared_ptr already, since shared_from_this fails otherwise;
// replies and delayed removals use it to take weak pointers.
std::shared_ptr<ThemeDetailCellHost> ThemeDetailCellHost::hostSelf() {
    return std::static_pointer_cast<ThemeDetailCellHost>(shared_from_this());
}

void ThemeDetailCellHost::readCurrentUser() {
    // A snapshot: menuItemsFor and reportArticle read currentUser and currentUserId, so a sign-in
    // after the last appearance is not seen there until this runs again.
    currentUser = ZpUser::currentZpUser();
    // 0 when signed out; menuItemsFor requires an id of at least 1, so 0 never counts as the
    // post's author.
    currentUserId = currentUser ? currentUser->user_id : 0;
}

void ThemeDetailCellHost::registerRowActions() {
    // The registered actions hold the host weakly, so the action table does not keep the screen
    // alive, and an action that fires after the host is gone does nothing.
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    auto bind = [&](const char* name, void (ThemeDetailCellHost::*op)()) {
        registerAction(name, [weak, op] {
            // Calling through the member pointer still dispatches virtually, so a host that
            // overrides an operation gets its own version from the menu.
            if (auto host = weak.lock()) ((*host).*op)();
        });
    };
    bind("showLogin", &ThemeDetailCellHost::showLogin);
    bind("guanZhu", &ThemeDetailCellHost::guanZhu);
    bind("recommendArticle", &ThemeDetailCellHost::recommendArticle);
    bind("reportArticle", &ThemeDetailCellHost::reportArticle);
    bind("reportArticleDealOnLacol", &ThemeDetailCellHost::reportArticleDealOnLacol);
    bind("addBlackList", &ThemeDetailCellHost::addBlackList);
    bind("removeBlackList", &ThemeDetailCellHost::removeBlackList);
    bind("setVidOraPermission", &ThemeDetailCellHost::setVidOraPermission);
    bind("deleteVidOra", &ThemeDetailCellHost::deleteVidOra);
}

void ThemeDetailCellHost::rebuildAfterLocalReport() {
    // The shown list is rebuilt from the loaded one through GlobalReportBlackList, which now holds
    // the reported id; without a loaded list the shown list stays as it is and only the table
    // reloads.
    if (auto* loaded = loadedPosts()) shownPosts() = GlobalReportBlackList::filter(*loaded, ZpUser::currentZpUser() != nullptr);
    if (auto* table = postTable()) table->reloadData();
}

// Asks the model each time instead of the cached currentUser, so login checks see a sign-in made
// since the last appearance.
bool ThemeDetailCellHost::getLoginState() { return ZpUser::currentZpUser() != nullptr; }

void ThemeDetailCellHost::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kNoticeSeconds); }

void ThemeDetailCellHost::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    // Does nothing without a navigation controller or a screen.
    if (!nav || !screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void ThemeDetailCellHost::showLogin() {
    pushScreen(ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC"));
}

void ThemeDetailCellHost::postReportNotice() {
    // Other screens can tell the sender by the "NOTICE_FROM" entry, which holds noticeTag().
    base::NotificationCenter::defaultCenter().post(kReportNotice, this, {{"NOTICE_FROM", noticeTag()}});
}

// ---- the more menu

std::vector<std::shared_ptr<ActionItemData>> ThemeDetailCellHost::menuItemsFor(const VidoraAndShareData& post) const {
    // Three menus. Signed out: follow and black list route to showLogin, and reporting uses the
    // local path. Viewing one's own post: visibility and delete. Anyone else: follow, optional
    // recommend, report and black-list entries.
    auto signedIn = ZpUser::currentZpUser();
    if (!signedIn) {
        return {rowHostItem("关注", "showLogin"), rowHostItem("举报该作品", "reportArticleDealOnLacol"),
                rowHostItem("加入黑名单", "showLogin")};
    }
    if (currentUserId >= 1 && currentUserId == post.user_id_art) {
        // The title names the state the toggle will set: privilege 2 shows "所有人可见"
        // (setVidOraPermission sets 0), otherwise "仅自己可见" (it sets 2).
        return {rowHostItem(post.privilege == 2 ? "所有人可见" : "仅自己可见", "setVidOraPermission"),
                rowHostItem("删除", "deleteVidOra")};
    }
    std::vector<std::shared_ptr<ActionItemData>> items;
    // An author on the black list always shows "关注", even when is_friend is set.
    const char* follow = post.is_in_blacklist != 0 ? "关注" : (post.is_friend != 0 ? "已关注" : "关注");
    items.push_back(rowHostItem(follow, "guanZhu"));
    // Judged by the cached currentUser, not the live sign-in.
    if (currentUser && rowHostIsAdministrator(currentUser->user_privilege)) {
        items.push_back(rowHostItem("推荐该作品", "recommendArticle"));
    }
    items.push_back(rowHostItem("举报该作品", "reportArticle"));
    items.push_back(post.is_in_blacklist != 0 ? rowHostItem("移除黑名单", "removeBlackList")
                                              : rowHostItem("加入黑名单", "addBlackList"));
    return items;
}

void ThemeDetailCellHost::moreBtnAction(PicAndNumButton& sender) {
    base::Log::line("更多方法实现~~~~");
    if (!sender.vidOraAndShareData) return;
    // Every menu operation reads selectedArticle; a second more tap replaces it, but each
    // operation copies it into a local before sending its request.
    selectedArticle = sender.vidOraAndShareData;
    // selectUserId is written only here in this file.
    selectUserId = selectedArticle->user_id_art;
    showActionSheet(menuItemsFor(*selectedArticle));
}

// Decides what a chosen entry does: Run at once, Notice (a message only) or Ask (confirm first).
// "关注" and any showLogin entry run at once; "已关注" still asks. Reporting a post by an administrator
// author, or black-listing one while signed in, yields only the notice text.
ActionMenuStep ThemeDetailCellHost::actionMenuStep(const ActionItemData& item) {
    const bool signedIn = ZpUser::currentZpUser() != nullptr;
    const std::string& title = item.strTitle;
    if (title == "关注" || item.strFunction == "showLogin") return {ActionMenuStep::Kind::Run, {}};
    // Without a selected post the text falls back to "是否" plus the title.
    const std::string text = selectedArticle ? Utility::alertViewString(title, *selectedArticle) : "是否" + title;
    const bool adminAuthor = selectedArticle && rowHostIsAdministrator(selectedArticle->user_privilege);
    if ((title == "举报该作品" || (title == "加入黑名单" && signedIn)) && adminAuthor) {
        return {ActionMenuStep::Kind::Notice, text};
    }
    return {ActionMenuStep::Kind::Ask, text};
}

void ThemeDetailCellHost::guanZhu() {
    if (!getLoginState()) {
        showLogin();
        return;
    }
    auto post = selectedArticle;
    if (!post) return;
    // 1 asks to follow, 0 to unfollow, read from is_friend before the request.
    const int64_t add = post->is_friend == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    ZpApiUtil::changeFriendshipTask(
        post->user_id_art, add,
        [weak, post, hud, add](bool done) {
            if (done) {
                // Flipped on success instead of set from `add`, and followChanged lets a host
                // repaint; the record changes even if the host has closed.
                post->is_friend = post->is_friend == 0 ? 1 : 0;
                if (auto host = weak.lock()) host->followChanged(post);
            }
            // The reply path always shows hud type 0 here; type 1 comes only from the error
            // callback.
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        },
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

void ThemeDetailCellHost::recommendArticle() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // A refusal reads "推荐失败": the service did not take the recommendation.
    ZpApiForThemeUtil::recommendArticle(
        post->article_id, [hud](bool done) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), done ? 0 : 1); },
        [hud](const std::optional<base::Error>&) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), 1); });
}

void ThemeDetailCellHost::reportArticle() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    auto accepted = [weak, post, hud] {
        Helper::showReportMBProgressHUDByCustomView(hud.get(), 0);
        auto host = weak.lock();
        if (!host) return;
        host->reportTaken(post);
        host->postReportNotice();
    };
    auto failed = [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); };
    // Administrator viewers report through the theme service, whose reply is a plain success flag;
    // anyone else gets an outcome code.
    if (currentUser && rowHostIsAdministrator(currentUser->user_privilege)) {
        // The coordinator report thanks only when the service took it.
        ZpApiForThemeUtil::reportArticle(
            post->article_id,
            [accepted, hud](bool done) {
                // A refusal from the theme service shows hud type 1, the same as a network error.
                if (done) accepted();
                else Helper::showReportMBProgressHUDByCustomView(hud.get(), 1);
            },
            failed);
        return;
    }
    ZpApiUtil::reportArticle(
        post->article_id,
        [accepted, hud](int64_t outcome) {
            // Outcomes 1 and 3 both count as accepted; any other outcome shows hud type 2.
            if (outcome == 1 || outcome == 3) accepted();
            else Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
        },
        failed);
}

// The signed-out report: once accepted, the article id is stored as a string in
// GlobalReportBlackList and the host rebuilds its shown list through that filter, rather than
// fading one row.
void ThemeDetailCellHost::reportArticleDealOnLacol() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    ZpApiUtil::reportArticle(
        post->article_id,
        [weak, post, hud](int64_t outcome) {
            if (outcome != 1 && outcome != 3) {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
                return;
            }
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 0);
            // Stored before the host check, so the id is kept even if the screen has closed.
            GlobalReportBlackList::sharedObject().addArticleID(std::to_string(post->article_id));
            if (auto host = weak.lock()) host->rebuildAfterLocalReport();
        },
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void ThemeDetailCellHost::addBlackList() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    ZpApiUtil::addUserBlackList(
        post->user_id_art,
        [weak, post, hud](int64_t outcome) {
            // Outcomes 1 and 3 both count as accepted, as in reporting.
            if (outcome != 1 && outcome != 3) {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
                return;
            }
            // Hud type 3 marks a black-list success, distinct from the report's 0.
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 3);
            auto host = weak.lock();
            if (!host) return;
            // By default every row by this author fades out; then other screens are told through
            // the report notice.
            host->authorBlackListed(post);
            host->postReportNotice();
        },
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void ThemeDetailCellHost::removeBlackList() {
    auto post = selectedArticle;
    if (!post) return;
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    // No progress hud here; results are shown with showNotice, which needs the host still alive.
    ZpApiUtil::delUserBlackList(
        post->user_id_art,
        [weak, post](int64_t outcome) {
            auto host = weak.lock();
            if (!host) return;
            // Only outcome 1 is accepted, unlike adding, which also takes 3.
            if (outcome != 1) {
                host->showNotice("移除失败");
                return;
            }
            // Cleared so the menu offers "加入黑名单" next time; the reload repaints the rows.
            post->is_in_blacklist = 0;
            if (auto* table = host->postTable()) table->reloadData();
            host->showNotice("移除成功");
        },
        [weak](const std::optional<base::Error>&) {
            if (auto host = weak.lock()) host->showNotice(kNetworkText);
        });
}

void ThemeDetailCellHost::setVidOraPermission() {
    auto post = selectedArticle;
    if (!post) return;
    // 0 becomes 2, and 2 or any other value becomes 0; the same value is sent and, on success,
    // stored.
    const int64_t value = post->privilege == 0 ? 2 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiForThemeUtil::changePetmission(
        post->article_id, value,
        [post, hud, value](bool done) {
            // The record changes only on success, so the menu title stays on the old state after a
            // refusal.
            if (done) post->privilege = value;
            Helper::showPermissionMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
        },
        [hud](const std::optional<base::Error>&) { Helper::showPermissionMBProgressHUDByCustomView(hud.get(), 1); });
}

void ThemeDetailCellHost::deleteVidOra() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    ZpApiForThemeUtil::dropArticle(
        post->article_id, post->user_id_art,
        [weak, post, hud](bool done) {
            // A refused delete reads "删除失败" and keeps the row.
            Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            // Only an accepted delete goes on to remove the row.
            if (!done) return;
            // The 0.2 s delay lets the hud show before the row fades; a host closed by then
            // removes nothing.
            base::RunLoop::main().after(kRemovalDelay, [weak, post] {
                if (auto later = weak.lock()) later->removePostRow(post);
            });
        },
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomView(hud.get(), 1); });
}

// ---- row removal

void ThemeDetailCellHost::reportTaken(const std::shared_ptr<VidoraAndShareData>& post) {
    // Delayed like deleteVidOra so the report hud shows first; the post is held strongly until the
    // removal runs.
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    base::RunLoop::main().after(kRemovalDelay, [weak, post] {
        if (auto later = weak.lock()) later->removePostRow(post);
    });
}

void ThemeDetailCellHost::authorBlackListed(const std::shared_ptr<VidoraAndShareData>& post) {
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    // The removal waits 0.2 s and covers every row by the post's author, not only this one.
    base::RunLoop::main().after(kRemovalDelay, [weak, post] {
        if (auto later = weak.lock()) later->removeAuthorRows(post);
    });
}

// The delegate's immediate removal, with no delay, of whatever post is selected; a null selection
// does nothing.
void ThemeDetailCellHost::deleteArticleFromView() { removePostRow(selectedArticle); }

// Immediate, undelayed form of the author removal for the selected post.
void ThemeDetailCellHost::deleteUserArticle() { removeAuthorRows(selectedArticle); }

void ThemeDetailCellHost::removePostRow(const std::shared_ptr<VidoraAndShareData>& post) {
    if (!post) return;
    auto& shown = shownPosts();
    // Matched by pointer identity, not article_id, so a copy of the same post in the list is not
    // found.
    auto at = std::find(shown.begin(), shown.end(), post);
    if (at == shown.end()) return;
    const size_t index = static_cast<size_t>(at - shown.begin());
    // The row is taken before erasing because rowForPostAt maps positions in the current shown
    // list.
    const long row = rowForPostAt(index);
    shown.erase(at);
    // Every copy of the pointer leaves the loaded list, so a later rebuild from it does not bring
    // the post back.
    if (auto* loaded = loadedPosts()) loaded->erase(std::remove(loaded->begin(), loaded->end(), post), loaded->end());
    // The table is told last, after both lists shrink, so its row count matches the data when it
    // asks.
    if (auto* table = postTable()) table->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, postSection())}, ui::TableViewRowAnimation::Fade);
}

void ThemeDetailCellHost::removeAuthorRows(const std::shared_ptr<VidoraAndShareData>& post) {
    if (!post) return;
    const int64_t author = post->user_id_art;
    auto& shown = shownPosts();
    std::vector<ui::IndexPath> rows;
    // Row paths are gathered before anything is erased, because they refer to the current
    // positions; e.g. shown [A1, B, A2] for author A gives rows 0 and 2, and shown ends as [B].
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] && shown[i]->user_id_art == author) rows.push_back(ui::IndexPath::forRow(rowForPostAt(i), postSection()));
    }
    // Nothing to remove means no table update at all.
    if (rows.empty()) return;
    auto byAuthor = [author](const std::shared_ptr<VidoraAndShareData>& p) { return p && p->user_id_art == author; };
    auto* table = postTable();
    // begin/endUpdates bundles the deletions into one table update with the lists already trimmed.
    if (table) table->beginUpdates();
    if (auto* loaded = loadedPosts()) loaded->erase(std::remove_if(loaded->begin(), loaded->end(), byAuthor), loaded->end());
    shown.erase(std::remove_if(shown.begin(), shown.end(), byAuthor), shown.end());
    if (table) {
        table->deleteRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Fade);
        table->endUpdates();
    }
}

// ---- like and unlike

ThemeDetailCell* ThemeDetailCellHost::cellShowing(const VidoraAndShareData& post) {
    auto& shown = shownPosts();
    auto* table = postTable();
    if (!table) return nullptr;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Found by address, so only the exact record in the shown list matches.
        if (shown[i].get() != &post) continue;
        // Null when the table returns no cell for that row or the cell is not a ThemeDetailCell.
        return dynamic_cast<ThemeDetailCell*>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(rowForPostAt(i), postSection())).get());
    }
    return nullptr;
}

void ThemeDetailCellHost::applyLike(const std::shared_ptr<VidoraAndShareData>& post, bool likeButton,
                                    PicAndNumButton* pressed) {
    // is_liked is 1 for liked, -1 for unliked and 0 for neither. E.g. is_liked -1, like_count 5,
    // unLike_count 3, like pressed: unLike_count becomes 2, is_liked 1, like_count 6, the float
    // reads "+1" and the unlike button is repainted too.
    auto& d = *post;
    const char* floatText = "+1";
    bool repaintOther = false;
    if (likeButton) {
        // Pressing like on a liked post withdraws it: is_liked 0, like_count down by 1, float
        // "-1".
        if (d.is_liked == 1) {
            d.is_liked = 0;
            d.like_count -= 1;
            floatText = "-1";
        } else {
            // Moving from the opposite state takes that count down too, and the other button then
            // needs repainting.
            repaintOther = d.is_liked != 0;
            if (repaintOther) d.unLike_count -= 1;
            d.is_liked = 1;
            d.like_count += 1;
        }
    } else {
        if (d.is_liked == -1) {
            d.is_liked = 0;
            d.unLike_count -= 1;
            floatText = "-1";
        } else {
            repaintOther = d.is_liked != 0;
            if (repaintOther) d.like_count -= 1;
            d.is_liked = -1;
            d.unLike_count += 1;
        }
    }
    // Images and titles follow the new state, so both buttons can be painted from the same values.
    const auto likeImage = gfx::Image::named(d.is_liked == 1 ? "like_topic_select.png" : "like_topic.png");
    const auto unlikeImage = gfx::Image::named(d.is_liked == -1 ? "unlike_topic_select.png" : "unlike_topic.png");
    const std::string likeText = std::to_string(d.like_count);
    const std::string unlikeText = std::to_string(d.unLike_count);
    // A reused button that now shows another post is left alone.
    if (pressed && pressed->vidOraAndShareData == post) {
        if (likeButton) pressed->setImageWithTitle(likeImage, likeText, ui::ControlStateNormal);
        else pressed->setImageWithTitle(unlikeImage, unlikeText, ui::ControlStateNormal);
    }
    // The cell is looked up after the record changes; if the row is off screen, only the record
    // and the pressed button change.
    ThemeDetailCell* cell = cellShowing(d);
    if (!cell) return;
    if (repaintOther) {
        if (likeButton && cell->unlikeBtn) cell->unlikeBtn->setImageWithTitle(unlikeImage, unlikeText, ui::ControlStateNormal);
        if (!likeButton && cell->likeBtn) cell->likeBtn->setImageWithTitle(likeImage, likeText, ui::ControlStateNormal);
    }
    // The float goes over the pressed side's cartoon label.
    rowHostFloat(likeButton ? cell->likeCartoon : cell->unLikeCartoon, floatText);
}

void ThemeDetailCellHost::likeBtnAction(PicAndNumButton& sender) {
    auto post = sender.vidOraAndShareData;
    if (!post) return;
    if (!getLoginState()) {
        showLogin();
        return;
    }
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    // The button is held weakly, so a button freed before the reply is skipped; applyLike also
    // checks the button still shows this post.
    auto button = std::weak_ptr<PicAndNumButton>(std::static_pointer_cast<PicAndNumButton>(sender.shared_from_this()));
    // Type 1 asks for a like; there is no error callback, and nothing changes until a successful
    // reply.
    ZpApiForThemeUtil::getArticleLikeOrUnLike(
        post->article_id, 1,
        [weak, post, button](bool done) {
            auto host = weak.lock();
            if (done && host) host->applyLike(post, true, button.lock().get());
        },
        nullptr);
}

void ThemeDetailCellHost::unLikeBtnAction(PicAndNumButton& sender) {
    auto post = sender.vidOraAndShareData;
    if (!post) return;
    if (!getLoginState()) {
        showLogin();
        return;
    }
    auto weak = std::weak_ptr<ThemeDetailCellHost>(hostSelf());
    auto button = std::weak_ptr<PicAndNumButton>(std::static_pointer_cast<PicAndNumButton>(sender.shared_from_this()));
    ZpApiForThemeUtil::getArticleLikeOrUnLike(
        post->article_id, 0,
        [weak, post, button](bool done) {
            auto host = weak.lock();
            if (done && host) host->applyLike(post, false, button.lock().get());
        },
        nullptr);
}

// ---- share

std::string posts::shareAddressOf(int64_t articleId) {
    // E.g. article 42 gives the root address followed by "/share/article.html?article_id=42".
    return ServiceAddress::rootAddress() + "/share/article.html?article_id=" + std::to_string(articleId);
}

void posts::sharePost(ui::ViewController& host, VidoraAndShareData& post, PicAndNumButton* button) {
    base::Log::line("单张作品的转发");
    auto sharing = ext::Sharing::shared();
    const std::string address = shareAddressOf(post.article_id);
    const std::string name = post.name.value_or("");
    // Without a sharing component, no sheet is shown, yet the share count below still rises.
    if (sharing) {
        ext::ShareSheetRequest request = kit::shareSheetRequest();
        sharing->presentSnsController(host.view().get(), request);
        sharing->setFinishToast(true, ext::kShareToastCenter);
        auto& data = sharing->data();
        // Type 4 is treated as a single picture: it is sent as an image message and keeps the post
        // name as the timeline title; other types get the slogan there.
        const bool single = post.type == 4;
        data.setWechatMessageType(single ? ext::kShareWechatMessageImage : 0);
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
            data.setUrl(platform, address);
            data.setTitle(platform, name);
            data.setText(platform, kShareSlogan);
        }
        if (!single) data.setTitle(ext::kShareWechatTimeline, kShareSlogan);
        data.setText(ext::kShareSina, "#" + name + "#" + kWeiboAccount + " " + kShareSlogan + address);
        // A picture is used only when the first entry of picList exists and has a path.
        const bool withPicture = (single || post.file_count != 0) && !post.picList.empty() && post.picList.front() &&
                                 post.picList.front()->path;
        const char* platforms[] = {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina};
        if (withPicture) {
            std::weak_ptr<ext::Sharing> weakSharing = sharing;
            // The sheet is already on screen, so the fetched picture is set later, and only if the
            // component still exists and the picture decoded.
            net::fetchDecodedPicture(net::HttpClient::shared(), *post.picList.front()->path, [weakSharing](const gfx::Image& picture) {
                auto component = weakSharing.lock();
                if (!component || picture.isNull()) return;
                base::Log::line("没错");
                for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone,
                                             ext::kShareSina}) {
                    component->data().setImage(platform, picture);
                }
            });
        } else if (!single) {
            // A single-picture post without a usable picture gets no image at all.
            for (const char* platform : platforms) data.setImage(platform, gfx::Image::named("58.png"));
        }
    }
    // Counted at once, whatever the sheet's outcome.
    post.share_count += 1;
    if (button) button->setTitle(std::to_string(post.share_count), ui::ControlStateNormal);
}

void ThemeDetailCellHost::shareBtnAction(PicAndNumButton& sender) {
    if (!sender.vidOraAndShareData) return;
    // This host is the screen the sheet is shown over.
    posts::sharePost(*this, *sender.vidOraAndShareData, &sender);
}

// ---- navigation

void ThemeDetailCellHost::tapAuthorAction(TapAuthor& tap) {
    base::Log::line("他人个人中心的方法");
    base::Log::linef("author id = %ld", static_cast<long>(tap.user_id));
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    // The author id reaches the other user's centre by key "user_id".
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    pushScreen(centre);
}

void ThemeDetailCellHost::topicDetailBtnAction(PicAndNumButton& sender) {
    base::Log::line("话题来源按钮的方法");
    if (!sender.vidOraAndShareData) return;
    auto topicPage = ui::ScreenRegistry::shared().make("Main", "HuaTiErJiViewController");
    if (!topicPage) return;
    HuaTiShouYeCellData topic;
    // Only strID is filled, from the post's theme_id.
    topic.strID = std::to_string(sender.vidOraAndShareData->theme_id);
    ui::setValueForKey(topicPage.get(), "huaTiData", std::any{topic});
    pushScreen(topicPage);
}

void ThemeDetailCellHost::commentTopicDetail(PicAndNumButton& sender) {
    // Posts without data do nothing.
    if (sender.vidOraAndShareData) openPostDetail(sender.vidOraAndShareData->article_id);
}

void ThemeDetailCellHost::openPostDetail(int64_t articleId) {
    auto detail = std::make_shared<VidOraXiangQingViewController>();
    // The detail screen is given only the article id.
    detail->iArticle_id = articleId;
    pushScreen(detail);
}

void ThemeDetailCellHost::showPicOfAllScreen(PicDetailAllOfScreenTap& tap) {
    base::Log::line("进入全屏");
    auto viewer = std::make_shared<AllScreenPictureVC>();
    viewer->current_picData = tap.picDetailData;
    viewer->vidOraOrShareData = tap.vidOraOrShareDetail;
    viewer->workDetaildata = tap.workDetailData;
    // "work" is set only for a work detail without a post detail.
    if (tap.workDetailData && !tap.vidOraOrShareDetail) viewer->comeFrom = "work";
    // Offset by kFirstPicture, so a tap number equal to kFirstPicture opens page 0.
    viewer->currentPage = tap.num - PicDetailAllOfScreenTap::kFirstPicture;
    // Presented without animation, not pushed.
    presentViewController(viewer, false);
}
