#include "platform/ui/HtmlLimits.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/ui/HtmlText.h"

namespace ui {

// ---- before parsing: a tag scanner over the raw text, without building anything

namespace html_limits_detail {

// Tables of literals, never destroyed: pages are checked on pool workers, which run on through
// the process's exit while static objects are destroyed.
template <size_t N>
bool htmlNameIn(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool htmlIsVoid(const std::string& name) {
    static constexpr std::string_view kVoid[] = {"area", "base", "br",    "col",  "embed",  "hr",    "img",
                                                 "input", "link", "meta", "param", "source", "track", "wbr",
                                                 "keygen", "basefont", "bgsound", "frame", "image"};
    return htmlNameIn(kVoid, name);
}

bool htmlIsRawText(const std::string& name) {
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp" ||
           name == "iframe" || name == "noembed" || name == "noframes" || name == "noscript";
}

// Elements that close an open <p>.
bool htmlClosesParagraph(const std::string& name) {
    static constexpr std::string_view kBlocks[] = {
        "address", "article", "aside", "blockquote", "details", "div", "dl",     "fieldset", "figcaption",
        "figure",  "footer",  "form",  "h1",         "h2",      "h3",  "h4",     "h5",       "h6",
        "header",  "hr",      "main",  "menu",       "nav",     "ol",  "p",      "pre",      "section",
        "table",   "ul",      "li",    "dd",         "dt",      "center"};
    return htmlNameIn(kBlocks, name);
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

}  // namespace html_limits_detail

std::optional<std::string> HtmlLimits::checkPage(std::string_view text) const {
    using namespace html_detail;
    using namespace html_limits_detail;
    const HtmlLimits& limits = *this;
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


// ---- before parsing: style sheets and style attributes, rule by rule
//
// The engine's CSS parser costs more than the text's length: it splits a selector again for
// each of its steps (a 20 KB descendant selector took 16 s and 880 MB), parses a nested
// @media block again at each level, re-reads the sheet after every stray "}", and removes
// comments one at a time. So the text is read here first, in one pass, the way CSS reads it
// (strings, comments, escapes and brackets honoured), and only the rules within the limits
// are handed on, in a form the engine's simpler reading splits the same way: no comments, and
// no brace or "/*" but the rules' own.

namespace html_css_detail {

constexpr std::string_view kCssBlanks = " \t\n\r\f";

bool cssIsBlank(char c) { return kCssBlanks.find(c) != std::string_view::npos; }

// The end of the comment that starts at `i` ("/*"): after its "*/", or the end of the text.
size_t cssCommentEnd(std::string_view s, size_t i) {
    const size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
}

// The end of the string that starts at `i` (a quote): after its closing quote, or at the line
// break or end of text that cuts it short (`closed` false).
size_t cssStringEnd(std::string_view s, size_t i, bool* closed = nullptr) {
    const char quote = s[i];
    if (closed) *closed = false;
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] == '\\') {
            ++j;
        } else if (s[j] == quote) {
            if (closed) *closed = true;
            return j + 1;
        } else if (s[j] == '\n') {
            return j;
        }
    }
    return s.size();
}

// Reads component values from `i` until one of `stops` at bracket depth 0 (outside strings
// and comments), honouring (), [] and {} as CSS nests them; answers where it stopped (the
// end of the text when no stop came). `open` holds the brackets still open where it stopped.
size_t cssScan(std::string_view s, size_t i, std::string_view stops, std::vector<char>& open) {
    open.clear();
    while (i < s.size()) {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = cssCommentEnd(s, i);
            continue;
        }
        if (c == '"' || c == '\'') {
            i = cssStringEnd(s, i);
            continue;
        }
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (open.empty() && stops.find(c) != std::string_view::npos) return i;
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
        } else if (!open.empty() && c == open.back()) {
            open.pop_back();
        }
        ++i;
    }
    return s.size();
}

// `text` with each comment turned into one blank (so no new "/*" forms where one was taken
// out); with `oneLine`, line breaks and tabs become blanks too (a selector or media query
// split over lines reads as written). `cutString` is set when a string is cut short: such a
// rule is invalid, and without its line break it would not read the same again.
std::string cssWithoutComments(std::string_view text, bool oneLine, bool* cutString = nullptr) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = cssCommentEnd(text, i);
            out += ' ';
        } else if (c == '"' || c == '\'') {
            bool closed = false;
            const size_t end = cssStringEnd(text, i, &closed);
            if (!closed && cutString) *cutString = true;
            out.append(text.substr(i, end - i));
            i = end;
        } else if (c == '\\' && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            i += 2;
        } else {
            out += oneLine && cssIsBlank(c) ? ' ' : c;
            ++i;
        }
    }
    const size_t first = out.find_first_not_of(kCssBlanks);
    if (first == std::string::npos) return {};
    out.erase(out.find_last_not_of(kCssBlanks) + 1);
    out.erase(0, first);
    return out;
}

// Whether the engine would read `text` (without comments) as we do: it looks for braces and
// "/*" without regard to strings or escapes. (A backslash at the end would escape the brace
// put after it.)
bool cssReadsAlike(std::string_view text) {
    return text.find_first_of("{}") == std::string_view::npos && text.find("/*") == std::string_view::npos &&
           !text.ends_with('\\');
}

// What one selector costs the engine: its length, its compound selectors ("div p > a" has
// three, as the engine splits them) and how deep its brackets nest (":not(:not(a))" is 2).
struct CssSelectorShape {
    size_t bytes = 0;
    int steps = 0;
    int nesting = 0;
};

// The selectors of a rule's prelude (split at commas outside brackets and strings).
std::vector<CssSelectorShape> cssSelectorShapes(std::string_view prelude) {
    std::vector<CssSelectorShape> shapes(1);
    size_t start = 0;
    int depth = 0;
    bool inCompound = false;
    auto close = [&](size_t end) {
        std::string_view selector = prelude.substr(start, end - start);
        const size_t first = selector.find_first_not_of(kCssBlanks);
        shapes.back().bytes = first == std::string_view::npos ? 0 : selector.find_last_not_of(kCssBlanks) + 1 - first;
    };
    for (size_t i = 0; i < prelude.size();) {
        const char c = prelude[i];
        if (c == '"' || c == '\'') {
            if (depth == 0 && !inCompound) ++shapes.back().steps;
            inCompound = depth == 0 ? true : inCompound;
            i = cssStringEnd(prelude, i);
            continue;
        }
        if (depth == 0 && c == ',') {
            close(i);
            shapes.emplace_back();
            start = i + 1;
            inCompound = false;
            ++i;
            continue;
        }
        if (c == '(' || c == '[') {
            ++depth;
            shapes.back().nesting = std::max(shapes.back().nesting, depth);
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        }
        if (depth == 0 && (cssIsBlank(c) || c == '>' || c == '+' || c == '~')) {
            inCompound = false;
        } else if (!inCompound) {
            inCompound = true;
            ++shapes.back().steps;
        }
        i += c == '\\' ? 2 : 1;
    }
    close(prelude.size());
    return shapes;
}


// Whether a rule's selectors make ::before or ::after boxes (the engine makes those itself,
// outside the guard that bounds var() text).
bool cssMakesGeneratedBoxes(std::string_view prelude) {
    const std::string lower = html_detail::htmlLower(prelude);
    return lower.find(":before") != std::string::npos || lower.find(":after") != std::string::npos;
}

// Whether the declarations set a custom property ("--name: …").
bool cssSetsCustomProperty(std::string_view declarations, std::vector<char>& open) {
    size_t i = 0;
    while (i < declarations.size()) {
        const size_t end = cssScan(declarations, i, ";", open);
        std::string_view one = declarations.substr(i, end - i);
        const size_t first = one.find_first_not_of(kCssBlanks);
        if (first != std::string_view::npos && one.substr(first).starts_with("--")) return true;
        i = end + 1;
    }
    return false;
}

// One pass over a sheet (or the inside of an @media block), keeping the rules within the
// limits.
class CssSheetFilter {
public:
    CssSheetFilter(const HtmlLimits& limits, HtmlStyleBudget& used, HtmlWork& work)
        : limits_(limits), used_(used), work_(work) {}

    void rules(std::string_view s, int depth, std::string& out) {
        size_t i = 0;
        while (i < s.size()) {
            const std::string_view rest = s.substr(i);
            if (cssIsBlank(s[i])) {
                ++i;
            } else if (rest.starts_with("/*")) {
                i = cssCommentEnd(s, i);
            } else if (rest.starts_with("<!--") || rest.starts_with("-->")) {
                i += rest[0] == '<' ? 4 : 3;  // HTML comment marks around a sheet count for nothing
            } else if (s[i] == '@') {
                i = atRule(s, i, depth, out);
            } else {
                i = qualifiedRule(s, i, out);
            }
        }
    }

private:
    // A rule: its selectors up to "{", its declarations up to the "}" that closes the block
    // (or the end of the sheet, as CSS closes it).
    size_t qualifiedRule(std::string_view s, size_t i, std::string& out) {
        const size_t brace = cssScan(s, i, "{", open_);
        if (brace >= s.size()) {
            ++work_.rulesDropped;  // selectors without declarations: nothing to apply
            return s.size();
        }
        const size_t end = cssScan(s, brace + 1, "}", open_);
        if (end >= s.size() && !open_.empty()) {
            ++work_.rulesDropped;  // cut short inside brackets: the "}" put after it would close nothing
            return s.size();
        }
        keepRule(s.substr(i, brace - i), s.substr(brace + 1, std::min(end, s.size()) - brace - 1), out);
        return end < s.size() ? end + 1 : s.size();
    }

    void keepRule(std::string_view prelude, std::string_view block, std::string& out) {
        bool cutString = false;
        const std::string selectors = cssWithoutComments(prelude, true, &cutString);
        const std::string declarations = cssWithoutComments(block, false, &cutString);
        if (selectors.empty()) return;
        bool within = !cutString && cssReadsAlike(selectors) && cssReadsAlike(declarations) &&
                      declarations.size() <= limits_.maxDeclarationBytes;
        size_t count = 0;
        if (within) {
            const auto shapes = cssSelectorShapes(selectors);
            count = shapes.size();
            within = count <= limits_.maxSelectorsPerRule;
            for (const auto& shape : shapes) {
                within = within && shape.bytes <= limits_.maxSelectorBytes && shape.steps <= limits_.maxSelectorSteps &&
                         shape.nesting <= limits_.maxSelectorNesting;
            }
        }
        within = within && used_.selectors + count <= limits_.maxSheetSelectors &&
                 used_.declarationCopies + count * declarations.size() <= limits_.maxDeclarationCopies;
        within = within && !(cssMakesGeneratedBoxes(selectors) && cssSetsCustomProperty(declarations, open_));
        if (!within) {
            ++work_.rulesDropped;
            return;
        }
        used_.selectors += count;
        used_.declarationCopies += count * declarations.size();
        out += selectors;
        out += '{';
        out += declarations;
        out += "}\n";
    }

    // An at-rule: up to ";" (a statement) or through its block. Only @media means anything to
    // the engine (@import is not fetched); its block is filtered as a sheet of its own.
    size_t atRule(std::string_view s, size_t i, int depth, std::string& out) {
        size_t j = i + 1;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == '_')) ++j;
        const std::string name = html_detail::htmlLower(s.substr(i + 1, j - i - 1));
        const size_t stop = cssScan(s, j, ";{", open_);
        if (stop >= s.size()) return s.size();
        if (s[stop] == ';') return stop + 1;
        const size_t end = std::min(cssScan(s, stop + 1, "}", open_), s.size());
        const size_t next = end < s.size() ? end + 1 : s.size();
        if (name != "media") return next;
        bool cutString = false;
        const std::string query = cssWithoutComments(s.substr(j, stop - j), true, &cutString);
        if (depth + 1 > limits_.maxMediaNesting || query.size() > limits_.maxSelectorBytes || !cssReadsAlike(query) ||
            cutString || query.find(';') != std::string::npos) {
            ++work_.rulesDropped;
            return next;
        }
        std::string inside;
        rules(s.substr(stop + 1, end - stop - 1), depth + 1, inside);
        if (inside.empty()) return next;
        out += "@media ";
        out += query;
        out += '{';
        out += inside;
        out += "}\n";
        return next;
    }

    const HtmlLimits& limits_;
    HtmlStyleBudget& used_;
    HtmlWork& work_;
    std::vector<char> open_;
};

}  // namespace html_css_detail

std::string HtmlLimits::filterStyleSheet(std::string_view css, HtmlStyleBudget& used, HtmlWork& work) const {
    std::string out;
    out.reserve(css.size());
    html_css_detail::CssSheetFilter(*this, used, work).rules(css, 0, out);
    return out;
}

std::optional<std::string> HtmlLimits::filterStyleAttribute(std::string_view css, HtmlWork& work) const {
    std::string out = html_css_detail::cssWithoutComments(css, false);
    if (out.size() > maxDeclarationBytes) {
        ++work.stylesDropped;
        return std::nullopt;
    }
    return out;
}

}  // namespace ui
