#include "platform/ui/HtmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <type_traits>
#include <unordered_set>

#include <strings.h>

#include <litehtml/litehtml.h>
// The engine's element classes, made by our container (their headers are not in litehtml.h).
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextMeasurer.h"

namespace ui {
namespace html_detail {

// The engine's defaults for every element (it ships none of its own): block and list
// boxes, headings, lists, tables, and links in the platform's tint.
constexpr const char* kDefaultStyleSheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, h1, h2, h3, h4, h5, h6, hr,
ol, p, pre, ul, center, menu, dir, header, footer, section, article, nav, aside, main, figure,
figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, noscript, template, iframe, object, embed,
input[type=hidden] { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
col { display: table-column; }
colgroup { display: table-column-group; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; }
h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.75em 0; }
h3 { font-size: 1.17em; margin: 0.83em 0; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu, figure { margin: 1em 0; }
h5 { font-size: 0.83em; margin: 1.5em 0; }
h6 { font-size: 0.75em; margin: 1.67em 0; }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
i, cite, em, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
hr { border-top: 1px solid #c8c7cc; margin: 0.5em 0; }
ol, ul, dir, menu { padding-left: 40px; }
dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul, menu, dir { list-style-type: disc; }
ul ul, ol ul { list-style-type: circle; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
center { text-align: center; }
a[href] { color: #007aff; text-decoration: underline; }
br { display: block; }
)CSS";

bool htmlIsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Longer words are measured and drawn in slices of at most this many bytes (a line may break
// between them): shaping one run costs more than its length, and no line shows that much.
constexpr size_t kHtmlMaxWordBytes = 256;

std::string htmlLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool htmlStartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

// Decodes the code point at `i` (advancing it); invalid bytes count as one character.
char32_t htmlNextCodePoint(std::string_view text, size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c < 0x80 || i + extra >= text.size() + (extra ? 0 : 1)) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// CJK and other full-width characters: a line may break before and after each.
bool htmlIsWide(char32_t cp) { return cp >= 0x2E80 && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Punctuation that stays with the character before it ("，" never starts a line).
bool htmlIsClosingPunctuation(char32_t cp) {
    static const std::u32string closing = U"，。、；：？！）》」』】〕〉”’…～·％";
    return closing.find(cp) != std::u32string::npos || cp == 0xFF0C || cp == 0xFF0E;
}

// Punctuation that stays with the character after it ("（" never ends a line).
bool htmlIsOpeningPunctuation(char32_t cp) {
    static const std::u32string opening = U"（《「『【〔〈“‘";
    return opening.find(cp) != std::u32string::npos;
}

// Pieces of plain text, counted as split_text cuts it (without the slicing of long words).
size_t htmlCountPieces(std::string_view text) {
    size_t pieces = 0;
    bool inWord = false, inBlanks = false;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = htmlNextCodePoint(text, i);
        const bool blank = cp == ' ';
        const bool space = cp < 0x80 && htmlIsSpace(static_cast<unsigned char>(cp));
        if (blank) {
            pieces += !inBlanks;
        } else if (space || htmlIsWide(cp)) {
            ++pieces;
        } else {
            pieces += !inWord;
        }
        inBlanks = blank;
        inWord = !space && !htmlIsWide(cp);
    }
    return pieces;
}

// ---- the limits check: a tag scanner over the raw text, without building anything

bool htmlIsVoid(const std::string& name) {
    static const std::set<std::string> kVoid = {"area", "base", "br",    "col",  "embed",  "hr",    "img",
                                                "input", "link", "meta", "param", "source", "track", "wbr",
                                                "keygen", "basefont", "bgsound", "frame", "image"};
    return kVoid.count(name) > 0;
}

bool htmlIsRawText(const std::string& name) {
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp" ||
           name == "iframe" || name == "noembed" || name == "noframes" || name == "noscript";
}

// Elements that close an open <p>.
bool htmlClosesParagraph(const std::string& name) {
    static const std::set<std::string> kBlocks = {
        "address", "article", "aside", "blockquote", "details", "div", "dl",     "fieldset", "figcaption",
        "figure",  "footer",  "form",  "h1",         "h2",      "h3",  "h4",     "h5",       "h6",
        "header",  "hr",      "main",  "menu",       "nav",     "ol",  "p",      "pre",      "section",
        "table",   "ul",      "li",    "dd",         "dt",      "center"};
    return kBlocks.count(name) > 0;
}

// Elements a browser closes when a sibling of the same group opens (table parts also close
// the smaller parts inside them: a new row closes the open cell).
int htmlSiblingGroup(const std::string& name) {
    if (name == "li") return 1;
    if (name == "dt" || name == "dd") return 2;
    if (name == "td" || name == "th") return 3;
    if (name == "tr") return 4;
    if (name == "option") return 5;
    if (name == "thead" || name == "tbody" || name == "tfoot") return 6;
    return 0;
}

std::optional<std::string> htmlCheckLimits(std::string_view text, const HtmlLimits& limits) {
    if (text.size() > limits.maxBytes) {
        return "the page is larger than " + std::to_string(limits.maxBytes / 1024) + " KiB";
    }
    std::vector<std::string> open;
    size_t elements = 0;
    size_t pieces = 0;
    size_t nestedText = 0;  // pieces, each times the elements around it
    enum class Run { None, Space, Word } run = Run::None;
    size_t wordBytes = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto tooMany = [&]() -> std::optional<std::string> {
        if (static_cast<int>(open.size()) > limits.maxDepth) {
            return "the page nests deeper than " + std::to_string(limits.maxDepth) + " elements";
        }
        if (elements > limits.maxElements) {
            return "the page has more than " + std::to_string(limits.maxElements) + " elements";
        }
        if (pieces > limits.maxTextPieces) return "the page has too much text";
        if (nestedText > limits.maxNestedText) return "the page nests its text too deeply";
        return std::nullopt;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '<' && i + 1 < n) {
            const char next = text[i + 1];
            if (text.substr(i, 4) == "<!--") {
                const size_t end = text.find("-->", i + 4);
                i = end == std::string_view::npos ? n : end + 3;
                continue;
            }
            if (next == '!' || next == '?') {
                const size_t end = text.find('>', i);
                i = end == std::string_view::npos ? n : end + 1;
                continue;
            }
            const bool closing = next == '/';
            const size_t nameStart = i + (closing ? 2 : 1);
            size_t j = nameStart;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '-' || text[j] == ':')) ++j;
            if (j == nameStart || !std::isalpha(static_cast<unsigned char>(text[nameStart]))) {
                ++i;  // a plain "<" in the text
                run = Run::Word;
                continue;
            }
            const std::string name = htmlLower(text.substr(nameStart, j - nameStart));
            // Skip the attributes, honouring quotes.
            char quote = 0;
            while (j < n && (quote || text[j] != '>')) {
                if (quote) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                }
                ++j;
            }
            i = j < n ? j + 1 : n;
            run = Run::None;
            if (closing) {
                for (size_t k = open.size(); k-- > 0;) {
                    if (open[k] == name) {
                        open.resize(k);
                        break;
                    }
                }
                continue;
            }
            ++elements;
            if (htmlIsRawText(name)) {
                // Its content is text to the parser, never tags.
                size_t end = i;
                while (end < n) {
                    end = text.find("</", end);
                    if (end == std::string_view::npos) break;
                    if (htmlStartsWithNoCase(text, end + 2, name)) break;
                    end += 2;
                }
                i = end == std::string_view::npos ? n : end;
                if (auto why = tooMany()) return why;
                continue;
            }
            if (htmlIsVoid(name)) {
                if (auto why = tooMany()) return why;
                continue;
            }
            if (!open.empty() && open.back() == "p" && htmlClosesParagraph(name)) open.pop_back();
            if (const int group = htmlSiblingGroup(name)) {
                auto closes = [group](int other) {
                    if (other == group) return true;
                    return group >= 3 && group != 5 && other >= 3 && other != 5 && other < group;
                };
                while (!open.empty() && closes(htmlSiblingGroup(open.back()))) open.pop_back();
            }
            open.push_back(name);
            if (auto why = tooMany()) return why;
            continue;
        }
        // Counted the way split_text below cuts text: a run of blanks is one piece, every other
        // white space character (a line break in <pre>) one of its own, long words in slices.
        const size_t at = i;
        const size_t piecesBefore = pieces;
        const char32_t cp = htmlNextCodePoint(text, i);
        if (cp < 0x80 && htmlIsSpace(static_cast<unsigned char>(text[at]))) {
            if (cp != ' ' || run != Run::Space) ++pieces;
            run = cp == ' ' ? Run::Space : Run::None;
        } else if (htmlIsWide(cp)) {
            ++pieces;
            run = Run::None;
        } else {
            if (run != Run::Word || wordBytes + (i - at) > kHtmlMaxWordBytes) {
                ++pieces;
                wordBytes = 0;
            }
            wordBytes += i - at;
            run = Run::Word;
        }
        if (pieces != piecesBefore) nestedText += open.size() + 1;
        if (pieces > limits.maxTextPieces || nestedText > limits.maxNestedText) return tooMany();
    }
    return tooMany();
}

// ---- addresses

std::string htmlSchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return htmlLower(url.substr(0, colon));
}

// Removes "." and ".." segments from an absolute path.
std::string htmlNormalizePath(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        const bool last = end == path.size();
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            if (last) parts.emplace_back();
        } else if (part == ".") {
            if (last) parts.emplace_back();
        } else {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string htmlResolve(const std::string& base, const std::string& relativeIn) {
    std::string relative = relativeIn;
    // Blanks around an address in an attribute do not count.
    while (!relative.empty() && htmlIsSpace(static_cast<unsigned char>(relative.front()))) relative.erase(0, 1);
    while (!relative.empty() && htmlIsSpace(static_cast<unsigned char>(relative.back()))) relative.pop_back();
    if (!htmlSchemeOf(relative).empty()) return relative;
    const std::string scheme = htmlSchemeOf(base);
    if (scheme.empty()) return relative;
    std::string_view rest = std::string_view(base).substr(scheme.size() + 1);
    std::string origin = base.substr(0, scheme.size() + 1);
    if (rest.starts_with("//")) {
        const size_t end = rest.find_first_of("/?#", 2);
        const size_t len = end == std::string_view::npos ? rest.size() : end;
        origin += std::string(rest.substr(0, len));
        rest.remove_prefix(len);
    }
    const size_t pathEnd = rest.find_first_of("?#");
    std::string path(rest.substr(0, pathEnd));
    std::string query;
    if (pathEnd != std::string_view::npos && rest[pathEnd] == '?') {
        const size_t hash = rest.find('#', pathEnd);
        query = std::string(rest.substr(pathEnd, hash == std::string_view::npos ? std::string_view::npos : hash - pathEnd));
    }
    if (path.empty()) path = "/";
    if (relative.empty()) return origin + path + query;
    if (relative.starts_with("//")) return scheme + ":" + relative;
    if (relative.front() == '#') return origin + path + query + relative;
    if (relative.front() == '?') return origin + path + relative;
    const size_t tail = relative.find_first_of("?#");
    std::string relPath = relative.substr(0, tail);
    const std::string suffix = tail == std::string::npos ? std::string() : relative.substr(tail);
    if (!relPath.starts_with("/")) {
        const size_t slash = path.rfind('/');
        relPath = path.substr(0, slash + 1) + relPath;
    }
    return origin + htmlNormalizePath(relPath) + suffix;
}

// ---- the document container

struct PageFont {
    gfx::Font font;
    unsigned decoration = 0;
    gfx::FontMetrics metrics;
};

struct PagePicture {
    gfx::Image image;
    bool arrived = false;
};

gfx::Color htmlColor(const litehtml::web_color& c) {
    return gfx::Color::fromRGB255(c.red, c.green, c.blue, static_cast<float>(c.alpha) / 255.0f);
}

gfx::Rect htmlRect(const litehtml::position& p) { return gfx::Rect(p.x, p.y, p.width, p.height); }

// The family for a CSS font-family list: generic and unknown names take the system font
// (Noto Sans CJK SC, which has the Chinese glyphs); the app's table names keep their mapping;
// monospace names map to Courier.
gfx::Font htmlFontFor(std::string_view families, double size, bool bold) {
    std::string first;
    size_t pos = 0;
    while (pos <= families.size()) {
        size_t end = families.find(',', pos);
        if (end == std::string_view::npos) end = families.size();
        std::string name(families.substr(pos, end - pos));
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
        while (!name.empty() && htmlIsSpace(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
        while (!name.empty() && htmlIsSpace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (!name.empty()) {
            first = name;
            break;
        }
        pos = end + 1;
    }
    const std::string lower = htmlLower(first);
    gfx::Font font = gfx::Font::system(size);
    if (lower == "monospace" || lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos ||
        lower.find("consol") != std::string::npos) {
        font = gfx::Font::named("Courier", size);
    } else if (!lower.empty()) {
        const gfx::Font named = gfx::Font::named(first, size);
        // Names outside the table would go to fontconfig as they are; pages name fonts of
        // other systems, so those fall back to the system font instead.
        if (!named.families().starts_with(first + ",")) font = named;
    }
    return bold ? font.withWeight(gfx::FontWeight::Bold) : font;
}

// ---- the page's guard: what one page may cost the engine
//
// The engine (litehtml 0.6) has no limits of its own: a table grid follows the spans it is
// given, a table measures its cells several times (so nested tables multiply), descendant
// selectors are matched by trying every chain of ancestors, and a numbered list item counts
// its earlier siblings. Our document container makes every element the engine would make,
// as the same engine class wrapped in GuardedElement, which clamps spans, counts and bounds
// matching and layout work, lays too deep or too large tables out as plain blocks, and
// numbers list items in one pass.

bool htmlIsTableDisplay(litehtml::style_display d) {
    return d == litehtml::display_table || d == litehtml::display_inline_table;
}

bool htmlIsTablePartDisplay(litehtml::style_display d) {
    switch (d) {
        case litehtml::display_table_caption:
        case litehtml::display_table_cell:
        case litehtml::display_table_column:
        case litehtml::display_table_column_group:
        case litehtml::display_table_footer_group:
        case litehtml::display_table_header_group:
        case litehtml::display_table_row:
        case litehtml::display_table_row_group:
            return true;
        default:
            return false;
    }
}

// The display of any element the engine made (anonymous table boxes included): html_tag
// keeps it in a protected member, reached through a member pointer taken in a subclass.
struct HtmlDisplayAccess : litehtml::html_tag {
    static constexpr litehtml::style_display litehtml::html_tag::*display = &HtmlDisplayAccess::m_display;
};

void htmlSetDisplay(litehtml::element& el, litehtml::style_display display) {
    if (auto* tag = dynamic_cast<litehtml::html_tag*>(&el)) tag->*HtmlDisplayAccess::display = display;
}

// What a span attribute says, read as the engine reads it (leading blanks, a sign, digits),
// without overflowing.
long long htmlSpanValue(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min<long long>(value * 10 + (*text - '0'), 1LL << 40);
    return negative ? -value : value;
}

struct PageGuard {
    explicit PageGuard(const HtmlLimits& l) : limits(l) {}

    HtmlLimits limits;
    HtmlWork work;
    size_t matchLeft = 0;
    size_t layoutLeft = 0;
    size_t generatedLeft = 0;
    // The selector being matched against one element, and the ancestor and sibling matches
    // it has cost so far.
    int matchDepth = 0;
    size_t matchStepsNow = 0;
    bool matchOver = false;
    std::unordered_set<const litehtml::css_selector*> ignoredSelectors;
    // Parents whose list items are numbered.
    std::unordered_set<const litehtml::element*> numberedLists;

    void beginMatching() {
        matchLeft = limits.maxMatchWork;
        generatedLeft = limits.maxTextPieces;
    }

    // Text that ::before and ::after rules add: each element they match gets the rule's words
    // (and with attr(), the element's attribute text) as engine objects of its own, so all of
    // it together is held to as many pieces as the page's own text may have. `attributePieces`
    // counts the element's attribute text.
    template <class AttributePieces>
    bool generatedTextFits(const litehtml::css_selector& selector, AttributePieces&& attributePieces) {
        size_t pieces = htmlCountPieces(selector.m_style);
        if (selector.m_style.find("attr(") != std::string::npos) pieces += attributePieces();
        if (pieces > generatedLeft) {
            generatedLeft = 0;
            work.generatedTextCut = true;
            return false;
        }
        generatedLeft -= pieces;
        return true;
    }
    void beginLayout() {
        layoutLeft = limits.maxLayoutWork;
        work.layoutSteps = 0;
        work.layoutCut = false;
        beginMatching();
    }

    // `steps` of layout work (an element laid out or placed, floats looked through); false
    // once the layout's budget is spent (and the work is not done).
    bool layoutStep(size_t steps = 1) {
        if (layoutLeft < steps) {
            layoutLeft = 0;
            work.layoutCut = true;
            return false;
        }
        layoutLeft -= steps;
        work.layoutSteps += steps;
        return true;
    }

    int selectorSteps(const litehtml::css_selector& selector) const {
        int steps = 1;
        for (const litehtml::css_selector* s = selector.m_left.get(); s && steps <= limits.maxSelectorSteps;
             s = s->m_left.get()) {
            ++steps;
        }
        return steps;
    }

    void ignore(const litehtml::css_selector& selector) {
        if (ignoredSelectors.insert(&selector).second) ++work.selectorsIgnored;
    }

    // Matches `selector` against one element through `match` (the engine's own matching),
    // within the limits: a selector too long, or one that costs too much on one element, is
    // ignored for the rest of the page; past the page's budget nothing matches any more.
    template <class Match>
    int select(const litehtml::css_selector& selector, Match&& match) {
        ++work.matchSteps;
        if (matchLeft == 0) {
            work.matchingCut = true;
            return litehtml::select_no_match;
        }
        --matchLeft;
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        };
        if (matchDepth == 0) {
            if (ignoredSelectors.count(&selector)) return litehtml::select_no_match;
            if (selectorSteps(selector) > limits.maxSelectorSteps) {
                ignore(selector);
                return litehtml::select_no_match;
            }
            matchStepsNow = 0;
            matchOver = false;
            int result;
            {
                Depth depth(matchDepth);
                result = match();
            }
            if (matchOver) {
                ignore(selector);
                return litehtml::select_no_match;
            }
            return result;
        }
        if (matchOver || ++matchStepsNow > limits.maxMatchStepsPerSelector) {
            matchOver = true;
            return litehtml::select_no_match;
        }
        Depth depth(matchDepth);
        return match();
    }

    // Tables enclosing `el` (the engine's anonymous ones included).
    static int tablesAround(const litehtml::element& el) {
        int n = 0;
        for (auto p = el.parent(); p; p = p->parent()) n += htmlIsTableDisplay(p->get_display());
        return n;
    }

    // The cells the engine's grid for `table` would hold (rows × the widest row, a row widened
    // by the spans in it and by cells spanning down into it), counted only up to `cap`.
    static size_t gridCells(const litehtml::element::ptr& table, size_t cap) {
        litehtml::go_inside_table inside;
        litehtml::table_rows_selector rowsOnly;
        litehtml::table_cells_selector cellsOnly;
        litehtml::elements_iterator rows(table, &inside, &rowsOnly);
        std::priority_queue<long long, std::vector<long long>, std::greater<>> spanningEnds;
        long long r = 0, widest = 0;
        for (auto row = rows.next(false); row; row = rows.next(false), ++r) {
            while (!spanningEnds.empty() && spanningEnds.top() < r) spanningEnds.pop();
            long long width = static_cast<long long>(spanningEnds.size());
            litehtml::elements_iterator cells(row, &inside, &cellsOnly);
            for (auto cell = cells.next(); cell; cell = cells.next()) {
                width += std::max<long long>(1, htmlSpanValue(cell->get_attr("colspan", "1")));
                const long long down = htmlSpanValue(cell->get_attr("rowspan", "1"));
                if (down > 1) spanningEnds.push(r + down - 1);
                if (static_cast<size_t>(width) > cap) return cap + 1;
            }
            widest = std::max(widest, width);
            if (static_cast<size_t>((r + 1) * widest) > cap) return cap + 1;
        }
        return static_cast<size_t>(r * widest);
    }

    // Decides, before the engine builds its grid, whether `el` (a table) is laid out as one:
    // not when it sits inside too many tables, nor when its grid would take the page past its
    // cells. Such a table and its rows and cells become plain blocks; its text still shows.
    void checkTable(litehtml::element& el) {
        if (!htmlIsTableDisplay(el.get_display())) return;
        if (tablesAround(el) < limits.maxTableDepth) {
            const size_t left = limits.maxTableCells - std::min(limits.maxTableCells, work.tableCells);
            const size_t cells = gridCells(el.shared_from_this(), left);
            if (cells <= left) {
                work.tableCells += cells;
                return;
            }
        }
        ++work.tablesAsBlocks;
        layAsBlocks(el);
    }

    static void layAsBlocks(litehtml::element& table) {
        htmlSetDisplay(table, table.get_display() == litehtml::display_inline_table ? litehtml::display_inline_block
                                                                                    : litehtml::display_block);
        std::vector<litehtml::element*> stack{&table};
        while (!stack.empty()) {
            litehtml::element* el = stack.back();
            stack.pop_back();
            for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
                const auto child = el->get_child(static_cast<int>(i));
                const auto display = child->get_display();
                if (htmlIsTableDisplay(display)) continue;  // a table of its own, checked on its own
                if (htmlIsTablePartDisplay(display)) htmlSetDisplay(*child, litehtml::display_block);
                stack.push_back(child.get());
            }
        }
    }

    // Whether `el` has maxInlineDepth inline elements around it, one inside the other.
    bool inlineTooDeep(const litehtml::element& el) const {
        int run = 0;
        for (auto p = el.parent(); p && p->get_display() == litehtml::display_inline; p = p->parent()) {
            if (++run >= limits.maxInlineDepth) return true;
        }
        return false;
    }

    // Gives the numbered list items of `list` their numbers, as the engine's own list item
    // does but in one pass over the list instead of one per item.
    void numberList(litehtml::element& list);
};

// Marks the elements made through the guard (the engine's anonymous boxes are not).
class GuardedMark {
public:
    virtual ~GuardedMark() = default;
    bool listNumbered = false;
};

template <class Base>
class GuardedElement final : public Base, public GuardedMark {
public:
    GuardedElement(const std::shared_ptr<litehtml::document>& doc, PageGuard* guard, bool listItem = false)
        : Base(doc), guard_(guard), listItem_(listItem) {}

    // Spans beyond what browsers allow are clamped (the engine makes a grid position for each);
    // a negative span is one, as in browsers (the engine would index its grid before the cell).
    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* val) override {
        if (name && val) {
            const bool cols = strcasecmp(name, "colspan") == 0;
            if (cols || strcasecmp(name, "rowspan") == 0) {
                const int most = cols ? guard_->limits.maxColspan : guard_->limits.maxRowspan;
                const long long span = htmlSpanValue(val);
                if (span > most || span < 0) {
                    ++guard_->work.spansClamped;
                    Base::set_attr(name, span < 0 ? "1" : std::to_string(most).c_str());
                    return;
                }
            }
        }
        Base::set_attr(name, val);
    }

    using Base::select;
    int select(const litehtml::css_selector& selector, bool applyPseudo) override {
        const bool styling = guard_->matchDepth == 0;
        const int result = guard_->select(selector, [&] { return Base::select(selector, applyPseudo); });
        // A ::before or ::after rule gives this element the rule's text, as engine objects.
        if (styling && !applyPseudo &&
            (result & (litehtml::select_match_with_before | litehtml::select_match_with_after)) &&
            !guard_->generatedTextFits(selector, [this] {
                size_t pieces = 0;
                for (const auto& [name, value] : this->m_attrs) pieces += htmlCountPieces(value);
                return pieces;
            })) {
            return litehtml::select_no_match;
        }
        return result;
    }

    void parse_styles(bool isReparse) override {
        Base::parse_styles(isReparse);
        // Styles applied again (a media query changed) must not make a table of what was
        // decided to be blocks: the engine builds grids only once.
        if (asBlock_ && htmlIsTableDisplay(this->get_display())) PageGuard::layAsBlocks(*this);
        // The engine walks up through the inline elements around each word, for every word
        // placed and drawn: too deep a run of them is broken by laying the deeper ones out as
        // blocks.
        if (this->get_display() == litehtml::display_inline && guard_->inlineTooDeep(*this)) {
            htmlSetDisplay(*this, litehtml::display_block);
            ++guard_->work.inlinesAsBlocks;
        }
    }

    void init() override {
        checkTables(*this);
        Base::init();
    }

    int place_element(const litehtml::element::ptr& el, int maxWidth) override {
        // Over the budget an element is not placed, and skipped (not drawn) until a layout
        // places it again.
        if (!guard_->layoutStep()) {
            el->skip(true);
            return 0;
        }
        el->skip(false);
        return Base::place_element(el, maxWidth);
    }

    int render(int x, int y, int maxWidth, bool secondPass) override {
        if (!guard_->layoutStep()) {
            // Over the layout's budget: left out, with no size, and not drawn.
            skipped_ = true;
            this->m_pos = litehtml::position(x, y, 0, 0);
            return 0;
        }
        skipped_ = false;
        if constexpr (std::is_same_v<Base, litehtml::html_tag>) {
            if (listItem_ && !listNumbered && this->m_list_style_type > litehtml::list_style_type_square) {
                if (auto list = this->parent()) guard_->numberList(*list);
            }
        }
        return Base::render(x, y, maxWidth, secondPass);
    }

    // Floats: the engine looks through all of a block's floats for every line, so each look
    // costs their number (one when the engine's one-line cache answers). Past the budget a
    // block takes no more floats and lines ignore them.
    int get_line_left(int y) override {
        const bool cached = this->m_cache_line_left.is_valid && this->m_cache_line_left.hash == y;
        return floatsWork(cached) ? Base::get_line_left(y) : 0;
    }
    int get_line_right(int y, int defRight) override {
        const bool cached = this->m_cache_line_right.is_valid && this->m_cache_line_right.hash == y;
        return floatsWork(cached) ? Base::get_line_right(y, defRight) : defRight;
    }
    void get_line_left_right(int y, int defRight, int& left, int& right) override {
        if (floatsWork(true)) {
            Base::get_line_left_right(y, defRight, left, right);
        } else {
            left = 0;
            right = defRight;
        }
    }
    int find_next_line_top(int top, int width, int defRight) override {
        return floatsWork(false) ? Base::find_next_line_top(top, width, defRight) : top;
    }
    int get_floats_height(litehtml::element_float which) const override {
        return floatsWork(false) ? Base::get_floats_height(which) : 0;
    }
    int get_left_floats_height() const override { return floatsWork(false) ? Base::get_left_floats_height() : 0; }
    int get_right_floats_height() const override { return floatsWork(false) ? Base::get_right_floats_height() : 0; }
    void add_float(const litehtml::element::ptr& el, int x, int y) override {
        if (floatsWork(false)) Base::add_float(el, x, y);
    }
    void update_floats(int dy, const litehtml::element::ptr& parent) override {
        if (floatsWork(false)) Base::update_floats(dy, parent);
    }

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        if (skipped_) return;
        // Nothing of a box above or below the area shows; the engine would still work out its
        // list marker (measuring its number) for every item of a long list.
        if (clip) {
            const int top = y + this->m_pos.top() - this->m_padding.top - this->m_borders.top;
            const int bottom = y + this->m_pos.bottom() + this->m_padding.bottom + this->m_borders.bottom;
            if (bottom < clip->top() || top > clip->bottom()) return;
        }
        Base::draw(hdc, x, y, clip);
    }
    void draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        if (!skipped_) Base::draw_background(hdc, x, y, clip);
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                       int zindex) override {
        if (!skipped_) Base::draw_children(hdc, x, y, clip, flag, zindex);
    }
    void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                               bool withPositioned) override {
        if (!skipped_) Base::draw_stacking_context(hdc, x, y, clip, withPositioned);
    }
    void calc_document_size(litehtml::size& sz, int x, int y) override {
        if (!skipped_) Base::calc_document_size(sz, x, y);
    }
    litehtml::element::ptr get_element_by_point(int x, int y, int clientX, int clientY) override {
        return skipped_ ? nullptr : Base::get_element_by_point(x, y, clientX, clientY);
    }
    litehtml::element::ptr get_child_by_point(int x, int y, int clientX, int clientY, litehtml::draw_flag flag,
                                              int zindex) override {
        return skipped_ ? nullptr : Base::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }

private:
    // Only the block holding the floats looks through them; the others ask their parent.
    bool floatsWork(bool cached) const {
        if (!this->is_floats_holder()) return true;
        return guard_->layoutStep(cached ? 1 : 1 + this->m_floats_left.size() + this->m_floats_right.size());
    }

    // This element if it is a table, then the engine's anonymous tables below it down to the
    // next guarded elements (which check their own), outer ones first.
    void checkTables(litehtml::element& self) {
        const size_t before = guard_->work.tablesAsBlocks;
        guard_->checkTable(self);
        asBlock_ = guard_->work.tablesAsBlocks != before;
        std::vector<litehtml::element::ptr> stack;
        for (size_t i = self.get_children_count(); i-- > 0;) stack.push_back(self.get_child(static_cast<int>(i)));
        while (!stack.empty()) {
            auto el = std::move(stack.back());
            stack.pop_back();
            if (dynamic_cast<GuardedMark*>(el.get())) continue;
            guard_->checkTable(*el);
            for (size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
        }
    }

    PageGuard* guard_;
    bool listItem_;
    bool skipped_ = false;
    bool asBlock_ = false;
};

void PageGuard::numberList(litehtml::element& list) {
    if (!numberedLists.insert(&list).second) return;
    const char* start = list.get_attr("start");
    long long index = start ? std::strtol(start, nullptr, 10) : 1;
    for (size_t i = 0, n = list.get_children_count(); i < n; ++i) {
        const auto child = list.get_child(static_cast<int>(i));
        const char* tag = child->get_tagName();
        if (!tag || std::strcmp(tag, "li") != 0) continue;
        if (auto* mark = dynamic_cast<GuardedMark*>(child.get())) {
            child->set_attr("list_index", std::to_string(index).c_str());
            mark->listNumbered = true;
        }
        ++index;
    }
}

// The element the engine itself would make for `tag` (its own table of tag names), guarded.
litehtml::element::ptr htmlMakeElement(std::string_view tag, const std::shared_ptr<litehtml::document>& doc,
                                       PageGuard* guard) {
    using namespace litehtml;
    // <style> and <script> keep no attributes and lay nothing out: the engine's own.
    if (tag == "style" || tag == "script") return nullptr;
    if (tag == "br") return std::make_shared<GuardedElement<el_break>>(doc, guard);
    if (tag == "p") return std::make_shared<GuardedElement<el_para>>(doc, guard);
    if (tag == "img") return std::make_shared<GuardedElement<el_image>>(doc, guard);
    if (tag == "table") return std::make_shared<GuardedElement<el_table>>(doc, guard);
    if (tag == "td" || tag == "th") return std::make_shared<GuardedElement<el_td>>(doc, guard);
    if (tag == "link") return std::make_shared<GuardedElement<el_link>>(doc, guard);
    if (tag == "title") return std::make_shared<GuardedElement<el_title>>(doc, guard);
    if (tag == "a") return std::make_shared<GuardedElement<el_anchor>>(doc, guard);
    if (tag == "tr") return std::make_shared<GuardedElement<el_tr>>(doc, guard);
    if (tag == "base") return std::make_shared<GuardedElement<el_base>>(doc, guard);
    if (tag == "body") return std::make_shared<GuardedElement<el_body>>(doc, guard);
    if (tag == "div") return std::make_shared<GuardedElement<el_div>>(doc, guard);
    if (tag == "font") return std::make_shared<GuardedElement<el_font>>(doc, guard);
    // The engine's list item only adds its number, which the guard gives.
    if (tag == "li") return std::make_shared<GuardedElement<html_tag>>(doc, guard, true);
    return std::make_shared<GuardedElement<html_tag>>(doc, guard);
}

class PageContainer final : public litehtml::document_container {
public:
    PageContainer(std::string pageURL, const HtmlLimits& limits)
        : pageURL_(std::move(pageURL)), baseURL_(pageURL_), maxPictures_(limits.maxPictures), guard_(limits) {}

    std::string pageURL_;
    std::string baseURL_;
    std::string title_;
    size_t maxPictures_;
    int viewportWidth_ = 375;
    int viewportHeight_ = 667;
    std::vector<std::unique_ptr<PageFont>> fonts_;
    std::map<std::string, PagePicture> pictures_;
    std::vector<std::string> newRequests_;
    std::vector<litehtml::position> clips_;
    gfx::Context* context_ = nullptr;
    PageGuard guard_;
    std::optional<litehtml::position> drawArea_;  // while drawing

    std::string resolve(const char* src, const char* baseurl) const {
        const std::string base = baseurl && *baseurl ? htmlResolve(baseURL_, baseurl) : baseURL_;
        return htmlResolve(base, src ? src : "");
    }

    const gfx::Image* picture(const std::string& url) const {
        auto it = pictures_.find(url);
        if (it == pictures_.end() || !it->second.arrived || it->second.image.isNull()) return nullptr;
        return &it->second.image;
    }

    // The engine offers every element of the page to each drawing, inside the area or not;
    // what lies outside it (by `slack`, for glyphs reaching out of their box) is not drawn.
    bool offArea(const litehtml::position& p, int slack = 0) const {
        if (!drawArea_) return false;
        const auto& a = *drawArea_;
        return p.right() + slack < a.left() || p.left() - slack > a.right() || p.bottom() + slack < a.top() ||
               p.top() - slack > a.bottom();
    }

    // Applies the engine's clip boxes for one drawing call.
    void beginDraw(gfx::Context& ctx) const {
        ctx.save();
        for (const auto& clip : clips_) ctx.clipToRect(htmlRect(clip));
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto entry = std::make_unique<PageFont>();
        // Sizes from the page are clamped: a glyph a million points high is no text to draw.
        entry->font = htmlFontFor(faceName ? faceName : "", std::clamp(size, 1, 512), weight >= 600);
        entry->decoration = decoration;
        entry->metrics = gfx::TextMeasurer::current()->fontMetrics(entry->font);
        if (fm) {
            fm->ascent = static_cast<int>(std::ceil(entry->metrics.ascender));
            fm->descent = static_cast<int>(std::ceil(entry->metrics.descender));
            fm->height = fm->ascent + fm->descent + static_cast<int>(std::lround(entry->metrics.leading));
            fm->x_height = static_cast<int>(std::lround(entry->font.size() * 0.5));
            fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                                             litehtml::font_decoration_overline)) != 0;
        }
        fonts_.push_back(std::move(entry));
        return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
    }

    void delete_font(litehtml::uint_ptr) override {}  // freed with the page

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        const auto* font = reinterpret_cast<const PageFont*>(hFont);
        if (!font || !text || !*text) return 0;
        return static_cast<int>(std::lround(gfx::TextMeasurer::current()->singleLineSize(text, font->font).width));
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        const auto* font = reinterpret_cast<const PageFont*>(hFont);
        if (!ctx || !font || !text || !*text || offArea(pos, pos.height)) return;
        const double ascent = std::ceil(font->metrics.ascender);
        const double descent = std::ceil(font->metrics.descender);
        const double baseline = pos.bottom() - descent;
        beginDraw(*ctx);
        const gfx::Color c = htmlColor(color);
        const bool blank = std::all_of(text, text + std::char_traits<char>::length(text),
                                       [](char ch) { return htmlIsSpace(static_cast<unsigned char>(ch)); });
        if (!blank) ctx->drawText(text, gfx::Point{static_cast<double>(pos.x), baseline - ascent}, font->font, c);
        const double thickness = std::max(1.0, font->font.size() / 16.0);
        ctx->setFillColor(c);
        if (font->decoration & litehtml::font_decoration_underline) {
            ctx->fillRect(gfx::Rect(pos.x, baseline + std::max(1.0, descent / 3), pos.width, thickness));
        }
        if (font->decoration & litehtml::font_decoration_linethrough) {
            ctx->fillRect(gfx::Rect(pos.x, baseline - ascent * 0.3, pos.width, thickness));
        }
        if (font->decoration & litehtml::font_decoration_overline) {
            ctx->fillRect(gfx::Rect(pos.x, baseline - ascent, pos.width, thickness));
        }
        ctx->restore();
    }

    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(marker.pos, marker.pos.height)) return;
        beginDraw(*ctx);
        const gfx::Rect box = htmlRect(marker.pos);
        if (!marker.image.empty()) {
            if (const auto* img = picture(resolve(marker.image.c_str(), marker.baseurl))) ctx->drawImage(*img, box);
            ctx->restore();
            return;
        }
        ctx->setFillColor(htmlColor(marker.color));
        ctx->setStrokeColor(htmlColor(marker.color));
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                break;
            case litehtml::list_style_type_circle:
                ctx->setLineWidth(1);
                ctx->strokeEllipse(box.insetBy(0.5, 0.5));
                break;
            case litehtml::list_style_type_square:
                ctx->fillRect(box);
                break;
            case litehtml::list_style_type_disc:
                ctx->fillEllipse(box);
                break;
            default:
                if (const auto* font = reinterpret_cast<const PageFont*>(marker.font)) {
                    // Counting styles: the number and a stop, ending where the marker box ends.
                    const std::string label = std::to_string(marker.index) + ".";
                    const double width = gfx::TextMeasurer::current()->singleLineSize(label, font->font).width;
                    const double top = box.maxY() - box.height() / 2 - font->metrics.lineHeight / 2;
                    ctx->drawText(label, gfx::Point{box.maxX() - width, top}, font->font, htmlColor(marker.color));
                } else {
                    ctx->fillEllipse(box);
                }
                break;
        }
        ctx->restore();
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
        if (!src || !*src) return;
        const std::string url = resolve(src, baseurl);
        const std::string scheme = htmlSchemeOf(url);
        if (scheme != "http" && scheme != "https") return;
        if (pictures_.count(url) || pictures_.size() >= maxPictures_) return;
        pictures_.emplace(url, PagePicture{});
        newRequests_.push_back(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
        sz.width = 0;
        sz.height = 0;
        if (!src) return;
        if (const auto* img = picture(resolve(src, baseurl))) {
            const gfx::Size size = img->size();
            sz.width = static_cast<int>(std::lround(size.width));
            sz.height = static_cast<int>(std::lround(size.height));
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(bg.clip_box)) return;
        beginDraw(*ctx);
        const gfx::Rect clip = htmlRect(bg.clip_box);
        const double radius = bg.border_radius.top_left_x;
        if (radius > 0) {
            ctx->clipToRoundedRect(htmlRect(bg.border_box), radius);
        } else {
            ctx->clipToRect(clip);
        }
        if (bg.color.alpha > 0) {
            ctx->setFillColor(htmlColor(bg.color));
            ctx->fillRect(clip);
        }
        if (!bg.image.empty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
            if (const auto* img = picture(resolve(bg.image.c_str(), bg.baseurl.c_str()))) {
                const double w = bg.image_size.width;
                const double h = bg.image_size.height;
                // The engine gives the picture's position in page coordinates.
                double x = bg.position_x;
                double y = bg.position_y;
                const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                                     bg.repeat == litehtml::background_repeat_repeat_x;
                const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                                     bg.repeat == litehtml::background_repeat_repeat_y;
                if (repeatX) x -= std::ceil((x - clip.minX()) / w) * w;
                if (repeatY) y -= std::ceil((y - clip.minY()) / h) * h;
                // A tiny picture over a large box would mean very many tiles.
                const int columns = repeatX ? std::min(static_cast<int>(std::ceil((clip.maxX() - x) / w)), 512) : 1;
                const int rows = repeatY ? std::min(static_cast<int>(std::ceil((clip.maxY() - y) / h)), 512) : 1;
                for (int r = 0; r < rows; ++r) {
                    for (int col = 0; col < columns; ++col) ctx->drawImage(*img, gfx::Rect(x + col * w, y + r * h, w, h));
                }
            }
        }
        ctx->restore();
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                      bool) override {
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(drawPos)) return;
        beginDraw(*ctx);
        const gfx::Rect r = htmlRect(drawPos);
        auto side = [&](const litehtml::border& b, const gfx::Rect& strip) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden) return;
            ctx->setFillColor(htmlColor(b.color));
            ctx->fillRect(strip);
        };
        side(borders.top, gfx::Rect(r.minX(), r.minY(), r.width(), borders.top.width));
        side(borders.bottom, gfx::Rect(r.minX(), r.maxY() - borders.bottom.width, r.width(), borders.bottom.width));
        side(borders.left, gfx::Rect(r.minX(), r.minY(), borders.left.width, r.height()));
        side(borders.right, gfx::Rect(r.maxX() - borders.right.width, r.minY(), borders.right.width, r.height()));
        ctx->restore();
    }

    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }

    void set_base_url(const litehtml::tchar_t* base) override {
        if (!base || !*base) return;
        const std::string resolved = htmlResolve(pageURL_, base);
        const std::string scheme = htmlSchemeOf(resolved);
        if (scheme == "http" || scheme == "https") baseURL_ = resolved;
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        // ASCII only: case has no meaning for CJK text.
        if (tt == litehtml::text_transform_uppercase) {
            for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }

    // Outside style sheets are not fetched: a page shows with its own <style> only.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        clips_.push_back(pos);
    }
    void del_clip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        return htmlMakeElement(tag ? tag : "", doc, &guard_);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = viewportWidth_;
        media.height = viewportHeight_;
        media.device_width = viewportWidth_;
        media.device_height = viewportHeight_;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // Words for line breaking: runs between blanks, and every CJK character on its own (a line
    // may break between any two), with closing punctuation kept on the character before it and
    // opening punctuation on the one after. Each piece is an engine object, so a run of blanks
    // is one piece (it shows as one blank, or as its own width in <pre>); other white space
    // stays one character a piece (a line break in <pre> must be "\n" alone); a word longer
    // than kHtmlMaxWordBytes goes in slices. The limits check counts pieces the same way.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
                    const std::function<void(const litehtml::tchar_t*)>& onSpace) override {
        if (!text) return;
        const std::string_view s(text);
        std::string word;
        bool breakBefore = false;
        auto flush = [&] {
            if (!word.empty()) onWord(word.c_str());
            word.clear();
        };
        size_t i = 0;
        while (i < s.size()) {
            const size_t at = i;
            const char32_t cp = htmlNextCodePoint(s, i);
            const std::string_view ch = s.substr(at, i - at);
            if (cp < 0x80 && htmlIsSpace(static_cast<unsigned char>(cp))) {
                flush();
                if (cp == ' ') {
                    while (i < s.size() && s[i] == ' ') ++i;
                }
                onSpace(std::string(s.substr(at, i - at)).c_str());
                breakBefore = false;
                continue;
            }
            if (word.size() + ch.size() > kHtmlMaxWordBytes) flush();
            if (htmlIsClosingPunctuation(cp)) {
                word += ch;
                breakBefore = true;
                continue;
            }
            const bool wide = htmlIsWide(cp);
            if (breakBefore || (wide && !word.empty() && !word.ends_with("（") && !word.ends_with("《") &&
                                !word.ends_with("「") && !word.ends_with("“") && !word.ends_with("【"))) {
                flush();
            }
            word += ch;
            breakBefore = wide && !htmlIsOpeningPunctuation(cp);
        }
        flush();
    }
};

}  // namespace html_detail

namespace hd = html_detail;

struct HtmlDocument::Impl {
    // The container outlives the document that points at it; the context holds the master
    // style sheet the document was made with.
    std::unique_ptr<hd::PageContainer> container;
    std::unique_ptr<litehtml::context> context;
    litehtml::document::ptr document;
    gfx::Size size;
    int laidOutWidth = -1;
};

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HtmlDocument::~HtmlDocument() {
    // The document first: its elements release fonts through the container.
    if (impl_) impl_->document.reset();
}

std::optional<std::string> HtmlDocument::checkLimits(std::string_view html, const HtmlLimits& limits) {
    return hd::htmlCheckLimits(html, limits);
}

std::string HtmlDocument::resolveURL(const std::string& base, const std::string& relative) {
    return hd::htmlResolve(base, relative);
}

std::unique_ptr<HtmlDocument> HtmlDocument::parse(std::string_view html, const std::string& pageURL, std::string* error,
                                                  const HtmlLimits& limits) {
    auto fail = [&](std::string why) -> std::unique_ptr<HtmlDocument> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (auto why = checkLimits(html, limits)) return fail(*why);
    auto impl = std::make_unique<Impl>();
    impl->container = std::make_unique<hd::PageContainer>(pageURL, limits);
    impl->context = std::make_unique<litehtml::context>();
    impl->container->guard_.beginMatching();
    try {
        impl->context->load_master_stylesheet(hd::kDefaultStyleSheet);
        // The engine reads up to a NUL byte; a page is text, so the rest is dropped.
        const std::string text(html.substr(0, html.find('\0')));
        impl->document = litehtml::document::createFromUTF8(text.c_str(), impl->container.get(), impl->context.get());
    } catch (const std::exception&) {
        impl->document.reset();
    }
    if (!impl->document || !impl->document->root()) return fail("the page cannot be read");
    return std::unique_ptr<HtmlDocument>(new HtmlDocument(std::move(impl)));
}

gfx::Size HtmlDocument::layout(double width, double viewportHeight) {
    auto& s = *impl_;
    const int w = std::max(1, static_cast<int>(std::floor(width)));
    s.container->viewportWidth_ = w;
    s.container->viewportHeight_ = std::max(1, static_cast<int>(std::lround(viewportHeight)));
    s.container->guard_.beginLayout();
    try {
        s.document->media_changed();
        s.document->render(w);
        s.size = gfx::Size{static_cast<double>(std::max(s.document->width(), w)), static_cast<double>(s.document->height())};
    } catch (const std::exception&) {
        s.size = gfx::Size{static_cast<double>(w), 0};
    }
    s.laidOutWidth = w;
    return s.size;
}

gfx::Size HtmlDocument::size() const { return impl_->size; }

void HtmlDocument::draw(gfx::Context& context, const gfx::Rect& clip) {
    auto& s = *impl_;
    litehtml::position area(static_cast<int>(std::floor(clip.minX())), static_cast<int>(std::floor(clip.minY())),
                            static_cast<int>(std::ceil(clip.width())) + 1, static_cast<int>(std::ceil(clip.height())) + 1);
    s.container->clips_.clear();
    s.container->drawArea_ = area;
    context.save();
    try {
        s.document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &area);
    } catch (const std::exception&) {
    }
    context.restore();
    s.container->clips_.clear();
    s.container->drawArea_.reset();
}

std::string HtmlDocument::linkAt(gfx::Point point) {
    auto& s = *impl_;
    const int x = static_cast<int>(std::floor(point.x));
    const int y = static_cast<int>(std::floor(point.y));
    litehtml::element::ptr el = s.document->root() ? s.document->root()->get_element_by_point(x, y, x, y) : nullptr;
    for (; el; el = el->parent()) {
        const char* tag = el->get_tagName();
        if (tag && hd::htmlLower(tag) == "a") {
            const char* href = el->get_attr("href");
            if (!href) continue;
            return hd::htmlResolve(s.container->baseURL_, href);
        }
    }
    return {};
}

std::optional<double> HtmlDocument::anchorTop(std::string_view id) {
    auto& s = *impl_;
    if (id.empty() || !s.document->root()) return std::nullopt;
    // Only plain names make a selector; anything else finds nothing.
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
    }
    s.container->guard_.beginMatching();
    try {
        litehtml::element::ptr el = s.document->root()->select_one("#" + std::string(id));
        if (!el) el = s.document->root()->select_one("a[name=" + std::string(id) + "]");
        if (el) return el->get_placement().y;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

const HtmlWork& HtmlDocument::work() const { return impl_->container->guard_.work; }

const std::string& HtmlDocument::title() const { return impl_->container->title_; }

const std::string& HtmlDocument::baseURL() const { return impl_->container->baseURL_; }

std::vector<std::string> HtmlDocument::takePictureRequests() { return std::exchange(impl_->container->newRequests_, {}); }

void HtmlDocument::setPicture(const std::string& url, const gfx::Image& image) {
    auto it = impl_->container->pictures_.find(url);
    if (it == impl_->container->pictures_.end()) return;
    it->second.image = image;
    it->second.arrived = true;
}

bool HtmlDocument::hasPicture(const std::string& url) const { return impl_->container->picture(url) != nullptr; }

}  // namespace ui
