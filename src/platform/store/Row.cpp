/*
 * Reads result-row values by column name. It scans the shared name list in order and compares
 * names with ASCII case folded. A missing column yields that type's empty value.
 */
#include "platform/store/Row.h"

namespace store {
namespace {
// Only A-Z are folded, so "OrderIndex" equals "orderindex", while every other byte must match
// exactly.
bool storeRowSameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

Row::Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
    : names_(std::move(names)), values_(std::move(values)) {}

const Value* Row::find(std::string_view column) const {
    if (!names_) return nullptr;
    // The loop is bounded by both sizes, so a row with fewer values than names never reads past
    // its values.
    for (std::size_t i = 0; i < names_->size() && i < values_.size(); ++i) {
        if (storeRowSameName((*names_)[i], column)) return &values_[i];
    }
    return nullptr;
}

std::int64_t Row::integer(std::string_view column) const {
    const Value* v = find(column);
    return v ? v->asInteger() : 0;
}

std::int32_t Row::int32(std::string_view column) const {
    const Value* v = find(column);
    return v ? v->asInt32() : 0;
}

double Row::real(std::string_view column) const {
    const Value* v = find(column);
    return v ? v->asReal() : 0.0;
}

std::string Row::text(std::string_view column) const {
    const Value* v = find(column);
    return v ? v->asText() : std::string();
}

std::optional<std::string> Row::optionalText(std::string_view column) const {
    const Value* v = find(column);
    return v ? v->asOptionalText() : std::nullopt;
}

// A non-blob value gives the bytes of its text form, and a missing column gives an empty vector.
std::vector<std::uint8_t> Row::blob(std::string_view column) const {
    const Value* v = find(column);
    if (!v) return {};
    if (const auto* b = v->blob()) return *b;
    std::string t = v->asText();
    return std::vector<std::uint8_t>(t.begin(), t.end());
}

// A missing column counts as null.
bool Row::isNull(std::string_view column) const {
    const Value* v = find(column);
    return !v || v->isNull();
}

}  // namespace store
