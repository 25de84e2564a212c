/*
 * Answers screen, device and bundle questions for the UI layer. The screen, the configured
 * machine, the system version and the bundle texts are read from base::Settings::shared() on each
 * call, so nothing is kept here. compareVersions walks two dotted texts in step: each call of the
 * local helper takes one part off its text, and systemVersionAtLeast is built on that comparison.
 */
#include "platform/ui/Device.h"

#include <algorithm>
#include <sys/utsname.h>

#include "platform/base/Settings.h"

namespace ui {
namespace {

// Next dotted part of a version text as a number (0 when it is not one); advances `text`.
long long deviceNextVersionPart(std::string_view& text) {
    // With no dot the whole rest is the part and `text` becomes empty, which is how the caller's
    // loop ends; "10.1" gives 10 and leaves "1", then 1 and leaves "".
    const size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    long long value = 0;
    for (char c : part) {
        // A non-digit anywhere makes the whole part 0, even after digits: "3b" gives 0.
        if (c < '0' || c > '9') return 0;
        if (value > 1'000'000'000) return value;  // absurdly long parts compare as huge
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

gfx::Rect Device::screenBounds() {
    const auto screen = base::Settings::shared().screen();
    return {0, 0, screen.width, screen.height};
}

double Device::screenScale() { return base::Settings::shared().screen().scale; }

gfx::Rect Device::applicationFrame() {
    const gfx::Rect b = screenBounds();
    // For a 320 × 568 profile this is (0, 20, 320, 548).
    return {0, kStatusBarHeight, b.width(), b.height() - kStatusBarHeight};
}

double Device::screenLongSide() {
    const gfx::Rect b = screenBounds();
    return std::max(b.width(), b.height());
}

std::string Device::machine() {
    auto configured = base::Settings::shared().string("machine");
    if (!configured.empty()) return configured;
    struct utsname info {};
    // A failing uname gives the text "unknown", never an empty machine.
    if (uname(&info) != 0) return "unknown";
    return info.machine;
}

std::string Device::systemVersion() { return base::Settings::shared().systemVersion(); }

int Device::compareVersions(std::string_view a, std::string_view b) {
    // A text that has run out yields parts of 0, so "8" vs "8.0" compares 8 with 8, then 0 with 0,
    // and returns 0, while "8" vs "8.1" ends with 0 < 1 and returns -1.
    while (!a.empty() || !b.empty()) {
        const long long x = deviceNextVersionPart(a);
        const long long y = deviceNextVersionPart(b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool Device::systemVersionAtLeast(std::string_view version) {
    return compareVersions(systemVersion(), version) >= 0;
}

std::string Device::bundleShortVersion() { return base::Settings::shared().shortVersion(); }
std::string Device::bundleVersion() { return base::Settings::shared().build(); }
std::string Device::bundleDisplayName() { return base::Settings::shared().displayName(); }

}  // namespace ui
