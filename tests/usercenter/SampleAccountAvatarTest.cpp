#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/SourceTree.h"

// The sample account registered with default avatar n: the profile editor shows the bundled
// "avatar_<n+1>.jpg" by that number, the centres show the picture at the service's address.
// Both must be the same picture, or a new user sees two faces for one account.
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json sampleReply(const char* name) {
    return nlohmann::json::parse(readAll(base::sourceTreeRoot() / "resources" / "sample" / name), nullptr, false);
}

// The file the sample service answers a picture address with.
fs::path servedFile(std::string address) {
    for (const char* prefix : {"{{base}}/", "pictures/"}) {
        if (address.rfind(prefix, 0) == 0) address = address.substr(std::string(prefix).size());
    }
    return base::sourceTreeRoot() / "resources" / "sample" / "pictures" / address;
}

TEST(SampleAccount, ItsAvatarAddressesShowTheDefaultPictureItsNumberNames) {
    const auto login = sampleReply("login.json");
    ASSERT_TRUE(login.is_object());
    const int avatar = login["result"]["avatar"].get<int>();
    ASSERT_GE(avatar, 0);
    ASSERT_LE(avatar, 29);
    const std::string expected =
        readAll(base::sourceTreeRoot() / "resources" / "account" / ("avatar_" + std::to_string(avatar + 1) + ".jpg"));
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char* reply;
        const char* key;
    } cases[] = {
        {"login.json", "avatar_path"},
        {"get_current_user_info.json", "avatar_path"},
        {"show_user_center_info.user_id10001.json", "path_square"},
        {"show_user_center_info.json", "path_square"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto reply = sampleReply(c.reply);
        ASSERT_TRUE(reply.is_object());
        const std::string address = reply["result"][c.key].get<std::string>();
        EXPECT_EQ(readAll(servedFile(address)), expected) << address;
    }
}

}  // namespace
