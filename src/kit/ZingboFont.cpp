/*
 * Keeps six fonts in one static array of slots, one per FontEntry, and fills a slot the first time
 * it is asked for. The first access registers a reset hook that empties every slot, so fonts are
 * built again after a reset. A slot is filled from the labColor595757Size16 label of a
 * ZingboFontViewController made for this purpose. The public getters map type numbers to slots and
 * sizes.
 */
#include "kit/ZingboFont.h"

#include <array>
#include <memory>
#include <optional>

#include "kit/ZingboFontViewController.h"
#include "platform/base/ResetHooks.h"
#include "platform/ui/Label.h"

namespace zingbo_font_detail {

enum FontEntry { kFont16, kFont14, kFont12, kFont18, kSmall14, kMiddle15, kFontEntries };

std::array<std::optional<gfx::Font>, kFontEntries>& fontEntries() {
    static std::array<std::optional<gfx::Font>, kFontEntries> entries;
    // The static initializer runs once, so the reset hook is added once however often the array is
    // reached.
    static const bool hooked = [] {
        base::addResetHook([] { entries.fill(std::nullopt); });
        return true;
    }();
    (void)hooked;
    return entries;
}

// The entry's font, made from the carrier screen's label on first use.
gfx::Font appFont(FontEntry entry, double size) {
    auto& slot = fontEntries()[entry];
    if (!slot) {
        auto carrier = std::make_shared<ZingboFontViewController>();
        // view() is called only for its effect of loading the view. The outlet is read after it,
        // while the carrier is still alive to own the label.
        carrier->view();
        auto label = carrier->labColor595757Size16.lock();
        // The system-font fallback is cached too, so a missing label is not looked up again until
        // a reset.
        slot = label ? label->font().withSize(size) : gfx::Font::system(size);
    }
    return *slot;
}

}  // namespace zingbo_font_detail

gfx::Font getFont(int type) {
    using namespace zingbo_font_detail;
    switch (type) {
    case 1: return appFont(kFont16, 16);
    case 2: return appFont(kFont14, 14);
    case 3: return appFont(kFont12, 12);
    case 4: return appFont(kFont18, 18);
    default: return gfx::Font::system(16);
    }
}

gfx::Font getFontSmall(int type) {
    // kSmall14 has its own slot apart from kFont14, though both are 14 pt.
    return type == 1 ? zingbo_font_detail::appFont(zingbo_font_detail::kSmall14, 14) : gfx::Font::system(14);
}

gfx::Font getFontMiddle(int type) {
    return type == 1 ? zingbo_font_detail::appFont(zingbo_font_detail::kMiddle15, 15) : gfx::Font::system(15);
}
