#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The check-in state that a single-picture upload answers with.
struct ZPMarkUploadReturn {
    // The user default where the publish forms leave the condensed state for the topic pages.
    static constexpr const char* kMarkStateKey = "return_mark_state_str";

    int32_t join = 0;        // joined the topic's check-in challenge
    int32_t continue_1 = 0;  // the service's "continue"
    int32_t valid = 0;
    int32_t user_times = 0;  // check-ins made so far
    int32_t need_times = 0;  // check-ins the challenge needs
    int32_t reward = 0;
    std::optional<std::string> reward_name;
    int32_t status = 0;  // greater than 0 once the challenge is completed

    // "status-user_times-need_times-valid" ("%d-%d-%d-%d"), the text stored under kMarkStateKey.
    std::string markStateText() const;

    // The four fields read back from a stored text ("%d-%d-%d-%d"); nothing when the text has
    // not exactly four whole numbers.
    struct StoredState {
        int32_t status = 0;
        int32_t user_times = 0;
        int32_t need_times = 0;
        int32_t valid = 0;
    };
    static std::optional<StoredState> parseMarkStateText(const std::string& text);
    // Reads and removes the stored text, so that only the first topic page to appear shows
    // the reminder. Nothing when none is stored (a stored text that does not read is removed
    // too).
    static std::optional<StoredState> takeStoredMarkState();
    // The same four fields as a record (status, user_times, need_times, valid).
    static std::optional<ZPMarkUploadReturn> fromMarkStateText(std::string_view text);
};
