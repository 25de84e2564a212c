#include "stickers/picker/StickerTip.h"

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "stickers/store/StickerPaths.h"
#include "stickers/store/ZPImageHandler.h"

namespace {
constexpr const char* kShowMaskKey = "showMask";
}

std::string StickerTip::versionText() {
    const auto& settings = base::Settings::shared();
    return settings.shortVersion() + "." + settings.build();
}

bool StickerTip::shouldShowOnce(std::string_view entry) {
    auto& defaults = base::UserDefaults::standard();
    const std::string version = versionText();
    nlohmann::json dictionary = nlohmann::json::object();
    if (auto stored = defaults.dictionaryForKey(kShowMaskKey); stored && stored->is_object()) dictionary = *stored;
    const std::string key(entry);
    if (auto it = dictionary.find(key); it != dictionary.end() && it->is_string() && it->get<std::string>() == version) {
        return false;
    }
    dictionary[key] = version;
    defaults.setObject(kShowMaskKey, dictionary);
    defaults.synchronize();
    return true;
}

bool StickerTip::isSavedPath(const std::optional<std::string>& relative) {
    return relative && !relative->empty() && *relative != ZPImageHandler::kSaveFailed;
}

gfx::Image StickerTip::storedPicture(const std::optional<std::string>& relative) {
    if (!isSavedPath(relative)) return {};
    auto file = StickerPaths::resolveStoredPath(*relative);
    if (!file) return {};
    return gfx::Image::fromFile(*file);
}

void StickerTip::removeTappedView(ui::GestureRecognizer& recognizer) {
    auto* view = recognizer.view();
    if (!view) return;
    std::weak_ptr<ui::View> weak = view->weak_from_this();
    base::RunLoop::main().post([weak] {
        if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
}
