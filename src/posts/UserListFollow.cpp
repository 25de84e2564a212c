/*
 * Helpers shared by the user-list screens. They read a user id handed in by name, dequeue and fill
 * a FriendsCell, open a user's centre, and run the relation tap and the follow request behind it.
 * On a reused row, dropRelationTaps must run before showRelationTap, or the old tap would still
 * act on the user the row showed before. Nothing here holds state: the rows and the table belong
 * to the calling screen.
 */
#include "posts/UserListFollow.h"

#include <cstdlib>
#include <string>

#include "kit/Helper.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"
#include "usercenter/UITapGestureRecognizerForFans.h"

namespace posts {

bool idFromValue(const std::any& value, int64_t& out) {
    // A value that already holds a number is taken as it is; only a std::string goes on to
    // parsing.
    if (ui::anyValue(value, out)) return true;
    const auto* text = std::any_cast<std::string>(&value);
    if (!text || text->empty()) return false;
    char* end = nullptr;
    const long long id = std::strtoll(text->c_str(), &end, 10);
    // strtoll stops at the first character it cannot read, so any trailing text fails: "42" gives
    // 42, while "42a" and "a" are refused.
    if (*end != '\0') return false;
    out = id;
    return true;
}

std::shared_ptr<FriendsCell> dequeueUserRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FriendsCell>(table.dequeueReusableCellWithIdentifier(FriendsCell::kIdentifier, indexPath));
    // A fresh cell is made when the table has none to reuse, so the result is never null.
    return cell ? cell : std::make_shared<FriendsCell>();
}

void fillUserRow(FriendsCell& cell, const std::optional<std::string>& nick, int64_t gender,
                 const std::optional<std::string>& portrait) {
    cell.friendNickLabel->setText(nick.value_or(""));
    cell.friendTimeLabel->setHidden(true);
    cell.friendSexView->setImage(gfx::Image::named(FriendsCell::sexImageName(gender)));
    // The old portrait is cleared before the download starts, so a reused row does not show the
    // previous user's picture while it loads; with no URL the portrait stays blank.
    cell.friendPortraitView->setImage({});
    if (portrait) ui::setImageWithURL(*cell.friendPortraitView, *portrait);
}

void pushUserCentre(ui::ViewController& from, int64_t userId, bool hidesBottomBar) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    auto nav = from.navigationController();
    // Nothing happens when the screen is not registered or `from` has no navigation controller.
    if (!centre || !nav) return;
    ui::setValueForKey(centre.get(), "user_id", userId);
    if (hidesBottomBar) centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}

void dropRelationTaps(FriendsCell& cell) {
    // Every recognizer on the relation area is removed, not only those added by showRelationTap.
    for (const auto& old : cell.friendRelationSuperView->gestureRecognizers()) {
        cell.friendRelationSuperView->removeGestureRecognizer(old.get());
    }
}

void showRelationTap(FriendsCell& cell, int64_t userId, bool isMFriend, bool isFriendM,
                     std::function<void(UITapGestureRecognizerForFans&)> onTap) {
    cell.friendRelationshipImage->setImage(FriendsCell::relationImage(isMFriend, isFriendM));
    // The recognizer passes itself back, so the handler reads the user and flags stored on it
    // below; an empty onTap makes the tap do nothing.
    auto tap = std::make_shared<UITapGestureRecognizerForFans>([onTap = std::move(onTap)](ui::GestureRecognizer& r) {
        if (onTap) onTap(static_cast<UITapGestureRecognizerForFans&>(r));
    });
    tap->user_id = userId;
    // The image view travels with the tap, so the handler can change the picture of the row that
    // was tapped.
    tap->relationImage = cell.friendRelationshipImage;
    tap->is_m_friend = isMFriend;
    tap->is_friend_m = isFriendM;
    cell.friendRelationSuperView->addGestureRecognizer(tap);
}

void showRelationInRow(ui::TableView& table, long row, bool isMFriend, bool isFriendM) {
    // cellForRowAtIndexPath gives nothing for rows that are off screen, and those rows are
    // skipped.
    if (auto cell = std::dynamic_pointer_cast<FriendsCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))) {
        cell->friendRelationshipImage->setImage(FriendsCell::relationImage(isMFriend, isFriendM));
    }
}

void changeFollowFromList(const std::shared_ptr<ui::ViewController>& screen, int64_t userId, bool following,
                          std::function<void(ui::ViewController&)> taken) {
    // The HUD appears at once, and Helper later turns it into the outcome notice: 1 for failure, 0
    // for success, with `add` passed along.
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen->view().get(), true);
    // The service takes 1 to follow and 0 to stop following.
    const int64_t add = following ? 0 : 1;
    // The failure callback is not wrapped by base::weakly, so a request error turns the HUD into
    // the failure notice without depending on the screen.
    ZpApiUtil::changeFriendshipTask(
        userId, add,
        base::weakly(screen, [hud, add, taken = std::move(taken)](ui::ViewController& vc, bool done) {
            // A refused follow ("result" false) changes nothing and says so.
            if (!done) {
                Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add);
                return;
            }
            if (taken) taken(vc);
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

}  // namespace posts
