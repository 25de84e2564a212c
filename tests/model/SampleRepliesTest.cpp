/*
 * Loads sample replies from resources/sample under the source tree. It checks that the login,
 * current-user and check-progress parsers make non-empty records from them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/ZPMarkParser.h"
#include "model/ZPPersonParser.h"
#include "platform/base/Json.h"
#include "platform/base/SourceTree.h"

namespace {

// A missing or malformed file records a test failure but returns an empty object, so the caller
// still gets a JSON value to parse.
nlohmann::json sampleReply(const char* action) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + action + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto reply = base::parseJson(bytes.str());
    EXPECT_TRUE(reply) << action;
    return reply.value_or(nlohmann::json::object());
}

// The local sample service serves these files; the records they make must not be empty.
TEST(SampleRepliesTest, SampleRepliesMakeFilledRecords) {
    // The login and current-user replies both go through the login-info parser, and each must give
    // a non-zero uid and a nickname.
    for (const char* action : {"login", "get_current_user_info"}) {
        auto reply = sampleReply(action);
        EXPECT_EQ(reply["status"], true) << action;
        auto info = ZPPersonParser::parseLoginInfoByDic(reply);
        EXPECT_NE(info->uid, 0) << action;
        EXPECT_TRUE(info->nickname) << action;
    }
    auto state = ZPMarkParser::parseMarkStateByDic(sampleReply("check_progress"));
    EXPECT_GT(state->need_times, 0);
    EXPECT_TRUE(state->theme_id);
}

}  // namespace
