#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

struct BlackListData;
namespace ui {
class Button;
class ImageView;
class Label;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// A black-list row (the interface file "BlackListTableViewCell"): avatar with a button over it,
// name, gender and a remove button; both buttons carry the row index as their tag.
class BlackListTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "BlackListTableViewCell";
    static constexpr double kHeight = 64;

    explicit BlackListTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    const std::string& reuseIdentifier = kIdentifier);
    ~BlackListTableViewCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "BlackListTableViewCell"; }

    std::shared_ptr<ui::ImageView> imgAuthor;
    std::shared_ptr<ui::Button> btnAuthor;
    std::shared_ptr<ui::Label> labName;
    std::shared_ptr<ui::ImageView> imgSex;
    std::shared_ptr<ui::Button> btnRemove;
};

// The signed-in user's black list, a page at a time (plain construction; the settings list
// pushes it; one page on its way at a time, a pull-down supersedes what was loading, an empty
// or failed page is asked again). A row opens its user or, after "是否确认移除", takes the user off the list.
class BlackListTableViewController : public ui::TableViewController, public ui::AlertViewDelegate {
public:
    BlackListTableViewController();
    ~BlackListTableViewController() override;

    std::vector<std::shared_ptr<BlackListData>> arrayList;
    std::shared_ptr<ui::ImageView> imgBackgroud;
    // The page the next pull-up asks for: one past the last page that brought rows.
    int64_t iPageNO() const { return paging_.page(); }

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void refreshPullDown();
    void refreshPullUp();
    void btnEventRemove(ui::Button& sender);
    void btnOtherPerson(ui::Button& sender);
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    const char* typeName() const override { return "BlackListTableViewController"; }

private:
    std::shared_ptr<BlackListTableViewController> self();
    void showNotice(const std::string& text);
    void removeRecord(const std::shared_ptr<BlackListData>& record);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    ui::ListPaging paging_;
};
