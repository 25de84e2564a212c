#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace test {

// A screen registered by name in place of one another area builds: it takes every named input
// it is handed and keeps it, so a test can check what the opener asked for. Its title is the
// name it was made with.
class StandInScreen : public ui::ViewController, public ui::KeyValueCoding {
public:
    StandInScreen() = default;
    explicit StandInScreen(std::string name) { setTitle(std::move(name)); }

    bool setValueForKey(const std::string& key, const std::any& value) override {
        inputs[key] = value;
        return true;
    }

    bool has(const std::string& key) const { return inputs.count(key) > 0; }

    // The input as an integer of any of the usual integer types; -1 when there is none.
    int64_t integer(const std::string& key) const {
        auto it = inputs.find(key);
        int64_t out = -1;
        if (it != inputs.end()) ui::anyValue(it->second, out);
        return out;
    }

    // The input when it is exactly a T; T{} when it is absent or of another type.
    template <class T>
    T input(const std::string& key) const {
        auto it = inputs.find(key);
        const T* value = it == inputs.end() ? nullptr : std::any_cast<T>(&it->second);
        return value ? *value : T{};
    }

    std::string text(const std::string& key) const { return input<std::string>(key); }

    const char* typeName() const override { return "StandInScreen"; }

    std::map<std::string, std::any> inputs;
};

}  // namespace test
