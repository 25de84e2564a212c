#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/HtmlDocument.h"

namespace html_document_test {

using ui::HtmlDocument;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(HtmlDocument, AddressesResolveAgainstThePageAsABrowserDoes) {
    const std::string page = "http://127.0.0.1:8080/webApp/vote/stick.html?value=1#top";
    struct Case {
        const char* relative;
        const char* resolved;
    };
    const Case cases[] = {
        {"next.html", "http://127.0.0.1:8080/webApp/vote/next.html"},
        {"/agreement.html", "http://127.0.0.1:8080/agreement.html"},
        {"../h5/summer.html?a=1", "http://127.0.0.1:8080/webApp/h5/summer.html?a=1"},
        {"../../../x.png", "http://127.0.0.1:8080/x.png"},
        {"./a/./b.png", "http://127.0.0.1:8080/webApp/vote/a/b.png"},
        {"//cdn.example.org/p.jpg", "http://cdn.example.org/p.jpg"},
        {"https://example.org/", "https://example.org/"},
        {"#rules", "http://127.0.0.1:8080/webApp/vote/stick.html?value=1#rules"},
        {"?value=2", "http://127.0.0.1:8080/webApp/vote/stick.html?value=2"},
        {"  spaced.html ", "http://127.0.0.1:8080/webApp/vote/spaced.html"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"", "http://127.0.0.1:8080/webApp/vote/stick.html?value=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlDocument::resolveURL(page, c.relative), c.resolved) << c.relative;
}

TEST(HtmlDocument, LimitsAreCheckedOnTheTextBeforeParsing) {
    struct Case {
        const char* name;
        std::string html;
        std::optional<std::string> refusal;  // a word of the reason, or nothing when within
    };
    const Case cases[] = {
        {"nested blocks", repeat("<div>", 300), "nests"},
        {"nested inline", repeat("<b>", 300), "nests"},
        {"closed blocks", repeat("<div>段</div>", 300), std::nullopt},
        {"paragraphs close themselves", repeat("<p>段", 300), std::nullopt},
        {"list items close themselves", "<ul>" + repeat("<li>项", 300) + "</ul>", std::nullopt},
        {"table cells close themselves", "<table>" + repeat("<tr><td>格<td>格", 300) + "</table>", std::nullopt},
        {"void elements", repeat("<br><img src=x.png>", 300), std::nullopt},
        {"tags inside a script", "<script>" + repeat("<div>", 300) + "</script>", std::nullopt},
        {"tags inside a comment", "<!--" + repeat("<div>", 300) + "-->", std::nullopt},
        {"quoted >", repeat("<a title=\"<div>\">x</a>", 300), std::nullopt},
        {"too many elements", repeat("<i>x</i>", 25000), "elements"},
        {"too large", std::string(3u << 20, 'a'), "larger"},
        {"too many words", repeat("a ", 250000), "text"},
        {"too many CJK characters", repeat("字", 450000), "text"},
    };
    for (const auto& c : cases) {
        const auto why = HtmlDocument::checkLimits(c.html, ui::HtmlLimits{});
        if (!c.refusal) {
            EXPECT_FALSE(why) << c.name << ": " << why.value_or("");
        } else {
            ASSERT_TRUE(why) << c.name;
            EXPECT_NE(why->find(*c.refusal), std::string::npos) << c.name << ": " << *why;
        }
    }
}

TEST(HtmlDocument, ChineseWrapsBetweenCharactersKeepingPunctuationWithItsCharacter) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
    // Every character is 10 wide and every line 20 high; 30 holds three characters.
    const char* html = R"(<body style="margin:0;font-size:10px;line-height:20px">
        <p style="margin:0">一二三，四五</p><p style="margin:0">（六七）八</p><p style="margin:0">ab cd</p></body>)";
    std::string error;
    auto page = HtmlDocument::parse(html, "http://127.0.0.1/p.html", &error);
    ASSERT_TRUE(page) << error;
    // "一二" | "三，四" | "五" — never "，" at a line start; "（六" | "七）八"; "ab " | "cd".
    EXPECT_EQ(page->layout(30, 100), gfx::Size(30, 140));
    // Unbounded, each paragraph is one line.
    EXPECT_EQ(page->layout(300, 100).height, 60);
    gfx::TextMeasurer::setCurrent(nullptr);
}

}  // namespace html_document_test
