/*
 * Reads the JSON sample replies under resources/sample in the source tree and checks that each
 * answers yes or no as the account pages expect, that the avatar upload sample carries a positive
 * id, and that the registration and provider login samples parse into a finished profile with a
 * uid and an avatar path.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/ZPPersonParser.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/SourceTree.h"

namespace {

nlohmann::json accountSampleReply(const std::string& file) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + file);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing with exceptions off turns a missing file or broken JSON into a discarded value, so
    // the is_object assertion names the file instead of the test throwing.
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// The local sample service answers the account pages from these files.
TEST(AccountSampleReplies, GiveThePagesWhatTheyRead) {
    const struct {
        const char* file;
        bool yes;  // "status" and "result" both true
    } questions[] = {{"captcha.json", true},
                     {"check_captcha.json", false},
                     {"check_captcha.captcha1234.json", true},
                     {"find_user_by_phone.json", false},
                     {"find_user_by_phone.phone13800000000.json", true},
                     {"change_password.json", true}};
    for (const auto& q : questions) {
        auto reply = accountSampleReply(q.file);
        ASSERT_TRUE(reply.is_object()) << q.file;
        // A yes needs both "status" and "result" read as true; the plain files answer no, while
        // the ones named for a given captcha or phone answer yes.
        EXPECT_EQ(base::boolValue(reply, "status") && base::boolValue(reply, "result"), q.yes) << q.file;
    }
    EXPECT_GT(base::integerValue(accountSampleReply("upload_avatar.json")["result"], "id"), 0);
    for (const char* file : {"register_phone.json", "login_provider.json"}) {
        auto info = ZPPersonParser::parseLoginInfoByDic(accountSampleReply(file));
        EXPECT_GT(info->uid, 0) << file;
        EXPECT_NE(info->finished_register, 0) << file;
        EXPECT_TRUE(info->avatar_path && !info->avatar_path->empty()) << file;
    }
}

}  // namespace
