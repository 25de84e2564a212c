/*
 * Declares the login page as a grouped table controller that also handles gestures and QQ
 * authorization callbacks, so a single object receives table, tap and QQ events. Its getters
 * return the shared text fields, buttons and QQ authorizer, so other code can reach the same
 * controls the page builds. Each platform login starts in a handle method. The WeChat and Weibo
 * logins resume in continue methods that take a notification, and QQ resumes in the two delegate
 * overrides.
 */
#pragma once
#include <memory>
#include <string>

#include "model/ZPPersonLoginInfo.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/QQLogin.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "service/ZPPersonUtil.h"

namespace ui {
// Only declared here, because the header holds buttons through shared pointers alone.
class Button;
}

// Only declared, because the page keeps a plain pointer to it.
class AppState;

// The first page of the earlier login container ("Main" / "sbLoginTVC"): account and password
// in a one-section table, the login button, WeChat, Weibo and QQ, and the user agreement.
// A login closes the container; a platform login with an unfinished profile opens the
// profile editor over it.
class ZPLoginTVC : public ui::TableViewController, public ui::GestureRecognizerDelegate, public ext::QQAuthDelegate {
public:
    static constexpr const char* kIdentifier = "sbLoginTVC";
    // The register page shows this same notice when its login after registering fails to connect.
    static constexpr const char* kNetworkNotice = "加载失败，请检查网络！";

    ZPLoginTVC();
    ~ZPLoginTVC() override;

    const std::shared_ptr<ui::TextField>& myUserNameTF() const { return myUserNameTF_; }
    const std::shared_ptr<ui::TextField>& myPasswordTF() const { return myPasswordTF_; }
    const std::shared_ptr<ui::Button>& myLoginBtn() const { return myLoginBtn_; }
    const std::shared_ptr<ui::Button>& wechatBtn() const { return wechatBtn_; }
    const std::shared_ptr<ui::Button>& sinaBtn() const { return sinaBtn_; }
    const std::shared_ptr<ui::Button>& qqBtn() const { return qqBtn_; }
    const std::shared_ptr<ext::QQAuth>& tencentOAuth() const { return tencentOAuth_; }
    AppState* myApp() const { return myApp_; }
    const std::shared_ptr<ZPPersonLoginInfo>& myLoginInfo() const { return myLoginInfo_; }

    void myTextEndEdit(ui::TextField& field);
    void clickLoginBtn();
    void protocolBtn();
    void showToast(const std::string& text);
    void exitCurrentVC();
    void goToEditPersonInfo();
    void netReturnError();
    void closeAllTextFeild();

    // ---- login through the platforms
    void handleWeiXinLogin();
    void handleSinaLogin();
    void handleQQLogin();
    // Takes the notification that carries the platform's answer, so the Weibo and WeChat flows
    // finish on whatever posts it rather than on a direct callback.
    void continueWeiXinLogin(const base::Notification& notification);
    void continueWeiboLogin(const base::Notification& notification);
    void weiXinLoginProvider(const std::string& openid);
    // Overrides from the QQ authorization delegate: one for a finished authorization, one for a
    // failed or cancelled one.
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;

    // ---- table
    long numberOfRowsInSection(ui::TableView& tableView, long section) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // A height of 0.1 rather than 0 keeps the grouped header visually absent.
    double heightForHeaderInSection(ui::TableView& tableView, long section) override { return 0.1; }
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 50; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const char* typeName() const override { return "ZPLoginTVC"; }

private:
    std::shared_ptr<ZPLoginTVC> self();
    void loginResult(const ZPPersonUtil::LoginResult& result);
    void providerLoggedIn(const std::shared_ptr<ZPPersonLoginInfo>& info);
    void buildFooter();

    std::shared_ptr<ui::TextField> myUserNameTF_, myPasswordTF_;
    std::shared_ptr<ui::Button> myLoginBtn_, wechatBtn_, sinaBtn_, qqBtn_, protocolBtn_;
    // Holds one cell for each of the two rows.
    std::shared_ptr<ui::TableViewCell> cells_[2];
    std::shared_ptr<ext::QQAuth> tencentOAuth_;
    // Does not own the object it points to and stays null until something assigns it.
    AppState* myApp_ = nullptr;
    std::shared_ptr<ZPPersonLoginInfo> myLoginInfo_;
    // Tokens for the Weibo and WeChat notification observers, kept so the registrations can be
    // matched to this page.
    base::ObserverToken sinaObserver_, weiXinObserver_;
};
