/*
 * Shows the signed-in user's and friends' posts through the shared feed base, with its own feed
 * settings and an empty-state image over the table. Each appearance compares the signed-in id with
 * the last one seen. When signed out, it hides the refresh controls and, on a change, drops the
 * pending page and the posts; when signed in, a change sets firstFlag. A refresh starts when
 * firstFlag is set or after a notification asked for a reload.
 */
#include "home_earlier/second_generation/HomeMineTableVC.h"

#include <nlohmann/json.hpp>

#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "service/ZpApiForHomeUtil.h"

namespace {

HomeVidOraFeedTableVC::FeedSettings mineFeedSettings() {
    HomeVidOraFeedTableVC::FeedSettings settings;
    settings.detailAuthorRow = true;
    settings.picturePlaceholder = "placeHolderImage-article.jpg";
    settings.topicTag = false;
    settings.likersFilledByScreen = true;
    settings.signedOutLikeOpensLogin = false;
    settings.appliesFollowList = false;
    settings.background = gfx::Color(0.96f, 0.96f, 0.97f);
    return settings;
}

int64_t mineSignedInUserId() {
    auto user = ZpUser::currentZpUser();
    return user ? user->user_id : 0;
}

}  // namespace

HomeMineTableVC::HomeMineTableVC() : HomeVidOraFeedTableVC(mineFeedSettings()) {}

HomeMineTableVC::~HomeMineTableVC() {
    base::Log::linef("dealloc notificationName = %s", kNotification);
}

std::shared_ptr<HomeMineTableVC> HomeMineTableVC::mineSelf() {
    return std::static_pointer_cast<HomeMineTableVC>(shared_from_this());
}

void HomeMineTableVC::viewDidLoad() {
    HomeVidOraFeedTableVC::viewDidLoad();
    std::weak_ptr<HomeMineTableVC> weak = mineSelf();
    // A notification only sets isNeedReloadDataFromOtherView, so the reload waits for the next
    // appearance. The handler holds the controller weakly.
    observer_ = base::NotificationCenter::defaultCenter().addObserver(kNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->receiveMessage(n);
    });
    // Set so the first appearance starts a refresh.
    isNeedReloadDataFromOtherView = true;
    currentUserId = mineSignedInUserId();
    const gfx::Rect screen = ui::Device::screenBounds();
    const double W = screen.width();
    const double H = screen.height();
    // On a 375 by 667 screen the image is 187.5 square at x = 93.75, y ≈ 159.8. It lies on the
    // table and is hidden once posts arrive.
    backImage = std::make_shared<ui::ImageView>(gfx::Rect(W / 4, (H - W / 2) / 3, W / 2, W / 2));
    backImage->setImage(gfx::Image::named("noHaveWork.png"));
    backImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    tableView()->addSubview(backImage);
}

void HomeMineTableVC::viewDidAppear(bool animated) {
    HomeVidOraFeedTableVC::viewDidAppear(animated);
    const int64_t before = currentUserId;
    currentUserId = mineSignedInUserId();
    // Any id below 1 counts as signed out.
    const bool changed = before != currentUserId;
    if (currentUserId < 1) {
        header_->setHidden(true);
        footer_->setHidden(true);
        if (changed) {
            // A page still on its way belongs to the user who left.
            paging_.reset();
            arrayAllVidOra.clear();
            tableView()->reloadData();
            backImage->setHidden(false);
        }
    } else {
        header_->setHidden(false);
        if (changed) firstFlag = true;
    }
    // Asked for even while nobody is signed in (the service answers by its cookie).
    if (firstFlag || isNeedReloadDataFromOtherView) {
        header_->beginRefreshing();
        firstFlag = false;
        isNeedReloadDataFromOtherView = false;
    }
    respondToGlobal();
}

void HomeMineTableVC::receiveMessage(const base::Notification& notification) {
    const std::string flag = notification.info ? base::stringValue(*notification.info, "fromFlag") : "";
    // Any other or missing fromFlag clears a reload request still pending.
    isNeedReloadDataFromOtherView = flag == "needReload";
}

void HomeMineTableVC::getListVidOra(const PageRequest& request) {
    ZpApiForHomeUtil::listMyAndFriendsVidOraTask(
        request.page,
        base::weakly(mineSelf(),
                     [request](HomeMineTableVC& vc, std::vector<std::shared_ptr<VidOraArticleInfo>> posts) {
                         if (!vc.acceptReply(request)) return;
                         vc.beginPage(request);
                         bool any = false;
                         for (auto& post : posts) {
                             if (!post || !post->isPost()) continue;
                             any = true;
                             vc.arrayAllVidOra.push_back(std::move(post));
                         }
                         vc.endPage(request, any);
                         // The empty-state image follows the list after every page, including an
                         // empty one.
                         vc.backImage->setHidden(!vc.arrayAllVidOra.empty());
                     }),
        base::weakly(mineSelf(), [request](HomeMineTableVC& vc, const std::optional<base::Error>&) {
            if (vc.acceptReply(request)) vc.pageFailed(request);
        }));
}
