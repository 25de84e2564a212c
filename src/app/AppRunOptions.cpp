/*
 * Turns the command line into run options: `--signed-out`, `--open` screens each carrying the
 * `--input` values that follow it, and every other argument kept for the host. `parseValue` gives
 * each input value a type: text, picture, flag, integer or decimal. `makeOpenScreen` later builds
 * a screen from the shared registry and hands it those inputs by key. `demoAccount` reads the
 * sign-in pair from the settings.
 */
#include "app/AppRunOptions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScreenRegistry.h"

namespace app {
namespace {

// An empty part is not digits, so "-", "1." and ".5" fail the numeric shape and stay text.
bool appRunOptionsAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "-12" and "12" read as integers; "1.5" and "-0.25" as decimals (digits on both sides).
bool appRunOptionsLooksNumeric(std::string_view text, bool* decimal) {
    // Only one leading minus is dropped, so "--3" keeps a minus and is text.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    // Only the first dot splits: for "1.2.3" the part after it is "2.3", which fails the digit
    // test, so the whole stays text.
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        *decimal = false;
        return appRunOptionsAllDigits(text);
    }
    *decimal = true;
    return appRunOptionsAllDigits(text.substr(0, dot)) && appRunOptionsAllDigits(text.substr(dot + 1));
}

// Covers the kinds `parseValue` produces; any other type is described as a text.
std::string appRunOptionsDescribe(const std::any& value) {
    if (value.type() == typeid(bool)) return "a flag";
    if (value.type() == typeid(int64_t)) return "an integer";
    if (value.type() == typeid(double)) return "a number";
    if (value.type() == typeid(gfx::Image)) return "a picture";
    return "a text";
}

}  // namespace

// For example "Main/Feed", or just "Feed" for an interface file's screen.
std::string OpenScreen::name() const { return storyboard.empty() ? identifier : storyboard + "/" + identifier; }

std::optional<std::any> AppRunOptions::parseValue(std::string_view text, std::string* error) {
    // "text:…": the rest as it is, so a text that looks like a number, a flag or a file ("5",
    // "true", "@name") can be handed over without quotes that a shell would take away.
    if (text.starts_with("text:")) return std::any(std::string(text.substr(5)));
    // "@FILE": a picture read from a file (a screen that is handed a photo or a comic).
    if (text.size() >= 2 && text.front() == '@') {
        // The size check above keeps this name non-empty; a lone "@" falls through and becomes the
        // text "@".
        const std::filesystem::path file(text.substr(1));
        gfx::Image picture = gfx::Image::fromFile(file, gfx::PictureUse::LibraryPhoto);
        if (picture) return std::any(std::move(picture));
        if (error) *error = "not a picture: " + file.string();
        return std::nullopt;
    }
    // A single '"' has size 1 and so stays text; only one outer pair of quotes is removed.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return std::any(std::string(text.substr(1, text.size() - 2)));
    }
    // Only these exact lowercase words are flags; "True" is text.
    if (text == "true") return std::any(true);
    if (text == "false") return std::any(false);
    bool decimal = false;
    // Anything not shaped like a number is accepted as plain text, never refused.
    if (!appRunOptionsLooksNumeric(text, &decimal)) return std::any(std::string(text));
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // The shape check already passed, so `from_chars` fails here only on range. For example,
    // "99999999999999999999" exceeds int64_t and is refused instead of kept as text.
    if (!decimal) {
        int64_t number = 0;
        const auto [end, ec] = std::from_chars(first, last, number);
        if (ec == std::errc() && end == last) return std::any(number);
    } else {
        double number = 0;
        const auto [end, ec] = std::from_chars(first, last, number);
        if (ec == std::errc() && end == last && std::isfinite(number)) return std::any(number);
    }
    // Reached when the integer overflowed, or when the decimal was out of range or not finite.
    if (error) *error = "bad number: " + std::string(text) + " (out of range)";
    return std::nullopt;
}

// Arguments are read left to right, and the first bad one ends the parse with its message.
std::optional<AppRunOptions> AppRunOptions::parse(const std::vector<std::string>& arguments, std::string* error) {
    auto fail = [error](std::string message) -> std::optional<AppRunOptions> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    AppRunOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--signed-out") {
            options.signedOut = true;
        } else if (a == "--open") {
            // The name may not be another option, so `--open --signed-out` is refused rather than
            // taken as a screen.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1].starts_with("--")) {
                return fail("--open needs STORYBOARD/IDENTIFIER or an interface file's name");
            }
            const std::string& name = arguments[++i];
            OpenScreen open;
            const size_t slash = name.find('/');
            // With no slash the name is an interface file's.
            if (slash == std::string::npos) {
                open.identifier = name;
            } else {
                open.storyboard = name.substr(0, slash);
                open.identifier = name.substr(slash + 1);
                // Refuses "/ID", "S/" and names with a second slash such as "a/b/c".
                if (open.storyboard.empty() || open.identifier.empty() || open.identifier.find('/') != std::string::npos) {
                    return fail("--open " + name + ": write STORYBOARD/IDENTIFIER");
                }
            }
            options.open.push_back(std::move(open));
        } else if (a == "--input") {
            if (i + 1 >= arguments.size()) return fail("--input needs KEY=VALUE");
            const std::string& pair = arguments[++i];
            const size_t eq = pair.find('=');
            // An empty key is refused, but an empty value is allowed: "KEY=" yields the empty
            // text.
            if (eq == std::string::npos || eq == 0) return fail("--input " + pair + ": write KEY=VALUE");
            // Each input belongs to the latest `--open` before it, so the order of options
            // matters.
            if (options.open.empty()) return fail("--input " + pair + " comes before any --open");
            std::string reason;
            auto value = parseValue(std::string_view(pair).substr(eq + 1), &reason);
            if (!value) return fail("--input " + pair.substr(0, eq) + ": " + reason);
            options.open.back().inputs.emplace_back(pair.substr(0, eq), std::move(*value));
        } else {
            // Unknown arguments are never errors; they are passed on to the host.
            options.hostArguments.push_back(a);
        }
    }
    return options;
}

const char* AppRunOptions::usage() {
    return "  --open S/ID         after start-up, open storyboard S's screen ID (or --open NAME for an\n"
           "                      interface file's screen); headless: one more picture. Repeatable.\n"
           "  --input KEY=VALUE   an input of the --open before it: true/false a flag, 5 or -2 a whole number,\n"
           "                      1.5 a number, @FILE a picture, text:VALUE or \"VALUE\" the text VALUE as it is\n"
           "                      (KEY=text:5 the text \"5\"), anything else a text\n"
           "  --signed-out        no sign-in with the demo account (demoAccount, demoPassword)\n";
}

std::shared_ptr<ui::ViewController> makeOpenScreen(const OpenScreen& open, std::string* error) {
    auto& registry = ui::ScreenRegistry::shared();
    std::shared_ptr<ui::ViewController> screen;
    if (open.storyboard.empty()) {
        // An interface file gives its last top-level view controller.
        if (registry.hasInterfaceFile(open.identifier)) screen = registry.lastTopLevelObject<ui::ViewController>(open.identifier);
    } else if (registry.hasScreen(open.storyboard, open.identifier)) {
        screen = registry.make(open.storyboard, open.identifier);
    }
    if (!screen) {
        if (error) *error = "unknown screen: " + open.name();
        return nullptr;
    }
    // Inputs are set in command-line order, and the first one the screen refuses discards the
    // screen.
    for (const auto& [key, value] : open.inputs) {
        auto* named = dynamic_cast<ui::KeyValueCoding*>(screen.get());
        if (!named || !named->setValueForKey(key, value)) {
            if (error) *error = open.name() + " takes no input " + key + " as " + appRunOptionsDescribe(value);
            return nullptr;
        }
    }
    return screen;
}

std::optional<DemoAccount> demoAccount(const base::Settings& settings) {
    DemoAccount demo{settings.string("demoAccount"), settings.string("demoPassword")};
    // Both the account and the password must be set; if either is empty the run is signed out.
    if (demo.account.empty() || demo.password.empty()) return std::nullopt;
    return demo;
}

}  // namespace app
