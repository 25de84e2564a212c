#pragma once
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace ui {

// A row (tables) or item (collections) in a section. Ordered by section, then row.
// Written {section, row}; forRow / forItem take the platform's argument order.
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    static IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;

    // "{section, row}" for console lines and test messages.
    std::string description() const;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    size_t operator()(const ui::IndexPath& p) const noexcept {
        return std::hash<long>()(p.section) * 1000003u ^ std::hash<long>()(p.row);
    }
};
