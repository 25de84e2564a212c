/*
 * Declares the settings screen and the cell for its rows. The screen is a table controller that
 * also receives alert taps, and it is registered under the "Main" storyboard with the
 * "PersonSettingVC" identifier. Its rows read their captions and image names from two string
 * lists. A private helper pushes another screen by storyboard and identifier.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace base {
class NotificationCenter;
}
namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// A row of the settings list ("settingItemCell"): icon, caption and a layout view nothing reads.
class PersonSettingItemCell : public ui::TableViewCell {
public:
    // The default reuse identifier, so a cell made with no arguments matches the one the table
    // dequeues.
    static constexpr const char* kIdentifier = "settingItemCell";
    explicit PersonSettingItemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   const std::string& reuseIdentifier = kIdentifier);
    ~PersonSettingItemCell() override;

    std::shared_ptr<ui::ImageView> itemImage;
    std::shared_ptr<ui::Label> itemLabel;
    std::shared_ptr<ui::View> itemView;

    const char* typeName() const override { return "PersonSettingItemCell"; }
};

// The settings list ("Main" / "PersonSettingVC"): seven entries and, while someone is signed
// in, the logout row. When it disappears it tells the centres whether a logout happened.
class PersonSettingVC : public ui::TableViewController, public ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "PersonSettingVC";
    // The tag value 100 marks the logout alert, so clickedButtonAtIndex can tell it apart from any
    // other alert this delegate receives.
    static constexpr long kLogoutAlertTag = 100;

    PersonSettingVC();
    ~PersonSettingVC() override;

    std::vector<std::string> settingItemTitle;
    std::vector<std::string> settingItemImg;
    bool isLogined = false;
    bool needRefreshPersonCenter = false;
    // A raw pointer that is null until something assigns it.
    base::NotificationCenter* notification = nullptr;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // Every row is 44 pt tall, whatever its section or content.
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    void btnEventReturn();
    void goToAppStore();
    void showClearCache();
    void logout();

    const char* typeName() const override { return "PersonSettingVC"; }

private:
    // Opens a screen by storyboard and identifier; hidesBottomBar says whether the tab bar is
    // hidden while that screen is shown.
    void pushNamed(const std::string& storyboard, const std::string& identifier, bool hidesBottomBar);
    // Holding the alert in a member keeps it alive after the method that shows it returns.
    std::shared_ptr<ui::AlertView> logoutAlert_;
};
