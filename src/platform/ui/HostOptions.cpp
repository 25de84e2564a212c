/*
 * Builds HostOptions from the settings first and then the command-line arguments, so arguments
 * override settings. An unusable setting logs a line and keeps its default, while an unusable
 * argument makes parse return nullopt with the reason in `error`. resolvedMode settles Auto later
 * from the display values the caller passes in.
 */
#include "platform/ui/HostOptions.h"

#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace ui {

std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& arguments, const base::Settings& settings,
                                              std::string* error) {
    auto fail = [error](std::string message) -> std::optional<HostOptions> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    HostOptions options;

    // Any value other than the three known ones logs and leaves Mode::Auto.
    const std::string mode = settings.string("displayMode", "auto");
    if (mode == "window") {
        options.mode = Mode::Window;
    } else if (mode == "headless") {
        options.mode = Mode::Headless;
    } else if (mode != "auto") {
        base::Log::line("settings: displayMode must be auto, window or headless; using auto");
    }
    // Only 1 or 2 are taken; e.g. 3 logs and keeps 1.
    const int64_t scale = settings.integer("windowScale", 1);
    if (scale == 1 || scale == 2) {
        options.windowScale = static_cast<int>(scale);
    } else {
        base::Log::line("settings: windowScale must be 1 or 2; using 1");
    }
    const std::string folder = settings.string("screenshotsFolder");
    // An empty setting means the screenshots folder under the data root.
    options.screenshots = folder.empty() ? settings.dataRoot() / "screenshots" : std::filesystem::path(folder);

    // Arguments apply in order, so the last wins: "--screenshots out --window" ends in Window mode
    // while keeping the folder.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--window") {
            options.mode = Mode::Window;
        } else if (a == "--headless") {
            options.mode = Mode::Headless;
        } else if (a == "--screenshots") {
            // A missing or empty folder value fails instead of being taken as a folder.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return fail("--screenshots needs a folder");
            options.screenshots = arguments[++i];
            options.mode = Mode::Headless;
        } else if (a == "--help" || a == "-h") {
            // Parsing continues after --help, so a later unknown argument still fails.
            options.help = true;
        } else {
            return fail("unknown argument: " + a);
        }
    }
    return options;
}

HostOptions::Mode HostOptions::resolvedMode(const char* display, const char* waylandDisplay) const {
    if (mode != Mode::Auto) return mode;
    // A variable counts only when set and non-empty; both null or empty give Headless.
    const bool hasDisplay = (display && *display) || (waylandDisplay && *waylandDisplay);
    return hasDisplay ? Mode::Window : Mode::Headless;
}

const char* HostOptions::usage() {
    return "usage: zgbcomics [--window | --headless] [--screenshots DIR]\n"
           "  --window            open a desktop window\n"
           "  --headless          no window: write screenshots of the main screens and exit\n"
           "  --screenshots DIR   where the headless run writes its PNGs (implies --headless)\n"
           "Without either, a window opens when $DISPLAY or $WAYLAND_DISPLAY is set.\n"
           "Settings: $ZGB_SETTINGS or ~/.config/zgbcomics/settings.json, and ZGB_* variables\n"
           "(serviceBaseAddress, dataRoot, screenWidth, screenHeight, screenScale 1, 2 or 3,\n"
           "windowScale 1 or 2, displayMode, screenshotsFolder); see README.md.\n";
}

}  // namespace ui
