/*
 * Tests AppState's change lists, snapshots, reset and logout handling. recordLike,
 * recordFriendship and recordDeletedVidOra fill lists that the global accessors return as shared
 * objects. Snapshots are copies, and initGlobalArray empties the lists in place. The shared
 * instance must start every test case empty.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "platform/ui/TabBarController.h"

namespace {

TEST(AppStateTest, ChangeListsKeepOneEntryPerIdAndTheLatestState) {
    struct Step {
        char list;  // 'l' like, 'f' follow, 'd' delete
        int64_t id;
        bool on;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<int64_t, bool>> likes;
        std::vector<std::pair<int64_t, bool>> follows;
        std::vector<int64_t> deleted;
    } cases[] = {
        {"like then unlike", {{'l', 501, true}, {'l', 501, false}}, {{501, false}}, {}, {}},
        {"follow unfollow follow", {{'f', 77, true}, {'f', 77, false}, {'f', 77, true}}, {}, {{77, true}}, {}},
        {"order of first change", {{'l', 2, true}, {'l', 1, true}, {'l', 2, false}}, {{2, false}, {1, true}}, {}, {}},
        {"batch delete with 2 listed", {{'d', 2, true}, {'d', 1, true}, {'d', 2, true}, {'d', 3, true}}, {}, {}, {2, 1, 3}},
        {"delete twice", {{'d', 9, true}, {'d', 9, true}}, {}, {}, {9}},
    };
    // Each list keeps one entry per id, at the position of its first change, holding the latest
    // state. Liking 2, liking 1, then unliking 2 gives [(2, off), (1, on)]. The delete list drops
    // repeats, so 2, 1, 2, 3 gives 2, 1, 3.
    for (const auto& c : cases) {
        AppState state;
        for (const auto& s : c.steps) {
            if (s.list == 'l') state.recordLike(s.id, s.on);
            if (s.list == 'f') state.recordFriendship(s.id, s.on);
            if (s.list == 'd') state.recordDeletedVidOra(s.id);
        }
        std::vector<std::pair<int64_t, bool>> likes, follows;
        for (const auto& e : *state.globalLikeVidOraIds()) likes.emplace_back(e.vidOra_id, e.isLike);
        for (const auto& e : *state.globalFriendship()) follows.emplace_back(e.user_id, e.is_m_friend);
        EXPECT_EQ(likes, c.likes) << c.name;
        EXPECT_EQ(follows, c.follows) << c.name;
        EXPECT_EQ(*state.globalDeleteVidOraIds(), c.deleted) << c.name;
    }
}

TEST(AppStateTest, EmptyingKeepsTheListObjectsAndSnapshotsAreCopies) {
    auto& state = AppState::shared();
    auto likes = state.globalLikeVidOraIds();
    auto follows = state.globalFriendship();
    auto deleted = state.globalDeleteVidOraIds();
    state.recordLike(1, true);
    state.recordFriendship(2, true);
    state.recordDeletedVidOra(3);

    // The snapshot is a copy: unliking 1 and liking 4 afterwards leave it at one entry, still
    // marked liked.
    auto snapshot = state.globalLikeVidOraIdsSnapshot();
    state.recordLike(1, false);
    state.recordLike(4, true);
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_TRUE(snapshot[0].isLike);

    // Emptying clears each list in place. Pointers taken earlier stay equal to the accessors'
    // results and see the empty lists, while the snapshot keeps its entry.
    state.initGlobalArray();
    EXPECT_EQ(state.globalLikeVidOraIds(), likes);
    EXPECT_EQ(state.globalFriendship(), follows);
    EXPECT_EQ(state.globalDeleteVidOraIds(), deleted);
    EXPECT_TRUE(likes->empty());
    EXPECT_TRUE(follows->empty());
    EXPECT_TRUE(deleted->empty());
    EXPECT_EQ(snapshot.size(), 1u);
}

TEST(AppStateTest, SharedStateStartsEmptyInEveryCase) {
    // Run twice in one binary (see the next case): whatever one case leaves is gone.
    auto& state = AppState::shared();
    EXPECT_FALSE(state.myPersonLoginInfo);
    EXPECT_TRUE(state.globalLikeVidOraIds()->empty());
    EXPECT_TRUE(state.dictionaryForThemeCamera().is_object());
    EXPECT_TRUE(state.dictionaryForThemeCamera().empty());
    EXPECT_EQ(state.downloadedExpCatId, 0);
    EXPECT_FALSE(state.bIsPushNotification);
    // These writes are for the next case, which expects none of them to survive.
    state.myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    state.recordLike(1, true);
    state.dictionaryForThemeCamera()["AppTopicTheme"] = 12;
    state.downloadedExpCatId = 4;
    state.bIsPushNotification = true;
}

TEST(AppStateTest, SharedStateStartsEmptyInEveryCaseAgain) {
    auto& state = AppState::shared();
    EXPECT_FALSE(state.myPersonLoginInfo);
    EXPECT_TRUE(state.globalLikeVidOraIds()->empty());
    EXPECT_TRUE(state.dictionaryForThemeCamera().empty());
    EXPECT_EQ(state.downloadedExpCatId, 0);
    EXPECT_FALSE(state.bIsPushNotification);
}

TEST(AppStateTest, AfterLogoutSelectsTheFirstTab) {
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>(),
                              std::make_shared<ui::ViewController>()});
    tabs->setSelectedIndex(2);
    auto& state = AppState::shared();
    // Without myTabController the call changes nothing; once it is set, the call moves the
    // selection from tab 2 to tab 0.
    state.afterLogout();  // no tab bar yet: nothing happens
    state.myTabController = tabs;
    state.afterLogout();
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

}  // namespace
