/*
 * Small helpers for the sticker screens: the once-per-version tip check forwards to
 * ShowMaskRecord, stored paths are checked and resolved before decoding, and tip overlays are
 * removed after their tap.
 */
#include "stickers/picker/StickerTip.h"

#include <nlohmann/json.hpp>

#include "kit/ShowMaskRecord.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/FileImage.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "stickers/store/StickerPaths.h"
#include "stickers/store/ZPImageHandler.h"

std::string StickerTip::versionText() { return ShowMaskRecord::versionText(); }

bool StickerTip::shouldShowOnce(std::string_view entry) { return ShowMaskRecord::shouldShowOnce(entry); }

bool StickerTip::isSavedPath(const std::optional<std::string>& relative) {
    // Only a non-empty path that is not the failed-save marker counts as saved.
    return relative && !relative->empty() && *relative != ZPImageHandler::kSaveFailed;
}

void StickerTip::loadStoredPicture(const std::optional<std::string>& relative,
                                   std::function<void(const gfx::Image&)> completion) {
    // Empty paths, the failed-save marker and paths StickerPaths cannot resolve all end in an
    // empty picture.
    auto file = isSavedPath(relative) ? StickerPaths::resolveStoredPath(*relative) : std::nullopt;
    if (!file) {
        // Still in a later turn, as a picture would come.
        base::RunLoop::main().post([completion = std::move(completion)] {
            if (completion) completion({});
        });
        return;
    }
    ui::loadFilePicture(*file, std::move(completion));
}

void StickerTip::removeTappedView(ui::GestureRecognizer& recognizer) {
    auto* view = recognizer.view();
    if (!view) return;
    // Held weakly, so a view already released by then is skipped.
    std::weak_ptr<ui::View> weak = view->weak_from_this();
    base::RunLoop::main().post([weak] {
        if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
}
