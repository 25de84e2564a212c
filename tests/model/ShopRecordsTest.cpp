/*
 * Tests the shop helpers. GRUtil takes the "result" object, or an array under it, from a reply.
 * GRDataParser turns list entries and detail headers into items: it reads numbers from strings,
 * clamps out-of-range numbers to int64 limits and leaves wrong-kind texts empty. The last test
 * walks the sample shop replies the way the screens read them: the package list, each package's
 * detail file named by its id, that package's stickers, and an empty later page.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/GRDataParser.h"
#include "model/GRUtil.h"
#include "platform/base/Json.h"
#include "platform/base/SourceTree.h"

namespace {

using nlohmann::json;

// checkResultDictionary succeeds only when the reply is an object whose "result" is an object.
// checkDictionary also needs the named key there to be an array, so an object, a string or a
// missing "list" gives nothing.
TEST(ShopRecordsTest, GRUtilTakesOnlyTheExpectedShapes) {
    struct Case {
        const char* reply;
        bool result;
        bool list;
    };
    const Case cases[] = {
        {R"({"result": {"list": [], "banner_list": []}})", true, true},
        {R"({"result": {"list": {}}})", true, false},
        {R"({"result": {"list": "x"}})", true, false},
        {R"({"result": {}})", true, false},
        {R"({"result": [{"list": []}]})", false, false},
        {R"({"result": null})", false, false},
        {R"({"status": true})", false, false},
        {R"([{"result": {"list": []}}])", false, false},
        {R"("result")", false, false},
        {"null", false, false},
    };
    for (const auto& c : cases) {
        auto reply = json::parse(c.reply);
        EXPECT_EQ(GRUtil::checkResultDictionary(reply).has_value(), c.result) << c.reply;
        auto list = GRUtil::checkDictionary(reply, "list");
        EXPECT_EQ(list.has_value(), c.list) << c.reply;
        if (list) {
            EXPECT_TRUE(list->is_array());
        }
    }
}

TEST(ShopRecordsTest, ListItemsReadNumbersAndTextsWhateverArrives) {
    // "act" "2" reads as 2 and "exp_cat_id" "12" as 12, while the number 7 for name becomes the
    // text "7".
    auto item = GRDataParser::parseExpressionArrayToItem(json::parse(R"({
        "act": "2", "tips": "免费", "exp_cat_id": "12", "name": 7,
        "sample": [{"path": "http://h/1.png"}, "x", {"path": 3}, {"path": "http://h/2.png"}]})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->expPackAct, 2);
    EXPECT_EQ(item->expPackID, 12);
    EXPECT_EQ(item->expPackDiscription, "免费");
    EXPECT_EQ(item->expPackName, "7");
    // Samples keep their positions: a non-object entry and a non-string path each give nullopt in
    // place rather than being dropped.
    EXPECT_EQ(item->expSampleArray, (std::vector<std::optional<std::string>>{"http://h/1.png", std::nullopt, std::nullopt,
                                                                            "http://h/2.png"}));

    // 1e300 clamps to INT64_MAX and the 23-digit negative to INT64_MIN. A null tips and an object
    // name give no text, and a sample object instead of an array gives no samples.
    auto hostile = GRDataParser::parseExpressionArrayToItem(json::parse(R"({
        "act": 1e300, "exp_cat_id": -99999999999999999999999, "tips": null, "name": {"a": 1}, "sample": {"path": "x"}})"));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->expPackAct, INT64_MAX);
    EXPECT_EQ(hostile->expPackID, INT64_MIN);
    EXPECT_FALSE(hostile->expPackDiscription);
    EXPECT_FALSE(hostile->expPackName);
    EXPECT_TRUE(hostile->expSampleArray.empty());

    // Anything but an object makes both parsers return nothing.
    for (const char* notObject : {"[]", "null", "12", R"("x")"}) {
        EXPECT_FALSE(GRDataParser::parseExpressionArrayToItem(json::parse(notObject))) << notObject;
        EXPECT_FALSE(GRDataParser::parseExpressDetialWithDictionary(json::parse(notObject))) << notObject;
    }
}

TEST(ShopRecordsTest, DetailsFillEveryField) {
    // collected "1" and user_data "3" read as numbers, and data 4294967303 is 2^32 + 7, which
    // gives days 7.
    auto details = GRDataParser::parseExpressDetialWithDictionary(json::parse(R"({
        "act": 1, "banner_path": "http://h/b.png", "bind_id": 4, "collected": "1", "data": 4294967303,
        "description": "d", "exp_cat_id": 14, "kind_id": 3, "kind_name": "k", "name": "n", "related_id": 5,
        "theme_id": 31, "theme_name": "t", "tips": "p", "user_data": "3", "list": []})"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->actNumber, 1);
    EXPECT_EQ(details->bannerPath, "http://h/b.png");
    EXPECT_EQ(details->bindID, 4);
    EXPECT_EQ(details->collectedFlagNum, 1);
    EXPECT_EQ(details->days, 7);  // a 32-bit field keeps the low bits
    EXPECT_EQ(details->descriptionString, "d");
    EXPECT_EQ(details->expPackID, 14);
    EXPECT_EQ(details->kindID, 3);
    EXPECT_EQ(details->kindName, "k");
    EXPECT_EQ(details->expPackName, "n");
    EXPECT_EQ(details->relatedId, 5);
    EXPECT_EQ(details->themeId, 31);
    EXPECT_EQ(details->themeName, "t");
    EXPECT_EQ(details->tipString, "p");
    EXPECT_EQ(details->userRemainDays, 3);

    // An empty object still gives a header, with id 0 and no name.
    auto empty = GRDataParser::parseExpressDetialWithDictionary(json::object());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->expPackID, 0);
    EXPECT_FALSE(empty->expPackName);
}

// Like the other sample loader, it notes a failure and returns an empty object when the file is
// missing or malformed.
json shopSample(const std::string& file) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + file);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto reply = base::parseJson(bytes.str());
    EXPECT_TRUE(reply) << file;
    return reply.value_or(json::object());
}

// The local sample service serves these files to the shop screens.
TEST(ShopRecordsTest, SampleShopRepliesMakeFilledRecords) {
    // Kinds come from the "list" array under the sample's result object.
    auto kinds = GRUtil::checkDictionary(shopSample("list_expression_kind.json"), "list");
    ASSERT_TRUE(kinds);
    EXPECT_EQ((*kinds)[0]["kind_id"], -2);

    auto list = shopSample("list_expression_cat.json");
    ASSERT_TRUE(GRUtil::checkDictionary(list, "banner_list"));
    auto packages = GRUtil::checkDictionary(list, "list");
    ASSERT_TRUE(packages);
    ASSERT_FALSE(packages->empty());
    for (const auto& entry : *packages) {
        auto item = GRDataParser::parseExpressionArrayToItem(entry);
        ASSERT_TRUE(item);
        EXPECT_GT(item->expPackID, 0);
        EXPECT_TRUE(item->expPackName);
        EXPECT_GE(item->expSampleArray.size(), 4u);

        // Each package's detail comes from a file named with its id; id 14, for example, reads
        // "show_expression_cat.exp_cat_id14.json". The header's id must match the listed one.
        auto detail = shopSample("show_expression_cat.exp_cat_id" + std::to_string(item->expPackID) + ".json");
        auto header = GRDataParser::parseExpressDetialWithDictionary(*GRUtil::checkResultDictionary(detail));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->expPackID, item->expPackID);
        auto stickers = GRUtil::checkDictionary(detail, "list");
        ASSERT_TRUE(stickers);
        EXPECT_FALSE(stickers->empty());
        for (const auto& sticker : *stickers) {
            EXPECT_GT(sticker["exp_id"].get<int64_t>(), 0);
            // Sticker paths in the samples start with the literal "{{base}}/pictures/" prefix
            // rather than a full address.
            EXPECT_TRUE(sticker["path"].get<std::string>().starts_with("{{base}}/pictures/"));
        }
    }
    // The page1 reply holds an empty list, and the sticker-record reply only needs a true status.
    auto page1 = GRUtil::checkDictionary(shopSample("list_expression_cat.page1.json"), "list");
    ASSERT_TRUE(page1);
    EXPECT_TRUE(page1->empty());
    EXPECT_EQ(shopSample("post_sticker_record.json")["status"], true);
}

}  // namespace
