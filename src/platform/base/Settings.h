#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base {

// Deployment values: addresses, folders, the screen profile and the outside components' keys.
// They come from a JSON settings file and the environment, never from constants in code.
//
// Where a value comes from, strongest first:
//   1. setValue()/setString()/... on the instance (tests, the app's own overrides)
//   2. the environment: "ZGB_" + the key in upper snake case (serviceBaseAddress ->
//      ZGB_SERVICE_BASE_ADDRESS, weiboRedirectURI -> ZGB_WEIBO_REDIRECT_URI)
//   3. the settings file: $ZGB_SETTINGS, else <config home>/zgbcomics/settings.json
//      (<config home> = $XDG_CONFIG_HOME or ~/.config); one JSON object, key -> value.
//      A missing file is fine; a damaged one is logged and ignored.
//   4. the app's bundled settings: <resourcesRoot>/settings.json (the service's registrations
//      with outside platforms that ship with the app, e.g. the WeChat application id)
//   5. the default below.
//
// Known keys and their defaults:
//   serviceBaseAddress  "http://127.0.0.1:8080/app/"   http or https, must end with "/app/"
//   dataRoot            $XDG_DATA_HOME/zgbcomics, else ~/.local/share/zgbcomics
//   resourcesRoot       <prefix>/share/zgbcomics/resources installed, else <source folder>/resources
//   screenWidth         375    points; 320x480, 320x568, 375x667 and 414x736 are allowed
//   screenHeight        667
//   screenScale         2      pixels per point: 1, 2 or 3
//   systemVersion       "9.0"
//   machine             uname's machine field           the hardware identifier (ui::Device)
//   displayName         "ZGBComics"
//   shortVersion        "1.0"
//   build               "1"
//   keyboardHeight      216    points, the on-screen keyboard when no window host tells
//   slowTurnMilliseconds 100   a unit of main-thread work this long (CPU or real time) logs a line
//   libraryFolder       the user's pictures folder      photo library: the folder and its sub-folders
//                       (userPicturesFolder())          are the albums
//   albumFolder         <libraryFolder>/ZGB Comics      the app's own album: where saved pictures go
//   cameraFolder        <resourcesRoot>/camera          pictures the stand-in camera returns
//   shareAppKey         = analyticsAppKey               sharing component's key
//   shareLinkAddress    ""                              link the sharing handlers carry
//   analyticsAppKey     ""                              first analytics client
//   analyticsAppId      ""                              second analytics client
//   wechatAppId         ""
//   wechatAppSecret     ""
//   wechatOAuthAddress  WeChat's own HTTPS host        where the login code is exchanged
//   weiboAppKey         ""
//   weiboRedirectURI    ""
//   qqAppId             ""
//   qqAppKey            ""
//   pushAppKey          ""
//   emojiAppId          ""
//   emojiAppSecret      ""
//   photoEditorKey      ""
//   adPageAddress       ""                              the advertiser page of the ad screen
//   webAllowedHosts     []                              origins web views load pages from besides the
//                                                       service's own: "host" (80/443), "host:port" or
//                                                       "https://host:port" (a list, or commas in the environment)
//   appStoreAddress     ""                              the store page openAppStorePage opens
//   demoAccount         ""                              signed-in runs: the account signed in with
//   demoPassword        ""                              and its password (a secret)
//   cameraOrientation   "portrait"                      how the stand-in camera is held: portrait,
//                                                       portraitUpsideDown, landscapeLeft, landscapeRight
//   photoLibraryAuthorization, cameraAuthorization   0–3, authorised when unset
// Keys are empty in code: the registrations the app ships with sit in the bundled settings,
// and an operator replaces them with its own through the file or the environment.
// Values of keys whose name has a word secret/key/token/password are registered with
// Log::addSecret when read, and Settings never logs a value.
class Settings {
public:
    struct Screen {
        double width = 375;
        double height = 667;
        double scale = 2;
    };

    // Defaults only: the app's bundled settings, no file, no environment (tests start from this).
    Settings();
    ~Settings();
    // The file (default location when empty) plus the environment.
    static std::shared_ptr<Settings> load(const std::filesystem::path& file = {});
    static std::filesystem::path defaultFilePath();

    // The process instance, loaded from file and environment on first use.
    static Settings& shared();
    static std::shared_ptr<Settings> sharedPtr();
    // Replaces the process instance; nullptr loads afresh on next use.
    static void install(std::shared_ptr<Settings> settings);

    // Overrides a key (strongest source); a null value removes the override.
    void setValue(const std::string& key, const nlohmann::json& value);
    void setString(const std::string& key, std::string_view value);
    void setNumber(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void unset(const std::string& key);

    bool has(const std::string& key) const;
    // Typed reads; a value that cannot be read as the type gives the default.
    std::string string(const std::string& key, std::string_view fallback = {}) const;
    int64_t integer(const std::string& key, int64_t fallback = 0) const;
    double number(const std::string& key, double fallback = 0) const;
    bool boolean(const std::string& key, bool fallback = false) const;

    // Known keys, validated, with their defaults.
    std::string serviceBaseAddress() const;
    // Scheme and host (and port) of the service, without the "/app/" path and trailing slash.
    std::string serviceRootAddress() const;
    std::filesystem::path dataRoot() const;
    std::filesystem::path resourcesRoot() const;
    Screen screen() const;
    std::string systemVersion() const;
    std::string displayName() const;
    std::string shortVersion() const;
    std::string build() const;
    double keyboardHeight() const;
    double slowTurnMilliseconds() const;
    std::filesystem::path libraryFolder() const;
    std::filesystem::path albumFolder() const;
    std::filesystem::path cameraFolder() const;
    std::string shareAppKey() const;

    // The desktop's pictures folder: what `xdg-user-dir PICTURES` answers (an absolute folder
    // other than the home folder), else, when the tool cannot be run, the PICTURES entry of
    // <config home>/user-dirs.dirs, else ~/Pictures. Asked once per process.
    static std::filesystem::path userPicturesFolder();
    struct UserFoldersLookup {
        std::string tool = "xdg-user-dir";  // run without a shell; a bare name is found on PATH
        std::filesystem::path home;
        std::filesystem::path configHome;
        double timeLimitSeconds = 2;        // a tool that takes longer counts as no answer
    };
    static std::filesystem::path userPicturesFolder(const UserFoldersLookup& lookup);
    // Lower case, blanks dropped; an unreadable value gives none (with one log line).
    std::vector<std::string> webAllowedHosts() const;
    std::string appStoreAddress() const;

    // "ZGB_" + upper snake case of the key.
    static std::string environmentName(std::string_view key);
    static bool isSecretKey(std::string_view key);

private:
    // Raw value: override, environment (as text), file; nullopt when none.
    struct Raw {
        bool fromText = false;  // environment values are texts to be read as the type
        std::string text;
        std::shared_ptr<const nlohmann::json> value;
    };
    std::optional<Raw> raw(const std::string& key) const;
    void readFile(const std::filesystem::path& file);
    void readBundle(const std::filesystem::path& resourcesRoot);

    mutable std::mutex mutex_;
    bool useEnvironment_ = false;
    std::shared_ptr<const nlohmann::json> file_;
    // The app's own settings that ship with it (<resources>/settings.json): weakest source.
    std::shared_ptr<const nlohmann::json> bundle_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> overrides_;
};

}  // namespace base
