/*
 * Forwards a named input only to a screen that implements KeyValueCoding. A null screen also fails
 * the dynamic_cast, and every failure logs the key and returns false.
 */
#include "platform/ui/KeyValueCoding.h"

#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

namespace ui {

bool setValueForKey(ViewController* screen, const std::string& key, const std::any& value) {
    auto* coding = dynamic_cast<KeyValueCoding*>(screen);
    if (!coding) {
        base::Log::line("setValueForKey: the screen takes no named inputs (" + key + ")");
        return false;
    }
    if (!coding->setValueForKey(key, value)) {
        base::Log::line("setValueForKey: refused " + key);
        return false;
    }
    return true;
}

}  // namespace ui
