#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "platform/ui/TableView.h"

class FriendsCell;
class UITapGestureRecognizerForFans;

namespace ui {
class ViewController;
}

// The follow part of the user lists (likers, fans, followed users): rows that show the viewer's
// relation to each user and follow or unfollow with a tap on it. Rows are records with
// user_id, is_m_friend (the viewer follows them) and is_friend_m (they follow the viewer).
namespace posts {

// `--open` hands ids as text: a number, or the whole decimal text of one.
bool idFromValue(const std::any& value, int64_t& out);

// A user row of `table` (reused or new).
std::shared_ptr<FriendsCell> dequeueUserRow(ui::TableView& table, const ui::IndexPath& indexPath);
// The row's name, sex and portrait (the time stays hidden).
void fillUserRow(FriendsCell& cell, const std::optional<std::string>& nick, int64_t gender,
                 const std::optional<std::string>& portrait);
// Pushes the user's centre ("Main" / "otherUserCenterVC") on `from`'s navigation stack.
void pushUserCentre(ui::ViewController& from, int64_t userId, bool hidesBottomBar);

// The row's relation picture and a fresh tap on its relation area carrying the row's user and
// flags; the row's earlier taps go first (a reused row acts on the user it shows).
void dropRelationTaps(FriendsCell& cell);
void showRelationTap(FriendsCell& cell, int64_t userId, bool isMFriend, bool isFriendM,
                     std::function<void(UITapGestureRecognizerForFans&)> onTap);
// The relation picture of row `row` (section 0), when that row is on screen.
void showRelationInRow(ui::TableView& table, long row, bool isMFriend, bool isFriendM);

// Follows `userId` (or stops, when `following`); a progress notice on `screen` says how it went.
// `taken` runs, while the screen lives, when the service says yes; a refusal changes nothing.
void changeFollowFromList(const std::shared_ptr<ui::ViewController>& screen, int64_t userId, bool following,
                          std::function<void(ui::ViewController&)> taken);

// The row of `userId`, or nothing.
template <class Row>
std::shared_ptr<Row> rowOfUser(const std::vector<std::shared_ptr<Row>>& rows, int64_t userId) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->user_id == userId; });
    return it == rows.end() ? nullptr : *it;
}

// After a follow change: the record already follows the reply, and its row (when still listed
// and on screen) shows it.
template <class Row>
void showRelationOfRecord(const std::vector<std::shared_ptr<Row>>& rows, const std::shared_ptr<Row>& record,
                          ui::TableView& table) {
    auto at = std::find(rows.begin(), rows.end(), record);
    if (at == rows.end()) return;
    showRelationInRow(table, static_cast<long>(at - rows.begin()), record->is_m_friend, record->is_friend_m);
}

// Follow changes made elsewhere: each change updates the first row of its user that differs,
// and reloads that row. Runs on the main loop, where replies change the rows.
template <class Row>
void applyFriendshipChanges(std::vector<std::shared_ptr<Row>>& rows, ui::TableView& table) {
    if (rows.empty()) return;
    for (const auto& change : AppState::shared().globalFriendshipSnapshot()) {
        for (size_t i = 0; i < rows.size(); ++i) {
            auto& row = rows[i];
            if (row->user_id != change.user_id || row->is_m_friend == change.is_m_friend) continue;
            row->is_m_friend = change.is_m_friend;
            table.reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<long>(i), 0)}, ui::TableViewRowAnimation::None);
            break;
        }
    }
}

}  // namespace posts
