// The condensed check-in state a publish leaves for the topic pages, read back.
#include <gtest/gtest.h>

#include "model/ZPMarkUploadReturn.h"

namespace {

// fromMarkStateText accepts exactly four dash-separated decimal fields. In "0--1-7-0" the second
// field carries a minus sign and reads as user_times -1.
TEST(MarkStateText, ReadsFourDecimalFieldsBack) {
    struct Case {
        const char* text;
        bool read;
        int32_t status, user, need, valid;
    };
    // Three fields, five fields, a non-digit, an empty string, or a value beyond int32 range each
    // give no value.
    const Case cases[] = {
        {"1-3-5-1", true, 1, 3, 5, 1},
        {"1-13-15-1", true, 1, 13, 15, 1},
        {"0--1-7-0", true, 0, -1, 7, 0},
        {"1-3-5", false, 0, 0, 0, 0},
        {"1-3-5-1-", false, 0, 0, 0, 0},
        {"1-3-x-1", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"1-3-5-99999999999", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto state = ZPMarkUploadReturn::fromMarkStateText(c.text);
        ASSERT_EQ(state.has_value(), c.read);
        if (!state) continue;
        EXPECT_EQ(state->status, c.status);
        EXPECT_EQ(state->user_times, c.user);
        EXPECT_EQ(state->need_times, c.need);
        EXPECT_EQ(state->valid, c.valid);
        // Each accepted text writes back unchanged, so text and record convert both ways.
        EXPECT_EQ(state->markStateText(), c.text);
    }
}

}  // namespace
