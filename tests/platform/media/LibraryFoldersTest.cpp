// Where the library is by default (the desktop's pictures folder) and what of it is listed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "MediaTestPictures.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/media/PhotoLibrary.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

// An executable script standing in for xdg-user-dir.
fs::path fakeTool(const fs::path& folder, const std::string& body) {
    // The folder is created first so the script can be written into it; chmod then makes it
    // runnable.
    fs::create_directories(folder);
    const fs::path tool = folder / "xdg-user-dir";
    writeText(tool, "#!/bin/sh\n" + body + "\n");
    ::chmod(tool.c_str(), 0755);
    return tool;
}

// The pictures folder comes from the tool's answer, else XDG_PICTURES_DIR in configHome's
// user-dirs.dirs, else home/"Pictures".
TEST(PicturesFolder, TheToolsAnswerElseTheUserDirsFileElseHomePictures) {
    const fs::path home = test::tempDir() / "home";
    const fs::path config = test::tempDir() / "config";
    // Trailing slashes are dropped. An answer equal to home is treated as none, and so are
    // relative, empty and two-line answers. A failing exit code falls through to the file. In the
    // file, $HOME is expanded, but a quoted value that is just home is rejected and an unquoted
    // one is ignored.
    const struct {
        const char* name;
        std::string tool;  // script body; empty: no such program
        const char* file;  // user-dirs.dirs; nullptr: none
        std::string expected;
    } cases[] = {
        {"the tool's folder", "echo /srv/photos/图片", nullptr, "/srv/photos/图片"},
        {"trailing slashes dropped", "echo /srv/photos///", nullptr, "/srv/photos"},
        {"the tool names home: no pictures folder of its own", "echo " + home.string(), nullptr,
         (home / "Pictures").string()},
        {"a relative answer is none", "echo Pictures", nullptr, (home / "Pictures").string()},
        {"an empty answer is none", "exit 0", nullptr, (home / "Pictures").string()},
        {"two lines are no folder", "printf '/a\\n/b\\n'", nullptr, (home / "Pictures").string()},
        {"a failing tool: the file", "exit 3", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", (home / "Bilder").string()},
        {"no tool: the file's absolute entry", "", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/照片\"\n", "/data/照片"},
        {"no tool, the file says home", "", "XDG_PICTURES_DIR=\"$HOME/\"\n", (home / "Pictures").string()},
        {"no tool, the file unquoted", "", "XDG_PICTURES_DIR=/data/x\n", (home / "Pictures").string()},
        {"no tool, no file", "", nullptr, (home / "Pictures").string()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bin folder, so a script left by an earlier case never answers for
        // a "no tool" case, whose path names a file never created.
        const fs::path bin = test::tempDir() / ("bin" + std::to_string(n++));
        // The config folder is cleared so one case's user-dirs.dirs does not leak into the next.
        fs::remove_all(config);
        if (c.file) writeText(config / "user-dirs.dirs", c.file);
        base::Settings::UserFoldersLookup lookup;
        lookup.tool = !c.tool.empty() ? fakeTool(bin, c.tool).string() : (bin / "missing-tool").string();
        lookup.home = home;
        lookup.configHome = config;
        lookup.timeLimitSeconds = 60;  // these end at once; a loaded machine may be slow to start them
        EXPECT_EQ(base::Settings::userPicturesFolder(lookup), fs::path(c.expected));
    }
}

TEST(PicturesFolder, AToolThatPrintsWithoutEndIsCutOffAtItsCap) {
    const fs::path home = test::tempDir() / "home";
    base::Settings::UserFoldersLookup lookup;
    // yes prints "/x" lines without end, so the answer exceeds the cap and is discarded, falling
    // back to home/"Pictures".
    lookup.tool = fakeTool(test::tempDir() / "bin", "exec yes /x").string();
    lookup.home = home;
    lookup.configHome = test::tempDir() / "config";
    lookup.timeLimitSeconds = 60;  // ended by the answer's cap, not by the clock
    EXPECT_EQ(base::Settings::userPicturesFolder(lookup), home / "Pictures");
}

// The album defaults to "ZGB Comics" inside libraryFolder. An explicit albumFolder setting
// replaces it, and libraryFolder stays as set.
TEST(PicturesFolder, TheAppsOwnAlbumIsAFolderOfTheLibraryAndSettingsStillWin) {
    base::Settings settings;
    settings.setString("libraryFolder", "/home/u/图片");
    EXPECT_EQ(settings.albumFolder(), fs::path("/home/u/图片/ZGB Comics"));
    settings.setString("albumFolder", "/home/u/图片/Camera Roll");
    EXPECT_EQ(settings.albumFolder(), fs::path("/home/u/图片/Camera Roll"));
    EXPECT_EQ(settings.libraryFolder(), fs::path("/home/u/图片"));
}

// A desktop's pictures folder: photos of its own, folders of photos, the app's album not yet
// made. Every photo is in some album; the app's album comes first, empty.
TEST(PicturesFolder, ThePicturesFolderItselfIsAnAlbumBesideItsFolders) {
    const fs::path pictures = test::tempDir() / "home" / "Pictures";
    base::Settings::shared().setString("libraryFolder", pictures.string());
    // Two photos sit in the folder itself, one in Holidays and one in Holidays/2022. notes.txt is
    // not counted as a photo.
    writeFile(pictures / "sunset.jpg", jpegWithExif(quadrants(64, 48), 1, "2023:07:01 19:00:00"));
    writeFile(pictures / "dog.jpeg", jpegWithExif(quadrants(48, 64), 0, ""));
    writeFile(pictures / "Holidays" / "beach.jpg", jpegWithExif(quadrants(32, 32), 0, ""));
    writeFile(pictures / "Holidays" / "2022" / "hill.jpg", jpegWithExif(quadrants(32, 32), 0, ""));
    writeText(pictures / "notes.txt", "not a picture");

    std::vector<std::pair<std::string, std::size_t>> listed;
    bool ended = false;
    std::vector<media::AssetsGroupPtr> groups;
    media::AssetsLibrary library;
    library.enumerateGroupsWithTypes(
        media::kAssetsGroupAll,
        [&](const media::AssetsGroupPtr& group, bool*) {
            if (!group) return void(ended = true);
            listed.emplace_back(group->name(), group->numberOfAssets());
            groups.push_back(group);
        },
        [](const media::Error& error) { ADD_FAILURE() << error.description; });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return ended; }));
    // The app's album comes first, empty even though its folder does not exist. The pictures
    // folder follows under its own name with its two photos. Subfolders are named by path relative
    // to the library, and each counts only its own photos, so Holidays has one, not two.
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"ZGB Comics", 0}, {"Pictures", 2}, {"Holidays", 1}, {"Holidays/2022", 1}};
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0]->type(), media::kAssetsGroupSavedPhotos);
    EXPECT_FALSE(fs::exists(pictures / "ZGB Comics")) << "listing makes no folder";

    // A photo of the folder itself is found again by its URL, as any other.
    std::string url;
    // url is checked right after this call, so the block is expected to have run before the call
    // returns.
    groups[1]->enumerateAssetsUsingBlock([&](const media::AssetPtr& asset, std::size_t, bool*) {
        if (asset && asset->defaultRepresentation().filename() == "sunset.jpg") url = asset->assetURL();
    });
    ASSERT_FALSE(url.empty());
    std::atomic<bool> done{false};
    media::AssetPtr found;
    // The found asset arrives later through the callback, so done is atomic and the main loop is
    // spun until it is set.
    media::AssetsLibrary().assetForURL(
        url,
        [&](const media::AssetPtr& asset) {
            found = asset;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), pictures / "sunset.jpg");
    // Dimensions are the stored 64 by 48 pixels.
    EXPECT_EQ(found->defaultRepresentation().dimensions(), (gfx::Size{64, 48}));
}

}  // namespace
