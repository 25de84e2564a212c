#pragma once
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a table of the screen's size, with the screen as the table's data
// source and delegate. Subclasses answer the table's questions (no rows by default). When
// the screen comes back into view, the row selected before is deselected, animated.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
    ~TableViewController() override;

    TableViewStyle tableViewStyle() const { return style_; }
    // The screen's table (loads the view first).
    std::shared_ptr<TableView> tableView();
    // Becomes the view, with this screen as its data source and delegate.
    void setTableView(std::shared_ptr<TableView> tableView);
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void loadView() override;
    // Subclasses that override it call this one too.
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(TableView& tableView, long section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override {
        return nullptr;
    }

    const char* typeName() const override { return "TableViewController"; }

private:
    TableViewStyle style_;
    std::shared_ptr<TableView> tableView_;
    bool clearsSelection_ = true;
};

}  // namespace ui
