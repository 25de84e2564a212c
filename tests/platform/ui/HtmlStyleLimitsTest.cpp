#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/HtmlDocument.h"

namespace html_style_limits_test {

using ui::HtmlDocument;
using ui::HtmlLimits;

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Each sheet is read once, the way CSS reads it, and handed on rule by rule: what is within the
// limits as it came (comments out, a selector on one line), what is over them left out whole.
TEST(HtmlStyleSheetFilter, RulesOverTheLimitsAreDroppedWholeAndTheRestIsKept) {
    struct Case {
        const char* name;
        std::string css;
        std::string kept;
        size_t dropped;
        HtmlLimits limits = {};
    };
    const Case cases[] = {
        {"plain rules, comments out", "a{color:red}/* b{color:blue} */ p , i { margin: 0 }",
         "a{color:red}\np , i{margin: 0}\n", 0},
        {"a selector over 1 KB", "span " + repeat("div ", 300) + "{color:red} p{color:blue}", "p{color:blue}\n", 1},
        {"17 steps", repeat("div ", 17) + "{color:red} p{color:blue}", "p{color:blue}\n", 1},
        {"16 steps, child and sibling combinators", "a>b+c~d " + repeat("e ", 12) + "{x:1}",
         "a>b+c~d " + repeat("e ", 11) + "e{x:1}\n", 0},
        {"5 brackets deep", "a:not(:not(:not(:not([b]))))" "{x:1} a:not(:not(:not([b]))){x:2}",
         "a:not(:not(:not([b]))){x:2}\n", 1},
        {"a combinator inside brackets is no step", "li:nth-child(2n+1)" + repeat(" b", 15) + "{x:1}",
         "li:nth-child(2n+1)" + repeat(" b", 15) + "{x:1}\n", 0},
        {"257 selectors in one rule", repeat("a,", 256) + "b{x:1} p{x:2}", "p{x:2}\n", 1},
        {"declarations over 16 KB", "a{" + repeat("color:red;", 1700) + "} p{x:2}", "p{x:2}\n", 1},
        // The engine looks for braces and comments without regard to strings or escapes.
        {"a brace in a string", "a{content:\"}\"} b{x:1}", "b{x:1}\n", 1},
        {"a brace in a comment", "/* { */ a{x:1} /* } */ b{x:2}", "a{x:1}\nb{x:2}\n", 0},
        {"an escaped brace", "a\\{b{x:1} c{x:2}", "c{x:2}\n", 1},
        {"a comment opened in a string", "a{content:\"/*\"} b{x:1} /* */", "b{x:1}\n", 1},
        {"a string cut short by a line break", "a[title=\"x\n]{x:1} b{x:2}", "b{x:2}\n", 1},
        {"an escaped blank at the end of a selector", "a\\ {x:1} b{x:2}", "b{x:2}\n", 1},
        {"stray closing braces", repeat("}", 50) + " div{x:1} p{x:2}", "p{x:2}\n", 1},
        {"a block inside a declaration", "a{b{c:d}} p{x:2}", "p{x:2}\n", 1},
        {"a bracket left open eats the rest", "a:not( {x:1} p{x:2}", "", 1},
        {"the last rule closed by the end", "a{x:1} b{x:2", "a{x:1}\nb{x:2}\n", 0},
        {"the last rule cut short inside brackets", "a{x:1} b{x:url(2", "a{x:1}\n", 1},
        {"selectors without declarations", "a{x:1} b", "a{x:1}\n", 1},
        {"a selector over lines", "ul\n\tli,\r\nol li{x:1}", "ul  li,  ol li{x:1}\n", 0},
        {"HTML comment marks around the sheet", "<!-- a{x:1} -->", "a{x:1}\n", 0},
        {"at-rules the engine does not use", "@import url(x.css); @charset \"utf-8\"; @font-face{src:url(f)} "
                                             "@keyframes k{0%{x:1} to{x:2}} a{x:1}",
         "a{x:1}\n", 0},
        {"@media kept around its rules", "@MEDIA screen and (max-width: 600px) { a{x:1} " + repeat("b ", 20) + "{x:2} }",
         "@media screen and (max-width: 600px){a{x:1}\n}\n", 1},
        {"@media 4 deep", repeat("@media screen{", 4) + "a{x:1}" + repeat("}", 4) + " p{x:2}",
         repeat("@media screen{", 4) + "a{x:1}\n" + repeat("}\n", 4) + "p{x:2}\n", 0},
        {"@media 5 deep", repeat("@media screen{", 5) + "a{x:1}" + repeat("}", 5) + " p{x:2}", "p{x:2}\n", 1},
        {"@media 2000 deep", repeat("@media screen{", 2000) + "a{x:1}" + repeat("}", 2000) + " p{x:2}", "p{x:2}\n", 1},
        // ::before and ::after boxes are the engine's own, outside the guard on var() text.
        {"a custom property for ::before", "i::before{color:red; --a:b} i:after{content:var(--a)}",
         "i:after{content:var(--a)}\n", 1},
        {"selectors of all sheets together", "a{x:1} b,c{x:2} d{x:3}", "a{x:1}\nd{x:3}\n", 1,
         HtmlLimits{.maxSheetSelectors = 2}},
        {"declaration copies of all sheets together", "a,b,c{x:123456} d{x:1}", "d{x:1}\n", 1,
         HtmlLimits{.maxDeclarationCopies = 20}},
    };
    for (const auto& c : cases) {
        ui::HtmlStyleBudget used;
        ui::HtmlWork work;
        EXPECT_EQ(c.limits.filterStyleSheet(c.css, used, work), c.kept) << c.name;
        EXPECT_EQ(work.rulesDropped, c.dropped) << c.name;
    }
}

// A style attribute goes to the engine without comments, or not at all when over the limit.
TEST(HtmlStyleSheetFilter, StyleAttributesLoseTheirCommentsAndTooLongOnesAreDropped) {
    ui::HtmlWork work;
    const HtmlLimits limits;
    EXPECT_EQ(limits.filterStyleAttribute("height:/* tall */50px; content:'/* kept */'", work),
              "height: 50px; content:'/* kept */'");
    EXPECT_EQ(limits.filterStyleAttribute(repeat("color:red;", 1600), work)->size(), 16000u);
    EXPECT_FALSE(limits.filterStyleAttribute(repeat("color:red;", 1700), work));
    EXPECT_EQ(work.stylesDropped, 1u);
}

// Pages laid out with fixed text metrics: every character 1 em wide, lines 1.2 em high.
struct HtmlStylePageTest : ::testing::Test {
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
    static std::unique_ptr<HtmlDocument> page(const std::string& html, const HtmlLimits& limits = {}) {
        std::string error;
        auto doc = HtmlDocument::parse(html, "http://127.0.0.1/p.html", &error, limits);
        EXPECT_TRUE(doc) << error;
        if (doc) doc->layout(375, 667);
        return doc;
    }
};

// Hostile sheets of a few KB: what reaches the engine's CSS parser is what the limits let
// through, so its cost follows the page's size; the rules within them still apply.
TEST_F(HtmlStylePageTest, HostileSheetsReachTheEngineOnlyAsFarAsTheLimitsAllow) {
    const std::string longName(1100, 'y');
    const std::string box = "<body style=\"margin:0\"><div class=\"x " + longName + "\"></div>";
    const std::string apply = ".x{height:50px}";
    struct Case {
        const char* name;
        std::string html;
        size_t dropped;
        size_t styleBytesAtMost;
    };
    const Case cases[] = {
        {"a 4 KB descendant selector", "<style>span " + repeat("div ", 1000) + "{height:1px} " + apply + "</style>" +
                                           repeat("<div>", 60) + box,
         1, 40},
        {"a 6 KB :not( nest", "<style>div" + repeat(":not(", 1000) + "a" + repeat(")", 1000) + "{height:1px} " + apply +
                                  "</style>" + box,
         1, 40},
        // Within the limits it would win over the earlier rule.
        {"a selector over 1 KB", "<style>" + apply + " ." + longName + "{height:9px}</style>" + box, 1, 40},
        {"@media 500 deep", "<style>" + repeat("@media screen{", 500) + "a{x:1}" + repeat("}", 500) + apply + "</style>" +
                                box,
         1, 40},
        {"5,000 stray braces", "<style>" + repeat("}", 5000) + " div div{height:1px} " + apply + "</style>" + box, 1, 40},
        {"a sheet in foreign content, braces as character references",
         "<svg style=\"display:none\"><style>span " + repeat("div ", 1000) + "&#123;height:1px&#125; " + apply +
             "</style></svg>" + box,
         1, 40},
    };
    for (const auto& c : cases) {
        auto doc = page(c.html);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->work().rulesDropped, c.dropped) << c.name;
        EXPECT_LE(doc->work().styleBytes, c.styleBytesAtMost) << c.name;
        EXPECT_EQ(doc->size().height, 50) << c.name;
    }
}

// Style attributes: comments are taken out (the engine would read them as part of a value), a
// too long one is left out whole.
TEST_F(HtmlStylePageTest, StyleAttributesApplyWithoutCommentsAndTooLongOnesAreLeftOut) {
    auto commented = page("<body style=\"margin:0\"><div style=\"height:/* tall */50px\"></div>");
    EXPECT_EQ(commented->size().height, 50);
    auto tooLong = page("<body style=\"margin:0\"><div style=\"height:50px;" + repeat("color:red;", 1700) +
                        "\"></div><div style=\"height:7px\"></div>");
    EXPECT_EQ(tooLong->size().height, 7);
    EXPECT_EQ(tooLong->work().stylesDropped, 1u);
}

// var() puts a custom property's text in place; one using another twice doubles at every step,
// so 26 steps in 700 bytes would make 500 MB. Its text is held to the page's var() allowance;
// ordinary custom properties still apply.
TEST_F(HtmlStylePageTest, VariableTextIsHeldToItsAllowance) {
    std::string doubling = "--a0:xxxxxxxx;";
    for (int i = 1; i <= 26; ++i) {
        doubling += "--a" + std::to_string(i) + ":var(--a" + std::to_string(i - 1) + ") var(--a" + std::to_string(i - 1) + ");";
    }
    struct Case {
        const char* name;
        std::string html;
        bool cut;
        double height;
    };
    const Case cases[] = {
        {"doubling in a style attribute", "<div style=\"" + doubling + "height:20px\"></div>", true, 20},
        {"doubling in a rule", "<style>div{" + doubling + "}</style><div style=\"height:20px\"></div>", true, 20},
        {"doubling through the parents", "<style>body{" + doubling + "} div{color:var(--a26)}</style>" +
                                             "<div style=\"height:20px\"></div>",
         true, 20},
        {"a custom property used", "<style>body{--h:30px} div{height:var(--h)}</style><div></div>", false, 30},
    };
    for (const auto& c : cases) {
        auto doc = page("<body style=\"margin:0\">" + c.html);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->work().variablesCut, c.cut) << c.name;
        EXPECT_EQ(doc->size().height, c.height) << c.name;
    }
}

// The engine reads a rule's declarations again into every element the rule matches, and parses
// the arguments of ":not(…)" again at every match: both count against the page's budgets, so
// a few KB of sheet cannot cost the engine gigabytes of reading.
TEST_F(HtmlStylePageTest, DeclarationsReadAndLongArgumentsMatchedCountAgainstTheBudgets) {
    const std::string divs = repeat("<div></div>", 200);
    // 200 boxes of 10: 2000 high when every box gets its rule.
    auto declarations = page("<style>body{margin:0} div{height:10px;" + repeat("color:red;", 100) + "}</style>" + divs,
                             HtmlLimits{.maxDeclarationBytesApplied = 50000});
    EXPECT_TRUE(declarations->work().stylesCut);
    EXPECT_GT(declarations->size().height, 0);
    EXPECT_LT(declarations->size().height, 2000);
    auto arguments = page("<style>body{margin:0} div:not(." + std::string(900, 'y') + "){height:10px}</style>" + divs,
                          HtmlLimits{.maxMatchWork = 40000});
    EXPECT_TRUE(arguments->work().matchingCut);
    EXPECT_LT(arguments->size().height, 2000);
    // Within the budgets every box gets its rule.
    EXPECT_EQ(page("<style>body{margin:0} div:not(.y){height:10px;color:red}</style>" + divs,
                   HtmlLimits{.maxMatchWork = 40000, .maxDeclarationBytesApplied = 50000})
                  ->size()
                  .height,
              2000);
}

}  // namespace html_style_limits_test
