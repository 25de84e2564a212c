#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "support/TestEnv.h"

// The heap this thread takes while a test asks: every operator new counted at its usable size,
// with the highest point reached. (Not under the address sanitizer, which keeps its own heap.)
#if !defined(__SANITIZE_ADDRESS__)
namespace {
thread_local bool tJsonHeapCounting = false;
thread_local long long tJsonHeapNow = 0;
thread_local long long tJsonHeapPeak = 0;
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (tJsonHeapCounting) {
        tJsonHeapNow += static_cast<long long>(malloc_usable_size(p));
        if (tJsonHeapNow > tJsonHeapPeak) tJsonHeapPeak = tJsonHeapNow;
    }
    return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept {
    if (p && tJsonHeapCounting) tJsonHeapNow -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
#endif

namespace json_read_test {

using nlohmann::json;

// A number that no double holds reads as null where it stands, and every other value of the
// text is read: one bad id costs its own field, not the reply. Numbers a double holds read as
// the library reads them (a 20-digit id as a double, 1e-400 as 0).
TEST(JsonRead, ANumberOutOfRangeIsNullAndTheRestOfTheTextIsRead) {
    const std::string digits400(400, '7');
    struct Case {
        std::string number;
        json expected;
        size_t outOfRange;
    } cases[] = {
        {"1e999999", nullptr, 1},
        {"-1e999999", nullptr, 1},
        {digits400, nullptr, 1},
        {"-" + digits400, nullptr, 1},
        {"1e309", nullptr, 1},
        {"0.0000001e316", nullptr, 1},
        {"1e-999999", 0.0, 0},
        {"0." + digits400 + "e-999", 0.0, 0},
        {"18446744073709551616", 18446744073709551616.0, 0},
        {"18446744073709551615", 18446744073709551615ull, 0},
        {"-9223372036854775808", INT64_MIN, 0},
        {"1e308", 1e308, 0},
        {"-0", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"status":true,"result":[{"id":)" + c.number + R"(,"name":"小明"},{"id":2}]})";
        const auto parsed = base::parseJson(text);
        base::JsonReadLimits limits;
        const auto capped = base::readJsonCapped(text, limits);
        ASSERT_TRUE(parsed) << c.number.substr(0, 20);
        ASSERT_TRUE(capped.value) << c.number.substr(0, 20) << ": " << capped.error;
        for (const json* tree : {&*parsed, &*capped.value}) {
            const json& first = tree->at("result").at(0);
            EXPECT_EQ(first.at("id"), c.expected) << c.number.substr(0, 20);
            EXPECT_EQ(first.at("name"), "小明") << c.number.substr(0, 20);
            EXPECT_EQ(tree->at("result").at(1).at("id"), 2) << c.number.substr(0, 20);
            EXPECT_TRUE(base::boolValue(*tree, "status"));
        }
        EXPECT_EQ(capped.outOfRange, c.outOfRange) << c.number.substr(0, 20);
        if (c.outOfRange) {
            EXPECT_EQ(base::integerValue(capped.value->at("result").at(0), "id"), 0);
        }
        EXPECT_NE(base::jsonStringUTF8(*capped.value), "") << "the tree writes out again";
    }
}

// The reader accepts and refuses exactly what the JSON library does and reads the same values
// (the library is the oracle here), byte order marks, escapes and UTF-8 included.
TEST(JsonRead, ReadsWhatTheLibraryReads) {
    const std::string cases[] = {
        R"({"a":[1,-2,3.5,-0.0,1E+2,1e-2,true,false,null,"x",{},[]]})",
        "\xEF\xBB\xBF{\"bom\":1}",
        "\xEF\xBB{\"bom\":1}",
        R"({"e":"\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d\ud83d\ude00\u0000"})",
        R"({"s":"\ud800"})",
        R"({"s":"\udc00"})",
        R"({"s":"\ud800\u0041"})",
        R"({"s":"\x"})",
        R"({"s":"\u12G4"})",
        "{\"s\":\"tab\there\"}",
        "{\"s\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}",
        "{\"s\":\"\xC0\xAF\"}",
        "{\"s\":\"\xED\xA0\x80\"}",
        "{\"s\":\"\xF4\x90\x80\x80\"}",
        "{\"s\":\"\xE4\xB8\"}",
        "{\"s\":\"\x80\"}",
        R"({"n":01})",
        R"({"n":1.})",
        R"({"n":.5})",
        R"({"n":-})",
        R"({"n":1e})",
        R"({"n":+1})",
        R"({"n":tru})",
        R"({"a":1,})",
        R"([1,2,])",
        R"({"a" 1})",
        R"({a:1})",
        " \t\r\n{\"a\" : [ 1 , 2 ] }\n ",
        R"({"a":1}})",
        R"({"dup":1,"dup":[2]})",
        "[]",
        "\"text\"",
        "12",
        "",
        "   ",
    };
    for (const auto& text : cases) {
        json library = json::parse(text, nullptr, false);
        const auto ours = base::parseJson(text, nullptr, base::JsonTopLevel::Any);
        EXPECT_EQ(ours.has_value(), !library.is_discarded()) << text;
        if (ours && !library.is_discarded()) {
            EXPECT_EQ(*ours, library) << text;
        }
    }
}

// A console line shows an excerpt of outside text: a small value whole, a large one's first
// 200 bytes or so cut at a character start and ended with "…"; a secret the cut would split is
// masked whole.
TEST(JsonRead, AnExcerptIsTheFirstBytesCutAtACharacter) {
    base::Log::addSecret("cookie-value-0123456789");
    json many = json::array();
    for (int i = 0; i < 20000; ++i) many.push_back(i);
    struct Case {
        const char* name;
        std::string excerpt;
        std::string expected;
    } cases[] = {
        {"a small reply, whole", base::jsonExcerpt(json{{"status", true}, {"result", {1, 2}}}), R"({"result":[1,2],"status":true})"},
        {"a long list", base::jsonExcerpt(json{{"result", many}}, 20), R"({"result":[0,1,2,3,4…)"},
        {"a long text", base::jsonExcerpt(json{{"t", std::string(100000, 'x')}}, 10), R"({"t":"xxxx…)"},
        {"Chinese cut between bytes", base::jsonExcerpt(json{{"t", "小明小明"}}, 10), R"({"t":"小…)"},
        {"escapes", base::jsonExcerpt(json("a\"b\n")), R"("a\"b\u000a")"},
        {"a secret across the cut", base::jsonExcerpt(json{{"c", "cookie-value-0123456789"}, {"d", 1}}, 12), R"({"c":"***","…)"},
        {"a text", base::textExcerpt(std::string(300, 'y') + "z", 5), "yyyyy…"},
        {"a short text, whole", base::textExcerpt("解析失败"), "解析失败"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.excerpt, c.expected) << c.name;
}

#if !defined(__SANITIZE_ADDRESS__)
// Reading holds the tree it makes and nothing that grows with a token: a long text is decoded
// once into the string the tree keeps (no parser buffer beside it, no copy), so the budget that
// is charged the tree's bytes is charged what the heap really holds, long texts and keys alike.
TEST(JsonRead, TheTreeIsAllThatReadingHoldsAndAllOfItIsCharged) {
    const std::string plain(6000, 'x');
    std::string escaped;
    for (int i = 0; i < 1500; ++i) escaped += "ab\\n";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"a long text", R"({"status":true,"result":")" + plain + R"("})"},
        {"a long escaped text", R"({"status":true,"result":")" + escaped + R"("})"},
        {"a long key", R"({"status":true,")" + plain + R"(":1})"},
        {"long texts in a list", R"({"result":[")" + plain + R"(",")" + plain + R"("]})"},
    };
    for (const auto& c : cases) {
        size_t reserved = 0;
        base::JsonReadLimits limits;
        limits.reserve = [&reserved](size_t bytes) {
            reserved = bytes;
            return true;
        };
        tJsonHeapNow = tJsonHeapPeak = 0;
        tJsonHeapCounting = true;
        auto read = base::readJsonCapped(c.text, limits);
        const long long held = tJsonHeapNow, peak = tJsonHeapPeak;
        tJsonHeapCounting = false;
        ASSERT_TRUE(read.value) << c.name << ": " << read.error;
        EXPECT_EQ(read.treeBytes, reserved) << c.name;
        // The tree as counted is what stays, give or take the bookkeeping of a few allocations.
        EXPECT_LE(held, static_cast<long long>(reserved)) << c.name;
        EXPECT_GE(held, static_cast<long long>(reserved) * 9 / 10) << c.name;
        // And the most the heap held on the way is the tree and a few hundred bytes.
        EXPECT_LE(peak, static_cast<long long>(reserved) + 512) << c.name << ": peak " << peak << ", charged " << reserved;
        tJsonHeapCounting = true;
        read.value.reset();
        tJsonHeapCounting = false;
    }
}
#endif

// A reply over the values cap whose lists may be shown in part keeps the first N elements of
// every list, N the most that fit: the tree is what a reading with lists of N would make, a
// list of N + 1 would not fit, and the rest is left out and counted. Too many values outside
// the lists (or in each list's first element) still refuse the reply.
TEST(JsonRead, OverTheValuesCapEveryListKeepsTheFirstElementsThatFit) {
    auto listOf = [](size_t n, const std::string& element) {
        std::string out = "[";
        for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + element;
        return out + "]";
    };
    std::string comments = "[";
    for (int i = 0; i < 30; ++i) comments += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"c":"x"})";
    comments += "]";
    std::string members = "{";
    for (int i = 0; i < 70; ++i) members += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":1";
    members += "}";
    enum class Outcome { Whole, Cut, Refused };
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
        size_t cutTo = 0;  // when cut: the elements each list keeps (0: not checked)
    } cases[] = {
        {"a post's comments", R"({"status":true,"result":{"article":{"t":1,"u":2},"comment_list":)" + comments + "}}",
         Outcome::Cut, 17},
        {"two lists, one nested in the other's elements",
         R"({"likes":)" + listOf(40, "1") + R"(,"comments":)" + listOf(20, R"({"id":1,"tags":[1,2]})") + "}", Outcome::Cut},
        {"within the cap", R"({"comment_list":)" + listOf(10, "1") + "}", Outcome::Whole},
        {"too many values outside the lists", members, Outcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::JsonReadLimits limits;
        limits.maxListElements = SIZE_MAX;
        limits.maxValues = 60;
        limits.fitListsToValues = true;
        auto read = base::readJsonCapped(c.text, limits);
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(read.value);
            EXPECT_TRUE(read.refused);
            EXPECT_EQ(read.listsCutTo, 0u);
            continue;
        }
        ASSERT_TRUE(read.value) << read.error;
        if (c.outcome == Outcome::Whole) {
            EXPECT_EQ(read.listsCutTo, 0u);
            EXPECT_EQ(read.leftOut, 0u);
            EXPECT_EQ(*read.value, *base::readJsonCapped(c.text, {.maxListElements = SIZE_MAX}).value);
            continue;
        }
        if (c.cutTo) {
            EXPECT_EQ(read.listsCutTo, c.cutTo);
        }
        // What lists of N make, within the cap; lists of N + 1 would not fit.
        const size_t n = read.listsCutTo;
        ASSERT_GT(n, 0u);
        const auto ofN = base::readJsonCapped(c.text, {.maxListElements = n, .maxValues = 60});
        ASSERT_TRUE(ofN.value) << ofN.error;
        EXPECT_EQ(*read.value, *ofN.value);
        EXPECT_EQ(read.leftOut, ofN.leftOut);
        EXPECT_GT(read.leftOut, 0u);
        EXPECT_TRUE(base::readJsonCapped(c.text, {.maxListElements = n + 1, .maxValues = 60}).refused);
    }
    // The comments kept are the first ones, in order.
    base::JsonReadLimits limits{.maxListElements = SIZE_MAX, .maxValues = 60, .fitListsToValues = true};
    auto read = base::readJsonCapped(cases[0].text, limits);
    ASSERT_TRUE(read.value);
    const auto& kept = (*read.value)["result"]["comment_list"];
    ASSERT_EQ(kept.size(), 17u);
    EXPECT_EQ(kept.back()["id"], 16);
    EXPECT_EQ(read.leftOut, 13u);
}

std::string jsonReadRepeat(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// A text longer than the cap keeps its first bytes, cut back to a character start (an escape
// kept whole or not at all); only that prefix is decoded, and the tree is charged for what it
// keeps. Each text cut is counted once, keys included; a text in a row left out is not.
TEST(JsonRead, ALongTextKeepsItsFirstBytesCutAtACharacterAndIsChargedForThem) {
    test::allowJsonOnMainThread();  // the reader itself, on the test's thread
    const std::string zhong = "\xE4\xB8\xAD";  // 中
    struct Case {
        const char* name;
        std::string text;
        json expected;
        size_t cut;
    } cases[] = {
        {"plain", R"({"t":")" + std::string(6000, 'x') + R"("})", {{"t", std::string(1000, 'x')}}, 1},
        {"Chinese, the cap inside a character", R"({"t":")" + jsonReadRepeat(zhong, 2000) + R"("})",
         {{"t", jsonReadRepeat(zhong, 333)}}, 1},
        {"escaped characters", R"({"t":")" + jsonReadRepeat("\\u4e2d", 2000) + R"("})", {{"t", jsonReadRepeat(zhong, 333)}}, 1},
        {"an escaped pair past the cap", R"({"t":"a)" + jsonReadRepeat("\\ud83d\\ude00", 400) + R"("})",
         {{"t", "a" + jsonReadRepeat("\xF0\x9F\x98\x80", 249)}}, 1},
        {"escaped, a plain run cut inside a character", R"({"t":"\n\n)" + jsonReadRepeat(zhong, 2000) + R"("})",
         {{"t", "\n\n" + jsonReadRepeat(zhong, 332)}}, 1},
        {"a long key", R"({")" + std::string(3000, 'k') + R"(":1})", {{std::string(1000, 'k'), 1}}, 1},
        {"exactly the cap", R"({"t":")" + std::string(1000, 'x') + R"("})", {{"t", std::string(1000, 'x')}}, 0},
        {"texts in a list, one row left out", R"({"r":[")" + std::string(3000, 'y') + R"(",")" + std::string(3000, 'z') + R"("]})",
         {{"r", {std::string(1000, 'y')}}}, 1},
    };
    for (const auto& c : cases) {
        size_t reserved = 0;
        base::JsonReadLimits limits;
        limits.maxTextBytes = 1000;
        limits.maxListElements = 1;
        limits.reserve = [&reserved](size_t bytes) {
            reserved = bytes;
            return true;
        };
#if !defined(__SANITIZE_ADDRESS__)
        tJsonHeapNow = tJsonHeapPeak = 0;
        tJsonHeapCounting = true;
#endif
        auto read = base::readJsonCapped(c.text, limits);
#if !defined(__SANITIZE_ADDRESS__)
        const long long peak = tJsonHeapPeak;
        tJsonHeapCounting = false;
        // Only the kept prefix was ever decoded: the heap never held the whole text.
        EXPECT_LE(peak, static_cast<long long>(reserved) + 512) << c.name << ": peak " << peak << ", charged " << reserved;
#endif
        ASSERT_TRUE(read.value) << c.name << ": " << read.error;
        EXPECT_EQ(*read.value, c.expected) << c.name;
        EXPECT_EQ(read.textsCut, c.cut) << c.name;
        // Charged as the tree it keeps, read uncut.
        const auto kept = base::readJsonCapped(c.expected.dump(), base::JsonReadLimits{});
        EXPECT_EQ(read.treeBytes, kept.treeBytes) << c.name;
        EXPECT_EQ(reserved, read.treeBytes) << c.name;
    }
    // The app's own files are read whole.
    const auto own = base::parseJson(R"({"t":")" + std::string(2 << 20, 'x') + R"("})");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->at("t").get_ref<const std::string&>().size(), 2u << 20);
}

}  // namespace json_read_test
