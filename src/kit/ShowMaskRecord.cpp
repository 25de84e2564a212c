/*
 * Keeps the per-hint version record in the user defaults. shouldShowOnce reads the stored
 * dictionary, compares one entry with versionText, and writes the whole dictionary back only when
 * they differ.
 */
#include "kit/ShowMaskRecord.h"

#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"

namespace {
constexpr const char* kShowMaskRecordKey = "showMask";
}

std::string ShowMaskRecord::versionText() {
    const auto& settings = base::Settings::shared();
    return settings.shortVersion() + "." + settings.build();
}

bool ShowMaskRecord::shouldShowOnce(std::string_view entry) {
    auto& defaults = base::UserDefaults::standard();
    const std::string version = versionText();
    nlohmann::json dictionary = nlohmann::json::object();
    // A missing or non-object stored value starts an empty dictionary, which the write below then
    // puts in its place.
    if (auto stored = defaults.dictionaryForKey(kShowMaskRecordKey); stored && stored->is_object()) dictionary = *stored;
    const std::string key(entry);
    // A non-string entry counts as different. For example, 3 against "2.1.45" is overwritten and
    // the hint shows.
    if (auto it = dictionary.find(key); it != dictionary.end() && it->is_string() && it->get<std::string>() == version) {
        return false;
    }
    dictionary[key] = version;
    defaults.setObject(kShowMaskRecordKey, dictionary);
    defaults.synchronize();
    return true;
}
