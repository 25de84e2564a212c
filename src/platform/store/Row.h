#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Value.h"

namespace store {

// One result row, read by column name (ASCII case is ignored, as SQLite does for names).
// A missing column reads like a null: 0, empty text, nullopt.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values);

    std::int64_t integer(std::string_view column) const;
    std::int32_t int32(std::string_view column) const;
    double real(std::string_view column) const;
    std::string text(std::string_view column) const;
    std::optional<std::string> optionalText(std::string_view column) const;
    std::vector<std::uint8_t> blob(std::string_view column) const;
    bool isNull(std::string_view column) const;
    bool has(std::string_view column) const { return find(column) != nullptr; }

    // Nullptr when the row has no such column.
    const Value* find(std::string_view column) const;
    std::size_t columnCount() const { return values_.size(); }
    const Value& at(std::size_t index) const { return values_.at(index); }
    const std::string& nameAt(std::size_t index) const { return names_->at(index); }

private:
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<Value> values_;
};

}  // namespace store
