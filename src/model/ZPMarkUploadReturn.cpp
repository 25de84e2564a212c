#include "model/ZPMarkUploadReturn.h"

#include <charconv>

#include "platform/base/Strings.h"

std::string ZPMarkUploadReturn::markStateText() const {
    return base::stringf("%d-%d-%d-%d", status, user_times, need_times, valid);
}

std::optional<ZPMarkUploadReturn> ZPMarkUploadReturn::fromMarkStateText(std::string_view text) {
    int32_t fields[4] = {0, 0, 0, 0};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != '-') return std::nullopt;
            ++at;
        }
        if (at == end || !(*at == '-' || (*at >= '0' && *at <= '9'))) return std::nullopt;
        auto [next, error] = std::from_chars(at, end, fields[i]);
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    if (at != end) return std::nullopt;
    ZPMarkUploadReturn state;
    state.status = fields[0];
    state.user_times = fields[1];
    state.need_times = fields[2];
    state.valid = fields[3];
    return state;
}
