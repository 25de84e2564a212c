/*
 * Offers two signed-in actions: start the comic camera flow or write a post. viewDidLoad builds
 * two identical accent buttons through one local helper, and each calls an action method through a
 * member pointer. Both actions first check for a current user and push the login screen when there
 * is none.
 */
#include "publish/SelectCreateWayVC.h"

#include "editor/CameraNavigationC.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "publish/ShareUploadVC.h"

void SelectCreateWayVC::viewDidLoad() {
    auto me = std::static_pointer_cast<SelectCreateWayVC>(shared_from_this());
    view()->setBackgroundColor(gfx::Color::white());
    const gfx::Size screen = ui::Device::screenSize();
    // Every button is 50 pt high and inset 40 pt on each side, and is tied to its action by a
    // member pointer captured in the handler.
    auto button = [&](double y, const char* title, void (SelectCreateWayVC::*action)(), const char* name) {
        auto b = std::make_shared<ui::Button>(gfx::Rect(40, y, screen.width - 80, 50));
        b->setTitle(title, ui::ControlStateNormal);
        b->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        b->titleLabel()->setFont(gfx::Font::system(16));
        b->setBackgroundColor(gfx::Color::fromRGB255(247, 114, 110));
        b->layer()->setCornerRadius(5);
        b->addTarget(ui::ControlEventTouchUpInside,
                     base::weakly(me, [action](SelectCreateWayVC& s, ui::Control&) { (s.*action)(); }), name);
        view()->addSubview(b);
        return b;
    };
    // The buttons sit around mid-screen with a 40 pt gap: with H = 667 they start at y 263.5 and
    // 353.5.
    vidoraCreateBtn = button(screen.height / 2 - 70, "创作漫画", &SelectCreateWayVC::vidoraCreateAction, "vidoraCreateAction:");
    shareCreateBtn = button(screen.height / 2 + 20, "发布帖子", &SelectCreateWayVC::shareCreateAction, "shareCreateAction:");
}

void SelectCreateWayVC::pushLogin() {
    // The login screen is looked up by name; if it or the navigation controller is missing, the
    // method only logs.
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
    auto nav = navigationController();
    if (!login || !nav) {
        base::Log::line("SelectCreateWayVC: no login screen");
        return;
    }
    nav->pushViewController(login, true);
}

void SelectCreateWayVC::vidoraCreateAction() {
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    auto container = ui::ScreenRegistry::shared().make("Camera", "CameraContainerVC");
    if (!container) {
        base::Log::line("SelectCreateWayVC: no camera flow");
        return;
    }
    // The camera container comes from the "Camera" storyboard and is presented wrapped in
    // CameraNavigationC.
    presentViewController(std::make_shared<CameraNavigationC>(container), true);
}

void SelectCreateWayVC::shareCreateAction() {
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    // In a navigation controller of its own, so its topic button can push the chooser.
    presentViewController(std::make_shared<ui::NavigationController>(std::make_shared<ShareUploadVC>()), true);
}
