// Pictures of library photos for screens: decoded on workers, delivered on the main thread,
// withdrawn with their handle.
#include <gtest/gtest.h>

#include <map>

#include "MediaTestPictures.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/media/AssetPictures.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

// Lists the photos of the album groups under root, with the app's album folder given as root/"ZGB
// Comics". Groups arrive through the callback, and a null group marks the end. The main run loop
// is spun until that end arrives, so the returned list is complete. Null assets are skipped.
std::vector<media::AssetPtr> albumAssets(const fs::path& root) {
    std::vector<media::AssetPtr> assets;
    bool ended = false;
    media::AssetsLibrary library(root, root / "ZGB Comics");
    library.enumerateGroupsWithTypes(
        media::kAssetsGroupAlbum,
        [&](const media::AssetsGroupPtr& group, bool*) {
            if (!group) return void(ended = true);
            group->enumerateAssetsUsingBlock([&](const media::AssetPtr& asset, std::size_t, bool*) {
                if (asset) assets.push_back(asset);
            });
        },
        nullptr);
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return ended; }));
    return assets;
}

TEST(AssetPictures, EveryKindComesOnTheMainThreadLaterAndAWithdrawnOneNever) {
    const fs::path root = test::tempDir() / "Pictures";
    for (int i = 0; i < 4; ++i) {
        writeFile(root / "Album" / ("IMG_" + std::to_string(i) + ".jpg"),
                  jpegWithExif(quadrants(400 + 100 * i, 300), 0, ""));
    }
    auto truncated = jpegWithExif(quadrants(300, 300), 0, "");
    // Cutting the JPEG to a third of its bytes leaves a file that cannot be decoded, so the
    // "broken" request expects a callback with an empty picture (0 by 0) rather than no callback.
    truncated.resize(truncated.size() / 3);
    writeFile(root / "Album" / "IMG_9.jpg", truncated);
    const auto assets = albumAssets(root);
    ASSERT_EQ(assets.size(), 5u);

    struct Seen {
        bool called = false, onMain = false;
        gfx::Image picture;
    };
    std::map<std::string, Seen> seen;
    std::vector<media::AssetPictureHandle> handles;
    // Each callback copies the name but holds seen by reference. It records that it ran, whether
    // it ran on the main thread, and the picture it got.
    auto ask = [&](const std::string& name, const media::AssetPtr& asset, media::AssetPictureKind kind) {
        handles.push_back(media::AssetPictures::load(asset, kind, [&seen, name](const gfx::Image& picture) {
            seen[name] = {true, base::RunLoop::isMainThread(), picture};
        }));
    };
    ask("thumbnail", assets[0], media::AssetPictureKind::Thumbnail);
    ask("aspect", assets[1], media::AssetPictureKind::AspectRatioThumbnail);
    ask("screen", assets[2], media::AssetPictureKind::FullScreen);
    ask("full", assets[3], media::AssetPictureKind::FullResolution);
    ask("broken", assets[4], media::AssetPictureKind::Thumbnail);
    ask("none", nullptr, media::AssetPictureKind::Thumbnail);
    ask("withdrawn", assets[3], media::AssetPictureKind::Thumbnail);
    // Dropping the last handle withdraws the "withdrawn" request before the loop runs; the check
    // after the loop shows its callback never came.
    handles.pop_back();
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    // Only after the main loop has run do any callbacks appear; the check before it shows none ran
    // inside load.
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());

    // The sizes follow from the stored pictures (400+100*i by 300). The square thumbnail is 150 by
    // 150. The aspect thumbnail of the 500 by 300 photo is scaled to 256 wide: 300*256/500 =
    // 153.6, giving 154. The screen picture of 600 by 300 is unchanged, and full resolution keeps
    // 700 by 300.
    const struct {
        const char* name;
        int width, height;  // 0: no picture
    } expected[] = {
        {"thumbnail", 150, 150}, {"aspect", 256, 154}, {"screen", 600, 300}, {"full", 700, 300},
        {"broken", 0, 0},        {"none", 0, 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(seen[e.name].called);
        EXPECT_TRUE(seen[e.name].onMain);
        EXPECT_EQ(seen[e.name].picture.pixelWidth(), e.width);
        EXPECT_EQ(seen[e.name].picture.pixelHeight(), e.height);
    }
    EXPECT_EQ(seen.count("withdrawn"), 0u);
    // A thumbnail made once is ready at once afterwards, without a decode; a screen picture
    // never is (they are not kept).
    EXPECT_TRUE(media::AssetPictures::ready(*assets[0], media::AssetPictureKind::Thumbnail));
    EXPECT_FALSE(media::AssetPictures::ready(*assets[2], media::AssetPictureKind::FullScreen));
    // No decode ran on the main thread, and at least five ran on other threads.
    const auto counts = media::AssetPictures::decodeCounts();
    EXPECT_EQ(counts.mainThread, 0);
    EXPECT_GE(counts.elsewhere, 5);
}

}  // namespace
