// A comic being saved into the photo album when the app is killed: started again, the app
// leaves the album as the user would expect it, among the user's own pictures.
#include "AppFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/base/FileManager.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "support/WriterChild.h"

namespace app_album_leftovers_test {

namespace fs = std::filesystem;
using AlbumLeftovers = AppTest;

void useLibraryOf(const fs::path& root) {
    base::Settings::shared().setString("libraryFolder", (root / "Pictures").string());
    base::Settings::shared().setString("albumFolder", (root / "Pictures" / "ZGB Comics").string());
}

// Killed at every step of the save, the next start removes the hidden full-size temporary the
// save was writing; the user's own picture in the album is untouched, and the comic is there
// whole when the save had reported success (or may be, when the kill came after its naming).
TEST_F(AlbumLeftovers, AKilledSaveLeavesNothingHiddenInTheAlbumAfterTheNextStart) {
    const std::string userPicture = "the user's own photo, not a comic";
    test::KillCase killCase;
    killCase.prepare = [&](const fs::path& root) {
        fs::create_directories(root / "Pictures" / "ZGB Comics");
        std::ofstream(root / "Pictures" / "ZGB Comics" / "IMG_0001.JPG", std::ios::binary) << userPicture;
    };
    killCase.writer = [](const fs::path& root) {
        useLibraryOf(root);
        bool done = false;
        media::AssetsLibrary().writeImageToSavedPhotosAlbum(
            gfx::Image::filled(1200, 1200, gfx::Color::fromRGB255(200, 40, 40)),
            [&done](const std::string&, const std::optional<media::Error>& error) {
                if (!error) test::acknowledge("saved");
                done = true;
            });
        base::RunLoop::main().runUntil([&done] { return done; });
    };
    killCase.check = [&](const test::KillRun& run) {
        base::Settings::shared().setString("dataRoot", run.root.string());
        useLibraryOf(run.root);
        base::UserDefaults::setStandard(nullptr);
        launchToTabBar();
        ASSERT_TRUE(base::RunLoop::main().runUntilIdle());

        const fs::path album = run.root / "Pictures" / "ZGB Comics";
        std::vector<std::string> names = base::FileManager::contentsOfDirectory(album);
        EXPECT_EQ(base::FileManager::readFile(album / "IMG_0001.JPG"), userPicture);
        for (const auto& name : names) {
            EXPECT_NE(name[0], '.') << "a hidden leftover stays: " << name;
        }
        const bool saved = std::find(names.begin(), names.end(), "IMG_0002.JPG") != names.end();
        if (!run.acknowledged.empty()) {
            EXPECT_TRUE(saved) << "a reported save is kept";
        }
        if (saved) {
            const gfx::Image comic = gfx::Image::fromFile(album / "IMG_0002.JPG");
            EXPECT_EQ(comic.pixelWidth(), 1200) << "the saved comic is whole";
        }
        EXPECT_LE(names.size(), 2u);
        restart();
    };
    EXPECT_GE(test::runKillCase(killCase, 2), 2);
}

}  // namespace app_album_leftovers_test
