/*
 * Converts a check-in state to and from the short dash-joined text kept in the user defaults.
 * markStateText writes four fields and parseMarkStateText reads them back. takeStoredMarkState
 * consumes the stored entry so that it is read only once.
 */
#include "model/ZPMarkUploadReturn.h"

#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/UserDefaults.h"
#include "platform/base/Strings.h"

std::string ZPMarkUploadReturn::markStateText() const {
    return base::stringf("%d-%d-%d-%d", status, user_times, need_times, valid);
}

std::optional<ZPMarkUploadReturn::StoredState> ZPMarkUploadReturn::parseMarkStateText(const std::string& text) {
    std::vector<int32_t> numbers;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        int32_t number = 0;
        auto [next, ec] = std::from_chars(at, end, number);
        // An empty text or a trailing dash fails here. from_chars accepts a leading minus, so
        // "1--2-3-4" reads 1, -2, 3, 4.
        if (ec != std::errc() || next == at) return std::nullopt;
        numbers.push_back(number);
        at = next;
        if (at == end) break;
        if (*at != '-') return std::nullopt;
        ++at;
    }
    // A well-formed text with another count, such as "1-2-3-4-5", is refused here.
    if (numbers.size() != 4) return std::nullopt;
    return StoredState{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<ZPMarkUploadReturn::StoredState> ZPMarkUploadReturn::takeStoredMarkState() {
    auto& defaults = base::UserDefaults::standard();
    auto stored = defaults.objectForKey(kMarkStateKey);
    if (!stored) return std::nullopt;
    // The entry is removed before its kind is checked, so a stored value that is not text is
    // dropped too.
    defaults.removeObjectForKey(kMarkStateKey);
    defaults.synchronize();
    if (!stored->is_string()) return std::nullopt;
    return parseMarkStateText(stored->get<std::string>());
}

std::optional<ZPMarkUploadReturn> ZPMarkUploadReturn::fromMarkStateText(std::string_view text) {
    const auto fields = parseMarkStateText(std::string(text));
    if (!fields) return std::nullopt;
    ZPMarkUploadReturn state;
    state.status = fields->status;
    state.user_times = fields->user_times;
    state.need_times = fields->need_times;
    state.valid = fields->valid;
    return state;
}
