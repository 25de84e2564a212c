/*
 * Sends the user from a topic on to the camera. The topic inputs arrive through setValueForKey.
 * Each time the screen appears it does one of three things: it pops itself when the
 * "backFromCamera" default is set, it pushes the "cameraTool" / "JCameraVC" screen with the stored
 * inputs when the user is signed in, or it pushes the login screen when signed out. The default is
 * cleared on load and again when it is consumed, so a pop happens only when something has set it
 * after this screen loaded. "comeFromTopic" is raised before each push.
 */
#include "topics/ZPEnterJoinTopicVC.h"

#include "model/AppState.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

ZPEnterJoinTopicVC::ZPEnterJoinTopicVC() = default;

ZPEnterJoinTopicVC::~ZPEnterJoinTopicVC() = default;

bool ZPEnterJoinTopicVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "topicDetailVC") {
        // An empty any clears the kept screen and still counts as accepted.
        if (!value.has_value()) return topicDetailVC = nullptr, true;
        const auto* screen = std::any_cast<std::shared_ptr<ui::ViewController>>(&value);
        if (!screen) return false;
        topicDetailVC = *screen;
        return true;
    }
    if (key == "topic_title") {
        std::string title;
        if (!ui::anyValue(value, title)) return false;
        topic_title = title;
        return true;
    }
    // Integer keys fall through to here. A matching key whose value isn't an integer returns
    // false, as does any unknown key.
    int64_t number = 0;
    if (key == "topic_theme_id" && ui::anyValue(value, number)) return topic_theme_id = number, true;
    if (key == "packageId" && ui::anyValue(value, number)) return packageId = number, true;
    return false;
}

void ZPEnterJoinTopicVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::clear());
    base::UserDefaults::standard().setBool(kBackFromCameraKey, false);
}

void ZPEnterJoinTopicVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
}

void ZPEnterJoinTopicVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto& defaults = base::UserDefaults::standard();
    auto nav = navigationController();
    if (defaults.boolForKey(kBackFromCameraKey)) {
        defaults.setBool(kBackFromCameraKey, false);
        if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
        if (nav) nav->popViewControllerIfOnStack(this, true);
        return;
    }
    defaults.setBool(kComeFromTopicKey, true);
    if (!nav) return;
    auto& registry = ui::ScreenRegistry::shared();
    if (AppState::shared().myPersonLoginInfo) {
        auto camera = registry.make("cameraTool", "JCameraVC");
        if (!camera) return;
        // Only inputs that were set are forwarded, so a topic without a packageId reaches the
        // camera with no package.
        if (topic_theme_id) ui::setValueForKey(camera.get(), "topic_theme_id", *topic_theme_id);
        if (topic_title) ui::setValueForKey(camera.get(), "topic_title", *topic_title);
        if (packageId) ui::setValueForKey(camera.get(), "packageId", *packageId);
        nav->pushViewController(camera, false);
    } else if (auto login = registry.make("Main", "sbLoginRegisterVC")) {
        nav->pushViewController(login, true);
    }
}
