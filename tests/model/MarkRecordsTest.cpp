/*
 * Checks that the check-in parsers turn loosely typed JSON into records. The upload reply's
 * status, user_times, need_times and valid become the dash-joined state text, and the check-in
 * reply's "result" object fills the mark state. Numbers sent as strings or booleans are read as
 * numbers. Nulls, arrays, objects and non-object replies leave fields at zero or empty instead of
 * failing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/ZPCameraToolParser.h"
#include "model/ZPMarkParser.h"

namespace {

// Each case pairs a raw upload reply with the expected state text, in the order
// status-user_times-need_times-valid, and with the join, continue and reward_name fields read
// beside it.
TEST(MarkRecordsTest, UploadCheckInBecomesTheStateText) {
    struct Case {
        const char* checkIn;
        const char* text;
        int32_t join;
        int32_t continue_1;
        std::optional<std::string> rewardName;
    } cases[] = {
        {R"({"status":0,"user_times":2,"need_times":5,"valid":0,"join":1})", "0-2-5-0", 1, 0, std::nullopt},
        {R"({})", "0-0-0-0", 0, 0, std::nullopt},
        {R"({"status":"1","user_times":12,"need_times":20,"valid":true,"continue":1,"reward_name":"限定表情"})",
         "1-12-20-1", 0, 1, "限定表情"},
        {R"({"status":null,"user_times":[1],"need_times":{"a":1},"reward_name":{"x":1}})", "0-0-0-0", 0, 0, std::nullopt},
        {R"([1,2])", "0-0-0-0", 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // The third case shows a string "1" and a true both reading as 1, which gives "1-12-20-1".
        auto record = ZPCameraToolParser::parseUploadReturnByDic(nlohmann::json::parse(c.checkIn));
        EXPECT_EQ(record->markStateText(), c.text) << c.checkIn;
        EXPECT_EQ(record->join, c.join) << c.checkIn;
        EXPECT_EQ(record->continue_1, c.continue_1) << c.checkIn;
        EXPECT_EQ(record->reward_name, c.rewardName) << c.checkIn;
    }
}

// The result also carries remain_times 5 and type 1, yet the state keeps 0 for both.
TEST(MarkRecordsTest, CheckInReplyFillsTheStateFromResult) {
    auto state = ZPMarkParser::parseMarkStateByDic(nlohmann::json::parse(R"({"status":false,"result":{
        "act_type":-1,"continue":1,"join":1,"need_times":"7","reward":3,"status":2,"user_times":4,"valid":1,
        "reward_name":"贴纸包","theme_id":31,"theme_name":"每日一画","remain_times":5,"type":1}})"));
    EXPECT_EQ(state->act_type, -1);
    EXPECT_EQ(state->continue_1, 1);
    EXPECT_EQ(state->join, 1);
    EXPECT_EQ(state->need_times, 7);
    EXPECT_EQ(state->reward, 3);
    EXPECT_EQ(state->status, 2);  // from "result", not the reply's own
    EXPECT_EQ(state->user_times, 4);
    EXPECT_EQ(state->valid, 1);
    EXPECT_EQ(state->reward_name, "贴纸包");
    EXPECT_EQ(state->theme_id, "31");  // the number's text form
    EXPECT_EQ(state->theme_name, "每日一画");
    // Left for the screens.
    EXPECT_EQ(state->remain_times, 0);
    EXPECT_EQ(state->type, 0);
    EXPECT_FALSE(state->show_mark_tip);
    EXPECT_EQ(state->cur_progress, 0.0f);
}

// A reply without a result object, with a null result, with a result array, or as a bare string
// still yields a record, and every checked field keeps its default.
TEST(MarkRecordsTest, CheckInReplyWithoutResultGivesAnEmptyRecord) {
    for (const char* reply : {R"({"status":true})", R"({"result":null})", R"({"result":[{"join":1}]})", R"("x")"}) {
        auto state = ZPMarkParser::parseMarkStateByDic(nlohmann::json::parse(reply));
        EXPECT_EQ(state->join, 0) << reply;
        EXPECT_EQ(state->status, 0) << reply;
        EXPECT_FALSE(state->theme_id) << reply;
        EXPECT_FALSE(state->reward_name) << reply;
    }
}

}  // namespace
