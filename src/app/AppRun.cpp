#include "app/AppRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/MengBanViewController.h"
#include "app/ZPTabBarController.h"
#include "app/ZPWelcomeVC.h"
#include "model/ServiceAddress.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Device.h"
#include "platform/ui/HostOptions.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/ui/SdlWindow.h"
#include "platform/ui/Window.h"

namespace app {
namespace {

std::shared_ptr<ui::ViewController> appRunRoot() {
    ui::Window* window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// Runs the loop until the splash picture has gone (it fades out within four seconds).
void appRunWaitForSplash(ui::ScreenshotTour& tour) {
    auto delegate = AppDelegate::shared();
    auto& loop = base::RunLoop::main();
    auto& clock = base::Clock::shared();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (delegate && delegate->splashView() && std::chrono::steady_clock::now() < deadline) {
        const double wait = std::max(loop.nextFireDate() - clock.now(), 0.001);
        if (clock.isManual()) {
            loop.advance(wait);
        } else {
            loop.runOnce(std::min(wait, 0.25));
        }
    }
    tour.settle();
}

}  // namespace

void addTourSteps(ui::ScreenshotTour& tour) {
    using Stage = ui::ScreenshotTour::Stage;
    // The welcome pages' last page, with its start button.
    tour.addStep(
        "welcome",
        [](ui::ScreenshotTour& t) {
            appRunWaitForSplash(t);
            auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot());
            if (!welcome) return false;
            const auto& scroll = welcome->scrollView();
            scroll->setContentOffset({scroll->contentSize().width - scroll->bounds().width(), 0});
            return true;
        },
        Stage::BeforeTabs);
    // Start: the tab bar with the guide overlay of a first installation.
    tour.addStep(
        "guide",
        [](ui::ScreenshotTour& t) {
            if (auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot())) {
                t.tapView(*welcome->startButton());
                t.settle();
            }
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            return tabs && tabs->vcMengBan();
        },
        Stage::BeforeTabs);
    // A tap takes the guide away.
    tour.addStep(
        "guide-dismissed",
        [](ui::ScreenshotTour& t) {
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            if (tabs && tabs->vcMengBan()) t.tapView(*tabs->vcMengBan()->view());
            return false;
        },
        Stage::BeforeTabs);
    tour.setAfterEachTab([](ui::ScreenshotTour&, size_t) {
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        if (!tabs) return;
        if (tabs->presentedViewController()) tabs->dismissViewControllerAnimated(false);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
        if (nav && nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
    });
}

int runApplication(const std::vector<std::string>& arguments) {
    base::RunLoop::bindMainThread();
    auto& settings = base::Settings::shared();
    std::string error;
    const auto options = ui::HostOptions::parse(arguments, settings, &error);
    if (!options) {
        std::fprintf(stderr, "zgbcomics: %s\n%s", error.c_str(), ui::HostOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(ui::HostOptions::usage(), stdout);
        return 0;
    }
    if (auto problem = ServiceAddress::configurationError()) {
        std::fprintf(stderr, "zgbcomics: %s\n", problem->c_str());
        return 2;
    }

    const auto screen = settings.screen();
    const gfx::Size points{screen.width, screen.height};
    ui::Keyboard::shared().setScreenSize(points);
    std::printf("zgbcomics: service %s, data %s\n", ServiceAddress::baseAddress().c_str(), settings.dataRoot().c_str());

    auto mode = options->resolvedMode(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    std::shared_ptr<ui::SdlWindow> window;
    if (mode == ui::HostOptions::Mode::Window) {
        window = ui::SdlWindow::open({ui::Device::bundleDisplayName(), points, options->windowScale, false}, &error);
        if (!window) {
            if (options->mode == ui::HostOptions::Mode::Window) {
                std::fprintf(stderr, "zgbcomics: %s\n", error.c_str());
                return 1;
            }
            std::fprintf(stderr, "zgbcomics: %s; running headless\n", error.c_str());
        }
    }
    std::fflush(stdout);

    registerAllScreens();
    ui::Application::shared().launch(std::make_shared<AppDelegate>(), nlohmann::json::object());

    if (window) {
        ui::DesktopHost host(points, window, window);
        return host.run();
    }

    ui::DesktopHost host(points, nullptr, nullptr);
    ui::ScreenshotTour tour(host, options->screenshots, screen.scale);
    addTourSteps(tour);
    const bool ok = tour.run(&error);
    host.finish();
    if (!ok) {
        std::fprintf(stderr, "zgbcomics: %s\n", error.c_str());
        return 1;
    }
    std::printf("zgbcomics: %zu screenshots in %s\n", tour.written().size(), options->screenshots.c_str());
    for (const auto& file : tour.written()) std::printf("  %s\n", file.filename().c_str());
    return 0;
}

}  // namespace app
