/*
 * Plain shop page: after the base wiring it starts a page-0 request and reloads page 0 whenever
 * the refresh notification arrives.
 */
#include "stickers/shop/GRExpressionTableViewController.h"

#include "platform/base/Weak.h"
#include "platform/ui/RefreshHeader.h"

GRExpressionTableViewController::GRExpressionTableViewController() = default;

GRExpressionTableViewController::~GRExpressionTableViewController() = default;

void GRExpressionTableViewController::viewDidLoad() {
    GRExpressionPageBase::viewDidLoad();
    // The token keeps the observation alive with the page, and the callback holds the page weakly.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        "cartoonListRefresh",
        base::weakly(std::static_pointer_cast<GRExpressionTableViewController>(shared_from_this()),
                     [](GRExpressionTableViewController& page, const base::Notification&) { page.clickRefresh(); }));
    refreshNew();
}

void GRExpressionTableViewController::clickRefresh() {
    // Starting the header runs its pull-down callback, so the reload goes through pullDown.
    if (header()) header()->beginRefreshing();
}
