#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {
class Settings;
}
namespace ui {
class ViewController;
}

namespace app {

// A screen to open by name after start-up, with the inputs it is handed.
struct OpenScreen {
    std::string storyboard;  // empty: `identifier` names an interface file
    std::string identifier;
    std::vector<std::pair<std::string, std::any>> inputs;

    // "Main/ProtocolViewController", or the interface file's name.
    std::string name() const;
};

// The app's own options; the rest go to ui::HostOptions.
//
//   --open STORYBOARD/IDENTIFIER   a storyboard screen (repeatable)
//   --open NAME                    an interface file's screen
//   --input KEY=VALUE              an input of the --open before it: true/false are flags,
//                                  whole numbers integers, decimals numbers, @FILE a picture;
//                                  text:VALUE or "VALUE" the text VALUE as it is (KEY=text:5 is
//                                  the text "5", KEY=5 the number); anything else text
//   --signed-out                   no sign-in with the demo account
struct AppRunOptions {
    std::vector<OpenScreen> open;
    bool signedOut = false;
    std::vector<std::string> hostArguments;

    // nullopt with a one-line reason for an option that cannot be used.
    static std::optional<AppRunOptions> parse(const std::vector<std::string>& arguments, std::string* error);
    // The typed value of an input's text; nullopt with the reason for a number out of range.
    static std::optional<std::any> parseValue(std::string_view text, std::string* error);
    static const char* usage();
};

// A new screen for `open` with its inputs set through ui::KeyValueCoding; nullptr with a
// one-line reason when nothing is registered under the name or the screen refuses an input
// (no input of that name, or not of that type).
std::shared_ptr<ui::ViewController> makeOpenScreen(const OpenScreen& open, std::string* error);

// The demo account of signed-in runs: settings demoAccount and demoPassword (the password is
// a secret: masked in the log from here on). Nothing unless both are set.
struct DemoAccount {
    std::string account;
    std::string password;
};
std::optional<DemoAccount> demoAccount(const base::Settings& settings);

}  // namespace app
