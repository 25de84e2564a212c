/*
 * Tests two list-update helpers. The first is the map filled by checkListUpdate, which for a batch
 * of row and section deletes, inserts and reloads gives the place a read index path keeps. That
 * place is the same entry, or the next one that stayed, or nothing. The second is
 * findRowByIdentity, which searches from a near index path for the first of a list of wanted
 * identities, reads identities through a callback, and returns where it found one and that
 * identity's rank in the list. Both are table-driven, and each case is traced by name.
 */
#include <gtest/gtest.h>

#include <map>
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
    // before and after are the row counts per section around the batch; read is the path looked up
    // and kept the place expected.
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
        // Deleting row 1, above row 5, moves row 5 up to 4.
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
        // Inserted rows are numbered after the batch: the insert at 0 moves old row 5 to 6, and
        // the insert at new row 5 pushes it on to 7.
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
        // Rows 8 and 9 are the last of section 0, so the next entry that stayed is row 0 of
        // section 1.
        Case c{"the last rows of its section go: the next section's first", {10, 4}, {8, 4}, {}, {0, 8}, IndexPath{1, 0}};
        c.batch.deletedRows = rows({{0, 8}, {0, 9}});
        cases.push_back(c);
    }
    {
        // After section 0 goes, the old section 1 is numbered 0 and its first row takes the place.
        Case c{"its section goes: the next section, renumbered", {10, 4}, {4}, {}, {0, 3}, IndexPath{0, 0}};
        c.batch.deletedSections = {0};
        cases.push_back(c);
    }
    {
        // The reloaded section keeps 7 rows, and row 5 is still below that count, so the same
        // number is kept.
        Case c{"a reloaded section still long enough keeps the number", {10}, {7}, {}, {0, 5}, IndexPath{0, 5}};
        c.batch.reloadedSections = {0};
        cases.push_back(c);
    }
    {
        // Rows 7 to 9 are every row from the read one to the end, so no place is kept.
        Case c{"nothing after it stays", {10}, {7}, {}, {0, 7}, std::nullopt};
        c.batch.deletedRows = rows({{0, 7}, {0, 8}, {0, 9}});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ListUpdateMap map;
        // An empty string from checkListUpdate means the batch agreed with the counts; the map is
        // read only after that.
        ASSERT_EQ(ui::checkListUpdate(c.before, c.after, c.batch, &map, "row"), "");
        EXPECT_EQ(map.keptPlace(c.read), c.kept);
    }
}


// After a reload a list finds the rows it showed by their identities: the row read, or when
// it went the first after it that stayed; looked for outward from the row read's number, so
// the row read still near its number costs a few questions.
TEST(ListUpdate, RowsAreFoundAgainByTheirIdentitiesOutwardFromTheRowRead) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;  // identities by section, "" for none
        std::vector<std::string> wanted;
        IndexPath near;
        std::optional<IndexPath> at;
        // rank is the found identity's index in wanted, and maxQuestions caps how many paths the
        // search may read.
        size_t rank;
        long maxQuestions;
    };
    const std::vector<std::string> ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Worked cases: in "it went", f and g are gone and h stands at row 5, so rank is 2. In "of two
    // alike", f stands at rows 0 and 6, and row 6 is one from row 5. In "in the next section" and
    // "came back shorter", the near row 5 lies past section 0's end, and the match is still found.
    const Case cases[] = {
        {"in its place", {ten}, {"f", "g"}, {0, 5}, IndexPath{0, 5}, 0, 1},
        {"two rows put in above", {{"x", "y", "a", "b", "c", "d", "e", "f", "g"}}, {"f", "g"}, {0, 5}, IndexPath{0, 7}, 0, 5},
        {"a row above taken out", {{"a", "c", "d", "e", "f", "g"}}, {"f", "g"}, {0, 5}, IndexPath{0, 4}, 0, 3},
        {"it went: the next that stayed", {{"a", "b", "c", "d", "e", "h", "i"}}, {"f", "g", "h"}, {0, 5}, IndexPath{0, 5}, 2, 7},
        {"of two alike, the nearer", {{"f", "b", "c", "d", "e", "x", "f"}}, {"f"}, {0, 5}, IndexPath{0, 6}, 0, 3},
        {"in the next section", {{"a", "b"}, {"", "f"}}, {"f"}, {0, 5}, IndexPath{1, 1}, 0, 4},
        {"the list came back shorter", {{"a", "f", "c"}}, {"f"}, {0, 5}, IndexPath{0, 1}, 0, 2},
        {"none of them there", {{"a", "b", ""}}, {"f", "g"}, {0, 1}, std::nullopt, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long> counts;
        for (const auto& section : c.rows) counts.push_back(static_cast<long>(section.size()));
        std::map<IndexPath, int> asked;
        const auto found = ui::findRowByIdentity(c.wanted, counts, c.near, [&](const IndexPath& ip) {
            ++asked[ip];
            // at() throws for a path outside the given counts, so a search that reads past them
            // fails the case.
            return c.rows.at(static_cast<size_t>(ip.section)).at(static_cast<size_t>(ip.row));
        });
        ASSERT_EQ(found.has_value(), c.at.has_value());
        if (found) {
            EXPECT_EQ(found->at, *c.at);
            EXPECT_EQ(found->rank, c.rank);
        }
        long questions = 0;
        for (const auto& [ip, times] : asked) {
            // Each path is read at most once; summing the reads gives the count checked against
            // maxQuestions.
            EXPECT_EQ(times, 1) << ip.description();
            questions += times;
        }
        EXPECT_LE(questions, c.maxQuestions);
    }
}

}  // namespace list_update_test
