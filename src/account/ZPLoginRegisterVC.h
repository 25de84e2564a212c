#pragma once
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace base {
class NotificationCenter;
}
namespace ui {
class Button;
class ImageView;
}  // namespace ui

class ZPLoginTVC;
class ZPRegisterTVC;

// The first-generation login container ("Main" / "sbLoginRegisterVC"): the account login
// table and the e-mail registration form side by side in a paged scroll view, two tabs and a
// triangle marker that follows the page. Screens that keep the older login gate push it.
class ZPLoginRegisterVC : public ui::ViewController, public ui::ScrollViewDelegate, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "sbLoginRegisterVC";
    static constexpr const char* kPortraitSegue = "seguePortrait";
    static constexpr double kHeaderHeight = 108;
    static constexpr double kTabAnimation = 0.3;

    ZPLoginRegisterVC();
    ~ZPLoginRegisterVC() override;

    const std::shared_ptr<ZPLoginTVC>& myLoginTVC() const { return myLoginTVC_; }
    const std::shared_ptr<ZPRegisterTVC>& myRegisterTVC() const { return myRegisterTVC_; }
    const std::shared_ptr<ui::View>& myHeaderView() const { return myHeaderView_; }
    const std::shared_ptr<ui::ScrollView>& myCententScroll() const { return myCententScroll_; }
    const std::shared_ptr<ui::Button>& myBackBtn() const { return myBackBtn_; }
    const std::shared_ptr<ui::Button>& myViewLoginBtn() const { return myViewLoginBtn_; }
    const std::shared_ptr<ui::Button>& myViewRegBtn() const { return myViewRegBtn_; }
    const std::shared_ptr<ui::ImageView>& myTriangleIV() const { return myTriangleIV_; }
    bool isUpdateTrianglePosition() const { return isUpdateTrianglePosition_; }
    gfx::Point myTriangleCenter() const { return myTriangleCenter_; }

    void displayContentController(const std::shared_ptr<ui::ViewController>& page);
    void clickLoginBtn();
    void clickRegisterBtn();
    void clickBackBtn();
    // Back without a notification, after a login or registration.
    void backToBefore();
    // Remembers the marker before a picker or the avatar chooser covers the container.
    void changeMyTrianglePosition();
    void closeSubViewTextFields();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    // Named input "aboutUsTVC" (a std::weak_ptr<ui::ViewController>).
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // The older "more" page that opened this container; kept, never read.
    std::weak_ptr<ui::ViewController> aboutUsTVC;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    const char* typeName() const override { return "ZPLoginRegisterVC"; }

private:
    void leave(bool animated);
    void placeTriangle(double offsetX);

    std::shared_ptr<ZPLoginTVC> myLoginTVC_;
    std::shared_ptr<ZPRegisterTVC> myRegisterTVC_;
    std::shared_ptr<ui::View> myHeaderView_;
    std::shared_ptr<ui::ScrollView> myCententScroll_;
    std::shared_ptr<ui::Button> myBackBtn_, myViewLoginBtn_, myViewRegBtn_;
    std::shared_ptr<ui::ImageView> myTriangleIV_;
    bool isUpdateTrianglePosition_ = false;
    gfx::Point myTriangleCenter_;
    base::NotificationCenter* notification_ = nullptr;
};
