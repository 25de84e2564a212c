#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Settings;
}

namespace ui {

// How the process shows the app: from the command line, else the settings.
//
//   --window            a desktop window (fails when none can be opened)
//   --headless          no window: write screenshots and exit
//   --screenshots DIR   where the headless run writes (implies --headless)
//   --help
//
// Settings (file or environment, see base::Settings):
//   displayMode        "auto" (default: a window when $DISPLAY or $WAYLAND_DISPLAY is set,
//                      else headless), "window" or "headless"     ZGB_DISPLAY_MODE
//   windowScale        1 (default) or 2: desktop units per point   ZGB_WINDOW_SCALE
//   screenshotsFolder  default <dataRoot>/screenshots              ZGB_SCREENSHOTS_FOLDER
struct HostOptions {
    enum class Mode { Auto, Window, Headless };

    Mode mode = Mode::Auto;
    std::filesystem::path screenshots;
    int windowScale = 1;
    bool help = false;

    // nullopt with the reason for arguments that cannot be used. Settings values that cannot
    // be used fall back to their defaults with a log line.
    static std::optional<HostOptions> parse(const std::vector<std::string>& arguments, const base::Settings& settings,
                                            std::string* error);
    // Auto becomes a window when a display is named (non-empty), else headless.
    Mode resolvedMode(const char* display, const char* waylandDisplay) const;
    static const char* usage();
};

}  // namespace ui
