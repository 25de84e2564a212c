/*
 * Tracks a list's paging. refresh() and nextPage() hand out tickets stamped with the current
 * generation, and arrived() and failed() close them through settle(). A refresh() or reset() bumps
 * the generation, so replies asked for before it no longer clear the in-flight flag or move the
 * next page.
 */
#include "platform/ui/ListPaging.h"

#include "platform/ui/RefreshControl.h"

namespace ui {

ListPaging::Ticket ListPaging::refresh() {
    ++generation_;
    inFlight_ = true;
    inFlightIsRefresh_ = true;
    return Ticket{generation_, first_, true};
}

std::optional<ListPaging::Ticket> ListPaging::nextPage() {
    if (inFlight_) return std::nullopt;
    inFlight_ = true;
    inFlightIsRefresh_ = false;
    return Ticket{generation_, next_, false};
}

std::optional<ListPaging::Ticket> ListPaging::nextPage(const RefreshControl* header) {
    if (header && header->isRefreshing()) return std::nullopt;
    return nextPage();
}

bool ListPaging::settle(const Ticket& ticket) {
    if (!isCurrent(ticket)) return false;
    inFlight_ = false;
    return true;
}

bool ListPaging::arrived(const Ticket& ticket, size_t rows) {
    if (!settle(ticket)) return false;
    if (ticket.refresh) {
        // A first page that brought nothing leaves nothing shown: the next pull asks it again.
        next_ = rows > 0 ? first_ + 1 : first_;
    } else if (rows > 0) {
        next_ = ticket.page + 1;
    }
    return true;
}

bool ListPaging::failed(const Ticket& ticket) { return settle(ticket); }

void ListPaging::reset() {
    ++generation_;
    inFlight_ = false;
    next_ = first_;
}

}  // namespace ui
