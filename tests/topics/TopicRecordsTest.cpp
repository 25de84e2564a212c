/*
 * Checks how the topic records are built from reply JSON. AdminTopicData::fromDictionary reads one
 * admin entry, and entriesFromList reads entries from a reply array. ThemeAdminData::fromResult
 * reads a topic and keeps its admin list as raw JSON.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/AdminTopicData.h"
#include "model/ThemeAdminData.h"

namespace {

// Each case is tried under all three integer keys, so one table covers every integer field. An
// absent value, a null or a text without leading digits reads as 0. A text is read up to its first
// non-digit, so "-3x" gives -3.
TEST(AdminTopicData, IntegersAreReadFromNumbersTextsAndNothingElse) {
    struct Case {
        const char* name;
        nlohmann::json value;  // discarded: the key is left out
        int64_t expected;
    } cases[] = {
        {"text", "12", 12}, {"number", 12, 12}, {"null", nullptr, 0},
        {"no digits", "abc", 0}, {"leading digits with a sign", "-3x", -3}, {"missing", nlohmann::json::value_t::discarded, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"user_id", "privilege", "gender_id"}) {
            nlohmann::json element = nlohmann::json::object();
            if (!c.value.is_discarded()) element[key] = c.value;
            auto entry = AdminTopicData::fromDictionary(element);
            const int64_t read = std::string(key) == "user_id" ? entry->user_id
                                 : std::string(key) == "privilege" ? entry->privilege
                                                                    : entry->gender_id;
            EXPECT_EQ(read, c.expected) << key;
        }
    }
}

// Only the key "is_in_black" sets is_in_blacklist; the longer key "is_in_blacklist" is ignored and
// leaves 0. The text "1" still sets is_m_friend to 1. A missing nickname leaves nickName with no
// value at all.
TEST(AdminTopicData, TheBlackListFlagComesFromIsInBlack) {
    auto fromShortKey = AdminTopicData::fromDictionary({{"is_in_black", 1}, {"nickname", "阿喵"}, {"is_m_friend", "1"}});
    EXPECT_EQ(fromShortKey->is_in_blacklist, 1);
    EXPECT_EQ(fromShortKey->is_m_friend, 1);
    EXPECT_EQ(fromShortKey->nickName, "阿喵");
    auto fromLongKey = AdminTopicData::fromDictionary({{"is_in_blacklist", 1}});
    EXPECT_EQ(fromLongKey->is_in_blacklist, 0);
    EXPECT_FALSE(fromLongKey->nickName.has_value());
}

// The elements null, 7 and "x" are skipped. Two entries sharing user_id 5 both stay, in reply
// order. An object or null in place of an array yields no entries.
TEST(AdminTopicData, EntriesKeepReplyOrderAndDuplicatesAndSkipWhatIsNoObject) {
    const auto list = nlohmann::json::parse(
        R"([{"user_id":5,"nickname":"甲","privilege":4},null,7,{"user_id":5,"nickname":"乙"},"x",{"user_id":"9"}])");
    const auto entries = AdminTopicData::entriesFromList(list);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->nickName, "甲");
    EXPECT_EQ(entries[0]->privilege, 4);
    EXPECT_EQ(entries[1]->user_id, 5);
    EXPECT_EQ(entries[1]->nickName, "乙");
    EXPECT_EQ(entries[2]->user_id, 9);
    EXPECT_TRUE(AdminTopicData::entriesFromList(nlohmann::json::object()).empty());
    EXPECT_TRUE(AdminTopicData::entriesFromList(nullptr).empty());
}

// A null result, a number, or an admin_list that is an object still leaves admin_list set, but
// empty, with theme_id at 0.
TEST(ThemeAdminData, ReadsTheTopicAndKeepsTheRawList) {
    auto theme = ThemeAdminData::fromResult(nlohmann::json::parse(
        R"({"theme_id":"31","name":"每日一画","description":"画","path2":"http://h/p.png","admin_list":[{"user_id":1}]})"));
    EXPECT_EQ(theme->theme_id, 31);
    EXPECT_EQ(theme->name, "每日一画");
    EXPECT_EQ(theme->theme_description, "画");
    EXPECT_EQ(theme->path2, "http://h/p.png");
    ASSERT_TRUE(theme->admin_list);
    EXPECT_EQ(*theme->admin_list, nlohmann::json::parse(R"([{"user_id":1}])"));
    for (const auto& result : {nlohmann::json(nullptr), nlohmann::json::parse(R"({"admin_list":{"a":1}})"), nlohmann::json(3)}) {
        auto empty = ThemeAdminData::fromResult(result);
        ASSERT_TRUE(empty->admin_list);
        EXPECT_TRUE(empty->admin_list->empty());
        EXPECT_EQ(empty->theme_id, 0);
    }
}

}  // namespace
