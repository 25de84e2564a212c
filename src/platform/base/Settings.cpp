/*
 * Resolves deployment values by stacking per-instance overrides, environment variables, a user
 * JSON file and a bundled JSON file, and reads them as typed values that fall back to a default
 * when they cannot be read. raw() walks those layers in order under the instance mutex and gives
 * either environment text or a shared pointer to a JSON node. The typed getters convert between
 * JSON kinds and text, and each distinct complaint is logged once per process. A process-wide
 * instance is created lazily by sharedPtr() and can be replaced with install(). The pictures
 * folder comes from a spawned helper tool with a time limit, else a user-dirs file, else
 * home/Pictures, and is cached once per process.
 */
#include "platform/base/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/SourceTree.h"

namespace base {
namespace fs = std::filesystem;

namespace settings_detail {

// Returned whenever a configured address fails validation, so it must itself pass
// settingsIsHttpAddress and end with "/app/".
constexpr const char* kDefaultBaseAddress = "http://127.0.0.1:8080/app/";
// The byte limit handed to FileManager::readFile for both the user settings file and the bundled
// one.
constexpr size_t kSettingsFileCap = size_t(1) << 20;

// Guards the lazily created process instance; sharedPtr() and install() both take it.
std::mutex gSettingsMutex;
std::shared_ptr<Settings> gSettingsShared;

// Messages already logged; inserting under the lock decides which thread prints a repeated
// message, so it prints only once.
std::mutex gSettingsWarnMutex;
std::set<std::string> gSettingsWarned;

// Each complaint about a value once per process: getters run on every request.
void settingsWarnOnce(const std::string& message) {
    {
        std::lock_guard lock(gSettingsWarnMutex);
        // insert() reports false for a message already in the set, which ends the call silently.
        if (!gSettingsWarned.insert(message).second) return;
    }
    // Logging happens after the lock is released, so a slow log line does not hold up other
    // threads checking their own messages.
    Log::line(message);
}

// An unset variable and one set to an empty value both give "", so callers treat them alike.
std::string settingsEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Order is HOME, then the password entry of the real user id, then the temporary folder; a
// password entry too large for the buffer makes getpwuid_r fail and lands on the temporary folder.
fs::path settingsHome() {
    std::string home = settingsEnv("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir) return result->pw_dir;
    return fs::temp_directory_path();
}

// An XDG base folder: the variable when it holds an absolute path, else ~/<fallback>.
fs::path settingsXdg(const char* variable, const char* fallback) {
    std::string value = settingsEnv(variable);
    // A relative value is ignored, so XDG_CONFIG_HOME="cfg" gives <home>/.config.
    if (!value.empty() && value.front() == '/') return value;
    return settingsHome() / fallback;
}

// Only "~" and "~/..." are expanded; "~user" stays literal and resolves against the working
// directory. For example, "~/a/../b" becomes <home>/b. When fs::absolute fails, the unnormalised
// path is returned.
fs::path settingsExpand(const std::string& value) {
    fs::path p;
    if (value == "~") {
        p = settingsHome();
    } else if (value.rfind("~/", 0) == 0) {
        p = settingsHome() / value.substr(2);
    } else {
        p = value;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    return ec ? p : absolute.lexically_normal();
}

// Words of a camel-case key: "weiboRedirectURI" -> weibo, Redirect, URI.
std::vector<std::string> settingsWords(std::string_view key) {
    std::vector<std::string> words;
    std::string current;
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        bool boundary = false;
        if (std::isupper(c) && i > 0) {
            unsigned char prev = static_cast<unsigned char>(key[i - 1]);
            bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
            boundary = std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower);
        }
        if (c == '_' || c == '-' || c == '.') {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
            continue;
        }
        if (boundary && !current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
        current.push_back(static_cast<char>(c));
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// Takes a copy to lowercase it. An empty text reads as false, and anything unlisted, including "
// true" with a blank, gives nullopt and so the caller's warning and default.
std::optional<bool> settingsParseBool(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off" || text.empty()) return false;
    return std::nullopt;
}

bool settingsIsHttpAddress(const std::string& address) {
    // Only the scheme part is lowercased for comparison; the address itself is returned unchanged.
    auto lower = address.substr(0, 8);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart;
    if (lower.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= address.size() || address[hostStart] == '/') return false;
    // No user information: it would travel as an authorization header to every request.
    const size_t authorityEnd = address.find_first_of("/?#\\", hostStart);
    // An '@' after the authority, in the path or query, is allowed.
    if (address.find('@', hostStart) < authorityEnd) return false;
    // Scans the whole address, so any control character, space or DEL anywhere rejects it.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace settings_detail

using settings_detail::settingsWarnOnce;

// Reads only the bundle from the built-in resources root; useEnvironment_ stays false, so the
// environment is never consulted.
Settings::Settings() { readBundle(base::bundledResourcesRoot()); }
Settings::~Settings() = default;

fs::path Settings::defaultFilePath() {
    // The explicit path is used as given: no tilde expansion, and a relative path resolves against
    // the working directory when opened.
    std::string explicitPath = settings_detail::settingsEnv("ZGB_SETTINGS");
    if (!explicitPath.empty()) return explicitPath;
    return settings_detail::settingsXdg("XDG_CONFIG_HOME", ".config") / "zgbcomics" / "settings.json";
}

std::shared_ptr<Settings> Settings::load(const fs::path& file) {
    auto settings = std::make_shared<Settings>();
    settings->useEnvironment_ = true;
    // readFile runs first so that resourcesRoot() below can see a value from the file as well as
    // from the environment.
    settings->readFile(file.empty() ? defaultFilePath() : file);
    // The file or the environment may point the resources elsewhere: the bundle goes with them.
    settings->readBundle(settings->resourcesRoot());
    return settings;
}

// The file is read and parsed outside the lock, and only the pointer swap is locked, so a
// concurrent raw() sees either the old bundle or the new one. A missing or unreadable file is
// silent. JSON that parses but is not an object is logged as damaged.
void Settings::readBundle(const fs::path& resourcesRoot) {
    std::shared_ptr<const nlohmann::json> bundle;
    std::error_code ec;
    const fs::path file = resourcesRoot / "settings.json";
    if (auto bytes = FileManager::readFile(file, settings_detail::kSettingsFileCap, &ec)) {
        std::string error;
        if (auto value = parseJson(*bytes, &error); value && value->is_object()) {
            bundle = std::make_shared<const nlohmann::json>(std::move(*value));
        } else {
            Log::line("settings: " + file.string() + " is damaged (" + error + "); ignored");
        }
    }
    std::lock_guard lock(mutex_);
    bundle_ = std::move(bundle);
}

// On any failure file_ keeps its earlier value. Unlike the bundle, a parsed non-object is stored,
// and raw() then skips it through its is_object check.
void Settings::readFile(const fs::path& file) {
    std::error_code ec;
    auto bytes = FileManager::readFile(file, settings_detail::kSettingsFileCap, &ec);
    if (!bytes) {
        if (ec != std::errc::no_such_file_or_directory) {
            Log::line("settings: cannot read " + file.string() + " (" + ec.message() + "); using defaults");
        }
        return;
    }
    std::string error;
    auto value = parseJson(*bytes, &error);
    if (!value) {
        // Positions only: the file holds keys that must not reach the console.
        Log::line("settings: " + file.string() + " is damaged (" + error + "); ignored");
        return;
    }
    std::lock_guard lock(mutex_);
    file_ = std::make_shared<const nlohmann::json>(std::move(*value));
}

// Loads the instance on first use through sharedPtr().
Settings& Settings::shared() { return *sharedPtr(); }

std::shared_ptr<Settings> Settings::sharedPtr() {
    std::lock_guard lock(settings_detail::gSettingsMutex);
    // load() runs while gSettingsMutex is held, so threads calling at once all receive the same
    // instance.
    if (!settings_detail::gSettingsShared) settings_detail::gSettingsShared = load();
    return settings_detail::gSettingsShared;
}

void Settings::install(std::shared_ptr<Settings> settings) {
    std::lock_guard lock(settings_detail::gSettingsMutex);
    // A nullptr makes the next sharedPtr() call load afresh.
    settings_detail::gSettingsShared = std::move(settings);
}

// A null value cannot mark a key as absent: it removes the override, so env, file and bundle show
// through again. Each value is stored as its own const JSON, so pointers handed out earlier by
// raw() stay valid after later writes.
void Settings::setValue(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    if (value.is_null()) {
        overrides_.erase(key);
    } else {
        overrides_[key] = std::make_shared<const nlohmann::json>(value);
    }
}

void Settings::setString(const std::string& key, std::string_view value) { setValue(key, nlohmann::json(std::string(value))); }
void Settings::setNumber(const std::string& key, double value) { setValue(key, nlohmann::json(value)); }
void Settings::setBool(const std::string& key, bool value) { setValue(key, nlohmann::json(value)); }

// Same effect as setValue(key, nullptr).
void Settings::unset(const std::string& key) {
    std::lock_guard lock(mutex_);
    overrides_.erase(key);
}

// For example, "serviceBaseAddress" gives words service, Base and Address, and so
// "ZGB_SERVICE_BASE_ADDRESS".
std::string Settings::environmentName(std::string_view key) {
    std::string name = "ZGB";
    for (const auto& word : settings_detail::settingsWords(key)) {
        name += '_';
        for (char c : word) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Matches whole words only: "shareAppKey" contains Key and is secret, while "keyboardHeight"
// splits into keyboard and Height and is not.
bool Settings::isSecretKey(std::string_view key) {
    for (auto word : settings_detail::settingsWords(key)) {
        for (auto& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "secret" || word == "key" || word == "token" || word == "password") return true;
    }
    return false;
}

// The first source that has the key wins.
std::optional<Settings::Raw> Settings::raw(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(key); it != overrides_.end()) return Raw{false, {}, it->second};
    if (useEnvironment_) {
        // A variable that is set but empty still counts as present, with empty text, and hides the
        // file and the bundle.
        if (const char* env = std::getenv(environmentName(key).c_str())) return Raw{true, env, nullptr};
    }
    // The file layer is checked before the bundle. A JSON null is skipped, so a null in the file
    // lets the bundle's value show through.
    for (const auto& layer : {file_, bundle_}) {
        if (!layer || !layer->is_object()) continue;
        auto it = layer->find(key);
        if (it != layer->end() && !it->is_null()) {
            // Aliasing constructor: the pointer addresses the node but shares ownership of the
            // whole layer document, so a later readFile/readBundle swapping the layer leaves it
            // valid.
            return Raw{false, {}, std::shared_ptr<const nlohmann::json>(layer, &*it)};
        }
    }
    return std::nullopt;
}

bool Settings::has(const std::string& key) const { return raw(key).has_value(); }

// Booleans become "true"/"false" and numbers go through describeNumber; arrays and objects warn
// and give the fallback.
std::string Settings::string(const std::string& key, std::string_view fallback) const {
    auto r = raw(key);
    std::string out;
    if (!r) {
        out = std::string(fallback);
    } else if (r->fromText) {
        out = r->text;
    } else if (r->value->is_string()) {
        out = r->value->get<std::string>();
    } else if (r->value->is_boolean()) {
        out = r->value->get<bool>() ? "true" : "false";
    } else if (r->value->is_number()) {
        out = describeNumber(*r->value);
    } else {
        settingsWarnOnce("settings: " + key + " is not a text; using the default");
        out = std::string(fallback);
    }
    // Registration runs on every read, whichever branch produced the text.
    if (isSecretKey(key)) Log::addSecret(out);
    return out;
}

// A boolean true counts as 1. Text from the environment or a JSON string goes through
// parseDecimal. A NaN or infinite result also gives the fallback.
double Settings::number(const std::string& key, double fallback) const {
    auto r = raw(key);
    if (!r) return fallback;
    std::optional<double> value;
    if (r->fromText) {
        value = parseDecimal(r->text);
    } else if (r->value->is_number()) {
        value = r->value->get<double>();
    } else if (r->value->is_boolean()) {
        value = r->value->get<bool>() ? 1.0 : 0.0;
    } else if (r->value->is_string()) {
        value = parseDecimal(r->value->get<std::string>());
    }
    if (!value || !std::isfinite(*value)) {
        settingsWarnOnce("settings: " + key + " is not a number; using the default");
        return fallback;
    }
    return *value;
}

int64_t Settings::integer(const std::string& key, int64_t fallback) const {
    double value = number(key, static_cast<double>(fallback));
    // Keeps the cast inside the int64_t range of about ±9.22e18, beyond which the conversion is
    // undefined. Fractions are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 9.2e18 || value <= -9.2e18) return fallback;
    return static_cast<int64_t>(value);
}

// Any nonzero number is true, so 0.5 reads as true. Strings follow the same words as environment
// text.
bool Settings::boolean(const std::string& key, bool fallback) const {
    auto r = raw(key);
    if (!r) return fallback;
    std::optional<bool> value;
    if (r->fromText) {
        value = settings_detail::settingsParseBool(r->text);
    } else if (r->value->is_boolean()) {
        value = r->value->get<bool>();
    } else if (r->value->is_number()) {
        value = r->value->get<double>() != 0;
    } else if (r->value->is_string()) {
        value = settings_detail::settingsParseBool(r->value->get<std::string>());
    }
    if (!value) {
        settingsWarnOnce("settings: " + key + " is not a truth value; using the default");
        return fallback;
    }
    return *value;
}

std::string Settings::serviceBaseAddress() const {
    std::string address = string("serviceBaseAddress", settings_detail::kDefaultBaseAddress);
    bool endsWithApp = address.size() >= 5 && address.compare(address.size() - 5, 5, "/app/") == 0;
    if (!settings_detail::settingsIsHttpAddress(address) || !endsWithApp) {
        settingsWarnOnce("settings: serviceBaseAddress must be an http or https address ending with /app/; using " +
                         std::string(settings_detail::kDefaultBaseAddress));
        return settings_detail::kDefaultBaseAddress;
    }
    return address;
}

std::string Settings::serviceRootAddress() const {
    std::string address = serviceBaseAddress();
    size_t scheme = address.find("://");
    size_t pathStart = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return pathStart == std::string::npos ? address : address.substr(0, pathStart);
}

// An empty value, whether unset or set to "", gives the XDG default.
fs::path Settings::dataRoot() const {
    std::string value = string("dataRoot");
    if (!value.empty()) return settings_detail::settingsExpand(value);
    return settings_detail::settingsXdg("XDG_DATA_HOME", ".local/share") / "zgbcomics";
}

// This key may also come from the bundle; load() calls this before re-reading the bundle at the
// root it names.
fs::path Settings::resourcesRoot() const {
    std::string value = string("resourcesRoot");
    if (!value.empty()) return settings_detail::settingsExpand(value);
    return base::bundledResourcesRoot();
}

// Width and height are checked as a pair: 414x667 matches no pair, so both keep the 375x667
// defaults. Scale is checked on its own.
Settings::Screen Settings::screen() const {
    Screen screen;
    double width = number("screenWidth", 375);
    double height = number("screenHeight", 667);
    if ((width == 320 && (height == 480 || height == 568)) || (width == 375 && height == 667) ||
        (width == 414 && height == 736)) {
        screen.width = width;
        screen.height = height;
    } else {
        settingsWarnOnce("settings: screen size must be 320x480, 320x568, 375x667 or 414x736; using 375x667");
    }
    // The phones' densities, which the artwork comes in (@2x, @3x; plain files at 1): any
    // other scale draws blurred pictures, and a tiny or huge one no picture at all.
    const double scale = number("screenScale", 2);
    if (scale == 1 || scale == 2 || scale == 3) {
        screen.scale = scale;
    } else {
        settingsWarnOnce("settings: screenScale must be 1, 2 or 3; using 2");
    }
    return screen;
}

std::string Settings::systemVersion() const { return string("systemVersion", "9.0"); }
std::string Settings::displayName() const { return string("displayName", "ZGBComics"); }
std::string Settings::shortVersion() const { return string("shortVersion", "1.0"); }
std::string Settings::build() const { return string("build", "1"); }

double Settings::keyboardHeight() const {
    double height = number("keyboardHeight", 216);
    // A negative height falls back without a warning; zero is kept.
    return height >= 0 ? height : 216;
}

double Settings::slowTurnMilliseconds() const {
    constexpr double kDefault = 100;
    const double value = number("slowTurnMilliseconds", kDefault);
    // Zero and negative values warn and give the default.
    if (value > 0) return value;
    settingsWarnOnce("settings: slowTurnMilliseconds is not a positive number; using the default");
    return kDefault;
}

fs::path Settings::libraryFolder() const {
    std::string value = string("libraryFolder");
    // The default may spawn the helper tool on the first call in the process.
    return value.empty() ? userPicturesFolder() : settings_detail::settingsExpand(value);
}

fs::path Settings::albumFolder() const {
    std::string value = string("albumFolder");
    // An album of the app's own inside the user's pictures: the only folder the app writes to.
    return value.empty() ? libraryFolder() / "ZGB Comics" : settings_detail::settingsExpand(value);
}

namespace settings_detail {

// An answer naming a folder: absolute, one line, not the home folder itself (the user-dirs
// convention for "no such folder"; as a library it would make every folder of home an album).
std::optional<fs::path> settingsPicturesAnswer(std::string text, const fs::path& home) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Trailing CR/LF were stripped above, so any newline or NUL left is inside the text and
    // rejects it.
    if (text.empty() || text.front() != '/' || text.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
        return std::nullopt;
    }
    const fs::path folder = fs::path(text).lexically_normal();
    // Normalises and strips trailing slashes but keeps a lone "/". For example, with home
    // "/home/u", the answer "/home/u/" trims to "/home/u" and is rejected.
    auto trimmed = [](fs::path p) {
        std::string t = p.lexically_normal().string();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    if (trimmed(folder) == trimmed(home) || trimmed(folder) == "/") return std::nullopt;
    return fs::path(trimmed(folder));
}

// Runs `tool PICTURES` (no shell, stdin and stderr on /dev/null) and gives what it printed,
// or nullopt when it could not run, failed, or outlived the time limit (then it is killed).
std::optional<std::string> settingsRunTool(const std::string& tool, double timeLimitSeconds) {
    int out[2];
    // Both ends are close-on-exec; the dup2 onto fd 1 in the child gives a descriptor without that
    // flag, so only stdout reaches the tool.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string argument = "PICTURES";
    char* argv[] = {const_cast<char*>(tool.c_str()), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH for a bare name and passes this process's environment.
    const int rc = ::posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    constexpr size_t kAnswerCap = 4096;  // a path; anything longer is not an answer
    // One deadline covers both reading and waiting for exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
    auto remainingMs = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    };
    std::string text;
    bool late = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // Once the deadline has passed, the timeout is 0, poll returns 0 and the run counts as
        // late.
        const int ready = ::poll(&p, 1, remainingMs());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            late = true;
            break;
        }
        char buf[512];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a read error ends reading normally; the exit status decides the result.
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Output past the cap is treated like a timeout, so the child is killed.
        if (text.size() > kAnswerCap) {
            late = true;
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    for (;;) {
        // When late, waitpid is skipped and the child is killed at once; otherwise the exit is
        // polled every millisecond until the deadline.
        const pid_t done = late ? 0 : ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (late || remainingMs() == 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A nonzero exit or death by a signal gives nullopt even when text was printed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// XDG_PICTURES_DIR of a user-dirs.dirs file: "$HOME/…" or an absolute path, in double quotes.
std::optional<fs::path> settingsPicturesFromFile(const fs::path& file, const fs::path& home) {
    auto text = FileManager::readFile(file, size_t(64) << 10);
    if (!text) return std::nullopt;
    std::optional<fs::path> found;
    size_t at = 0;
    while (at < text->size()) {
        size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + at, end - at);
        at = end + 1;
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
        // The line must start with the key and quote exactly and end with a quote; indented lines,
        // comments and CRLF line endings are skipped.
        if (line.substr(0, kKey.size()) != kKey || line.size() < kKey.size() + 1 || line.back() != '"') continue;
        std::string value(line.substr(kKey.size(), line.size() - kKey.size() - 1));
        if (value.find('\\') != std::string::npos) continue;  // escapes: not worth guessing
        // For example, "$HOME/Pics" with home "/home/u" becomes "/home/u/Pics".
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        // Each matching line replaces the previous result, whether the new value is accepted or
        // not.
        found = settingsPicturesAnswer(value, home);  // the last entry counts, as in a shell
    }
    return found;
}

}  // namespace settings_detail

fs::path Settings::userPicturesFolder(const UserFoldersLookup& lookup) {
    using namespace settings_detail;
    // The file is consulted only when the tool produced no output. A tool that ran but answered
    // something rejected, such as the home folder, leads straight to ~/Pictures.
    if (auto answer = settingsRunTool(lookup.tool, lookup.timeLimitSeconds)) {
        if (auto folder = settingsPicturesAnswer(*answer, lookup.home)) return *folder;
    } else if (auto folder = settingsPicturesFromFile(lookup.configHome / "user-dirs.dirs", lookup.home)) {
        return *folder;
    }
    return lookup.home / "Pictures";
}

fs::path Settings::userPicturesFolder() {
    static std::mutex mutex;
    static std::optional<fs::path> found;
    // The lookup runs under the lock, so concurrent first callers wait for a single tool run of up
    // to its time limit.
    std::lock_guard lock(mutex);
    if (!found) {
        UserFoldersLookup lookup;
        lookup.home = settings_detail::settingsHome();
        lookup.configHome = settings_detail::settingsXdg("XDG_CONFIG_HOME", ".config");
        found = userPicturesFolder(lookup);
    }
    return *found;
}

fs::path Settings::cameraFolder() const {
    std::string value = string("cameraFolder");
    // An empty value gives <resourcesRoot>/camera, so it follows a relocated resources root.
    return value.empty() ? resourcesRoot() / "camera" : settings_detail::settingsExpand(value);
}

std::string Settings::shareAppKey() const {
    std::string value = string("shareAppKey");
    // An unset or empty shareAppKey falls back to analyticsAppKey, which is also empty when unset.
    return value.empty() ? string("analyticsAppKey") : value;
}

// For example, the environment text "A.com, b.com:8080" gives "a.com" and "b.com:8080". Each
// string element of an array is split the same way, and an array with any non-string element gives
// none.
std::vector<std::string> Settings::webAllowedHosts() const {
    auto r = raw("webAllowedHosts");
    if (!r) return {};
    std::vector<std::string> texts;
    if (r->fromText) {
        texts.push_back(r->text);
    } else if (r->value->is_string()) {
        texts.push_back(r->value->get<std::string>());
    } else if (r->value->is_array() && std::all_of(r->value->begin(), r->value->end(), [](const auto& v) { return v.is_string(); })) {
        for (const auto& v : *r->value) texts.push_back(v.template get<std::string>());
    } else {
        settingsWarnOnce("settings: webAllowedHosts is not a list of host names; using none");
        return {};
    }
    std::vector<std::string> hosts;
    for (const auto& text : texts) {
        std::string host;
        // The appended comma flushes the last host without a separate step after the loop.
        for (char c : text + ",") {
            if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
                if (!host.empty()) hosts.push_back(std::move(host));
                host.clear();
            } else {
                host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
    }
    return hosts;
}

// Empty when unset; the address is not validated here.
std::string Settings::appStoreAddress() const { return string("appStoreAddress"); }

}  // namespace base
