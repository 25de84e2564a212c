#include "platform/ui/KeyValueCoding.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

namespace ui {

bool setValueForKey(ViewController* screen, const nlohmann::json& value, const std::string& key) {
    auto* coding = dynamic_cast<KeyValueCoding*>(screen);
    if (coding && coding->setValueForKey(value, key)) return true;
    base::Log::line("setValueForKey: the screen does not take \"" + key + "\"");
    return false;
}

}  // namespace ui
