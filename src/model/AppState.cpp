/*
 * Holds the shared app state in a lazily made global instance. A reset hook, registered once,
 * destroys the instance so the next shared() call builds a fresh one. The writers keep the change
 * lists at one entry per id by searching them in order, and initGlobalArray empties the lists
 * without replacing them.
 */
#include "model/AppState.h"

#include "platform/ui/TabBarController.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/ResetHooks.h"

namespace {
std::unique_ptr<AppState> gAppState;
}  // namespace

AppState& AppState::shared() {
    static std::once_flag registered;
    // The hook is registered once per process even though the instance may be rebuilt many times,
    // which keeps the hooks from piling up.
    std::call_once(registered, [] { base::addResetHook([] { AppState::resetShared(); }); });
    // A reference taken before resetShared points at a destroyed object afterwards, so take it
    // again from shared().
    if (!gAppState) gAppState = std::make_unique<AppState>();
    return *gAppState;
}

void AppState::resetShared() { gAppState.reset(); }

AppState::AppState()
    : globalLikeVidOraIds_(std::make_shared<LikeList>()),
      globalFriendship_(std::make_shared<FriendshipList>()),
      globalDeleteVidOraIds_(std::make_shared<DeleteList>()),
      dictionaryForThemeCamera_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

AppState::~AppState() = default;

nlohmann::json& AppState::dictionaryForThemeCamera() { return *dictionaryForThemeCamera_; }

// The search is linear. For example, with the list [{7, true}], recordLike(7, false) gives [{7,
// false}], and recordLike(9, true) then appends {9, true}.
void AppState::recordLike(int64_t vidOraId, bool isLike) {
    auto& list = *globalLikeVidOraIds_;
    auto it = std::find_if(list.begin(), list.end(), [&](const GlobalLikeInfo& e) { return e.vidOra_id == vidOraId; });
    if (it != list.end()) {
        it->isLike = isLike;
    } else {
        list.push_back({vidOraId, isLike});
    }
}

void AppState::recordFriendship(int64_t userId, bool isMFriend) {
    auto& list = *globalFriendship_;
    auto it = std::find_if(list.begin(), list.end(), [&](const GlobalFriendshipInfo& e) { return e.user_id == userId; });
    if (it != list.end()) {
        it->is_m_friend = isMFriend;
    } else {
        list.push_back({userId, isMFriend});
    }
}

void AppState::recordDeletedVidOra(int64_t vidOraId) {
    auto& list = *globalDeleteVidOraIds_;
    if (std::find(list.begin(), list.end(), vidOraId) == list.end()) list.push_back(vidOraId);
}

// Each list is cleared in place, not replaced, so every holder of a list's shared_ptr sees it
// empty.
void AppState::initGlobalArray() {
    globalDeleteVidOraIds_->clear();
    globalLikeVidOraIds_->clear();
    globalFriendship_->clear();
}

void AppState::afterLogout() {
    // With no tab controller still alive, nothing happens.
    if (auto tabs = myTabController.lock()) tabs->setSelectedIndex(0);
}
