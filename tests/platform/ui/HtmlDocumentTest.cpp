#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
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
        // Each line break in <pre> is an object of the engine's; a run of blanks is one.
        {"too many line breaks", "<pre>" + std::string(250000, '\n') + "</pre>", "text"},
        {"a long run of blanks", "<pre>" + std::string(1500000, ' ') + "</pre>", std::nullopt},
        {"one long word", std::string(1900000, 'a'), std::nullopt},
        // Each piece of text costs as many look-ups as there are elements around it.
        {"text nested deep", repeat("<div>", 200) + repeat("字", 30000), "deeply"},
        {"text nested less deep", repeat("<div>", 20) + repeat("字", 30000), std::nullopt},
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

// A page laid out with fixed text metrics (every character 1 em wide, lines 1.2 em high).
struct HtmlPageTest : ::testing::Test {
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
    static std::unique_ptr<HtmlDocument> page(const std::string& html, const ui::HtmlLimits& limits = {}) {
        std::string error;
        auto doc = HtmlDocument::parse(html, "http://127.0.0.1/p.html", &error, limits);
        EXPECT_TRUE(doc) << error;
        if (doc) doc->layout(375, 667);
        return doc;
    }
    // Whether `doc` drawn in squares of `side` points (at two pixels a point) paints what it
    // paints drawn whole; `mostWalked`: the most elements a square's drawing walked.
    static bool squaresMatchTheWhole(HtmlDocument& doc, double side, size_t* mostWalked = nullptr) {
        const gfx::Size size = doc.size();
        auto wholeContext = gfx::Context::create(size, 2);
        doc.draw(*wholeContext, gfx::Rect(0, 0, size.width, size.height));
        const gfx::Image whole = wholeContext->makeImage();
        bool same = true;
        for (double y = 0; y < size.height; y += side) {
            for (double x = 0; x < size.width; x += side) {
                const double w = std::min(side, size.width - x), h = std::min(side, size.height - y);
                auto context = gfx::Context::create(gfx::Size(w, h), 2);
                context->translateBy(-x, -y);
                doc.draw(*context, gfx::Rect(x, y, w, h));
                if (mostWalked) *mostWalked = std::max(*mostWalked, doc.drawWork().elementsWalked);
                const gfx::Image square = context->makeImage();
                for (int py = 0; py < square.pixelHeight(); ++py) {
                    for (int px = 0; px < square.pixelWidth(); ++px) {
                        if (square.pixelARGB(px, py) !=
                            whole.pixelARGB(static_cast<int>(x * 2) + px, static_cast<int>(y * 2) + py)) {
                            ADD_FAILURE() << "the square at " << x << "," << y << " differs at " << px << "," << py;
                            same = false;
                            py = square.pixelHeight();
                            break;
                        }
                    }
                }
            }
        }
        return same;
    }
};

TEST_F(HtmlPageTest, TextIsCutIntoPiecesTheEngineCanMeasure) {
    struct Case {
        const char* name;
        std::string html;
        gfx::Size size;
    };
    const std::string body = "<body style=\"margin:0;font-size:10px;line-height:20px\">";
    const Case cases[] = {
        // 256-byte slices of one word, each on its line: 3000 bytes make 12 lines.
        {"a long word", body + std::string(3000, 'a'), gfx::Size(2560, 240)},
        {"blanks collapse", body + "a" + std::string(40, ' ') + "b", gfx::Size(375, 20)},
        {"blanks in pre keep their width", body + "<pre style=\"margin:0\">a" + std::string(40, ' ') + "b</pre>",
         gfx::Size(420, 20)},
        {"line breaks in pre", body + "<pre style=\"margin:0\">a\n\n\nb</pre>", gfx::Size(375, 80)},
    };
    for (const auto& c : cases) {
        auto doc = page(c.html);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->size(), c.size) << c.name;
    }
}

// Spans are clamped as browsers clamp them (the engine makes a grid position for each); a
// table too deep, or whose grid would take the page past its cells, is laid out as blocks.
TEST_F(HtmlPageTest, TableGridsStayWithinTheirLimits) {
    std::string tall = "<table><tr><td colspan=1000>wide";
    for (int i = 0; i < 600; ++i) tall += "<tr><td>x";
    std::string stairs = "<table>";  // each cell spans down over every later row
    for (int i = 0; i < 500; ++i) stairs += "<tr><td rowspan=65534>x";
    std::string cssCells;  // tables the engine makes itself around nested table cells
    for (int i = 0; i < 20; ++i) cssCells += "<div style=\"display:table-cell\">";
    struct Case {
        const char* name;
        std::string html;
        size_t clamped, cells, asBlocks;
        ui::HtmlLimits limits = {};
    };
    const Case cases[] = {
        {"colspan past 1000", "<table><tr><td colspan=2147483647>a</td></tr></table>", 1, 1000, 0},
        {"rowspan past 65534", "<table><tr><td rowspan=2147483647 colspan=99999>a<tr><td>b</table>", 2, 2000, 0},
        {"spans within", "<table><tr><td colspan=' +0999'>a<td rowspan=65534>b<tr><td>c</table>", 0, 2000, 0},
        {"negative spans are one", "<table><tr><td colspan=-5 rowspan=-2>a<td>b<tr><td>c</table>", 2, 4, 0},
        {"a lower colspan limit", "<table><tr><td colspan=5>a</table>", 1, 3, 0, ui::HtmlLimits{.maxColspan = 3}},
        {"20 tables deep", repeat("<table><tr><td>", 20) + "x", 0, 4, 16},
        {"a tall and wide grid", tall, 0, 0, 1},
        {"cells spanning down", stairs, 0, 0, 1},
        {"the engine's own tables", cssCells, 0, 4, 16},
        {"a lower cell limit", "<table><tr><td>a<td>b<tr><td>c</table>", 0, 0, 1, ui::HtmlLimits{.maxTableCells = 3}},
    };
    for (const auto& c : cases) {
        auto doc = page(c.html, c.limits);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->work().spansClamped, c.clamped) << c.name;
        EXPECT_EQ(doc->work().tableCells, c.cells) << c.name;
        EXPECT_EQ(doc->work().tablesAsBlocks, c.asBlocks) << c.name;
        EXPECT_FALSE(doc->work().layoutCut) << c.name;
    }
    // Laid out as blocks, the wide grid's text fills the view's width instead of 1000 columns.
    EXPECT_EQ(page(tall)->size().width, 375);
    EXPECT_GT(page("<table style=\"border-spacing:2px\"><tr><td colspan=2000>a<tr><td>b</table>")->size().width, 2000);
}

// Cells with spans of 0 land where a browser puts them: a colspan of 0 takes one column, a
// rowspan of 0 reaches to the end of its row group (here each of two bodies).
// Each cell is a link at its top left; the grid is read 40 × 20 points a cell.
TEST_F(HtmlPageTest, CellsWithZeroSpansLandWhereABrowserPutsThem) {
    auto doc = page(
        "<style>body { margin: 0; font-size: 10px; line-height: 20px } table { border-spacing: 0 }"
        " td { padding: 0; width: 40px; height: 20px; vertical-align: top } a { display: block }</style>"
        "<table><tbody><tr><td rowspan=0><a href=#A>A</a><td><a href=#b>b</a>"
        "<tr><td><a href=#c>c</a></tbody>"
        "<tbody><tr><td colspan=0><a href=#d>d</a><td><a href=#e>e</a><td><a href=#f>f</a>"
        "<tr><td rowspan=0><a href=#g>g</a><td><a href=#h>h</a>"
        "<tr><td><a href=#i>i</a></tbody></table>");
    ASSERT_TRUE(doc);
    std::string grid;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
            const std::string link = doc->linkAt(gfx::Point{col * 40.0 + 5, row * 20.0 + 5});
            grid += link.empty() ? "." : link.substr(link.find('#') + 1);
        }
        grid += "\n";
    }
    EXPECT_EQ(grid,
              "Ab.\n"
              ".c.\n"
              "def\n"
              "gh.\n"
              ".i.\n");
}

// Descendant selectors are matched by trying every chain of ancestors: a selector too long is
// dropped from its sheet before the engine reads it, one too costly on one element is ignored
// while matching, and the page's other rules still apply.
TEST_F(HtmlPageTest, CostlySelectorsAreIgnoredAndTheOtherRulesApply) {
    const std::string nested = repeat("<div>", 60) + "<div class=\"x\"></div>";
    struct Case {
        const char* name;
        std::string rule;
        size_t dropped, ignored;
        size_t mostMatchSteps;
    };
    const Case cases[] = {
        {"20 steps", "span " + repeat("div ", 19), 1, 0, 1000},
        // Every way of placing the divs on the 60 is tried: no div is a child of <html>.
        {"12 steps that never match", "html > " + repeat("div ", 11), 0, 1, 100000},
        // No ancestor is a span: the divs are not placed at all.
        {"12 steps naming an ancestor none has", "span " + repeat("div ", 11), 0, 0, 1000},
        {"a few steps", "span div div ", 0, 0, 1000},
    };
    for (const auto& c : cases) {
        auto doc = page("<style>body{margin:0} " + c.rule + "{height:1000px} div div .x{height:50px}</style>" + nested);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->size().height, 50) << c.name;
        EXPECT_EQ(doc->work().rulesDropped, c.dropped) << c.name;
        EXPECT_EQ(doc->work().selectorsIgnored, c.ignored) << c.name;
        EXPECT_LT(doc->work().matchSteps, c.mostMatchSteps) << c.name;
        EXPECT_FALSE(doc->work().matchingCut) << c.name;
    }
    // Past the page's budget nothing more matches.
    auto cut = page("<style>body{margin:0} .x{height:50px}</style>" + nested, ui::HtmlLimits{.maxMatchWork = 100});
    EXPECT_TRUE(cut->work().matchingCut);
    EXPECT_EQ(cut->size().height, 0);
}

// While a page is styled, a selector whose ancestors (the compounds a child or descendant
// combinator leads to) name a tag, id or class none of the element's ancestors has fails
// without the engine walking up them; every other selector is matched as the engine matches
// it, ids and classes without case, siblings and all.
TEST_F(HtmlPageTest, SelectorsThatNeedAncestorsMatchAsTheEngineMatchesThem) {
    struct Case {
        const char* selector;
        const char* html;
        bool matches;
    };
    const Case cases[] = {
        {".Outer p", "<div class=\"outer\"><p></p></div>", true},
        {"#Top > p", "<div id=\"top\"><p></p></div>", true},
        {"section div.x + p", "<section><div class=\"x\"></div><p></p></section>", true},
        {"ul li a", "<ul><li><a></a></li></ul>", true},
        {".a.b span", "<div class=\"b a\"><span></span></div>", true},
        {"div.a span", "<div class=\"b\"><div class=\"a\"><span></span></div></div>", true},
        {"body > div > p", "<div><p></p></div>", true},
        {"html p", "<div><div><p></p></div></div>", true},
        {"* > p", "<p></p>", true},
        {".missing p", "<div class=\"outer\"><p></p></div>", false},
        {"#top > p", "<div id=\"other\"><p></p></div>", false},
        {"section > p", "<section><div><p></p></div></section>", false},
        {"div.x + p", "<div class=\"x\"></div><i></i><p></p>", false},
        {".a.c span", "<div class=\"a\"><div class=\"b\"><span></span></div></div>", false},
    };
    for (const auto& c : cases) {
        auto doc = page(std::string("<style>*{margin:0;padding:0} ") + c.selector + "{display:block;height:40px}</style>" +
                        c.html);
        ASSERT_TRUE(doc) << c.selector;
        EXPECT_EQ(doc->size().height, c.matches ? 40 : 0) << c.selector;
    }
}

// The engine offers every selector of a sheet to every element. Once the page's matching (or
// declarations) budget is spent nothing more can match, so the elements left are not offered
// the sheet at all: the selectors tried after the budget are at most one element's, and the
// page shows with the styles matched before.
TEST_F(HtmlPageTest, StylingStopsOnceItsBudgetIsSpent) {
    // 200 selectors naming the divs' tag, the first giving each div its height, over 300 divs:
    // 60,000 tries unbounded.
    const std::string html = "<style>body{margin:0} div{height:10px}" + repeat("p div{color:red}", 199) + "</style>" +
                             repeat("<div></div>", 300);
    struct Case {
        const char* name;
        ui::HtmlLimits limits;
        bool matchingCut, stylesCut;
    };
    const Case cases[] = {
        {"the matching budget", ui::HtmlLimits{.maxMatchWork = 4000}, true, false},
        // The default sheet's declarations for 300 divs, then some divs' own.
        {"the declarations budget", ui::HtmlLimits{.maxDeclarationBytesApplied = 6000}, false, true},
    };
    for (const auto& c : cases) {
        auto doc = page(html, c.limits);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->work().matchingCut, c.matchingCut) << c.name;
        EXPECT_EQ(doc->work().stylesCut, c.stylesCut) << c.name;
        // The first divs have their height, the rest none.
        const int styled = static_cast<int>(doc->size().height) / 10;
        EXPECT_GT(styled, 0) << c.name;
        EXPECT_LT(styled, 300) << c.name;
        // The default sheet's few selectors for a div, then the page's 200 for each div styled
        // and for the one the budget ran out on; none for the divs after it.
        EXPECT_LE(doc->work().matchSteps, 400u + 200u * (styled + 1)) << c.name;
    }
    // Within the budgets every div has its height.
    EXPECT_EQ(page(html)->size().height, 3000);
}

// A layout does at most maxLayoutWork steps; a page over it shows its beginning.
TEST_F(HtmlPageTest, LayoutWorkIsBoundedAndAPageOverItShowsWhatFits) {
    const std::string paragraphs =
        "<body style=\"margin:0;font-size:10px;line-height:20px\">" +
        repeat("<p style=\"margin:0;background:#ff0000\">段落</p>", 200);
    auto whole = page(paragraphs);
    EXPECT_FALSE(whole->work().layoutCut);
    EXPECT_EQ(whole->size().height, 4000);

    auto cut = page(paragraphs, ui::HtmlLimits{.maxLayoutWork = 300});
    EXPECT_TRUE(cut->work().layoutCut);
    EXPECT_LE(cut->work().layoutSteps, 300u);
    const double shown = cut->size().height;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 4000);
    auto context = gfx::Context::create(gfx::Size(375, 4000), 1.0, true);
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(0, 0, 375, 4000));
    cut->draw(*context, gfx::Rect(0, 0, 375, 4000));
    const gfx::Image image = context->makeImage();
    const auto red = gfx::Image::filled(1, 1, gfx::Color::red()).pixelARGB(0, 0);
    EXPECT_EQ(image.pixelARGB(300, 10), red);                                 // the first paragraph
    EXPECT_NE(image.pixelARGB(300, static_cast<int>(shown) + 10), red);       // nothing past what fits

    // One paragraph is cut too: its words past the budget are not placed.
    const std::string words = "<body style=\"margin:0;font-size:10px;line-height:20px\"><p style=\"margin:0\">" +
                              repeat("字", 2000) + "</p>";
    EXPECT_EQ(page(words)->size().height, 1100);  // 37 characters a line: 55 lines
    auto cutWords = page(words, ui::HtmlLimits{.maxLayoutWork = 500});
    EXPECT_TRUE(cutWords->work().layoutCut);
    EXPECT_LT(cutWords->size().height, 1100);

    struct Case {
        const char* name;
        std::string html;
        ui::HtmlLimits limits;
    };
    std::string floats;
    for (int i = 0; i < 3000; ++i) floats += "<div style=\"float:left;width:3px;height:3px\"></div>";
    const Case heavy[] = {
        // Each table measures its cells several times: the work multiplies with depth.
        {"16 tables deep", repeat("<table><tr><td>", 16) + "x", ui::HtmlLimits{.maxTableDepth = 16, .maxLayoutWork = 50000}},
        // Every line looks through all the floats before it.
        {"3000 floats", floats, ui::HtmlLimits{.maxLayoutWork = 50000}},
    };
    for (const auto& c : heavy) {
        auto doc = page(c.html, c.limits);
        EXPECT_TRUE(doc->work().layoutCut) << c.name;
        EXPECT_LE(doc->work().layoutSteps, 50000u) << c.name;
    }
}

// Inline elements deeper than the limit are laid out as blocks (the engine walks up through
// them for every word); ::before and ::after text is held to the page's text allowance.
TEST_F(HtmlPageTest, DeepInlinesAndGeneratedTextStayWithinTheirLimits) {
    struct Case {
        const char* name;
        std::string html;
        size_t asBlocks;
        bool generatedCut;
        ui::HtmlLimits limits = {};
    };
    std::string italics;
    for (int i = 0; i < 100; ++i) italics += "<i>x</i>";
    const Case cases[] = {
        {"20 spans deep", repeat("<span>", 20) + "字", 12, false},
        {"20 inline divs deep", repeat("<div style=\"display:inline\">", 20) + "字", 12, false},
        {"8 spans deep", repeat("<span>", 8) + "字", 0, false},
        {"text before each", "<style>i::before{content:\"a b c d e\"}</style>" + italics, 0, true,
         ui::HtmlLimits{.maxTextPieces = 500}},
        {"attribute text after each", "<style>i::after{content:attr(title)}</style>" +
                                           repeat("<i title=\"a b c d e f g h i j\">x</i>", 100),
         0, true, ui::HtmlLimits{.maxTextPieces = 500}},
        {"text before a few", "<style>i::before{content:\"a b c d e\"}</style>" + italics, 0, false},
    };
    for (const auto& c : cases) {
        auto doc = page(c.html, c.limits);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->work().inlinesAsBlocks, c.asBlocks) << c.name;
        EXPECT_EQ(doc->work().generatedTextCut, c.generatedCut) << c.name;
    }
}

// Numbered list items count their earlier siblings from the list's start.
TEST_F(HtmlPageTest, ListItemsAreNumberedFromTheListStart) {
    auto marker = [](const std::string& list, int item) {
        auto doc = page("<body style=\"margin:0;font-size:20px;line-height:20px\">" + list);
        auto context = gfx::Context::create(gfx::Size(80, 20), 1.0, true);
        context->setFillColor(gfx::Color::white());
        context->fillRect(gfx::Rect(0, 0, 80, 20));
        context->translateBy(0, -20.0 * item);
        doc->draw(*context, gfx::Rect(0, 20.0 * item, 80, 20));
        return context->makeImage();
    };
    const gfx::Image fifth = marker("<ol style=\"margin:0;padding-left:80px\"><li>a<li>b<li>c<li>d<li>e</ol>", 4);
    const gfx::Image fromFive = marker("<ol start=5 style=\"margin:0;padding-left:80px\"><li>e</ol>", 0);
    const gfx::Image fromSix = marker("<ol start=6 style=\"margin:0;padding-left:80px\"><li>e</ol>", 0);
    auto same = [](const gfx::Image& a, const gfx::Image& b) {
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same(fifth, fromFive));
    EXPECT_FALSE(same(fromFive, fromSix));
}

// A drawing walks only the elements whose painting reaches its area (the engine offers it the
// whole page), and paints just what a drawing of the whole page paints there: tiles of a page
// of lists, floats, tables, inline boxes and positioned elements (one far below the box that
// holds it, one fixed inside a box far down) are the whole page's picture cut into squares.
TEST_F(HtmlPageTest, ADrawingWalksWhatReachesItsAreaAndPaintsWhatTheWholePagePaintsThere) {
    const std::string html = R"(<body style="margin:0;font-size:12px;line-height:16px">
<style>
.box{background:#ffeecc;border:2px solid #336699;padding:4px;margin:6px}
.pulled{margin-top:-40px;background:#ccddff}
.far{position:absolute;left:200px;top:900px;width:80px;height:60px;background:#ff8800;z-index:2}
.shifted{position:relative;top:300px;left:20px;background:#88ff88}
.fixed{position:fixed;left:10px;top:10px;width:50px;height:30px;background:#aa00aa}
.side{float:right;width:90px;height:250px;background:#00aaaa}
.cut{height:40px;overflow:hidden;background:#eeeeee}
span.mark{background:#ffff00;border:1px solid #ff0000}
td{background:#ddffdd;border:1px solid #000}
</style>
<div class="box">top <div><div><div class="far">far</div></div></div></div>
<div class="side">float</div>
<p>words <span class="mark">marked words running over more than one line of the page, and on and
on again to the next lines</span> after.</p>
<ul><li>one<li>two<li>three</ul>
<ol style="list-style-position:inside"><li>a<li>b</ol>
<ol start=98><li>x<li>y<li>z</ol>
<div class="shifted">shifted down</div>
<div class="box">before</div><div class="box pulled">pulled up over it</div>
<div class="cut">cut<br>cut<br>cut<br>cut<br>cut</div>
<table style="background:#eeeeff"><tr style="background:#ffdddd"><td>a</td><td>b</td></tr>
<tr><td colspan=2>c <span class="mark">d</span></td></tr></table>
<span style="display:inline-block;width:60px;height:30px;background:#444488"></span>
<img src="/none.png" width=60 height=40 style="border:3px solid #880000">
<div style="margin-top:600px">far down<div class="fixed"></div></div>
<p>the end</p>)";
    auto doc = page(html);
    ASSERT_TRUE(doc);
    const gfx::Size size = doc->size();
    ASSERT_GT(size.height, 900);
    auto wholeContext = gfx::Context::create(size, 2);
    doc->draw(*wholeContext, gfx::Rect(0, 0, size.width, size.height));
    const size_t everything = doc->drawWork().elementsWalked;
    const gfx::Image whole = wholeContext->makeImage();
    // What lies far from the elements holding it shows.
    struct Shows {
        const char* what;
        double x, y;
        uint32_t argb;
    };
    const Shows shows[] = {
        {"the box far below its holder", 240, 930, 0xffff8800},
        {"the fixed box at the top", 30, 25, 0xffaa00aa},
        {"the shifted block", 200, 610, 0xff88ff88},
        {"the float", 330, 150, 0xff00aaaa},
    };
    for (const auto& point : shows) {
        EXPECT_EQ(whole.pixelARGB(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2)), point.argb)
            << point.what;
    }
    size_t mostWalked = 0;
    EXPECT_TRUE(squaresMatchTheWhole(*doc, 128, &mostWalked));
    EXPECT_LT(mostWalked, everything);

    // A list marker's picture stands where its size puts it, which the page learns when it
    // arrives (before the page is laid out again).
    auto list = page("<body style=\"margin:0;font-size:12px;line-height:16px\"><ul style=\"margin:300px 0 0 0;"
                     "padding-left:150px;list-style-image:url(/m.png)\"><li>item</ul>");
    ASSERT_TRUE(list);
    EXPECT_TRUE(squaresMatchTheWhole(*list, 128));
    list->setPicture("http://127.0.0.1/m.png", gfx::Image::filled(120, 12, gfx::Color::blue()), 2);
    ASSERT_TRUE(list->hasPicture("http://127.0.0.1/m.png"));
    EXPECT_TRUE(squaresMatchTheWhole(*list, 128));

    // A square of a long page walks a few of its elements.
    const std::string article = "<h2>heading</h2><p>a paragraph of <b>some</b> words <a href=\"/x\">and a link</a></p>";
    auto articles = page("<body style=\"margin:0;font-size:10px;line-height:20px\">" + repeat(article, 400));
    auto context = gfx::Context::create(gfx::Size(256, 256), 2);
    articles->draw(*context, gfx::Rect(0, 0, 256, 256));
    const size_t square = articles->drawWork().elementsWalked;
    auto all = gfx::Context::create(gfx::Size(375, 100), 0.1);
    articles->draw(*all, gfx::Rect(0, 0, articles->size().width, articles->size().height));
    const size_t allOfIt = articles->drawWork().elementsWalked;
    EXPECT_GT(allOfIt, 400u * 12);
    EXPECT_GT(square, 0u);
    EXPECT_LT(square * 20, allOfIt);
}

// Text is drawn only where it shows: a run of direction marks alone (a flood of U+202E and
// U+202D, 3 KB here, in 256-byte slices) draws nothing and is not shaped, and text too small to
// read at the scale drawn (under 3 device pixels) is sketched as one stroke a line.
TEST_F(HtmlPageTest, TextIsShapedOnlyWhereItShows) {
    std::string marks;
    for (int i = 0; i < 1000; ++i) marks += i % 2 ? "\u202D" : "\u202E";
    const std::string body = "<body style=\"margin:0;font-size:10px;line-height:20px\">";
    struct Case {
        const char* name;
        std::string html;
        double scale;  // of the page, drawn at 2 pixels a point
        size_t shaped, sketched, skipped;
    };
    const Case cases[] = {
        {"direction marks", body + "<p>" + marks + " 字 a</p>", 1, 2, 0, 12},
        {"ten words", body + "<p>" + repeat("字", 10) + "</p>", 1, 10, 0, 0},
        {"ten words at a tenth", body + "<p>" + repeat("字", 10) + "</p>", 0.1, 0, 10, 0},
    };
    for (const auto& c : cases) {
        auto doc = page(c.html);
        ASSERT_TRUE(doc) << c.name;
        // (Measured by the fixed metrics, each slice of marks fills a line of its own.)
        auto context = gfx::Context::create(gfx::Size(375, 300), 2);
        context->scaleBy(c.scale, c.scale);
        doc->draw(*context, gfx::Rect(0, 0, 375 / c.scale, 300 / c.scale));
        const ui::HtmlDrawWork& work = doc->drawWork();
        EXPECT_EQ(work.textRuns, c.shaped) << c.name;
        EXPECT_EQ(work.textRunsSketched, c.sketched) << c.name;
        EXPECT_GE(work.textRunsSkipped, c.skipped) << c.name;
        // The words show, shaped or sketched.
        const gfx::Image shot = context->makeImage();
        int inked = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 750; ++x) inked += (shot.pixelARGB(x, y) >> 24) != 0;
        }
        EXPECT_GT(inked, 0) << c.name;
    }
}

}  // namespace html_document_test
