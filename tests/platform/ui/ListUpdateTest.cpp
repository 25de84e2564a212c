#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ListUpdate.h"

namespace list_update_test {

using ui::IndexPath;

// What a list keeps in view through a batch: the entry read where it went, or when it went,
// the next entry that stayed, which moves up into its place.
TEST(ListUpdate, TheKeptPlaceFollowsTheEntryOrTheNextOneThatStayed) {
    struct Case {
        const char* name;
        std::vector<long> before, after;
        ui::ListUpdateBatch batch;
        IndexPath read;
        std::optional<IndexPath> kept;
    };
    auto rows = [](std::initializer_list<IndexPath> list) { return std::set<IndexPath>(list); };
    std::vector<Case> cases;
    {
        Case c{"a row above goes", {10}, {9}, {}, {0, 5}, IndexPath{0, 4}};
        c.batch.deletedRows = rows({{0, 1}});
        cases.push_back(c);
    }
    {
        Case c{"the row read goes: the next takes its place", {10}, {9}, {}, {0, 5}, IndexPath{0, 5}};
        c.batch.deletedRows = rows({{0, 5}});
        cases.push_back(c);
    }
    {
        Case c{"it and the next go", {10}, {8}, {}, {0, 5}, IndexPath{0, 5}};
        c.batch.deletedRows = rows({{0, 5}, {0, 6}});
        cases.push_back(c);
    }
    {
        Case c{"rows come in above and at its place", {10}, {12}, {}, {0, 5}, IndexPath{0, 7}};
        c.batch.insertedRows = rows({{0, 0}, {0, 5}});
        cases.push_back(c);
    }
    {
        Case c{"a reloaded row keeps its place", {10}, {10}, {}, {0, 5}, IndexPath{0, 5}};
        c.batch.reloadedRows = rows({{0, 5}});
        cases.push_back(c);
    }
    {
        Case c{"the last rows of its section go: the next section's first", {10, 4}, {8, 4}, {}, {0, 8}, IndexPath{1, 0}};
        c.batch.deletedRows = rows({{0, 8}, {0, 9}});
        cases.push_back(c);
    }
    {
        Case c{"its section goes: the next section, renumbered", {10, 4}, {4}, {}, {0, 3}, IndexPath{0, 0}};
        c.batch.deletedSections = {0};
        cases.push_back(c);
    }
    {
        Case c{"a reloaded section still long enough keeps the number", {10}, {7}, {}, {0, 5}, IndexPath{0, 5}};
        c.batch.reloadedSections = {0};
        cases.push_back(c);
    }
    {
        Case c{"nothing after it stays", {10}, {7}, {}, {0, 7}, std::nullopt};
        c.batch.deletedRows = rows({{0, 7}, {0, 8}, {0, 9}});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ListUpdateMap map;
        ASSERT_EQ(ui::checkListUpdate(c.before, c.after, c.batch, &map, "row"), "");
        EXPECT_EQ(map.keptPlace(c.read), c.kept);
    }
}

}  // namespace list_update_test
