#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/GlobalFriendshipInfo.h"
#include "model/GlobalLikeInfo.h"
#include "model/ZPPersonLoginInfo.h"

namespace base {
class Timer;
}
namespace ui {
class ViewController;
class TabBarController;
}  // namespace ui

// The state that screens of every area share while the app runs: the login record, the root
// tab bar, the pending notification, the theme context that travels into the editors, the
// sticker package to preselect, and this run's three change lists. The application delegate
// owns it and hands it out; it sits here, below the request sets, because logout and the like,
// follow and delete requests write it. Nothing of it is saved across runs.
//
// Main thread only. Screens that walk a change list on a background queue take a snapshot on
// the main thread first (the *Snapshot readers) and walk that copy, never the live list.
class AppState {
public:
    using LikeList = std::vector<GlobalLikeInfo>;
    using FriendshipList = std::vector<GlobalFriendshipInfo>;
    using DeleteList = std::vector<int64_t>;

    // The process instance. Test cases each start with a fresh one.
    static AppState& shared();
    static void resetShared();

    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Present while someone is signed in.
    std::shared_ptr<ZPPersonLoginInfo> myPersonLoginInfo;
    std::weak_ptr<ui::TabBarController> myTabController;
    // A login or registration succeeded during this run; never reset.
    bool glUserLogined = false;

    // Sticker package the sticker picker preselects (0 = none), and the kind it showed last.
    int64_t downloadedExpCatId = 0;
    int64_t downloadedExpKindId = 0;
    double setExpKindId = 0;
    // Local file of a sticker to add to the picture being edited.
    std::optional<std::string> toAddExpLocalPath;

    // A notification that opened the app and has not been routed yet.
    bool bIsPushNotification = false;
    int64_t iPushType = 0;  // its "content_type"
    int64_t iPushID = 0;    // its "content_value"

    std::weak_ptr<ui::ViewController> myVidOraVC;         // the earlier feed container
    std::weak_ptr<ui::ViewController> myLoginRegisterVC;  // the earlier login container
    bool shouldBackFromLoginVC = false;

    // Written by their screens and read by none.
    bool isCameraMode = false;
    double contentOffSet = 0;
    std::weak_ptr<ui::ViewController> myEditPersonInfoTVC;
    std::weak_ptr<ui::ViewController> registerSecVC;
    // Read by the earlier comic reader and never written.
    std::optional<std::string> single_string;
    std::optional<std::string> list_string;
    // Invalidated when the app goes to the background; nothing sets it.
    std::shared_ptr<base::Timer> messageCenterTimer;

    // Theme context: "AppTopicTitle" (text), "AppTopicTheme", "AppTopicExp", "AppTopicExpKind"
    // (numbers). An object, empty at start.
    nlohmann::json& dictionaryForThemeCamera();

    // The live change lists. The list objects stay the same for the whole run: emptying them
    // (initGlobalArray) works in place, so whoever holds one sees it empty.
    const std::shared_ptr<LikeList>& globalLikeVidOraIds() const { return globalLikeVidOraIds_; }
    const std::shared_ptr<FriendshipList>& globalFriendship() const { return globalFriendship_; }
    const std::shared_ptr<DeleteList>& globalDeleteVidOraIds() const { return globalDeleteVidOraIds_; }

    // Copies for a background walk.
    LikeList globalLikeVidOraIdsSnapshot() const { return *globalLikeVidOraIds_; }
    FriendshipList globalFriendshipSnapshot() const { return *globalFriendship_; }
    DeleteList globalDeleteVidOraIdsSnapshot() const { return *globalDeleteVidOraIds_; }

    // The writers, which keep each list at one entry per id. A like or unlike changes the
    // first entry for the post in place, or appends one.
    void recordLike(int64_t vidOraId, bool isLike);
    // A follow (true) or unfollow changes the first entry for the user in place, or appends one.
    void recordFriendship(int64_t userId, bool isMFriend);
    // Appends a deleted post unless it is listed already.
    void recordDeletedVidOra(int64_t vidOraId);

    // Empties the three change lists in place (deleted posts, likes, follows).
    void initGlobalArray();
    // After a logout: back to the first tab.
    void afterLogout();

private:
    std::shared_ptr<LikeList> globalLikeVidOraIds_;
    std::shared_ptr<FriendshipList> globalFriendship_;
    std::shared_ptr<DeleteList> globalDeleteVidOraIds_;
    std::unique_ptr<nlohmann::json> dictionaryForThemeCamera_;
};
