#pragma once
#include <memory>
#include <string>

#include "model/ZPPersonLoginInfo.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/QQLogin.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "service/ZPPersonUtil.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class AppState;

// The login page (interface file "LoginNewVC"): phone number and password, WeChat, Weibo and
// QQ, and the ways to registration, password reset and the user agreement. A screen whose
// action needs a user pushes it (hiding the tab bar); it leaves through its close button or
// after a login, and the rest of the app learns of the login from the app-wide state and
// "personCenterNotification".
class LoginNewVC : public ui::ViewController, public ui::TextFieldDelegate, public ext::QQAuthDelegate {
public:
    static constexpr const char* kInterfaceFile = "LoginNewVC";
    // The interface file's constants and what a small screen makes of them.
    struct Constraints {
        double loginAndPassHeight = 110;
        double phoneImageHeight = 22;
        double passImageHeight = 22;
        double phTextFieldHeight = 16;
        double psTextFieldHeight = 16;
    };
    // 100, 18, 15, 12, 9 on a screen whose longer side is below 568 points.
    static Constraints smallScreenConstraints();

    LoginNewVC();
    ~LoginNewVC() override;

    // ---- controls
    const std::shared_ptr<ui::Button>& closeLoginBtn() const { return closeLoginBtn_; }
    const std::shared_ptr<ui::TextField>& phoneNumTextField() const { return phoneNumTextField_; }
    const std::shared_ptr<ui::TextField>& passWordTextField() const { return passWordTextField_; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return loginBtn_; }
    const std::shared_ptr<ui::Button>& forgetBtn() const { return forgetBtn_; }
    const std::shared_ptr<ui::Button>& registerBtn() const { return registerBtn_; }
    const std::shared_ptr<ui::Button>& weChatBtn() const { return weChatBtn_; }
    const std::shared_ptr<ui::Button>& sinaBtn() const { return sinaBtn_; }
    const std::shared_ptr<ui::Button>& qqBtn() const { return qqBtn_; }
    const std::shared_ptr<ui::Button>& userAgreeBtn() const { return userAgreeBtn_; }
    const std::shared_ptr<ui::View>& backTextView() const { return backTextView_; }
    const Constraints& constraints() const { return constraints_; }

    // ---- state
    const std::shared_ptr<ext::QQAuth>& tencentOAuth() const { return tencentOAuth_; }
    AppState* myApp() const { return myApp_; }
    const std::shared_ptr<ZPPersonLoginInfo>& myLoginInfo() const { return myLoginInfo_; }

    // ---- actions
    void closeLoginAction();
    void loginAction();
    void forgetPassWordAction();
    void registerAction();
    void userAgreeAction();
    void wechatAction();
    void sinaAction();
    void qqAction();

    // ---- login through the platforms
    void continueWeiXinLogin(const base::Notification& notification);
    void continueWeiboLogin(const base::Notification& notification);
    void weiXinLoginProvider(const std::string& openid);
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override {}
    void tencentDidNotNetWork() override {}

    void showToast(const std::string& text);
    void exitCurrentVC();
    void netReturnError();

    // ---- screen
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange range,
                                       const std::string& replacement) override;

    const char* typeName() const override { return "LoginNewVC"; }

private:
    std::shared_ptr<LoginNewVC> self();
    void loginResult(const ZPPersonUtil::LoginResult& result);
    void providerLoggedIn(const std::shared_ptr<ZPPersonLoginInfo>& info);
    void showNetworkNotice(double tappedAt);
    void applySmallScreenConstraints();
    void layoutForm();

    std::shared_ptr<ui::Button> closeLoginBtn_, loginBtn_, forgetBtn_, registerBtn_;
    std::shared_ptr<ui::Button> weChatBtn_, sinaBtn_, qqBtn_, userAgreeBtn_;
    std::shared_ptr<ui::TextField> phoneNumTextField_, passWordTextField_;
    std::shared_ptr<ui::View> backTextView_, separator_;
    std::shared_ptr<ui::ImageView> logo_, phoneImage_, passImage_;
    std::shared_ptr<ui::Label> otherLoginLabel_;
    Constraints constraints_;

    std::shared_ptr<ext::QQAuth> tencentOAuth_;
    AppState* myApp_ = nullptr;
    std::shared_ptr<ZPPersonLoginInfo> myLoginInfo_;
    base::ObserverToken sinaObserver_, weiXinObserver_;
};
