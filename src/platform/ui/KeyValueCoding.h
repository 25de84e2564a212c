#pragma once
#include <any>
#include <type_traits>
#include <string>

namespace ui {

class ViewController;

// Named inputs of a screen that is made by storyboard identifier. An opener that knows only
// the name (a screen of a higher area, say) sets the inputs the screen documents by key
// before it shows the screen, as the phone's key-value setter does. Values travel as:
// integers int64_t, flags bool, texts std::string, screens std::shared_ptr<ViewController>,
// records std::shared_ptr of the record type.
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    // False when the screen has no input of that name, or the value is of another type.
    virtual bool setValueForKey(const std::string& key, const std::any& value) = 0;
};

// Sets the input on a screen that takes named inputs. False, with a log line naming the key
// (never the value), when there is no screen, it takes no named inputs, or it refused.
bool setValueForKey(ViewController* screen, const std::string& key, const std::any& value);

// The value as T: an exact T, or for integers any of the usual integer types; nothing else.
template <class T>
bool anyValue(const std::any& value, T& out) {
    if (const T* exact = std::any_cast<T>(&value)) {
        out = *exact;
        return true;
    }
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (const auto* v = std::any_cast<int>(&value)) return out = static_cast<T>(*v), true;
        if (const auto* v = std::any_cast<long>(&value)) return out = static_cast<T>(*v), true;
        if (const auto* v = std::any_cast<long long>(&value)) return out = static_cast<T>(*v), true;
    }
    return false;
}

}  // namespace ui
