/*
 * Drives a screen whose view is a TableView. loadView builds a table the size of the device screen
 * that resizes with its parent, and passes it to setTableView. setTableView registers the
 * controller as data source and delegate through weak pointers, then installs the table as the
 * view. tableView() calls view() first so the table exists before it is returned. Each time the
 * screen appears, it deselects the selected row.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Device.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

TableViewController::~TableViewController() = default;

std::shared_ptr<TableView> TableViewController::tableView() {
    view();
    return tableView_;
}

void TableViewController::setTableView(std::shared_ptr<TableView> tableView) {
    tableView_ = std::move(tableView);
    if (tableView_) {
        // A screen made outside a shared pointer cannot be held weakly: it answers nothing.
        if (auto self = std::static_pointer_cast<TableViewController>(weak_from_this().lock())) {
            tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
            tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        }
    }
    setView(tableView_);
}

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(Device::screenBounds(), style_);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setTableView(std::move(table));
}

void TableViewController::viewWillAppear(bool animated) {
    // Does nothing when clearing is turned off or no table is installed.
    if (!clearsSelection_ || !tableView_) return;
    if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRowAtIndexPath(*selected, animated);
}

}  // namespace ui
