#include "NetTestFixture.h"

#include <atomic>
#include <malloc.h>

#include <nlohmann/json.hpp>

#include "support/TestEnv.h"
#include "platform/base/Log.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/JsonReply.h"

namespace json_reply_test {

using nlohmann::json;
using net::ErrorCode;

// "[0,1,2,…]" of `count` numbers.
std::string jsonReplyNumbers(size_t count) {
    std::string list = "[";
    for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(i);
    return list + "]";
}

std::string jsonReplyRepeat(const std::string& element, size_t count) {
    std::string list = "[";
    for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + element;
    return list + "]";
}

size_t jsonReplyLinesWith(const base::LogCapture& log, const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : log.lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

// Each list keeps its first 1,000 elements in order; what is past them is read through but
// never built (lists inside a row left out are not counted again), and named in one line.
TEST(JsonReply, EveryListKeepsItsFirstThousandElementsAndTheRestIsNamedOnce) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::pair<std::string, size_t>> sizes;  // JSON pointer -> elements kept
        size_t leftOut;
    } cases[] = {
        {"a long list", R"({"result":)" + jsonReplyNumbers(2500) + "}", {{"/result", 1000}}, 1500},
        {"exactly the cap", R"({"result":)" + jsonReplyNumbers(1000) + "}", {{"/result", 1000}}, 0},
        {"lists in a list", R"({"result":)" + jsonReplyRepeat(jsonReplyNumbers(1200), 3) + "}",
         {{"/result", 3}, {"/result/0", 1000}, {"/result/2", 1000}}, 600},
        {"rows past the cap, lists inside them", R"({"result":)" + jsonReplyRepeat(R"({"pic":[1,2,3]})", 1001) + "}",
         {{"/result", 1000}, {"/result/999/pic", 3}}, 1},
        {"two lists of one reply", R"({"a":)" + jsonReplyNumbers(1001) + R"(,"b":)" + jsonReplyNumbers(1002) + "}",
         {{"/a", 1000}, {"/b", 1000}}, 3},
    };
    for (const auto& c : cases) {
        base::LogCapture log;
        net::MemoryBudget budget(8 << 20);
        auto reply = net::readJsonReply(c.body, "list_things", {.budget = &budget});
        ASSERT_TRUE(reply) << c.name << ": " << reply.error;
        for (const auto& [pointer, size] : c.sizes) {
            const json& list = reply.value->at(json::json_pointer(pointer));
            EXPECT_EQ(list.size(), size) << c.name << " " << pointer;
            if (list.size() == 1000 && list.front().is_number()) {
                EXPECT_EQ(list.front(), 0) << c.name;
                EXPECT_EQ(list.back(), 999) << c.name << ": the first ones are kept, in order";
            }
        }
        EXPECT_EQ(reply.leftOut, c.leftOut) << c.name;
        const std::string line =
            "reply list_things: " + std::to_string(c.leftOut) + " list elements left out (a list keeps its first 1000)";
        EXPECT_EQ(log.contains(line), c.leftOut > 0) << c.name;
        EXPECT_EQ(jsonReplyLinesWith(log, "left out"), c.leftOut > 0 ? 1u : 0u) << c.name;
    }
}

// A reply whose lists come whole keeps every element: the values cap and the budget bound it,
// and past them the reply is refused whole (BodyTooLarge), never cut.
TEST(JsonReply, WholeListsKeepEveryElementOrAreRefusedWhole) {
    test::allowJsonOnMainThread();  // the reader itself, on the test's thread
    base::LogCapture log;
    net::MemoryBudget budget(8 << 20);
    auto whole = net::JsonReplyLimits::wholeLists();
    whole.budget = &budget;
    auto reply = net::readJsonReply(R"({"result":)" + jsonReplyNumbers(2500) + "}", "list_friends_m", whole);
    ASSERT_TRUE(reply) << reply.error;
    EXPECT_EQ(reply.value->at("result").size(), 2500u);
    EXPECT_EQ(reply.value->at("result").back(), 2499);
    EXPECT_EQ(reply.leftOut, 0u);
    EXPECT_EQ(jsonReplyLinesWith(log, "left out"), 0u);

    const size_t held = budget.inUse();
    auto over = net::readJsonReply(R"({"result":)" + jsonReplyNumbers(200000) + "}", "list_friends_m", whole);
    EXPECT_FALSE(over);
    ASSERT_TRUE(over.refused);
    EXPECT_EQ(over.refused->code, ErrorCode::BodyTooLarge);
    EXPECT_EQ(budget.inUse(), held) << "nothing kept of the refused reply";
}

// Each text keeps its first bytes (a megabyte; 1,000 here), cut at a character start; the texts
// a reply had cut are named in one line, and the tree is charged for what it keeps.
TEST(JsonReply, LongTextsAreCutAndNamedOnce) {
    const std::string longName(5000, 'n');
    const std::string body = R"({"status":true,"result":[{"nickname":")" + longName + R"(","id":7},{"nickname":")" +
                             longName + R"(","id":8},{"nickname":"小明","id":9}],"info":")" + longName + R"("})";
    base::LogCapture log;
    net::MemoryBudget budget(8 << 20);
    auto reply = net::readJsonReply(body, "user_info", {.maxTextBytes = 1000, .budget = &budget});
    ASSERT_TRUE(reply) << reply.error;
    EXPECT_EQ(reply.value->at("result")[0].at("nickname"), std::string(1000, 'n'));
    EXPECT_EQ(reply.value->at("result")[1].at("id"), 8);
    EXPECT_EQ(reply.value->at("result")[2].at("nickname"), "小明");
    EXPECT_EQ(reply.value->at("info"), std::string(1000, 'n'));
    EXPECT_EQ(reply.textsCut, 3u);
    EXPECT_TRUE(log.contains("reply user_info: 3 texts cut (a text keeps its first 1000 bytes)"));
    EXPECT_EQ(jsonReplyLinesWith(log, "texts cut"), 1u);
    ASSERT_TRUE(reply.charge);
    EXPECT_LT(reply.charge->bytes(), 3 * 1000 + 2048) << "charged for the kept texts, not the sent ones";

    // A reply of short texts says nothing.
    base::LogCapture quiet;
    ASSERT_TRUE(net::readJsonReply(R"({"nickname":"小明"})", "user_info", {.budget = &budget}));
    EXPECT_EQ(jsonReplyLinesWith(quiet, "texts cut"), 0u);
}

// The tree's bytes are counted from the text and taken from the budget before anything is
// built; they are given back when the reply goes. A tree the budget cannot hold is refused
// whole, as is one of more values than a reply may bring.
TEST(JsonReply, TheTreeIsChargedBeforeItIsBuiltAndWhatDoesNotFitIsRefused) {
    const std::string body = R"({"result":)" + jsonReplyRepeat(R"({"nickname":"a name of twenty bytes","id":1})", 200) + "}";
    net::MemoryBudget roomy(1 << 20);
#if !defined(__SANITIZE_ADDRESS__)
    const struct mallinfo2 before = mallinfo2();
#endif
    auto reply = net::readJsonReply(body, "list", {.budget = &roomy});
#if !defined(__SANITIZE_ADDRESS__)
    const struct mallinfo2 after = mallinfo2();
    const size_t heap = (after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd);
#endif
    ASSERT_TRUE(reply) << reply.error;
    ASSERT_TRUE(reply.charge);
    EXPECT_EQ(roomy.inUse(), reply.charge->bytes());
    EXPECT_GT(reply.charge->bytes(), body.size()) << "200 rows of two members cost more than their text";
#if !defined(__SANITIZE_ADDRESS__)
    // What the tree really holds on the heap is what was counted, give or take a little.
    EXPECT_LE(heap, reply.charge->bytes() + 256);
    EXPECT_GE(heap, reply.charge->bytes() * 3 / 4);
#endif
    reply = {};
    EXPECT_EQ(roomy.inUse(), 0u);

    struct Case {
        const char* name;
        size_t budget;
        net::JsonReplyLimits limits;
        const char* error;
    } cases[] = {
        {"the budget has room for the text, not the tree", body.size(), {}, "more than replies may hold now"},
        {"more values than a reply may bring", 1 << 20, {.maxValues = 500}, "the reply holds more than 500 values"},
    };
    for (auto c : cases) {
        net::MemoryBudget budget(c.budget);
        c.limits.budget = &budget;
        auto refused = net::readJsonReply(body, "list", c.limits);
        EXPECT_FALSE(refused) << c.name;
        ASSERT_TRUE(refused.refused) << c.name;
        EXPECT_EQ(refused.refused->code, ErrorCode::BodyTooLarge) << c.name;
        EXPECT_NE(refused.error.find(c.error), std::string::npos) << c.name << ": " << refused.error;
        EXPECT_EQ(budget.inUse(), 0u) << c.name;
    }
}

// Keys can be renamed as they are read (the first-generation records' names): the tree holds the
// new names and is charged at their length, and the hook is asked once a pass for each key kept,
// never for a key in a row left out, so its work follows the tree, not the text.
TEST(JsonReply, KeysAreRenamedAsTheyAreReadAndChargedAtTheirNewLength) {
    test::allowJsonOnMainThread();  // the reader itself, on the test's thread
    const std::string body = R"({"k":1,"result":)" + jsonReplyRepeat(R"({"k":2,"other":3})", 1200) + "}";
    std::atomic<size_t> asked{0};
    net::MemoryBudget budget(8 << 20);
    net::JsonReplyLimits limits{.budget = &budget};
    limits.renameKey = [&asked](std::string& key) {
        ++asked;
        if (key == "k") key = "a_name_longer_than_fifteen";
    };
    auto renamed = net::readJsonReply(body, "list", limits);
    ASSERT_TRUE(renamed) << renamed.error;
    EXPECT_EQ(renamed.value->at("a_name_longer_than_fifteen"), 1);
    EXPECT_FALSE(renamed.value->contains("k"));
    EXPECT_EQ(renamed.value->at("result").size(), 1000u);
    EXPECT_EQ(renamed.value->at("result")[999].at("a_name_longer_than_fifteen"), 2);
    EXPECT_EQ(renamed.value->at("result")[999].at("other"), 3);
    // Two passes over 2 + 1,000 × 2 keys kept; the 200 rows left out ask nothing.
    EXPECT_EQ(asked.load(), 2u * (2 + 1000 * 2));

    // Charged as if the reply had sent the long names.
    std::string sentLong = body;
    for (size_t at = 0; (at = sentLong.find(R"("k")", at)) != std::string::npos;) {
        sentLong.replace(at, 3, R"("a_name_longer_than_fifteen")");
    }
    net::MemoryBudget other(8 << 20);
    auto plain = net::readJsonReply(sentLong, "list", {.budget = &other});
    ASSERT_TRUE(plain && renamed.charge && plain.charge);
    EXPECT_EQ(renamed.charge->bytes(), plain.charge->bytes());
    EXPECT_EQ(*renamed.value, *plain.value);
}

// Unreadable replies say where, never what; a reply that must be an object fails at its first
// byte when it is a list, without reading the list.
TEST(JsonReply, UnreadableRepliesSayWhyWithPositionsOnly) {
    struct Case {
        std::string body;
        base::JsonTopLevel top;
        const char* error;
    } cases[] = {
        {"", base::JsonTopLevel::Object, "empty input, not JSON"},
        {jsonReplyNumbers(3), base::JsonTopLevel::Object, "top level is array, not an object"},
        {R"("secret-cookie")", base::JsonTopLevel::Object, "top level is string, not an object"},
        {R"({"a":[1,2)", base::JsonTopLevel::Object, "invalid JSON at byte 10"},  // the end
        {R"({"a":1} x)", base::JsonTopLevel::Object, "invalid JSON at byte 9"},
        {std::string(600, '[') + std::string(600, ']'), base::JsonTopLevel::Any, "JSON nested deeper than 512 levels"},
        // Depth counts inside a row that is left out, too.
        {jsonReplyNumbers(1000).substr(0, jsonReplyNumbers(1000).size() - 1) + "," + std::string(600, '[') +
             std::string(600, ']') + "]",
         base::JsonTopLevel::Any, "JSON nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        net::JsonReplyLimits limits;
        limits.top = c.top;
        auto reply = net::readJsonReply(c.body, "x", limits);
        EXPECT_FALSE(reply) << c.body.substr(0, 20);
        EXPECT_FALSE(reply.refused) << c.body.substr(0, 20);
        EXPECT_EQ(reply.error, c.error) << c.body.substr(0, 20);
    }
    net::JsonReplyLimits any;
    any.top = base::JsonTopLevel::Any;
    auto list = net::readJsonReply(jsonReplyNumbers(1500), "x", any);
    ASSERT_TRUE(list) << list.error;
    EXPECT_EQ(list.value->size(), 1000u);
}

class JsonReplyFetch : public NetTest {};

// The reply goes to its reader on a worker with its bytes still charged; the main thread gets
// only what the reader made of it, and the reply's bytes are back in the budget by then.
TEST_F(JsonReplyFetch, AReplyIsReadOnAWorkerAndTheMainThreadGetsTheTree) {
    const std::string body = R"({"status":true,"result":)" + jsonReplyNumbers(3000) + "}";
    service.reply("list", FakeReply::json(body));
    net::MemoryBudget budget(1 << 20);
    net::HttpClient client(net::HttpClient::Config{.budget = &budget});

    bool readOnMain = true;
    size_t chargedWhileRead = 0, bodySize = 0;
    std::optional<size_t> chargedOnMain;
    client.sendReading(net::frameRequest(net::Method::Get, service.appBase(), "list"), [&](net::Response response) {
        readOnMain = base::RunLoop::isMainThread();
        chargedWhileRead = budget.inUse();
        bodySize = response.body.size();
        return std::function<void()>([&] { chargedOnMain = budget.inUse(); });
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return chargedOnMain.has_value(); }));
    EXPECT_FALSE(readOnMain);
    EXPECT_EQ(bodySize, body.size());
    EXPECT_GE(chargedWhileRead, body.size());
    EXPECT_EQ(*chargedOnMain, 0u);

    const size_t mainBefore = base::jsonBytesReadOnMainThread();
    // The reader gets the tree on the worker and makes its records there; the tree goes with
    // the reader, its charge stays until the records have been handed over on the main thread.
    std::atomic<bool> readerOnMain{true};
    std::atomic<size_t> rows{0};
    std::atomic<size_t> treeCharge{0};
    std::optional<size_t> chargedInDelivery;
    bool bodyDropped = false;
    base::LogCapture log;
    net::sendReadingJson(client, net::frameRequest(net::Method::Get, service.appBase(), "list"), "list",
                         [&](net::Response response, net::JsonReply reply) -> std::function<void()> {
                             readerOnMain = base::RunLoop::isMainThread();
                             bodyDropped = response.body.empty();
                             if (reply) rows = reply.value->at("result").size();
                             if (reply.charge) treeCharge = reply.charge->bytes();
                             return [&] { chargedInDelivery = budget.inUse(); };
                         });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return chargedInDelivery.has_value(); }));
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(readerOnMain);
    EXPECT_TRUE(bodyDropped) << "the text is dropped once read";
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), mainBefore) << "the reply was parsed on the main thread";
    EXPECT_EQ(rows.load(), 1000u);
    EXPECT_TRUE(log.contains("reply list: 2000 list elements left out (a list keeps its first 1000)"));
    EXPECT_GT(treeCharge.load(), 0u);
    EXPECT_EQ(*chargedInDelivery, treeCharge.load()) << "only the tree is charged while its records are handed over";
    EXPECT_EQ(budget.inUse(), 0u);
}

}  // namespace json_reply_test
