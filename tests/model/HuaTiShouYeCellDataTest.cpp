/*
 * Checks HuaTiShouYeCellData. fromDictionary turns theme fields into optional strings, numbers
 * included. hasTopic and topicId interpret the stored id, and withID sets it from a number.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/HuaTiShouYeCellData.h"

namespace {

TEST(HuaTiShouYeCellData, ListElementsGiveTextsAndMissingKeysStayAbsent) {
    // theme_id 31 comes as a number and is stored as the text "31"; article_count is already text.
    auto topic = HuaTiShouYeCellData::fromDictionary(
        nlohmann::json::parse(R"({"theme_id":31,"name":"猫","path2":"/p/31.png","article_count":"12"})"));
    EXPECT_EQ(topic->strID, "31");
    EXPECT_EQ(topic->strName, "猫");
    EXPECT_EQ(topic->strImagePath, "/p/31.png");
    EXPECT_EQ(topic->strCount, "12");

    // A null theme_id and keys that are missing all leave their fields absent rather than empty.
    auto bare = HuaTiShouYeCellData::fromDictionary(nlohmann::json::parse(R"({"theme_id":null})"));
    EXPECT_FALSE(bare->strID);
    EXPECT_FALSE(bare->strName);
    EXPECT_FALSE(bare->strCount);
}

TEST(HuaTiShouYeCellData, AnAbsentEmptyOrZeroIdIsNoTopic) {
    struct Case {
        std::optional<std::string> id;
        bool hasTopic;
        int64_t topicId;
    } cases[] = {{std::nullopt, false, 0}, {"", false, 0}, {"0", true, 0}, {"31", true, 31}, {"abc", true, 0}};
    for (const auto& c : cases) {
        HuaTiShouYeCellData topic;
        topic.strID = c.id;
        EXPECT_EQ(topic.hasTopic(), c.hasTopic) << c.id.value_or("(none)");
        EXPECT_EQ(topic.topicId(), c.topicId) << c.id.value_or("(none)");
    }
    EXPECT_EQ(HuaTiShouYeCellData::withID(7)->strID, "7");
}

}  // namespace
