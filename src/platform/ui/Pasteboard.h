#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

// The shared pasteboard (copy / paste between screens). Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();

    // The copied text, or nullopt when nothing text-like was copied.
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::string text);
    bool hasStrings() const { return string_.has_value(); }
    // Goes up with every change.
    std::int64_t changeCount() const { return changeCount_; }
    // Empty again (between test cases).
    void clear();

private:
    Pasteboard() = default;
    std::optional<std::string> string_;
    std::int64_t changeCount_ = 0;
};

}  // namespace ui
