#pragma once
#include <string>
#include <string_view>

#include "platform/gfx/Geometry.h"

namespace ui {

// Facts about the device, the screen and the application bundle. Screen values are read
// from base::Settings at every call (tests switch profiles between 320 × 568, 375 × 667
// and 414 × 736); the bundle's versions and name come from Settings too.
class Device {
public:
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kNavigationBarHeight = 44;
    static constexpr double kTabBarHeight = 49;

    enum class Idiom { Phone, Pad };

    // ---- screen
    // (0, 0, width, height) in points.
    static gfx::Rect screenBounds();
    static gfx::Size screenSize() { return screenBounds().size; }
    // Pixels per point.
    static double screenScale();
    // The screen below the status bar: (0, 20, width, height − 20).
    static gfx::Rect applicationFrame();
    // The longer side of the screen (568, 667, 736 ...): screens choose small-screen
    // layouts by it.
    static double screenLongSide();

    // ---- device
    static Idiom userInterfaceIdiom() { return Idiom::Phone; }
    // The hardware identifier: the setting "machine" when set (a phone's "iPhone5,2" for
    // screens that tell models apart), else the machine field of uname ("x86_64").
    static std::string machine();
    static std::string systemVersion();
    // Compares dotted version texts numerically, part by part ("9.0" vs "8.0" → 1,
    // "8" vs "8.0" → 0, "10.1" vs "9.3" → 1); parts that are not numbers count as 0.
    static int compareVersions(std::string_view a, std::string_view b);
    // systemVersion() >= version.
    static bool systemVersionAtLeast(std::string_view version);

    // ---- bundle
    static std::string bundleShortVersion();
    static std::string bundleVersion();  // the build
    static std::string bundleDisplayName();
};

}  // namespace ui
