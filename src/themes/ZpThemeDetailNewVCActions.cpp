// The theme page's answers to its header and to the buttons of its post cards.
#include <algorithm>

#include "kit/ShareSheet.h"
#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "model/ServiceAddress.h"
#include "model/ThemeDetailNewData.h"
#include "model/VidOraArticleInfo.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/PostScreenParts.h"
#include "posts/VidOraShare.h"
#include "posts/VidOraListCells.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiUtil.h"
#include "themes/ZpThemeDetailNewVC.h"

// ---- navigation

void ZpThemeDetailNewVC::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    // Nothing is pushed when the screen could not be made or the page is not inside a navigation
    // stack, so a registry miss is silently ignored.
    auto nav = navigationController();
    if (!screen || !nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// The login screen is the answer to every action below that needs a signed-in user (currentUserId
// of 0).
void ZpThemeDetailNewVC::pushLogin() { pushScreen(ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC")); }

// The package id is set on the new screen by key. fromFlag is set to 1 only when the request comes
// from a theme reward; the header's download button passes false.
void ZpThemeDetailNewVC::pushPackageDetail(int64_t packageId, bool fromTheme) {
    auto detail = ui::ScreenRegistry::shared().make("GRStoryboard", "grExpressionDetailCollectionViewController");
    if (!detail) return;
    ui::setValueForKey(detail.get(), "expPackID", std::any{packageId});
    if (fromTheme) ui::setValueForKey(detail.get(), "fromFlag", std::any{int64_t{1}});
    pushScreen(detail);
}

// Logs the id, then opens that user's centre. Both the author portrait taps and the liker portrait
// taps in the rows file come through here.
void ZpThemeDetailNewVC::showUserCenter(int64_t userId) {
    base::Log::linef("author id = %lld", static_cast<long long>(userId));
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    pushScreen(centre);
}

// sender.anyId holds the post's vidOra_id here, not a section, because processLikeUserCell sets it
// that way for the "more" button.
void ZpThemeDetailNewVC::showLikeUserPage(AttachIdButton& sender) {
    auto likers = ui::ScreenRegistry::shared().make("Main", "allVidOraLikedUserVC");
    if (!likers) return;
    ui::setValueForKey(likers.get(), "vidOra_id", std::any{sender.anyId});
    pushScreen(likers);
}

// keyboard opens the detail with the comment box active. When reportBack is set, this page becomes
// the detail's delegate, so passValueChangeCount is called back after a comment.
void ZpThemeDetailNewVC::openPostDetail(const std::shared_ptr<VidOraArticleInfo>& post, bool keyboard, bool reportBack) {
    auto detail = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    if (!detail) return;
    ui::setValueForKey(detail.get(), "vidOra_id", std::any{post->vidOra_id});
    ui::setValueForKey(detail.get(), "showKeyBoard", std::any{keyboard});
    if (reportBack) {
        ui::setValueForKey(detail.get(), "delegate",
                           std::any{std::static_pointer_cast<ZpVidOraDetailNewVCDelegate>(self())});
    }
    pushScreen(detail);
}

// ---- header events

void ZpThemeDetailNewVC::joinThemeBtnEvent(ui::Button&) {
    // Joining requires a signed-in user; otherwise the login screen is pushed and nothing else
    // happens.
    if (currentUserId == 0) {
        pushLogin();
        return;
    }
    // The camera flow is two registry screens: the container is set as the navigation screen's
    // root, and then the pair is presented modally.
    auto& registry = ui::ScreenRegistry::shared();
    auto container = registry.make("Camera", "CameraContainerVC");
    auto navigation = registry.make("Camera", "CameraNavigationC");
    if (container && navigation) {
        ui::setValueForKey(navigation.get(), "rootViewController", std::any{container});
        presentViewController(navigation, true);
    } else {
        base::Log::line("theme join: the camera flow is not registered");
    }
    // The theme context is written after the presentation attempt, even when the camera screens
    // were missing.
    writeThemeContext();
}

void ZpThemeDetailNewVC::downloadExpBtnEvent(ui::Button&) {
    // Without theme data loaded yet, package id 0 is passed along.
    pushPackageDetail(themeDetailData ? themeDetailData->theme_exp_id : 0, false);
}

void ZpThemeDetailNewVC::showRewardEvent(ui::Button&, int64_t rewardId) {
    // With fromFlag 1 the page pops itself off the stack instead of pushing another package detail
    // on top.
    if (fromFlag == 1) {
        if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
        return;
    }
    pushPackageDetail(rewardId, true);
}

void ZpThemeDetailNewVC::showUserCenterEvent(int64_t userId) { showUserCenter(userId); }

// ---- like and unlike

void ZpThemeDetailNewVC::addLikeEvent(AttachIdButton& sender) {
    // sender.anyId is the section index that processButtonAndLikePortraitCell stored; postAt
    // returns null for an index that is out of range, for example after a deletion.
    auto post = postAt(sender.anyId);
    if (!post) return;
    auto user = ZpUser::currentZpUser();
    if (currentUserId == 0 || !user) {
        pushLogin();
        return;
    }
    // selectedVidOraInfo holds the post while the request runs; both the success path and the
    // failure path clear it.
    selectedVidOraInfo = post;
    // These values are taken before the request so that the row change can compare the post's old
    // shape with its new one. For example, the first like on a post with a description moves it
    // from 4 rows to 5.
    const bool likersBefore = post->like_count > 0;
    const long rowsBefore = rowCountFor(*post);
    const bool hasDescription = post->vidOra_desc && !post->vidOra_desc->empty();
    const int64_t me = user->user_id;
    const auto portrait = user->user_portrait;
    // Shared by both outcomes. buttonRow becomes the old index of the buttons row, which is always
    // the last row.
    auto changed = [post, likersBefore, rowsBefore, hasDescription](ZpThemeDetailNewVC& vc) {
        vc.buttonRow = rowsBefore - 1;
        // The rows follow the post as it now is, wherever it sits in the list by now.
        const long section = vc.sectionOf(post.get());
        if (section >= 0) vc.applyRowChange(section, rowsBefore, likersBefore, hasDescription);
        vc.selectedVidOraInfo = nullptr;
    };
    // weakly runs the callback only while the page still exists, so a late reply after the page is
    // gone changes nothing here.
    auto failed = base::weakly(self(), [](ZpThemeDetailNewVC& vc, const std::optional<base::Error>&) {
        vc.selectedVidOraInfo = nullptr;
    });
    // A liked post sends an unlike, otherwise a like; the server's returned count replaces
    // like_count in both cases.
    if (post->isLiked) {
        ZpApiUtil::removeArticleLikeTask(
            post->vidOra_id, base::weakly(self(), [post, me, changed](ZpThemeDetailNewVC& vc, int64_t count) {
                post->like_count = count;
                if (post->listLikeUser) {
                    auto& likers = *post->listLikeUser;
                    // Removes only the first entry with the current user's id; a list without one
                    // is left as it is.
                    auto it = std::find_if(likers.begin(), likers.end(), [me](const auto& l) { return l && l->like_user_id == me; });
                    if (it != likers.end()) likers.erase(it);
                }
                post->isLiked = false;
                changed(vc);
            }),
            failed);
        return;
    }
    ZpApiUtil::addArticleLikeTask(
        post->vidOra_id, base::weakly(self(), [post, me, portrait, changed](ZpThemeDetailNewVC& vc, int64_t count) {
            post->like_count = count;
            auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
            liker->like_user_id = me;
            liker->like_portrait = portrait;
            // The new liker goes to the front of the list, so processLikeUserCell shows it in the
            // first portrait slot.
            if (!post->listLikeUser) post->listLikeUser.emplace();
            post->listLikeUser->insert(post->listLikeUser->begin(), liker);
            post->isLiked = true;
            changed(vc);
        }),
        failed);
}

// ---- comment

void ZpThemeDetailNewVC::commentEvent(AttachIdButton& sender) {
    // Signed-out users go to login before the detail opens.
    auto post = postAt(sender.anyId);
    if (!post) return;
    if (currentUserId == 0) {
        pushLogin();
        return;
    }
    // The section is remembered so that passValueChangeCount, which the detail calls as this
    // page's delegate, can find the post again.
    vidoraIndex = sender.anyId;
    openPostDetail(post, true, true);
}

void ZpThemeDetailNewVC::passValueChangeCount(int64_t count) {
    // The log text is kept as written.
    base::Log::linef("评论成功后，改变评论数量 %d", static_cast<int>(count));
    auto post = postAt(vidoraIndex);
    if (!post) return;
    // The model count goes up by one, while the label below shows the count passed in by the
    // caller.
    post->comment_count += 1;
    // The buttons row is always the last row of the section, for example row 4 in a five-row post.
    const long row = rowCountFor(*post) - 1;
    // cellForRowAtIndexPath gives no cell when the row is off screen; the cast then yields null
    // and only the model is updated.
    auto cell = std::dynamic_pointer_cast<VidOraListFunCell>(
        mainTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, static_cast<long>(vidoraIndex))));
    if (cell) cell->commentCount->setText(std::to_string(static_cast<int>(count)));
}

// ---- share

void ZpThemeDetailNewVC::shareEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    if (!post) return;
    // The share sheet is told whether the post belongs to a theme by whether it has a theme title.
    posts::presentVidOraShareSheet(view().get(), post->vidOra_id, post->vidOra_theme_title.has_value(), post->vidOra_path);
}

// ---- more menu

void ZpThemeDetailNewVC::moreSelectEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    if (!post) return;
    // The post is held through the action sheet and any confirmation alert that follows; every
    // exit path clears it.
    selectedVidOraInfo = post;
    // The menu offers owner choices only when a signed-in user (id 1 or more) wrote the post.
    const bool own = currentUserId >= 1 && currentUserId == post->author_id;
    posts::showPostMenu(view().get(), std::static_pointer_cast<ui::ActionSheetDelegate>(self()), own);
}

void ZpThemeDetailNewVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (buttonIndex == actionSheet.cancelButtonIndex()) {
        selectedVidOraInfo = nullptr;
        return;
    }
    // Save is matched by its button title and runs at once. Every other title goes to a
    // confirmation alert whose tag carries the choice.
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (title == "保存到相册") {
        if (selectedVidOraInfo) savePicture(selectedVidOraInfo);
        selectedVidOraInfo = nullptr;
        return;
    }
    posts::askToConfirmPostChoice(title, std::static_pointer_cast<ui::AlertViewDelegate>(self()));
}

void ZpThemeDetailNewVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Cancelling the alert drops the held post, so a later confirmation cannot act on it.
    if (buttonIndex == alertView.cancelButtonIndex()) {
        selectedVidOraInfo = nullptr;
        return;
    }
    alertViewConfirmEvent(alertView.tag());
}

void ZpThemeDetailNewVC::alertViewConfirmEvent(long code) {
    // The post is taken and cleared first, so it is released on both paths below.
    auto post = selectedVidOraInfo;
    selectedVidOraInfo = nullptr;
    if (!post) return;
    if (code == kConfirmDelete) {
        deletePost(post);
        return;
    }
    // Any confirmed choice other than delete is a report: it carries the post id only for
    // kConfirmReportArticle and 0 for an author-only report.
    posts::reportPostOrAuthor(view().get(), post->author_id, code == kConfirmReportArticle ? post->vidOra_id : 0);
}

// The HUD shows outcome 0 on success and 1 on failure, which covers both a refused delete and a
// failed request.
void ZpThemeDetailNewVC::deletePost(const std::shared_ptr<VidOraArticleInfo>& post) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::deleteOwnArticleTask(
        currentUserId, post->vidOra_id, std::nullopt,
        base::weakly(self(), [hud, post](ZpThemeDetailNewVC& vc, bool done) {
            // Only a delete the service agreed to takes the post away.
            Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (!done) return;
            // The removal waits 0.2 s after the HUD update. The post is then looked up again by
            // pointer, since the list may have changed in the meantime, and a post that is no
            // longer there is skipped.
            base::RunLoop::main().after(0.2, base::weakly(vc.self(), [post](ZpThemeDetailNewVC& page) {
                const long section = page.sectionOf(post.get());
                if (section < 0) return;
                // The model entry and the table section are removed together so the section count
                // stays equal to arrayAllVidOra's size.
                page.arrayAllVidOra.erase(page.arrayAllVidOra.begin() + section);
                page.mainTableView->deleteSections({section}, ui::TableViewRowAnimation::Fade);
            }));
        }),
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomView(hud.get(), 1); });
}

// ---- follow

void ZpThemeDetailNewVC::friendshipEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    // Signed-out taps do nothing here. The button is also hidden for them in processAuthorCell.
    if (!post || currentUserId == 0) return;
    // add is 1 to follow and 0 to unfollow. Only the follow button is enabled in the cells, so
    // taps normally send 1.
    const int64_t add = post->is_m_friend ? 0 : 1;
    const int64_t author = post->author_id;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        author, add,
        base::weakly(self(), [hud, add, author](ZpThemeDetailNewVC& vc, bool done) {
            if (done) {
                std::vector<ui::IndexPath> rows;
                // Every post by the same author in the list gets the new follow state, and the
                // author row (row 0) of each of those sections is reloaded.
                for (size_t i = 0; i < vc.arrayAllVidOra.size(); ++i) {
                    auto& each = *vc.arrayAllVidOra[i];
                    if (each.author_id != author) continue;
                    each.is_m_friend = add == 1;
                    rows.push_back(ui::IndexPath::forRow(0, static_cast<long>(i)));
                }
                vc.mainTableView->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
            }
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

// ---- save to the album

void ZpThemeDetailNewVC::savePicture(const std::shared_ptr<VidOraArticleInfo>& post) {
    // A missing picture address becomes an empty string. The callback casts the screen back to
    // this page to report the result.
    posts::savePostPicture(self(), post->vidOra_path.value_or(""), [](ui::ViewController& screen, bool failed) {
        static_cast<ZpThemeDetailNewVC&>(screen).imageDidFinishSaving(failed);
    });
}

void ZpThemeDetailNewVC::imageDidFinishSaving(bool failed) { posts::showSaveOutcome(view().get(), failed); }
