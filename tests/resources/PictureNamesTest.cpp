// Every picture the code names by a literal must be in resources/: a missing file loads as an
// empty picture and the screen silently shows nothing. The names are read from the sources
// themselves, so a new name is checked the day it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SourceTree.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

namespace picture_names_test {
namespace {

namespace fs = std::filesystem;

// The cast keeps std::isalnum defined for bytes above 127, such as the UTF-8 text the sources
// hold.
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Index just past the literal that starts at `quote`.
size_t stringEnd(std::string_view code, size_t quote) {
    // A backslash skips the character after it, so an escaped delimiter does not end the literal:
    // for "a\"b" at index 0 the loop stops at 5 and 6 is returned. An unterminated literal ends at
    // code.size().
    const char delimiter = code[quote];
    size_t i = quote + 1;
    while (i < code.size() && code[i] != delimiter) i += code[i] == '\\' ? 2 : 1;
    return std::min(i + 1, code.size());
}

// The code with its comments blanked; literals stay, so "http://" is no comment.
std::string withoutComments(std::string_view text) {
    // Works on a copy and blanks characters in place, so every position in the result matches the
    // input; later scans compare call positions with function starts.
    std::string code(text);
    for (size_t i = 0; i < code.size();) {
        if (code[i] == '"' || code[i] == '\'') {
            // Literals are stepped over whole so a "//" inside one is kept; inside a comment every
            // character is blanked by its own loop, so a quote there never opens a literal.
            i = stringEnd(code, i);
        } else if (code.compare(i, 2, "//") == 0) {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            // Newlines are kept so the blanked text keeps its line layout.
            for (; i < end; ++i) code[i] = code[i] == '\n' ? '\n' : ' ';
        } else {
            ++i;
        }
    }
    return code;
}

// The index of the bracket closing the one at `open`, or npos.
size_t matchingClose(std::string_view code, size_t open) {
    // One depth counts all three bracket kinds, and brackets inside literals are skipped. For
    // "(a[1], {2})" from the first '(' the depth goes 1, 2, 1, 2, 1, 0 and the last ')' is
    // returned.
    int depth = 0;
    for (size_t i = open; i < code.size();) {
        const char c = code[i];
        if (c == '"' || c == '\'') {
            i = stringEnd(code, i);
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if ((c == ')' || c == '}' || c == ']') && --depth == 0) return i;
        ++i;
    }
    return std::string_view::npos;
}

std::vector<std::string> splitArguments(std::string_view code, size_t open, size_t close) {
    // Starts with one empty argument, so "()" gives one empty string rather than none. Commas
    // split only at depth 0, so "(a, f(b, c))" gives "a" and " f(b, c)", spaces kept.
    std::vector<std::string> out(1);
    int depth = 0;
    for (size_t i = open + 1; i < close;) {
        const char c = code[i];
        if (c == '"' || c == '\'') {
            const size_t end = stringEnd(code, i);
            // Literals are copied whole so a comma inside a string never splits.
            out.back().append(code.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (c == ',' && depth == 0) {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
        ++i;
    }
    return out;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Empty or all-blank input gives an empty string.
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

bool isIdentifier(const std::string& s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) && std::all_of(s.begin(), s.end(), isIdentChar);
}

// The whole literals of an argument: a format text or a piece joined with '+' is no name.
std::vector<std::string> literalNames(std::string_view arg) {
    std::vector<std::string> out;
    for (size_t i = 0; i < arg.size();) {
        // Character literals are skipped so that '"' is not read as the start of a string.
        if (arg[i] == '\'') {
            i = stringEnd(arg, i);
            continue;
        }
        if (arg[i] != '"') {
            ++i;
            continue;
        }
        const size_t end = stringEnd(arg, i);
        // The text between the quotes, escapes left as written.
        const std::string name(arg.substr(i + 1, end - i - 2));
        // Looks past blanks, and past closing parentheses after the literal, for a '+' on either
        // side. In std::string("other_prefix_") + suffix the ')' is stepped over and the '+' marks
        // the literal as joined.
        size_t before = i;
        while (before > 0 && std::isspace(static_cast<unsigned char>(arg[before - 1]))) --before;
        size_t after = end;
        while (after < arg.size() && (std::isspace(static_cast<unsigned char>(arg[after])) || arg[after] == ')')) ++after;
        const bool joined = (before > 0 && arg[before - 1] == '+') || (after < arg.size() && arg[after] == '+');
        // A raw literal is left out, since stringEnd would stop at the first quote inside it.
        const bool raw = i > 0 && arg[i - 1] == 'R';
        // A '%' marks a format text, whose final name is only made at run time.
        if (!name.empty() && !joined && !raw && name.find('%') == std::string::npos) out.push_back(name);
        i = end;
    }
    return out;
}

// Constants of one file: kName = "…" and kName[] = {"…", …}.
std::map<std::string, std::vector<std::string>> constantsIn(std::string_view code) {
    std::map<std::string, std::vector<std::string>> out;
    // Looks for k followed by an upper-case letter where that k does not continue a longer
    // identifier. The name is kept only when, after an optional [..], a single '=' follows.
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            // Minus one because the loop's ++i then lands on the index stringEnd returned.
            i = stringEnd(code, i) - 1;
            continue;
        }
        if (code[i] != 'k' || !std::isupper(static_cast<unsigned char>(code[i + 1])) || (i > 0 && isIdentChar(code[i - 1]))) continue;
        size_t j = i;
        while (j < code.size() && isIdentChar(code[j])) ++j;
        const std::string name(code.substr(i, j - i));
        auto skipSpace = [&] {
            while (j < code.size() && std::isspace(static_cast<unsigned char>(code[j]))) ++j;
        };
        skipSpace();
        if (j < code.size() && code[j] == '[') {
            const size_t close = matchingClose(code, j);
            if (close == std::string_view::npos) continue;
            j = close + 1;
            skipSpace();
        }
        // The second test turns away '==', so a comparison such as kMode == "x" is not read as a
        // constant.
        if (j + 1 >= code.size() || code[j] != '=' || code[j + 1] == '=') continue;
        ++j;
        skipSpace();
        // A single literal gives one name and a braced list gives each literal in it, so kFlash[]
        // = {"flash_on", "flash_off"} maps kFlash to both. Any other initialiser leaves the name
        // out, and a later definition of the same name replaces an earlier one.
        if (j < code.size() && code[j] == '"') {
            const size_t end = stringEnd(code, j);
            out[name] = literalNames(code.substr(j, end - j));
        } else if (j < code.size() && code[j] == '{') {
            const size_t close = matchingClose(code, j);
            if (close != std::string_view::npos) out[name] = literalNames(code.substr(j, close - j));
        }
    }
    return out;
}

// A function definition: its name, parameters and where it starts.
struct Signature {
    // Position of the name's first character, compared with call positions to find the enclosing
    // definition.
    size_t at = 0;
    std::string name;
    // Raw parameter texts as split at top-level commas, types and defaults included.
    std::vector<std::string> parameters;
};

std::vector<Signature> signaturesIn(std::string_view code) {
    // Words that are followed by '(' but begin statements or operators rather than definitions.
    static const std::set<std::string> kKeywords{"if", "for", "while", "switch", "catch", "return", "sizeof"};
    std::vector<Signature> out;
    // An identifier followed by '(' is a candidate. It is kept only when its matching ')' is
    // followed, past qualifiers and any trailing return type, by '{', so declarations ending in
    // ';' and plain calls are dropped.
    for (size_t i = 1; i < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            i = stringEnd(code, i) - 1;
            continue;
        }
        if (code[i] != '(' || !isIdentChar(code[i - 1])) continue;
        size_t start = i;
        while (start > 0 && isIdentChar(code[start - 1])) --start;
        const std::string name(code.substr(start, i - start));
        if (kKeywords.count(name)) continue;
        const size_t close = matchingClose(code, i);
        if (close == std::string_view::npos) continue;
        size_t k = close + 1;
        // Repeats until a pass moves nothing, so qualifiers in any order, as in ") const noexcept
        // {", are all skipped.
        for (bool moved = true; moved;) {
            moved = false;
            while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
            for (std::string_view word : {"const", "override", "noexcept", "final", "mutable"}) {
                // The character after the word must not continue an identifier, so "constexpr" is
                // not taken for "const".
                if (code.compare(k, word.size(), word) == 0 && !isIdentChar(code[k + word.size()])) {
                    k += word.size();
                    moved = true;
                }
            }
        }
        // A trailing return type is skipped up to the body or the ';'.
        if (code.compare(k, 2, "->") == 0) {
            while (k < code.size() && code[k] != '{' && code[k] != ';') ++k;
        }
        if (k < code.size() && code[k] == '{') out.push_back({start, name, splitArguments(code, i, close)});
    }
    return out;
}

// The position of the text parameter `name`, or -1.
int textParameter(const Signature& signature, const std::string& name) {
    for (size_t p = 0; p < signature.parameters.size(); ++p) {
        std::string parameter = signature.parameters[p];
        // Drops any default value, so "const char* p = nullptr" is matched as "const char* p".
        parameter = trimmed(parameter.substr(0, parameter.find('=')));
        // The parameter must end in the name as a whole word. For "const char* picture" and
        // picture, the type "const char* " holds char and '*', so it counts as text.
        if (parameter.size() <= name.size() || parameter.compare(parameter.size() - name.size(), name.size(), name) != 0 ||
            isIdentChar(parameter[parameter.size() - name.size() - 1])) {
            continue;
        }
        const std::string type = parameter.substr(0, parameter.size() - name.size());
        const bool text = type.find("string") != std::string::npos ||
                          (type.find("char") != std::string::npos && type.find('*') != std::string::npos);
        if (text) return static_cast<int>(p);
    }
    return -1;
}

// Every picture name one source passes to gfx::Image::named: literals (both sides of a
// choice), the file's constants, and the literals its callers give a local helper that passes
// its text parameter on.
std::set<std::string> pictureNamesIn(std::string_view text) {
    // Comments are blanked first, so a call inside a comment yields no name.
    const std::string code = withoutComments(text);
    const auto constants = constantsIn(code);
    const auto signatures = signaturesIn(code);
    std::set<std::string> names;
    // Pairs of a helper's name and the index of the text parameter it passes to Image::named;
    // being a set, each helper is searched once however many such calls it holds.
    std::set<std::pair<std::string, int>> helpers;
    static constexpr std::string_view kCall = "Image::named(";
    // Each search starts one past the previous match, so every call in the file is visited in
    // order.
    for (size_t at = code.find(kCall); at != std::string::npos; at = code.find(kCall, at + 1)) {
        const size_t open = at + kCall.size() - 1;
        const size_t close = matchingClose(code, open);
        if (close == std::string::npos) continue;
        const std::string arg = code.substr(open + 1, close - open - 1);
        // Both arms of a ?: are whole literals with no '+', so on ? "on_pic" : "off_pic" gives
        // both names.
        for (auto& name : literalNames(arg)) names.insert(name);
        std::string plain = trimmed(arg);
        // An index such as kFlash[i] is cut back to kFlash so the array constant is found.
        if (const auto bracket = plain.find('['); bracket != std::string::npos) plain = trimmed(plain.substr(0, bracket));
        // A constant supplies its names and the helper route is skipped.
        if (auto constant = constants.find(plain); constant != constants.end()) {
            names.insert(constant->second.begin(), constant->second.end());
            continue;
        }
        if (!isIdentifier(plain)) continue;
        const Signature* enclosing = nullptr;
        // signaturesIn returns definitions in text order, so the last one starting before the call
        // is taken as the enclosing function.
        for (const auto& signature : signatures) {
            if (signature.at < at) enclosing = &signature;
        }
        if (!enclosing) continue;
        // The argument names a text parameter of the enclosing function, so that function's
        // callers supply the picture name.
        if (const int index = textParameter(*enclosing, plain); index >= 0) helpers.insert({enclosing->name, index});
    }
    for (const auto& [helper, index] : helpers) {
        // Only calls in this same file are searched; the check below skips matches that are the
        // tail of a longer name. The definition itself also matches, but its parameter text holds
        // no literal, so it adds nothing.
        for (size_t at = code.find(helper + "("); at != std::string::npos; at = code.find(helper + "(", at + 1)) {
            if (at > 0 && isIdentChar(code[at - 1])) continue;
            const size_t open = at + helper.size();
            const size_t close = matchingClose(code, open);
            if (close == std::string::npos) continue;
            const auto args = splitArguments(code, open, close);
            if (static_cast<size_t>(index) < args.size()) {
                // Only the argument at the text parameter's position is read. For barButton(frame,
                // flag ? "wrapped_a" : "wrapped_b", ...) that is index 1, so the title's literal
                // is not taken.
                for (auto& name : literalNames(args[static_cast<size_t>(index)])) names.insert(name);
            }
        }
    }
    return names;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(PictureNames, TheScanTakesEveryWayTheCodeNamesAPicture) {
    // One line for each route a name can take, plus lines that must give nothing: a commented
    // call, a format text, two '+' joins, a literal passed as a title and a setText.
    const std::string source = R"src(
constexpr const char* kPlaceholder = "place_holder";
const char* kFlash[] = {"flash_on", "flash_off"};
// view->setImage(gfx::Image::named("in_a_comment"));
void a() { view->setImage(gfx::Image::named("direct")); }
void b(bool on) { x(gfx::Image::named(on ? "on_pic" : "off_pic")); }
void c(int n) {
    y(gfx::Image::named(base::stringf("avatar_%d.jpg", n)));
    z(gfx::Image::named("prefix_" + std::to_string(n)));
    z(gfx::Image::named(std::string("other_prefix_") + suffix));
}
void d(int i) { w(gfx::Image::named(kPlaceholder)); w(gfx::Image::named(kFlash[i])); }
std::shared_ptr<Button> barButton(const gfx::Rect& frame, const char* picture, const std::string& title) {
    b->setImage(gfx::Image::named(picture));
    b->setTitle(title);
}
void e(bool flag) {
    barButton({0, 0, 40, 40}, "wrapped", "a title");
    barButton(frame, flag ? "wrapped_a" : "wrapped_b", "返回");
    label->setText("not a picture");
}
)src";
    // Missing on purpose: "in_a_comment", the format and joined pieces, "a title" and "not a
    // picture".
    EXPECT_EQ(pictureNamesIn(source), (std::set<std::string>{"direct", "on_pic", "off_pic", "place_holder", "flash_on",
                                                              "flash_off", "wrapped", "wrapped_a", "wrapped_b"}));
}

TEST(PictureNames, EveryPictureTheCodeNamesLoads) {
    const fs::path src = base::sourceTreeRoot() / "src";
    std::map<std::string, std::set<std::string>> uses;  // name → files
    // Only regular .cpp and .h files under src are read; each name keeps the set of files using
    // it, as paths relative to src, for the report.
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        for (const auto& name : pictureNamesIn(readFile(entry.path()))) {
            uses[name].insert(fs::relative(entry.path(), src).generic_string());
        }
    }
    // The scan itself still sees the code: names from all three routes are among the found.
    for (const char* known : {"back_topic", "huangguan", "add_filter_nor.png", "camera_flash_auto"}) {
        EXPECT_TRUE(uses.count(known)) << known;
    }
    std::string missing;
    for (const auto& [name, files] : uses) {
        // A name counts as present when Image::named gives a non-null picture.
        if (!gfx::Image::named(name).isNull()) continue;
        missing += "\n  \"" + name + "\" (";
        // The first file in the set's order gets no leading comma, so the list reads "a.cpp,
        // b.cpp".
        for (const auto& file : files) missing += (file == *files.begin() ? "" : ", ") + file;
        missing += ")";
    }
    EXPECT_TRUE(missing.empty()) << "pictures the code names but resources/ lacks:" << missing;
}

// Pixels of `picture` drawn over `background` that stand clearly apart from it (a brightness
// step of a third of the range or more).
int pixelsThatRead(const gfx::Image& picture, const gfx::Color& background) {
    // Draws the picture at its own size over a filled ground, reads back the drawn pixels and
    // takes the top-left one as the ground's brightness.
    const gfx::Size size = picture.size();
    auto ctx = gfx::Context::create(size, 2);
    ctx->setFillColor(background);
    ctx->fillRect({0, 0, size.width, size.height});
    ctx->drawImage(picture, {0, 0, size.width, size.height});
    const gfx::Image drawn = ctx->makeImage();
    auto brightness = [](uint32_t p) {
        // Weighted sum of the red, green and blue bytes of the ARGB word, alpha ignored. The
        // weights add to 1, so white gives 255 and black 0, and 85 is a third of that range.
        return 0.2126 * ((p >> 16) & 0xFF) + 0.7152 * ((p >> 8) & 0xFF) + 0.0722 * (p & 0xFF);
    };
    const double ground = brightness(drawn.pixelARGB(0, 0));
    int count = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
        for (int x = 0; x < drawn.pixelWidth(); ++x) {
            // On coral (247, 114, 110) the ground is about 142, so a pixel counts only below about
            // 57 or above about 227.
            if (std::abs(brightness(drawn.pixelARGB(x, y)) - ground) >= 85) ++count;
        }
    }
    return count;
}

// The bar buttons the screens share stand on white bars, the coral bar, black and pictures.
TEST(PictureNames, TheSharedBarButtonsReadOnEveryGroundTheyStandOn) {
    const gfx::Color white = gfx::Color::white(), coral = gfx::Color::fromRGB255(247, 114, 110),
                     black = gfx::Color::black();
    const struct {
        const char* name;
        std::vector<gfx::Color> grounds;
    } cases[] = {{"back_topic", {white, coral, black}},
                 {"more_newTopic", {white, coral}},
                 {"back_topic_blank", {white}}};
    for (const auto& c : cases) {
        const gfx::Image picture = gfx::Image::named(c.name);
        ASSERT_FALSE(picture.isNull()) << c.name;
        for (const auto& ground : c.grounds) {
            // At least 40 contrasting pixels counts as readable; the message gives the ground's
            // components.
            EXPECT_GE(pixelsThatRead(picture, ground), 40) << c.name << " on " << ground.r << "," << ground.g << "," << ground.b;
        }
    }
}

}  // namespace
}  // namespace picture_names_test
