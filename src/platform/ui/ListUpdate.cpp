/*
 * Checks a batch of section and row changes against the data source's counts before and after it.
 * When they agree, it records in a ListUpdateMap where each old section and row ends up, and the
 * map's queries translate old index paths through that record. findRowByIdentity relocates rows
 * after a reload by asking row identities outward from a starting place. Mismatches are logged and
 * handed to a process-wide handler that a reset hook clears.
 */
#include "platform/ui/ListUpdate.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"

namespace ui {
namespace {

std::function<void(const std::string&)>& listInconsistencyHandler() {
    // Function-local static created on first call; the immediately invoked lambda runs once, so
    // the reset hook is added only once however often this is called.
    static std::function<void(const std::string&)> h;
    // A handler a test case set must not outlive the case.
    static const bool registered = [] {
        base::addResetHook([] { h = nullptr; });
        return true;
    }();
    (void)registered;
    return h;
}

}  // namespace

bool ListUpdateBatch::empty() const {
    return insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && insertedRows.empty() &&
           deletedRows.empty() && reloadedRows.empty();
}

std::optional<IndexPath> ListUpdateMap::newIndexPath(const IndexPath& old) const {
    if (old.section < 0 || old.section >= static_cast<long>(sections_.size())) return std::nullopt;
    const long s = sections_[old.section];
    // Reloaded rows are stored as -2 - newRow, so any negative entry, deleted or reloaded, gives
    // nullopt here, as does a whole reloaded section.
    if (s < 0 || sectionReloaded_[old.section]) return std::nullopt;
    const auto& rows = rows_[old.section];
    if (old.row < 0 || old.row >= static_cast<long>(rows.size()) || rows[old.row] < 0) return std::nullopt;
    return IndexPath{s, rows[old.row]};
}

// Unlike newIndexPath, a reloaded row decodes to its new row (-5 gives back 3). A reloaded section
// has no row map, so the old row number is kept while the new count still covers it.
std::optional<IndexPath> ListUpdateMap::placeAfter(const IndexPath& old) const {
    if (old.section < 0 || old.section >= static_cast<long>(sections_.size())) return std::nullopt;
    const long s = sections_[old.section];
    if (s < 0 || old.row < 0) return std::nullopt;
    if (sectionReloaded_[old.section]) {
        if (s >= static_cast<long>(newCounts_.size()) || old.row >= newCounts_[s]) return std::nullopt;
        return IndexPath{s, old.row};
    }
    const auto& rows = rows_[old.section];
    if (old.row >= static_cast<long>(rows.size()) || rows[old.row] == -1) return std::nullopt;
    const long row = rows[old.row];
    return IndexPath{s, row >= 0 ? row : -2 - row};
}

// Walks old places forward from `old`. A row out of range moves on to row 0 of the next old
// section, and a deleted row moves on to the next row, until placeAfter finds a surviving place or
// the old sections run out.
std::optional<IndexPath> ListUpdateMap::keptPlace(const IndexPath& old) const {
    IndexPath ip = old;
    while (ip.section >= 0 && ip.section < static_cast<long>(oldCounts_.size())) {
        if (ip.row < 0 || ip.row >= oldCounts_[ip.section]) {
            ++ip.section;
            ip.row = 0;
            continue;
        }
        if (auto to = placeAfter(ip)) return to;
        ++ip.row;
    }
    return std::nullopt;
}

std::optional<long> ListUpdateMap::newSection(long oldSection) const {
    if (oldSection < 0 || oldSection >= static_cast<long>(sections_.size())) return std::nullopt;
    const long s = sections_[oldSection];
    return s < 0 ? std::nullopt : std::optional<long>(s);
}

std::string checkListUpdate(const std::vector<long>& oldCounts, const std::vector<long>& newCounts,
                            const ListUpdateBatch& batch, ListUpdateMap* map, const char* noun) {
    const long oldSections = static_cast<long>(oldCounts.size());
    const long newSections = static_cast<long>(newCounts.size());
    const std::string nouns = std::string(noun) + "s";

    for (long s : batch.deletedSections) {
        if (s < 0 || s >= oldSections) return "deleting section " + std::to_string(s) + " of " + std::to_string(oldSections);
    }
    for (long s : batch.reloadedSections) {
        if (s < 0 || s >= oldSections) return "reloading section " + std::to_string(s) + " of " + std::to_string(oldSections);
        if (batch.deletedSections.count(s)) return "section " + std::to_string(s) + " both deleted and reloaded";
    }
    for (long s : batch.insertedSections) {
        if (s < 0 || s >= newSections) return "inserting section " + std::to_string(s) + " of " + std::to_string(newSections);
    }
    // Example: 4 old sections with 1 deleted and 2 inserted must give 5.
    const long expectedSections =
        oldSections - static_cast<long>(batch.deletedSections.size()) + static_cast<long>(batch.insertedSections.size());
    if (expectedSections != newSections) {
        return "the number of sections after the update (" + std::to_string(newSections) +
               ") must equal the number before (" + std::to_string(oldSections) + ") plus " +
               std::to_string(batch.insertedSections.size()) + " inserted minus " +
               std::to_string(batch.deletedSections.size()) + " deleted";
    }

    // Old sections that stay fill the new positions that are not inserted, in order.
    std::vector<long> sectionMap(static_cast<size_t>(oldSections), -1);
    {
        // Example: 4 old sections with old 1 deleted and new 0 inserted: old 0→1, old 2→2, old
        // 3→3, and old 1 stays -1.
        long next = 0;
        for (long n = 0; n < newSections; ++n) {
            if (batch.insertedSections.count(n)) continue;
            while (next < oldSections && batch.deletedSections.count(next)) ++next;
            if (next < oldSections) sectionMap[next++] = n;
        }
    }

    // Rows named in the batch, checked against the numbering they use.
    for (const IndexPath& p : batch.deletedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[p.section]) {
            return "deleting " + std::string(noun) + " " + p.description() + " that did not exist";
        }
        if (batch.reloadedRows.count(p)) return std::string(noun) + " " + p.description() + " both deleted and reloaded";
    }
    for (const IndexPath& p : batch.reloadedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[p.section]) {
            return "reloading " + std::string(noun) + " " + p.description() + " that did not exist";
        }
    }
    for (const IndexPath& p : batch.insertedRows) {
        if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= newCounts[p.section]) {
            return "inserting " + std::string(noun) + " " + p.description() + " beyond the new count";
        }
    }

    std::vector<std::vector<long>> rowMaps(static_cast<size_t>(oldSections));
    std::vector<bool> reloaded(static_cast<size_t>(oldSections), false);
    for (long s = 0; s < oldSections; ++s) {
        const long n = sectionMap[s];
        // Only sections present both before and after get a count check and a row map; deleted
        // ones have no new place.
        if (n < 0) continue;
        if (batch.reloadedSections.count(s)) {
            // A reloaded section may change its count freely: everything in it is new.
            reloaded[s] = true;
            continue;
        }
        const long oldCount = oldCounts[s];
        std::set<long> deleted, inserted;
        // Deletions are read from old section s, but insertions from new section n, because
        // inserted rows use the numbering after the batch.
        for (auto it = batch.deletedRows.lower_bound({s, 0}); it != batch.deletedRows.end() && it->section == s; ++it) {
            deleted.insert(it->row);
        }
        for (auto it = batch.insertedRows.lower_bound({n, 0}); it != batch.insertedRows.end() && it->section == n;
             ++it) {
            inserted.insert(it->row);
        }
        // Example: an old count of 5 with 2 deleted and 1 inserted must become 4.
        const long expected = oldCount - static_cast<long>(deleted.size()) + static_cast<long>(inserted.size());
        if (expected != newCounts[n]) {
            return "the number of " + nouns + " in section " + std::to_string(n) + " after the update (" +
                   std::to_string(newCounts[n]) + ") must equal the number before (" + std::to_string(oldCount) +
                   ", section " + std::to_string(s) + ") plus " + std::to_string(inserted.size()) +
                   " inserted minus " + std::to_string(deleted.size()) + " deleted";
        }
        if (map) {
            auto& rows = rowMaps[s];
            rows.assign(static_cast<size_t>(oldCount), -1);
            // Surviving rows take, in order, the new positions that insertions leave free.
            // Example: 3 old rows, row 1 deleted, new row 0 inserted: row 0→1, row 1→-1, row 2→2,
            // or -4 if row 2 was reloaded.
            long next = 0;
            for (long r = 0; r < oldCount; ++r) {
                if (deleted.count(r)) continue;
                while (inserted.count(next)) ++next;
                rows[r] = batch.reloadedRows.count({s, r}) ? -2 - next : next;
                ++next;
            }
        }
    }
    // Reached only when every check passed, so a failing batch leaves `map` untouched.
    if (map) {
        map->sections_ = std::move(sectionMap);
        map->sectionReloaded_ = std::move(reloaded);
        map->rows_ = std::move(rowMaps);
        map->oldCounts_ = oldCounts;
        map->newCounts_ = newCounts;
    }
    return {};
}

std::optional<IdentifiedRow> findRowByIdentity(const std::vector<std::string>& identities, const std::vector<long>& counts,
                                               const IndexPath& near,
                                               const std::function<std::string(const IndexPath&)>& identityAt) {
    if (identities.empty() || !identityAt) return std::nullopt;
    // Rows are numbered through the sections; `starts` holds each section's first number.
    std::vector<long> starts;
    starts.reserve(counts.size() + 1);
    // Gives the rows one running number across sections so the search can step outward along a
    // single index; negative counts count as 0.
    long total = 0;
    for (long c : counts) {
        starts.push_back(total);
        total += std::max(0L, c);
    }
    starts.push_back(total);
    if (total == 0) return std::nullopt;
    auto indexPathAt = [&](long n) {
        // upper_bound over the starts, leaving out the total, finds the section holding n; empty
        // sections share their start with the next one and are passed over. Example: counts
        // {2,0,3} give starts {0,2,2,5}, and n=3 maps to section 2, row 1.
        const long s = static_cast<long>(std::upper_bound(starts.begin(), starts.end() - 1, n) - starts.begin()) - 1;
        return IndexPath{s, n - starts[s]};
    };
    // Without a valid `near` section the search starts at the last row; a row past its section is
    // clamped into the whole range.
    long from = total - 1;
    if (near.section >= 0 && near.section < static_cast<long>(counts.size())) {
        from = std::clamp(starts[near.section] + std::max(0L, near.row), 0L, total - 1);
    }
    std::optional<IdentifiedRow> best;
    auto look = [&](long n) {
        const std::string id = identityAt(indexPathAt(n));
        if (id.empty()) return;
        // Only better-ranked identities are compared, so a farther row of equal or worse rank
        // never replaces a nearer find.
        const size_t end = best ? best->rank : identities.size();
        for (size_t k = 0; k < end; ++k) {
            if (identities[k] == id) {
                best = IdentifiedRow{indexPathAt(n), k};
                return;
            }
        }
    };
    // At each distance the later row is asked before the earlier one, and distance 0 only once;
    // finding rank 0 stops the search.
    for (long d = 0; from - d >= 0 || from + d < total; ++d) {
        if (from + d < total) look(from + d);
        if (best && best->rank == 0) break;
        if (d > 0 && from - d >= 0) look(from - d);
        if (best && best->rank == 0) break;
    }
    return best;
}

void reportListInconsistency(const std::string& message) {
    base::Log::line("Invalid list update, reloaded instead: " + message);
    if (auto& h = listInconsistencyHandler()) {
        h(message);
        return;
    }
    // Only when no handler is set; outside tests the call returns after the log line.
    if (std::getenv("ZGB_TEST")) throw std::logic_error("invalid list update: " + message);
}

void setListInconsistencyHandler(std::function<void(const std::string&)> handler) {
    listInconsistencyHandler() = std::move(handler);
}

}  // namespace ui
