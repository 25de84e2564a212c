#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ui {

class RefreshControl;

// The page bookkeeping of a list that a refresh (a pull-down, its first showing, a notice)
// loads afresh from its first page and a pull-up extends one page at a time:
// - at most one request is on its way: a pull-up while a page or a refresh is being loaded
//   asks for nothing (nextPage() gives no ticket; the caller ends its footer at once), nor
//   while the list's header spins before its refresh has been asked;
// - a refresh supersedes whatever was loading: the replies asked before it are stale
//   (isCurrent() is false) and are dropped by the caller, who still ends its control;
// - the page number advances only when a page arrived, was applied and brought rows: the
//   next pull-up asks the page after the rows shown. A refresh's reply with rows makes it the
//   one after the first, an empty one the first again; an empty last page is asked again at
//   the next pull and a failed page is asked again as well. A refresh that fails (or brings
//   no readable list) is reported with failed(): the caller keeps the rows shown before it,
//   and the page after them stays the next one.
// Lists that page by a cursor (the id of the last row) use the tickets for the first two
// rules and keep their cursor themselves.
class ListPaging {
public:
    struct Ticket {
        uint64_t generation = 0;
        int64_t page = 0;
        bool refresh = false;
    };

    explicit ListPaging(int64_t firstPage = 0) : first_(firstPage), next_(firstPage) {}

    // Starts a refresh: a new generation asking for the first page.
    Ticket refresh();
    // The next page, or nothing while a page or a refresh is on its way.
    std::optional<Ticket> nextPage();
    // The same for a pull-up of a list with a pull-down `header` (may be null): nothing while
    // it spins either. A header shows from the moment a pull-down starts, a turn before its
    // block asks the first page, and some lists ask other things first (a profile).
    std::optional<Ticket> nextPage(const RefreshControl* header);
    // Whether the reply of `ticket` belongs to the list as it stands (no refresh began since
    // it was asked).
    bool isCurrent(const Ticket& ticket) const { return ticket.generation == generation_; }
    // The reply of `ticket` arrived and, when current, was applied with `rows` rows. Returns
    // isCurrent(ticket).
    bool arrived(const Ticket& ticket, size_t rows);
    // The request of `ticket` failed (or its reply was unreadable). Returns isCurrent(ticket).
    bool failed(const Ticket& ticket);
    // Forgets everything on its way and starts again at the first page (the list was emptied).
    void reset();

    // The page the next pull-up asks for.
    int64_t page() const { return next_; }
    int64_t firstPage() const { return first_; }
    bool isLoading() const { return inFlight_; }
    bool isRefreshing() const { return inFlight_ && inFlightIsRefresh_; }
    bool isLoadingMore() const { return inFlight_ && !inFlightIsRefresh_; }

private:
    bool settle(const Ticket& ticket);

    int64_t first_;
    int64_t next_;
    uint64_t generation_ = 0;
    bool inFlight_ = false;
    bool inFlightIsRefresh_ = false;
};

}  // namespace ui
