/*
 * Turns the argument list into a CommandLine. Options start with the default root. Each known flag
 * takes its value after "=" or from the next argument, and the first problem stops parsing with a
 * message in error. usage() prints the flags, and it takes the default root and the hostile shape
 * names from the same functions parse uses, so the help text and the parser agree on them.
 */
#include "sample-service/CommandLine.h"

#include <charconv>
#include "platform/base/SourceTree.h"

namespace sample {

// Built from base::sourceTreeRoot() at each call; parse sets it before reading any argument, so a
// later --root replaces it.
std::filesystem::path CommandLine::defaultRoot() { return base::sourceTreeRoot() / "resources" / "sample"; }

std::string CommandLine::usage() {
    // Built at each call because it embeds defaultRoot() and the shape list.
    return "usage: sample-service [--port N] [--host 127.0.0.1] [--root DIR] [--settings FILE] [--port-file FILE]\n"
           "                      [--sessions FILE] [--state FILE] [--hostile SHAPE] [--parent-pid PID]\n"
           "  --port N          port on 127.0.0.1 (default 0: a free one)\n"
           "  --host H          127.0.0.1 or localhost; any other address is refused\n"
           "  --root DIR        folder of sample replies (default " + defaultRoot().string() + ")\n"
           "  --settings FILE   the service's own settings (default <root>/sample-service.json)\n"
           "  --port-file FILE  write the port there once listening\n"
           "  --sessions FILE   keep login sessions there, so a sign-in outlasts a restart\n"
           "  --state FILE      keep what the app changes there (pictures in FILE.pictures/), so it outlasts a restart\n"
           "  --hostile SHAPE   answer every JSON request with a reply shaped to hurt the app: " + std::string(hostileShapeNames()) + "\n"
           "  --parent-pid PID  stop when the process PID, which started this one, ends (a launcher's run)\n";
}

// Stops at the first bad argument with error set, leaving the rest unread. A repeated flag
// overwrites the earlier one, e.g. "--port 1 --port 2" leaves port 2.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine line;
    line.options.root = defaultRoot();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only a "--" argument is split at its first "=": "--port=8080" gives name "--port" and
        // value "8080", while "-h=x" stays whole and is refused as unknown.
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        // Help takes no value; "--help=x" also sets help, and its value is dropped.
        if (name == "--help" || name == "-h") {
            line.help = true;
            continue;
        }
        const bool known = name == "--port" || name == "--host" || name == "--root" || name == "--settings" || name == "--port-file" ||
                           name == "--sessions" || name == "--state" || name == "--hostile" || name == "--parent-pid";
        if (!known) {
            line.error = "unknown argument \"" + name + "\"";
            return line;
        }
        // A value-taking flag in last place is an error rather than an empty value; the next
        // argument is taken as is, even one starting with "--".
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                line.error = name + " needs a value";
                return line;
            }
            value = args[++i];
        }
        if (name == "--port") {
            int port = -1;
            // from_chars must consume the whole text: "80x" stops at "x" and "-1" parses but is
            // below 0, so both are refused; 0 is accepted.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                line.error = "--port wants a number from 0 to 65535, not \"" + value + "\"";
                return line;
            }
            line.options.port = port;
        } else if (name == "--host") {
            // Any text is stored here; parse checks no address.
            line.options.host = value;
        } else if (name == "--root") {
            line.options.root = value;
        } else if (name == "--settings") {
            line.options.settingsFile = value;
        } else if (name == "--sessions") {
            line.options.sessionsFile = value;
        } else if (name == "--state") {
            line.options.stateFile = value;
        } else if (name == "--parent-pid") {
            long pid = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), pid);
            // Rejects 0, 1, negatives and trailing text: "1" and "12a" both fail.
            if (ec != std::errc() || end != value.data() + value.size() || pid <= 1) {
                line.error = "--parent-pid wants a process id above 1, not \"" + value + "\"";
                return line;
            }
            line.parentPid = pid;
        } else if (name == "--hostile") {
            // An unknown name gives an empty optional, which doubles as the error check.
            line.options.hostile = hostileShapeNamed(value);
            if (!line.options.hostile) {
                line.error = "--hostile wants one of " + std::string(hostileShapeNames()) + ", not \"" + value + "\"";
                return line;
            }
        } else {
            // Only --port-file reaches this branch, since every other known name has its own case
            // above.
            line.portFile = value;
        }
    }
    return line;
}

}  // namespace sample
