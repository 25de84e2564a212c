/*
 * Tests for the lenient readers that pull integers, booleans, text and decimals out of parsed JSON
 * replies, whatever kind of value arrives. The same table drives each reader on a bare value and
 * on a one-key object, so direct and keyed reads must agree. It also tests the JSON parser: its
 * top-level restriction, its error texts, nesting and size limits, and its cut-off at a NUL byte.
 * The writer's compact UTF-8 output is tested as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "support/TestEnv.h"

using nlohmann::json;

namespace {

constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

// One row per input: the JSON text, then what integerValue, int32Value, boolValue and stringValue
// must return.
struct ReplyCase {
    const char* value;  // JSON text
    int64_t integer;
    int32_t int32;
    bool truth;
    const char* text;
};

// Floats truncate toward zero (3.9 gives 3, -3.9 gives -3). Out-of-range values clamp to the int64
// limits (1e20 gives kI64Max), while int32Value keeps the low 32 bits (4294967297 gives 1,
// 2147483648 gives INT32_MIN, kI64Max gives -1). Strings read a signed decimal after leading
// whitespace, ideographic space included, and stop at the first non-digit. "- 5" and "0x10" give
// 0. Strings are true here when they start with a nonzero number, or with Y, y, T or t after
// spaces. Null, objects and arrays give 0, false and "".
const ReplyCase kReplyCases[] = {
    {"42", 42, 42, true, "42"},
    {"-7", -7, -7, true, "-7"},
    {"0", 0, 0, false, "0"},
    {"3.9", 3, 3, true, "3.9"},
    {"-3.9", -3, -3, true, "-3.9"},
    {"3.0", 3, 3, true, "3"},
    {"0.5", 0, 0, true, "0.5"},
    {"1e20", kI64Max, -1, true, "1e+20"},
    {"4294967297", 4294967297LL, 1, true, "4294967297"},
    {"2147483648", 2147483648LL, -2147483647 - 1, true, "2147483648"},
    {"true", 1, 1, true, "1"},
    {"false", 0, 0, false, "0"},
    {R"("  12abc")", 12, 12, true, "  12abc"},
    {R"("\t\n-34")", -34, -34, true, "\t\n-34"},
    {R"("+5")", 5, 5, true, "+5"},
    {R"("　8")", 8, 8, true, "　8"},  // ideographic space first
    {R"("- 5")", 0, 0, false, "- 5"},
    {R"("abc")", 0, 0, false, "abc"},
    {R"("Y")", 0, 0, true, "Y"},
    {R"("yes")", 0, 0, true, "yes"},
    {R"(" t")", 0, 0, true, " t"},
    {R"("True")", 0, 0, true, "True"},
    {R"("N")", 0, 0, false, "N"},
    {R"("0")", 0, 0, false, "0"},
    {R"("9")", 9, 9, true, "9"},
    {R"("007")", 7, 7, true, "007"},
    {R"("-0")", 0, 0, false, "-0"},
    {R"("-1")", -1, -1, true, "-1"},
    {R"("0x10")", 0, 0, false, "0x10"},
    {R"("")", 0, 0, false, ""},
    {R"("99999999999999999999")", kI64Max, -1, true, "99999999999999999999"},
    {R"("-99999999999999999999")", kI64Min, 0, true, "-99999999999999999999"},
    {"null", 0, 0, false, ""},
    {"{}", 0, 0, false, ""},
    {R"({"a":1})", 0, 0, false, ""},
    {"[1]", 0, 0, false, ""},
};

TEST(ReplyValue, ReadersGiveTheSameAnswerWhateverArrives) {
    for (const auto& c : kReplyCases) {
        SCOPED_TRACE(c.value);
        json value = json::parse(c.value);
        EXPECT_EQ(base::integerValue(value), c.integer);
        EXPECT_EQ(base::int32Value(value), c.int32);
        EXPECT_EQ(base::boolValue(value), c.truth);
        EXPECT_EQ(base::stringValue(value), c.text);
        // The same value read as a member of a reply.
        json reply = {{"v", value}};
        EXPECT_EQ(base::integerValue(reply, "v"), c.integer);
        EXPECT_EQ(base::boolValue(reply, "v"), c.truth);
        EXPECT_EQ(base::stringValue(reply, "v"), c.text);
    }
}

TEST(ReplyValue, LookupsOnMissingKeysAndNonDictionariesAreSafe) {
    // Each shape either lacks the key or is not an object, and every reader must return its zero
    // value rather than throw.
    const json shapes[] = {json::object(), json::array({1, 2}), json("text"), json(nullptr), json(5)};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.dump());
        EXPECT_TRUE(base::valueForKey(shape, "status").is_null());
        EXPECT_EQ(base::integerValue(shape, "status"), 0);
        EXPECT_EQ(base::int32Value(shape, "status"), 0);
        EXPECT_FALSE(base::boolValue(shape, "status"));
        EXPECT_EQ(base::stringValue(shape, "status"), "");
        EXPECT_EQ(base::doubleValue(shape, "status"), 0.0);
        EXPECT_FALSE(base::hasKey(shape, "status"));
    }
    // A key holding null still counts as present for hasKey, though its value is not a list.
    json reply = {{"status", nullptr}, {"result", {{"list", json::array()}}}};
    EXPECT_TRUE(base::hasKey(reply, "status"));
    EXPECT_TRUE(base::isDictionary(reply["result"]));
    EXPECT_TRUE(base::isList(base::valueForKey(reply["result"], "list")));
    EXPECT_FALSE(base::isList(reply["status"]));
}

TEST(ReplyValue, DoubleValueReadsLeadingDecimals) {
    // doubleValue reads a leading decimal after spaces and ignores what follows ("1e2x" gives 100,
    // "-.5" gives -0.5). "inf" gives 0 and true gives 1.
    const std::pair<json, double> cases[] = {
        {json(2.5), 2.5}, {json(3), 3.0},      {json(" 12.5px"), 12.5}, {json("-.5"), -0.5},
        {json("1e2x"), 100}, {json("abc"), 0}, {json("inf"), 0},       {json(true), 1},
        {json(nullptr), 0},  {json::object(), 0},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(base::doubleValue(value), expected);
    }
}

TEST(ReplyValue, CheckDictionaryNamesTheArgument) {
    // LogCapture collects log lines while it lives. An object passes silently, and a non-object
    // logs a line naming the argument.
    base::LogCapture log;
    EXPECT_TRUE(base::checkDictionary(json::object(), "dicData"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(base::checkDictionary(json::array(), "dicData"));
    EXPECT_FALSE(base::checkDictionary(json(nullptr), "dicData"));
    EXPECT_TRUE(log.contains("dicData"));
}

TEST(ReplyValue, RequireListTakesOnlyAList) {
    // requireList returns the array under the key. Every other shape throws a json exception,
    // including the string "[]" and a reply that is itself an array.
    EXPECT_EQ(base::requireList(json{{"result", json::array({1, 2})}}, "result").size(), 2u);
    EXPECT_TRUE(base::requireList(json{{"result", json::array()}}, "result").empty());
    for (const json& reply : {json{{"result", nullptr}}, json{{"result", json::object()}}, json{{"result", "[]"}},
                              json{{"status", true}}, json::array()}) {
        EXPECT_THROW(base::requireList(reply, "result"), nlohmann::json::exception) << reply.dump();
    }
}

TEST(Json, ParseReportsErrorsAndKeepsKindsApart) {
    test::allowJsonOnMainThread();  // the parser itself, on the test's thread

    std::string error;
    // Kinds stay distinct: 1 parses as an integer, 1.0 as a float and "1" as a string.
    auto value = base::parseJson(R"({"b":true,"i":1,"d":1.0,"s":"1","n":null,"t":"中文"})", &error);
    ASSERT_TRUE(value) << error;
    EXPECT_TRUE((*value)["b"].is_boolean());
    EXPECT_TRUE((*value)["i"].is_number_integer());
    EXPECT_TRUE((*value)["d"].is_number_float());
    EXPECT_TRUE((*value)["s"].is_string());
    EXPECT_TRUE((*value)["n"].is_null());

    struct Case {
        std::string bytes;
        base::JsonTopLevel top;
        bool ok;
    };
    // The Object restriction refuses a top-level array. Empty input, truncated input, trailing
    // text and invalid UTF-8 all fail. 100000 opening brackets pass the nesting limit and fail,
    // while 400 balanced levels parse. why must be filled exactly when parsing fails.
    const Case cases[] = {
        {"[1,2]", base::JsonTopLevel::Object, false},
        {"[1,2]", base::JsonTopLevel::Any, true},
        {"\"info\"", base::JsonTopLevel::Any, true},
        {"", base::JsonTopLevel::Any, false},
        {"{\"a\":", base::JsonTopLevel::Object, false},
        {"{\"a\":1} trailing", base::JsonTopLevel::Object, false},
        {"{\"a\":\"\xff\"}", base::JsonTopLevel::Object, false},
        {std::string(100000, '['), base::JsonTopLevel::Any, false},
        {std::string(400, '[') + std::string(400, ']'), base::JsonTopLevel::Any, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        std::string why;
        EXPECT_EQ(base::parseJson(c.bytes, &why, c.top).has_value(), c.ok);
        EXPECT_EQ(why.empty(), c.ok);
    }

    // The text ends at a NUL byte for every reader: what follows it (here brackets past the
    // depth limit) neither refuses the value before it nor makes the reply reader and the parser
    // disagree.
    base::JsonReadLimits open;
    // Lifting the list and value caps leaves only the NUL cut-off in play, so readJsonCapped must
    // return the same value as parseJson.
    open.maxListElements = open.maxValues = static_cast<std::size_t>(-1);
    // Each text parses as what precedes its first NUL: 44, and {"a":[1]}.
    for (const std::string& text : {std::string("44\0\0", 4) + std::string(600, '['),
                                   std::string("{\"a\":[1]}\0 trailing", 19)}) {
        SCOPED_TRACE(text.substr(0, 8));
        const auto parsed = base::parseJson(text, &error, base::JsonTopLevel::Any);
        ASSERT_TRUE(parsed) << error;
        const auto read = base::readJsonCapped(text, open, base::JsonTopLevel::Any);
        ASSERT_TRUE(read.value) << read.error;
        EXPECT_EQ(*read.value, *parsed);
    }

    // The error names a position, never the content.
    EXPECT_FALSE(base::parseJson(R"({"password": "hunter2secret" oops})", &error));
    EXPECT_EQ(error.find("hunter2secret"), std::string::npos);
    EXPECT_NE(error.find("byte"), std::string::npos);
}

TEST(Json, WriterIsCompactUtf8AndEmptyForWhatJsonCannotCarry) {
    EXPECT_EQ(base::jsonStringUTF8(json{{"content", "中文 \"引号\""}, {"n", 1}}), R"({"content":"中文 \"引号\"","n":1})");
    // Invalid UTF-8, NaN and infinity cannot be written as JSON, so the writer returns an empty
    // string rather than throwing.
    EXPECT_EQ(base::jsonStringUTF8(json{{"bad", std::string("a\xff")}}), "");
    EXPECT_EQ(base::jsonStringUTF8(json{{"x", std::numeric_limits<double>::quiet_NaN()}}), "");
    EXPECT_EQ(base::jsonStringUTF8(json::array({std::numeric_limits<double>::infinity()})), "");
    // Request texts keep the order they were written in.
    nlohmann::ordered_json request;
    request["page"] = 1;
    request["type"] = json::array({8});
    request["mine"] = 0;
    EXPECT_EQ(base::jsonStringUTF8(request), R"({"page":1,"type":[8],"mine":0})");
}

}  // namespace
