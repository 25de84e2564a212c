#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ui {

class ViewController;

// The values a screen takes from whoever made it by name ("expPackID", "theme_id", ...), as
// the phone's key-value setters hand them over. A screen that other areas make through the
// ScreenRegistry adopts it, so an opener that may not include the screen's header still gives
// it its inputs before the view loads.
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    // True when `key` is one of the screen's inputs and `value` was taken.
    virtual bool setValueForKey(const nlohmann::json& value, const std::string& key) = 0;
};

// Hands `value` to `screen` under `key`. False, with a log line naming the key, when there is
// no screen, it does not adopt KeyValueCoding or it refuses the key.
bool setValueForKey(ViewController* screen, const nlohmann::json& value, const std::string& key);

}  // namespace ui
