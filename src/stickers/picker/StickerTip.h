#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"

namespace ui {
class GestureRecognizer;
}

// Small jobs the sticker screens share.
class StickerTip {
public:
    // The one-time tips: the user default "showMask" holds one entry per screen with the
    // version ("<short version>.<build>") its tip was last shown for. True when `entry` differs
    // from the running version; the entry then takes it and the defaults are written at once,
    // so the caller shows its tip once per version and build.
    static bool shouldShowOnce(std::string_view entry);
    // "<short version>.<build>" of the running application.
    static std::string versionText();

    // The picture of a stored shop sticker path (relative to Documents), decoded on a worker and
    // handed to `completion` on the main thread in a later turn; no picture for nothing,
    // "save_failed", a path that leaves Documents, a missing or broken file.
    static void loadStoredPicture(const std::optional<std::string>& relative,
                                  std::function<void(const gfx::Image&)> completion);
    // A stored local path that names a saved file ("save_failed" and empty do not).
    static bool isSavedPath(const std::optional<std::string>& relative);

    // The tip overlays' tap: takes the recognizer's view out of its superview, in a later turn
    // (the recognizer belongs to that view and is still running).
    static void removeTappedView(ui::GestureRecognizer& recognizer);
};
