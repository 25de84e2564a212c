#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppScreens.h"
#include "platform/base/SourceTree.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"

// Every screen, interface file and segue the app opens by a name written in its code must be
// registered under that name once all areas have registered: an opener whose name has no
// registration opens nothing. The names are read from the sources, so a new opener is checked
// as soon as it is written.
namespace {

namespace fs = std::filesystem;

struct SourceFile {
    fs::path path;
    std::string text;  // comments blanked, line breaks kept
};

// Comments become blanks (strings and characters are kept), so commented-out code and
// examples in comments are not read as openers.
std::string withoutComments(const std::string& in) {
    std::string out = in;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        const char next = i + 1 < in.size() ? in[i + 1] : '\0';
        switch (state) {
            case Code:
                if (c == '/' && next == '/') state = Line;
                else if (c == '/' && next == '*') state = Block;
                else if (c == '"') state = Str;
                else if (c == '\'') state = Chr;
                break;
            case Line:
                if (c == '\n') state = Code;
                break;
            case Block:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    state = Code;
                    continue;
                }
                break;
            case Str:
            case Chr:
                if (c == '\\') {
                    ++i;
                    continue;
                }
                if ((state == Str && c == '"') || (state == Chr && c == '\'')) state = Code;
                break;
        }
        if ((state == Line || state == Block) && c != '\n') out[i] = ' ';
    }
    return out;
}

std::vector<SourceFile> readSources() {
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(base::sourceTreeRoot() / "src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // The registry's own definitions and the platform name no screens of the app.
        if (entry.path().string().find("/src/platform/") != std::string::npos) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        files.push_back({entry.path(), withoutComments(text.str())});
    }
    return files;
}

bool openerWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A match of a pattern in a file: where it stands and its groups.
struct OpenerMatch {
    size_t from, to;
    std::vector<std::string> groups;  // [0] is the whole match
};

// The matches a search of the whole text finds, left to right, when a match can only start
// where a word starting with one of `words` does: the pattern is tried at those places alone,
// which spares the search running it at every byte of the sources.
std::vector<OpenerMatch> openerMatchesAtWords(const std::string& text, const std::regex& pattern,
                                              std::initializer_list<std::string_view> words) {
    std::vector<OpenerMatch> out;
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = std::string_view(text).substr(at);
        const bool candidate = (at == 0 || !openerWordChar(text[at - 1])) &&
                               std::any_of(words.begin(), words.end(), [&](std::string_view w) { return rest.starts_with(w); });
        std::smatch m;
        const auto flags = std::regex_constants::match_continuous |
                           (at > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
        if (!candidate || !std::regex_search(text.cbegin() + static_cast<long>(at), text.cend(), m, pattern, flags)) {
            ++at;
            continue;
        }
        OpenerMatch match{static_cast<size_t>(m[0].first - text.cbegin()), static_cast<size_t>(m[0].second - text.cbegin()), {}};
        for (const auto& group : m) match.groups.push_back(group.str());
        at = std::max(match.to, at + 1);
        out.push_back(std::move(match));
    }
    return out;
}

// A text constant ("kName = \"...\"") where it stands in its file.
struct OpenerTextConstant {
    size_t from, to;  // the bytes of the whole definition
    std::string name, value;
};

// The text constants of one file, in order.
std::vector<OpenerTextConstant> constantsOf(const std::string& text) {
    static const std::regex constant(R"re(\b(k[A-Za-z0-9_]*)\s*=\s*"([^"\\]*)")re");
    std::vector<OpenerTextConstant> out;
    for (auto& m : openerMatchesAtWords(text, constant, {"k"})) {
        out.push_back({m.from, m.to, std::move(m.groups[1]), std::move(m.groups[2])});
    }
    return out;
}

class NameResolver {
public:
    explicit NameResolver(const std::vector<SourceFile>& files) {
        for (const auto& f : files) {
            // Read once a file: a class takes those of its part of it (the first of a name wins).
            const std::vector<OpenerTextConstant> constants = constantsOf(f.text);
            auto& ofFile = byPath_[f.path];
            for (const auto& c : constants) ofFile.emplace(c.name, c.value);
            if (f.path.extension() == ".h") headersByStem_[f.path.stem().string()].push_back(f.path);
            static const std::regex classDecl(R"re(\b(?:class|struct)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:final\s*)?[:{])re");
            for (const auto& m : openerMatchesAtWords(f.text, classDecl, {"class", "struct"})) {
                // The constants after the class's opening, up to the next class of the file.
                const size_t from = m.from;
                const size_t to = std::min(f.text.find("\nclass ", from + 1), f.text.size());
                auto& ofClass = classConstants_[m.groups[1]];
                for (const auto& c : constants) {
                    if (c.from >= from && c.to <= to) ofClass.emplace(c.name, c.value);
                }
            }
        }
    }

    // The text an argument names: a literal, a constant of the file (or of its header), or a
    // class's constant. Nothing for names known only at run time.
    std::optional<std::string> resolve(const std::string& arg, const fs::path& file) const {
        if (arg.size() >= 2 && arg.front() == '"') return arg.substr(1, arg.size() - 2);
        const auto colons = arg.rfind("::");
        if (colons != std::string::npos) {
            const std::string cls = arg.substr(0, colons);
            const std::string name = arg.substr(colons + 2);
            auto it = classConstants_.find(cls.substr(cls.rfind(':') == std::string::npos ? 0 : cls.rfind(':') + 1));
            if (it != classConstants_.end()) {
                if (auto c = it->second.find(name); c != it->second.end()) return c->second;
            }
            return std::nullopt;
        }
        if (arg.rfind('k', 0) != 0) return std::nullopt;
        for (const fs::path& candidate : {file, fs::path(file).replace_extension(".h")}) {
            auto consts = byPath_.find(candidate);
            if (consts == byPath_.end()) continue;
            if (auto c = consts->second.find(arg); c != consts->second.end()) return c->second;
        }
        return std::nullopt;
    }

    // The storyboard identifier a class registers under, when its header names one.
    std::optional<std::string> identifierOfClass(const std::string& cls) const {
        auto it = classConstants_.find(cls);
        if (it == classConstants_.end()) return std::nullopt;
        auto id = it->second.find("kIdentifier");
        return id == it->second.end() ? std::nullopt : std::optional<std::string>(id->second);
    }
    // Every class that names a storyboard identifier (the screens a segue may start from).
    std::vector<std::string> screenClasses() const {
        std::vector<std::string> out;
        for (const auto& [cls, consts] : classConstants_) {
            if (consts.count("kIdentifier")) out.push_back(cls);
        }
        return out;
    }

private:
    std::map<fs::path, std::map<std::string, std::string>> byPath_;
    std::map<std::string, std::vector<fs::path>> headersByStem_;
    std::map<std::string, std::map<std::string, std::string>> classConstants_;
};

// A segue source as the registry knows it: its class name and storyboard identifier.
class SegueProbe : public ui::ViewController {
public:
    explicit SegueProbe(std::string type) : type_(std::move(type)) {}
    const char* typeName() const override { return type_.c_str(); }

private:
    std::string type_;
};

struct Opener {
    std::string where;  // file:line
    std::string call;
};

std::string lineOf(const SourceFile& f, long position) {
    const auto line = std::count(f.text.begin(), f.text.begin() + position, '\n') + 1;
    return fs::relative(f.path, base::sourceTreeRoot()).string() + ":" + std::to_string(line);
}

// The class whose member function holds `position`: the nearest definition "Class::name(" that
// starts a line before it (definitions start at the line's beginning here).
std::string enclosingClass(const std::string& text, size_t position, const std::string& fallback) {
    static const std::regex definition(R"re(^[A-Za-z][^;{}()]*?\b([A-Za-z_][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*\()re");
    size_t end = position;
    while (end > 0) {
        const size_t start = text.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::smatch m;
        const std::string line = text.substr(from, end - from);
        if (std::regex_search(line, m, definition)) return m[1].str();
        if (start == std::string::npos) break;
        end = start;
    }
    return fallback;
}

// Whether the segue is registered for a probe of the class (by class name, and by its
// storyboard identifier when it names one).
bool classHasSegue(const NameResolver& names, const std::string& cls, const std::string& identifier) {
    auto& registry = ui::ScreenRegistry::shared();
    SegueProbe byClass(cls);
    if (registry.hasSegue(byClass, identifier)) return true;
    auto storyboardId = names.identifierOfClass(cls);
    if (!storyboardId) return false;
    SegueProbe byIdentifier(cls);
    byIdentifier.setRestorationIdentifier(*storyboardId);
    return registry.hasSegue(byIdentifier, identifier);
}

constexpr const char* kArg = R"re(\s*("(?:[^"\\]|\\.)*"|[A-Za-z_][A-Za-z0-9_:]*)\s*)re";

TEST(OpenerNames, EveryNameTheAppOpensIsRegistered) {
    app::registerAllScreens();
    auto& registry = ui::ScreenRegistry::shared();
    const auto files = readSources();
    ASSERT_GT(files.size(), 100u);
    const NameResolver names(files);

    const std::regex screen(std::string(R"re((?:\.|->)(make|hasScreen)\()re") + kArg + "," + kArg + R"re(\))re");
    const std::regex initial(std::string(R"re((?:\.|->)makeInitial\()re") + kArg + R"re(\))re");
    const std::regex interfaceFile(std::string(R"re((?:lastTopLevelObject<[^>]*>|loadInterfaceFile|hasInterfaceFile)\()re") +
                                   kArg + R"re(\))re");
    // With a receiver ("container->performSegue…") the source is another screen, known only at
    // run time: the segue must then be registered for some screen.
    const std::regex segue(std::string(R"re((\b[A-Za-z_][A-Za-z0-9_]*\s*(?:->|\.))?performSegueWithIdentifier\()re") + kArg +
                           R"re([,)])re");

    std::vector<Opener> unresolved;
    size_t checked = 0;
    auto check = [&](bool found, const SourceFile& f, const std::smatch& m, const std::string& what) {
        ++checked;
        if (!found) unresolved.push_back({lineOf(f, m.position()), what});
    };
    // Each pattern runs only over the files that hold its call's name.
    auto holds = [](const std::string& text, std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return text.find(name) != std::string::npos; });
    };
    const std::sregex_iterator end;
    for (const auto& f : files) {
        const std::string& text = f.text;
        const bool screens = holds(text, {"make(", "hasScreen("});
        const bool initials = holds(text, {"makeInitial("});
        const bool interfaceFiles = holds(text, {"lastTopLevelObject<", "loadInterfaceFile(", "hasInterfaceFile("});
        const bool segues = holds(text, {"performSegueWithIdentifier("});
        for (auto it = screens ? std::sregex_iterator(text.begin(), text.end(), screen) : end; it != end; ++it) {
            const std::smatch& m = *it;
            auto storyboard = names.resolve(m[2].str(), f.path);
            auto identifier = names.resolve(m[3].str(), f.path);
            if (!storyboard || !identifier) continue;
            check(registry.hasScreen(*storyboard, *identifier), f, m, "\"" + *storyboard + "\" / \"" + *identifier + "\"");
        }
        for (auto it = initials ? std::sregex_iterator(text.begin(), text.end(), initial) : end; it != end; ++it) {
            const std::smatch& m = *it;
            if (auto storyboard = names.resolve(m[1].str(), f.path)) {
                check(registry.hasInitialScreen(*storyboard), f, m, "initial screen of \"" + *storyboard + "\"");
            }
        }
        for (auto it = interfaceFiles ? std::sregex_iterator(text.begin(), text.end(), interfaceFile) : end; it != end; ++it) {
            const std::smatch& m = *it;
            if (auto file = names.resolve(m[1].str(), f.path)) {
                check(registry.hasInterfaceFile(*file), f, m, "interface file \"" + *file + "\"");
            }
        }
        // A segue belongs to the screen that performs it: the class of the member function the
        // call is in, under its class name or its storyboard identifier.
        for (auto it = segues ? std::sregex_iterator(text.begin(), text.end(), segue) : end; it != end; ++it) {
            const std::smatch& m = *it;
            auto identifier = names.resolve(m[2].str(), f.path);
            if (!identifier) continue;
            const std::string receiver = m[1].str();
            const bool onSelf = receiver.empty() || receiver.rfind("this", 0) == 0;
            bool found = false;
            std::string source;
            if (onSelf) {
                source = enclosingClass(text, static_cast<size_t>(m.position()), f.path.stem().string());
                found = classHasSegue(names, source, *identifier);
            } else {
                source = "another screen";
                for (const auto& cls : names.screenClasses()) found = found || classHasSegue(names, cls, *identifier);
            }
            check(found, f, m, "segue \"" + *identifier + "\" of " + source);
        }
    }
    // The scan found the openers it is meant to check.
    EXPECT_GT(checked, 150u);
    std::string report;
    for (const auto& o : unresolved) report += "\n  " + o.where + ": " + o.call;
    EXPECT_TRUE(unresolved.empty()) << "names opened but not registered:" << report;
}

}  // namespace
