/*
 * Declares a table screen that is also the delegate for the portrait chooser, the feedback form
 * and its own alerts, so those screens report back into it through the overridden callbacks. Its
 * row count follows imageArr and every row has the same height. The header and logout views are
 * created and kept in the listed fields. The alert it shows is kept in alert_.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"
#include "usercenter/ZPChoosePortraitProtocol.h"
#include "usercenter/screens/ZPContactUs.h"

struct ZPPersonLoginInfo;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// The earlier generation's "more" page ("Main" / "ZPAboutUsTableViewController"; nothing in
// the app opens it): the signed-in user's header or a login prompt, the entries (own works
// while signed in, rating, push status, feedback, about, agreement) and a logout that waits
// for the service.
class ZPAboutUsTableViewController : public ui::TableViewController,
                                     public ZPChoosePortraitProtocol,
                                     public ZPContactUsProtocol,
                                     public ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPAboutUsTableViewController";
    // Tag given to the logout alert, so clickedButtonAtIndex can tell it apart from any other
    // alert that reports to this delegate.
    static constexpr long kLogoutAlertTag = 1;

    ZPAboutUsTableViewController();
    ~ZPAboutUsTableViewController() override;

    // Shared with the caller rather than copied, so edits made elsewhere through the same pointer
    // show up here.
    std::shared_ptr<ZPPersonLoginInfo> loginInfo;
    std::vector<std::string> titleArr;
    std::vector<std::string> imageArr;
    // Signed-in state that decides between the user's header and the login prompt.
    bool isLogined = false;
    std::shared_ptr<ui::ImageView> myPortraitIV;
    std::shared_ptr<ui::Label> myPersonNameLab;
    std::shared_ptr<ui::ImageView> myPersonGenderIV;
    std::shared_ptr<ui::Button> myEditInfoBtn;
    std::shared_ptr<ui::View> myLogoutView;
    std::shared_ptr<ui::Button> logoutButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The row count comes from imageArr alone, so titleArr needs at least as many entries for each
    // row to have a title.
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(imageArr.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // Every row is 55 pt, whatever it holds.
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    void initUI();
    void initData();
    void goToAppStore();
    void clickJumpToLogin();
    void jumpToVidora();
    void clickLogout();
    void tipUserFeedbackSuccess() override;
    void changeCurrentPortrait(int64_t number) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    const char* typeName() const override { return "ZPAboutUsTableViewController"; }

private:
    // Gets a shared pointer to this controller for weak captures and delegate registration; this
    // needs the controller to be owned by a std::shared_ptr.
    std::shared_ptr<ZPAboutUsTableViewController> self();
    // Receives the service's answer to the logout request.
    void logoutAnswered(const std::string& answer);
    void setTabBarHidden(bool hidden);
    // Holds the alert while it is shown, because the delegate pointers it is given are weak.
    std::shared_ptr<ui::AlertView> alert_;
};
