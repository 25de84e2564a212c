// The post actions of the earlier home feeds: like in place, comment, share, the more menu
// (save, delete, report), follow, and the screens a post section opens.
#include <algorithm>

#include "home_earlier/second_generation/HomeVidOraFeedTableVC.h"
#include "home_earlier/second_generation/UITapGestureRecognizerForTopicDetail.h"
#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/VidOraListCells.h"
#include "posts/VidOraShare.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

// The same mark is drawn on pictures that are shared and on pictures saved to the album.
constexpr const char* kFeedWatermark = "water.png";

}  // namespace

// ---- opening screens

void HomeVidOraFeedTableVC::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    // Every screen opened from the feed goes through here and hides the bottom bar.
    if (!screen || !nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void HomeVidOraFeedTableVC::showUserCenter(UITapGestureRecognizerForUser& recognizer) {
    base::Log::linef("author id = %ld", static_cast<long>(recognizer.user_id));
    auto centre = ui::ScreenRegistry::shared().make(kStoryboard, "otherUserCenterVC");
    if (!centre) return;
    // The id travels as an int64_t inside std::any under the key the user centre reads.
    ui::setValueForKey(centre.get(), "user_id", std::any{int64_t{recognizer.user_id}});
    pushScreen(centre);
}

void HomeVidOraFeedTableVC::passTrendValues(int64_t userId) {
    base::Log::line("点赞用户的id");
    auto centre = ui::ScreenRegistry::shared().make(kStoryboard, "otherUserCenterVC");
    if (!centre) return;
    // This opens the same user centre as showUserCenter, but takes the id from the caller.
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    pushScreen(centre);
}

void HomeVidOraFeedTableVC::showLikeUserPage(AttachIdButton& sender) {
    auto likers = ui::ScreenRegistry::shared().make(kStoryboard, "allVidOraLikedUserVC");
    if (!likers) return;
    // Here the button's anyId is forwarded as the post id. The post buttons handled below pass a
    // section index in anyId instead.
    ui::setValueForKey(likers.get(), "vidOra_id", std::any{int64_t{sender.anyId}});
    pushScreen(likers);
}

void HomeVidOraFeedTableVC::showThemeDetail(AttachIdButton& sender) {
    auto theme = ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC");
    if (!theme) return;
    ui::setValueForKey(theme.get(), "theme_id", std::any{int64_t{sender.anyId}});
    pushScreen(theme);
}

void HomeVidOraFeedTableVC::showThemeDetailByGesture(UITapGestureRecognizerForTopicDetail& recognizer) {
    auto theme = ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC");
    if (!theme) return;
    ui::setValueForKey(theme.get(), "theme_id", std::any{int64_t{recognizer.theme_id}});
    pushScreen(theme);
}

// ---- like and unlike

void HomeVidOraFeedTableVC::signedOutLike() {
    // The feed's settings decide whether a signed-out like opens the login screen or shows a
    // 1.5-second notice.
    if (settings_.signedOutLikeOpensLogin) {
        // If no login screen is found, pushScreen receives null and opens nothing.
        pushScreen(ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC"));
        return;
    }
    TimedTextHUD::show(view().get(), "未登录", 1.5);
}

void HomeVidOraFeedTableVC::addLikeEvent(AttachIdButton& sender) {
    // anyId is the post's section; postAt resolves it, and sections that are not posts are
    // ignored.
    auto post = postAt(sender.anyId);
    if (!post || !post->isPost()) return;
    // The post stays selected until the reply arrives; the success and failure handlers both clear
    // it.
    selectedVidOraInfo = post;
    // A currentUserId of 0 means no one is signed in.
    if (currentUserId == 0) {
        signedOutLike();
        return;
    }
    auto user = ZpUser::currentZpUser();
    // Without a current user, the local liker gets id 0 and no portrait.
    const int64_t me = user ? user->user_id : 0;
    const auto portrait = user ? user->user_portrait : std::nullopt;
    auto failed = base::weakly(feedSelf(), [](HomeVidOraFeedTableVC& vc, const std::optional<base::Error>&) {
        vc.selectedVidOraInfo = nullptr;
    });
    // The reply changes the record, then the rows it had just before, in its section then.
    auto apply = [post](HomeVidOraFeedTableVC& vc, const std::vector<RowKind>& before) {
        vc.applyLikeRows(post, before);
        vc.selectedVidOraInfo = nullptr;
    };
    if (post->isLiked) {
        ZpApiUtil::removeArticleLikeTask(
            post->vidOra_id, base::weakly(feedSelf(), [post, me, apply](HomeVidOraFeedTableVC& vc, int64_t count) {
                const auto before = rowKindsOf(*post);
                // The count comes from the service's reply rather than from a local decrement.
                post->like_count = count;
                if (post->listLikeUser) {
                    auto& likers = *post->listLikeUser;
                    auto own = std::find_if(likers.begin(), likers.end(), [me](const auto& l) { return l && l->like_user_id == me; });
                    // Only the first liker entry carrying the current user's id is removed.
                    if (own != likers.end()) likers.erase(own);
                }
                post->isLiked = false;
                apply(vc, before);
            }),
            failed);
        return;
    }
    ZpApiUtil::addArticleLikeTask(
        post->vidOra_id, base::weakly(feedSelf(), [post, me, portrait, apply](HomeVidOraFeedTableVC& vc, int64_t count) {
            const auto before = rowKindsOf(*post);
            post->like_count = count;
            auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
            liker->like_user_id = me;
            liker->like_portrait = portrait;
            // The liker list is created if absent, and the new liker goes first.
            if (!post->listLikeUser) post->listLikeUser.emplace();
            post->listLikeUser->insert(post->listLikeUser->begin(), liker);
            post->isLiked = true;
            apply(vc, before);
        }),
        failed);
}

// ---- comment

void HomeVidOraFeedTableVC::commentEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    if (!post || !post->isPost()) return;
    // The section is remembered so passValueChangeCount can find the post when the detail screen
    // reports back.
    vidoraIndex = sender.anyId;
    auto detail = ui::ScreenRegistry::shared().make(kStoryboard, "sbZpVidOraDetailNew");
    if (detail) {
        // The feed is passed as the detail screen's delegate; that is how passValueChangeCount
        // gets called.
        ui::setValueForKey(detail.get(), "delegate", std::any{std::static_pointer_cast<ZpVidOraDetailNewVCDelegate>(feedSelf())});
        ui::setValueForKey(detail.get(), "vidOra_id", std::any{post->vidOra_id});
        ui::setValueForKey(detail.get(), "showKeyBoard", std::any{true});
        pushScreen(detail);
    }
    // Commenting does not use the selection, so it is cleared at once.
    selectedVidOraInfo = nullptr;
}

void HomeVidOraFeedTableVC::passValueChangeCount(int64_t count) {
    base::Log::linef("评论成功后，改变评论数量 %d", static_cast<int>(count));
    auto post = postAt(vidoraIndex);
    if (!post || !post->isPost()) return;
    // The stored count rises by one, while the bar's label below shows the count that was passed
    // in.
    post->comment_count += 1;
    auto bar = std::dynamic_pointer_cast<VidOraListFunCell>(
        tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(buttonsRowOf(*post), vidoraIndex)));
    // If the table returns no cell for that row, only the record changes.
    if (bar) bar->commentCount->setText(std::to_string(static_cast<int>(count)));
}

// ---- share

void HomeVidOraFeedTableVC::shareEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    // Nothing is shown without a sharing service.
    if (!post || !post->isPost() || !ext::Sharing::shared()) return;
    selectedVidOraInfo = post;
    // Whether the post has a theme title is passed as a flag; the shared picture gets the
    // watermark through the closure.
    posts::presentVidOraShareSheet(view().get(), post->vidOra_id, post->vidOra_theme_title.has_value(), post->vidOra_path,
                                   [](const gfx::Image& picture) {
                                       base::Log::line("没错");
                                       return useImage(picture, gfx::Image::named(kFeedWatermark));
                                   });
}

gfx::Image HomeVidOraFeedTableVC::useImage(const gfx::Image& picture, const gfx::Image& mark) {
    // An empty picture yields an empty image.
    if (picture.isNull()) return {};
    const gfx::Size size = picture.size();
    auto context = gfx::Context::create(size);
    if (!context) return {};
    context->drawImage(picture, gfx::Rect(0, 0, size.width, size.height));
    if (!mark.isNull()) {
        const double w = mark.size().width;
        const double h = mark.size().height;
        // Twice the mark's height in from the left, as the product has always placed it.
        context->drawImage(mark, gfx::Rect(2 * h, size.height - 6 * h, 4 * w, 4 * h));
    }
    // The result is encoded at JPEG quality 0.7 and decoded again, so the returned image carries
    // that compression.
    const auto jpeg = gfx::Jpeg::encode(context->makeImage(), 0.7);
    return gfx::Jpeg::decode(jpeg);
}

// ---- more menu

ui::View* HomeVidOraFeedTableVC::menuHostView() {
    // Inside a container, the sheet is shown over the container's view rather than the page's own
    // view.
    if (auto container = superViewController.lock()) return container->view().get();
    return view().get();
}

void HomeVidOraFeedTableVC::moreSelectEvent(AttachIdButton& sender) {
    auto post = postAt(sender.anyId);
    if (!post || !post->isPost()) return;
    selectedVidOraInfo = post;
    // A post counts as the user's own only when someone is signed in (id 1 or more) and the author
    // id matches.
    const bool own = currentUserId >= 1 && currentUserId == post->author_id;
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(feedSelf()), "取消", "",
        own ? std::vector<std::string>{"保存到相册", "删除"} : std::vector<std::string>{"保存到相册", "举报该作品", "举报该用户"});
    // The tag tells didDismissWithButtonIndex which menu was shown.
    sheet->setTag(own ? kSheetOwnPost : kSheetOtherPost);
    sheet->showInView(menuHostView());
}

void HomeVidOraFeedTableVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    const long tag = actionSheet.tag();
    // Sheets with other tags that also use this delegate are ignored.
    if (tag != kSheetOwnPost && tag != kSheetOtherPost) return;
    // Index 0 is "save" in both menus.
    if (buttonIndex == 0) {
        if (tag == kSheetOtherPost) base::Log::line("save");
        if (selectedVidOraInfo) savePicture(selectedVidOraInfo);
        return;
    }
    long alertTag = 0;
    std::string question;
    // Own post: index 1 deletes. Another user's post: 1 reports the post and 2 reports the user.
    // Cancel and any other index return without an alert.
    if (tag == kSheetOwnPost && buttonIndex == 1) {
        alertTag = kAlertDelete;
        question = "是否确认删除";
    } else if (tag == kSheetOtherPost && (buttonIndex == 1 || buttonIndex == 2)) {
        alertTag = buttonIndex == 1 ? kAlertReportArticle : kAlertReportUser;
        question = "是否确认举报";
    } else {
        return;
    }
    auto alert = std::make_shared<ui::AlertView>("", question, std::static_pointer_cast<ui::AlertViewDelegate>(feedSelf()), "否",
                                                 std::vector<std::string>{"是的"});
    alert->setTag(alertTag);
    alert->show();
}

void HomeVidOraFeedTableVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Index 1 is the confirming "是的"; index 0, "否", does nothing.
    if (buttonIndex == 1) alertViewConfirmEvent(alertView.tag());
}

void HomeVidOraFeedTableVC::alertViewConfirmEvent(long tag) {
    // The confirmation acts on the post still selected when the menu was opened.
    auto post = selectedVidOraInfo;
    if (!post || (tag != kAlertDelete && tag != kAlertReportArticle && tag != kAlertReportUser)) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    if (tag == kAlertDelete) {
        ZpApiUtil::deleteOwnArticleTask(
            currentUserId, post->vidOra_id, std::nullopt,
            base::weakly(feedSelf(), [hud, post](HomeVidOraFeedTableVC& vc, bool done) {
                // A delete the service refused leaves the post where it is.
                Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
                if (!done) {
                    vc.selectedVidOraInfo = nullptr;
                    return;
                }
                // Removal waits 0.2 s after the HUD result; the weak hold means a page gone by
                // then does nothing.
                base::RunLoop::main().after(0.2, base::weakly(vc.feedSelf(), [post](HomeVidOraFeedTableVC& page) {
                                                page.deleteVidOraFromView(post);
                                            }));
            }),
            base::weakly(feedSelf(), [hud](HomeVidOraFeedTableVC& vc, const std::optional<base::Error>&) {
                Helper::showMBProgressHUDByCustomView(hud.get(), 1);
                vc.selectedVidOraInfo = nullptr;
            }));
        return;
    }
    // A report of the user sends 0 as the article id.
    const int64_t articleId = tag == kAlertReportArticle ? post->vidOra_id : 0;
    ZpApiUtil::reportUserOrArticleTask(
        post->author_id, articleId, base::weakly(feedSelf(), [hud](HomeVidOraFeedTableVC& vc, bool done) {
            // A report the service did not take says so.
            Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            vc.selectedVidOraInfo = nullptr;
        }),
        base::weakly(feedSelf(), [hud](HomeVidOraFeedTableVC& vc, const std::optional<base::Error>&) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 1);
            vc.selectedVidOraInfo = nullptr;
        }));
}

void HomeVidOraFeedTableVC::deleteVidOraFromView(const std::shared_ptr<VidOraArticleInfo>& post) {
    // The section is looked up again at removal time because sections may have moved during the
    // delay; a post no longer listed is left alone.
    const long section = sectionOf(post.get());
    if (section < 0) return;
    // The record is removed before the section so the table's section count matches the data when
    // it asks.
    arrayAllVidOra.erase(arrayAllVidOra.begin() + section);
    tableView()->deleteSections({section}, ui::TableViewRowAnimation::Fade);
    selectedVidOraInfo = nullptr;
}

// ---- save to the album

void HomeVidOraFeedTableVC::savePicture(const std::shared_ptr<VidOraArticleInfo>& post) {
    ZpApiForHomeUtil::downloadImageAndSaveToAlbum(
        post->vidOra_path.value_or(""), base::weakly(feedSelf(), [](HomeVidOraFeedTableVC& vc, const std::string& bytes) {
            std::weak_ptr<HomeVidOraFeedTableVC> weak = vc.feedSelf();
            // Decoded and marked on a worker (a picture of up to 16 MP drawn, encoded and decoded
            // again); the album write takes it from the main thread.
            base::DispatchQueue::global()->async([weak, bytes] {
                auto picture = gfx::Image::fromData(std::string_view(bytes));
                // Bytes that are no picture are not saved, as a failed fetch.
                if (picture.isNull()) return;
                auto marked = useImage(picture, gfx::Image::named(kFeedWatermark));
                base::RunLoop::main().post([weak, marked] {
                    media::imageWriteToSavedPhotosAlbum(marked, [weak](const std::optional<media::Error>& error) {
                        // The result is reported only if the page still exists; the presence of an
                        // error picks the failure text.
                        if (auto screen = weak.lock()) screen->imageDidFinishSavingWithError(error.has_value());
                    });
                });
            });
        }),
        nullptr);
}

void HomeVidOraFeedTableVC::imageDidFinishSavingWithError(bool failed) {
    TimedTextHUD::show(view().get(), failed ? "保存失败" : "已保存到系统相册", 1.0, 14);
}

// ---- follow

void HomeVidOraFeedTableVC::friendshipEvent(AttachIdButton& sender) {
    // When signed out, a follow tap does nothing.
    if (currentUserId == 0) return;
    auto post = postAt(sender.anyId);
    if (!post || !post->isPost()) return;
    selectedVidOraInfo = post;
    // 1 asks to follow and 0 to unfollow, based on the current is_m_friend flag.
    const int64_t add = post->is_m_friend ? 0 : 1;
    const int64_t author = post->author_id;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        author, add,
        base::weakly(feedSelf(), [hud, add, author](HomeVidOraFeedTableVC& vc, bool done) {
            // Only a follow the service took is shown as one.
            if (!done) {
                Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add);
                return;
            }
            std::vector<ui::IndexPath> rows;
            for (size_t i = 0; i < vc.arrayAllVidOra.size(); ++i) {
                auto& each = *vc.arrayAllVidOra[i];
                if (!each.isPost() || each.author_id != author) continue;
                // Every post section by this author gets its flag set and its row 0 reloaded, so
                // all of that author's sections change together.
                each.is_m_friend = true;
                rows.push_back(ui::IndexPath::forRow(0, static_cast<long>(i)));
            }
            if (!rows.empty()) vc.tableView()->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
            vc.selectedVidOraInfo = nullptr;
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}
