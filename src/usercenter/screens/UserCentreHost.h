#pragma once
#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "posts/ThemeDetailCellHost.h"

class ThemeDetailCell;
struct VidoraAndShareData;

// What the own and the other users' centres share: a table of two sections (the profile
// header in section 0, the posts as shared post rows in section 1) whose rows carry the post
// row actions. The table is the screen's view, as on a table screen; a row tap in section 1
// opens the post's detail, and a tap on a row's author opens nothing (every row's author is
// the centre's own user).
class UserCentreHost : public ThemeDetailCellHost, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr long kPostSection = 1;
    static constexpr double kSectionHeaderHeight = 0.01;

    UserCentreHost();
    ~UserCentreHost() override;

    // The screen's table (loads the view first).
    std::shared_ptr<ui::TableView> tableView();

    void loadView() override;
    // Deselects the row selected before, as a table screen does (call it from overrides).
    void viewWillAppear(bool animated) override;

    // ---- host hooks
    ui::TableView* postTable() override { return tableView_.get(); }
    long postSection() const override { return kPostSection; }
    void tapAuthorAction(TapAuthor&) override {}

    // ---- table
    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    double heightForHeaderInSection(ui::TableView&, long) override { return kSectionHeaderHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    // A post row is known by its post's number: a reload keeps the post read in place.
    std::string identityForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Section 1 opens the post's detail; the header row only deselects.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The post row of the shown post at `row`: dequeued, else made from the row's interface
    // file, with this centre as its host and no highlight. Null past the list.
    std::shared_ptr<ThemeDetailCell> postRowCell(ui::TableView& tableView, long row);
    double postRowHeight(ui::TableView& tableView, long row);
    std::shared_ptr<VidoraAndShareData> shownPostAt(long row);

private:
    std::shared_ptr<ui::TableView> tableView_;
};
