// Process entry: the app in a desktop window when a display exists, else a headless run
// that writes screenshots of the main screens and exits.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/PlaceholderRoot.h"
#include "model/ServiceAddress.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Device.h"
#include "platform/ui/HostOptions.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/ui/SdlWindow.h"

int main(int argc, char** argv) {
    base::RunLoop::bindMainThread();
    auto& settings = base::Settings::shared();
    std::string error;
    const auto options = ui::HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), settings, &error);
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

    // The placeholder root stands in for the application shell until it lands.
    ui::Application::shared().launch(placeholder::makeApplicationDelegate(), nlohmann::json::object());

    if (window) {
        ui::DesktopHost host(points, window, window);
        return host.run();
    }

    ui::DesktopHost host(points, nullptr, nullptr);
    ui::ScreenshotTour tour(host, options->screenshots, screen.scale);
    placeholder::addTourSteps(tour);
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
