#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {

// One batch of changes to a sectioned list (table rows or collection items). Deleted and
// reloaded entries use the numbering before the batch, inserted ones the numbering after it,
// as the platform's batch updates do.
struct ListUpdateBatch {
    std::set<long> insertedSections, deletedSections, reloadedSections;
    std::set<IndexPath> insertedRows, deletedRows, reloadedRows;

    bool empty() const;
    void clear() { *this = {}; }
};

// Where the entries that existed before a checked batch are afterwards.
class ListUpdateMap {
public:
    // The new place of an old entry; nullopt when it was deleted or reloaded (or its section
    // was), so whatever showed it goes.
    std::optional<IndexPath> newIndexPath(const IndexPath& old) const;
    // The new number of an old section; nullopt when it was deleted.
    std::optional<long> newSection(long oldSection) const;
    // Where an old entry's place is afterwards, reloaded or not: nullopt only when it (or its
    // section) was deleted; in a reloaded section the same number while the section still
    // has it.
    std::optional<IndexPath> placeAfter(const IndexPath& old) const;
    // The place a list keeps in view when `old` was in view: its own place afterwards, or when
    // it was deleted, that of the next old entry that stayed (which moves up into the gap);
    // nullopt when none after it stayed.
    std::optional<IndexPath> keptPlace(const IndexPath& old) const;

private:
    friend std::string checkListUpdate(const std::vector<long>&, const std::vector<long>&, const ListUpdateBatch&,
                                       ListUpdateMap*, const char*);
    std::vector<long> sections_;            // old section -> new section, -1 deleted
    std::vector<bool> sectionReloaded_;     // by old section
    std::vector<std::vector<long>> rows_;   // old section -> old row -> new row, -1 deleted, -2 - new row reloaded
    std::vector<long> oldCounts_;           // by old section
    std::vector<long> newCounts_;           // by new section
};

// Checks a batch against the counts the data source gave before and after it: every index
// in range, and each section's count equal to the old count minus the deleted plus the
// inserted. Returns "" when they agree (and fills `map`), else what disagrees. `noun` names
// the entries in the message ("row", "item").
std::string checkListUpdate(const std::vector<long>& oldCounts, const std::vector<long>& newCounts,
                            const ListUpdateBatch& batch, ListUpdateMap* map, const char* noun);

// Where a list's rows are after a reload, by the identities the rows carry (a post's number,
// say): among `identities` (the row read first, then the rows after it that were on screen),
// the first still in the list and where it is now, looked for outward from `near` over the
// rows of `counts` (of two rows with one identity, the nearer). `identityAt` answers a row's
// identity, "" for none; each row is asked at most once, outward until the row read turns up
// (a few questions while it is still near its number; a question a row when it is gone).
// nullopt when none of them is there.
struct IdentifiedRow {
    IndexPath at;
    size_t rank = 0;  // in `identities`
};
std::optional<IdentifiedRow> findRowByIdentity(const std::vector<std::string>& identities, const std::vector<long>& counts,
                                               const IndexPath& near,
                                               const std::function<std::string(const IndexPath&)>& identityAt);

// An update whose counts do not add up is a programming error of the screen. The list has
// already recovered with a full reload when this runs. It writes a console line, then calls
// the handler when one is set; without a handler, a test run (ZGB_TEST set) throws
// std::logic_error so the case fails loudly, and the app carries on.
void reportListInconsistency(const std::string& message);
// nullptr restores the default. Tests that provoke a mismatch on purpose catch it here.
void setListInconsistencyHandler(std::function<void(const std::string&)> handler);

}  // namespace ui
