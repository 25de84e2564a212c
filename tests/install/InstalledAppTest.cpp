// The installed program: `cmake --install` into a prefix of its own, then the program run
// from there by its menu entry's Exec line, with the checkout (source and build trees) out of
// its reach, finds its pictures and bundled settings beside itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/SourceTree.h"
#include "platform/gfx/Image.h"
#include "support/TestEnv.h"

extern char** environ;

namespace installed_app_test {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs `argv` with the environment `env`, its output into `log`; the exit status, else -1.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    std::vector<char*> args, vars;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Out of the build tree, which may be covered up.
    posix_spawn_file_actions_addchdir_np(&actions, test::tempDir().c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The words of a desktop entry's Exec value: the string escapes undone, then the quoting
// (inside double quotes a backslash keeps " ` $ \ literal), then %% as %.
std::vector<std::string> execWords(const std::string& value) {
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < unescaped.size()) {
                word += unescaped[++i];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    for (auto& w : words) {
        for (size_t at = w.find("%%"); at != std::string::npos; at = w.find("%%", at + 1)) w.erase(at, 1);
    }
    return words;
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// A photo of one colour with its EXIF date (DateTimeOriginal), as a camera writes it.
void writeJpeg(const fs::path& file, int width, int height, std::uint32_t argb, const std::string& date) {
    const auto jpeg = gfx::Image::filled(width, height, gfx::Color::fromHex(argb & 0xFFFFFFu)).jpegData(0.9);
    // APP1 "Exif": a little-endian TIFF with IFD0 -> Exif IFD -> DateTimeOriginal (0x9003).
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](unsigned v) { tiff.push_back(v & 0xFF), tiff.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(1), u16(0x8769), u16(4), u32(1), u32(26), u32(0);          // IFD0: the Exif IFD at 26
    u16(1), u16(0x9003), u16(2), u32(20), u32(44), u32(0);         // Exif IFD: the date at 44
    for (char c : date) tiff.push_back(static_cast<std::uint8_t>(c));
    tiff.push_back(0);
    std::vector<std::uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1};
    const size_t length = 2 + 6 + tiff.size();
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    for (char c : std::string("Exif\0\0", 6)) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

// Every item below `folder` with its size, in order.
std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(it->path().lexically_relative(folder).string() + " " +
                      (it->is_regular_file() ? std::to_string(it->file_size()) : std::string("/")));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether this system lets a process hide folders from itself (a user and mount namespace).
bool canHideFolders() {
    const fs::path log = test::tempDir() / "unshare.log";
    return runProgram({"unshare", "-rm", "true"}, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, log) == 0;
}

// `argv` run with each of `hidden` covered by an empty folder.
std::vector<std::string> withFoldersHidden(const std::vector<fs::path>& hidden, const fs::path& empty,
                                           const std::vector<std::string>& argv) {
    std::vector<std::string> out = {"unshare", "-rm", "sh", "-c",
                                    "e=$1; shift; while [ \"$1\" != -- ]; do mount --bind \"$e\" \"$1\" || exit 97; shift; "
                                    "done; shift; exec \"$@\"",
                                    "sh", empty.string()};
    for (const auto& h : hidden) out.push_back(h.string());
    out.push_back("--");
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// The cmake that made the build and the build folder, which the build writes beside this
// program.
struct InstallFrom {
    std::string cmake, build;
};
InstallFrom installFrom() {
    std::error_code ec;
    std::istringstream where(readText(fs::read_symlink("/proc/self/exe", ec).parent_path() / "install-test.txt"));
    InstallFrom from;
    std::getline(where, from.cmake);
    std::getline(where, from.build);
    return from;
}

// A prefix holding a line break would give the menu entry lines of its own (a second Exec=)
// and a carriage return an invalid entry: the install is refused before it copies anything.
TEST(InstalledAppTest, APrefixWithALineBreakIsRefusedBeforeAnythingIsInstalled) {
    const auto [cmake, build] = installFrom();
    ASSERT_FALSE(cmake.empty() || build.empty()) << "install-test.txt is missing beside the test";
    for (const std::string name : {"apps\nExec=/bin/false", "apps\rx", "apps\x01", "apps\nlast\n"}) {
        SCOPED_TRACE(name);
        const fs::path temp = test::tempDir();
        const fs::path log = temp / "install.log";
        fs::remove(log);
        const fs::path prefix = temp / name;
        EXPECT_NE(runProgram({cmake, "--install", build, "--prefix", prefix.string()}, {"PATH=/usr/bin:/bin"}, log), 0);
        // CMake wraps its messages: compared with the white space run together.
        std::string said;
        for (const char c : readText(log)) {
            const bool blank = c == ' ' || c == '\n';
            if (!blank || (!said.empty() && said.back() != ' ')) said += blank ? ' ' : c;
        }
        EXPECT_NE(said.find("the install prefix holds a line break or another control character"), std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(prefix)) << "nothing is installed";
        EXPECT_FALSE(fs::exists(prefix / "share/applications/zgbcomics.desktop"));
    }
}

TEST(InstalledAppTest, TheInstalledProgramStartsFromItsMenuEntryWithTheCheckoutOutOfReach) {
    std::error_code ec;
    const auto [cmake, build] = installFrom();
    ASSERT_FALSE(cmake.empty() || build.empty()) << "install-test.txt is missing beside the test";
    const fs::path temp = test::tempDir();
    const fs::path log = temp / "run.log";
    // A prefix whose name the menu entry has to quote.
    const fs::path prefix = temp / "apps 100% $HOME";
    ASSERT_EQ(runProgram({cmake, "--install", build, "--prefix", prefix.string()}, {"PATH=/usr/bin:/bin"}, log), 0)
        << readText(log);

    // Where the freedesktop conventions put things; the sample service's content stays behind.
    for (const char* file : {"bin/zgbcomics", "share/zgbcomics/resources/settings.json",
                             "share/zgbcomics/resources/app/welcome_screen_0@2x.png",
                             "share/applications/zgbcomics.desktop", "share/icons/hicolor/scalable/apps/zgbcomics.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    EXPECT_FALSE(fs::exists(prefix / "share/zgbcomics/resources/sample"));
    EXPECT_FALSE(fs::exists(prefix / "share/zgbcomics/resources/sample-photos"));
    EXPECT_EQ(access((prefix / "bin/zgbcomics").c_str(), X_OK), 0);

    auto entry = desktopEntry(readText(prefix / "share/applications/zgbcomics.desktop"));
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "ZGBComics");
    EXPECT_EQ(entry["Icon"], "zgbcomics");
    const std::vector<std::string> exec = execWords(entry["Exec"]);
    ASSERT_EQ(exec, std::vector<std::string>{(prefix / "bin/zgbcomics").string()}) << entry["Exec"];

    // The installed bundled settings are the ones read: drawn at one pixel per point, the
    // pictures are 375 × 667.
    const fs::path settingsFile = prefix / "share/zgbcomics/resources/settings.json";
    auto settings = nlohmann::json::parse(readText(settingsFile));
    EXPECT_EQ(settings.value("wechatAppId", ""), "wx3d6e0a4c972f15b8");
    settings["screenScale"] = 1;
    std::ofstream(settingsFile) << settings.dump();

    // Run as the menu would, headless, with nobody's settings, a service that answers nothing
    // and the checkout covered up. The headless run moves its own clock: it waits out no timer
    // in real time, only the refused connections.
    // The user's pictures folder, named in the user-dirs file as a Chinese desktop names it: a
    // photo of its own and an album of two, the newest photo green.
    const fs::path pictures = temp / "home" / "图片";
    writeJpeg(pictures / "lake.jpg", 640, 480, 0xFF2060C0u, "2019:04:01 10:00:00");
    writeJpeg(pictures / "假期" / "field.jpg", 480, 640, 0xFF20A040u, "2023:08:08 18:00:00");
    writeJpeg(pictures / "假期" / "sky.jpg", 640, 480, 0xFF80C0F0u, "2023:08:01 12:00:00");
    fs::create_directories(temp / "config");
    std::ofstream(temp / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/图片\"\n";
    const auto before = folderListing(pictures);

    const fs::path shots = temp / "shots";
    std::vector<std::string> argv = exec;
    for (const char* a : {"--headless", "--screenshots"}) argv.push_back(a);
    argv.push_back(shots.string());
    // The camera flow's library page, then its capture page (no camera installed).
    for (const char* a : {"--open", "Camera/CameraContainerVC", "--open", "Camera/CameraContainerVC", "--input",
                          "currentPageIndex=1"}) {
        argv.push_back(a);
    }
    std::vector<fs::path> hidden = {base::sourceTreeRoot()};
    const fs::path buildTree = fs::weakly_canonical(build, ec);
    if (fs::relative(buildTree, fs::weakly_canonical(base::sourceTreeRoot(), ec)).string().starts_with("..")) {
        hidden.push_back(buildTree);
    }
    const fs::path empty = temp / "empty";
    fs::create_directories(empty);
    const std::vector<std::string> env = {
        "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + (temp / "home").string(),
        "XDG_CONFIG_HOME=" + (temp / "config").string(), "XDG_DATA_HOME=" + (temp / "data").string(),
        "XDG_CACHE_HOME=" + (temp / "cache").string(), "ZGB_SERVICE_BASE_ADDRESS=http://127.0.0.1:9/app/",
        "LANG=C.UTF-8", "ZGB_TEST=1"};
    if (canHideFolders()) {
        // First make sure the covering works: the checkout's resources are gone from view.
        EXPECT_EQ(runProgram(withFoldersHidden(hidden, empty,
                                               {"test", "!", "-e", (base::sourceTreeRoot() / "resources").string()}),
                             env, log),
                  0)
            << readText(log);
        argv = withFoldersHidden(hidden, empty, argv);
    } else {
        std::cout << "note: this system cannot hide the checkout from a process (unshare -rm); the program runs beside it\n";
    }
    ASSERT_EQ(runProgram(argv, env, log), 0) << readText(log);

    const gfx::Image first = gfx::Image::fromFile(shots / "first.png");
    EXPECT_EQ(first.pixelWidth(), 375);
    EXPECT_EQ(first.pixelHeight(), 667);
    // The first welcome page is the bundled picture at half its size: where the artwork is not
    // its plain background (the white circle, the camera, the words), the page matches it.
    const gfx::Image welcome = gfx::Image::fromFile(shots / "welcome-1.png");
    const gfx::Image artwork = gfx::Image::fromFile(prefix / "share/zgbcomics/resources/app/welcome_screen_0@2x.png");
    ASSERT_EQ(welcome.pixelWidth(), 375);
    ASSERT_EQ(artwork.pixelWidth(), 750);
    auto difference = [](std::uint32_t a, std::uint32_t b) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        }
        return worst;
    };
    const std::uint32_t background = artwork.bitmap()->row(0)[0];
    int drawn = 0, matching = 0;
    for (int y = 5; y < 600; y += 10) {
        for (int x = 5; x < 375; x += 10) {
            const std::uint32_t art = artwork.bitmap()->row(2 * y)[2 * x];
            if (difference(art, background) <= 16) continue;
            ++drawn;
            matching += difference(welcome.bitmap()->row(y)[x], art) <= 24 ? 1 : 0;
        }
    }
    EXPECT_GE(drawn, 200);
    EXPECT_GE(matching * 10, drawn * 9) << matching << " of " << drawn << " drawn points match the artwork";

    // The library page shows the user's pictures: the newest photo (green) fills the crop
    // window at the top, and its album's grid below holds the two photos of "假期".
    const gfx::Image library = gfx::Image::fromFile(shots / "open-Camera-CameraContainerVC.png");
    ASSERT_EQ(library.pixelWidth(), 375) << "the library page was pictured";
    EXPECT_LE(difference(library.bitmap()->row(50 + 187)[187], 0xFF20A040u), 24) << "the newest photo in the window";
    const double cell = (375 - 3) / 4.0, gridTop = 50 + 375;
    // (the chosen one under the grid's 40 % grey veil)
    EXPECT_LE(difference(library.bitmap()->row(int(gridTop + cell / 2))[int(cell / 2)], 0xFF136026u), 24);
    EXPECT_LE(difference(library.bitmap()->row(int(gridTop + cell / 2))[int(cell * 1.5 + 1)], 0xFF80C0F0u), 24);
    // Without a camera the capture page says so on a dark page with the library button in the
    // app's accent colour, where a white shutter panel was.
    const gfx::Image capture = gfx::Image::fromFile(shots / "open-Camera-CameraContainerVC-2.png");
    ASSERT_EQ(capture.pixelWidth(), 375) << "the capture page was pictured";
    EXPECT_LE(difference(capture.bitmap()->row(50 + 400)[20], 0xFF202020u), 8);
    int accent = 0;
    for (int y = 50 + 187; y < 50 + 187 + 60; ++y) {
        for (int x = 100; x < 275; ++x) accent += difference(capture.bitmap()->row(y)[x], 0xFFF77A6Bu) <= 8;
    }
    EXPECT_GE(accent, 1000) << "the button that opens the library";
    // Nothing was written among the user's pictures.
    EXPECT_EQ(folderListing(pictures), before);
}

}  // namespace installed_app_test
