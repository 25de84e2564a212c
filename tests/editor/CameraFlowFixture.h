#pragma once
// The camera flow's fixtures: a photo library folder made per test (JPEGs with EXIF
// orientations and dates, a PNG, a truncated JPEG, an empty album), coordinate-coded
// bitmaps, and recorders for what the flow's pieces report.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/CameraContainerVC.h"
#include "editor/CameraLibraryVC.h"
#include "editor/CameraVC.h"
#include "editor/EditorScreens.h"
#include "editor/QVTImageCropViewController.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/media/Camera.h"
#include "platform/media/MediaTestPictures.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Device.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace camera_flow_test {

namespace fs = std::filesystem;

// Stored pixel (x, y) is rgb(x·6, y·8, 40): after any turn a pixel names where it was stored.
inline gfx::Image coded(int width, int height) {
    auto bitmap = gfx::Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap->row(y)[x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 6 & 0xFF) << 16) |
                                (static_cast<std::uint32_t>(y * 8 & 0xFF) << 8) | 40u;
        }
    }
    return gfx::Image(std::move(bitmap));
}

// The same pixels, every one compared.
inline bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
        }
    }
    return true;
}

// Loads every album of the library folder (the library reports on the main loop).
inline std::vector<media::AssetsGroupPtr> loadGroups(test::UiDriver& d) {
    std::vector<media::AssetsGroupPtr> groups;
    bool done = false;
    media::AssetsLibrary library;
    library.enumerateGroupsWithTypes(
        media::kAssetsGroupAll,
        [&](const media::AssetsGroupPtr& g, bool*) {
            if (g) groups.push_back(g);
            else done = true;
        },
        [&](const media::Error&) { done = true; });
    d.waitFor([&] { return done; });
    return groups;
}

// Assets of one album, oldest first.
inline std::vector<media::AssetPtr> assetsOf(const media::AssetsGroupPtr& group) {
    std::vector<media::AssetPtr> out;
    group->enumerateAssetsUsingBlock([&](const media::AssetPtr& a, std::size_t, bool*) {
        if (a) out.push_back(a);
    });
    return out;
}

inline media::AssetsGroupPtr groupNamed(const std::vector<media::AssetsGroupPtr>& groups, const std::string& name) {
    for (const auto& g : groups) {
        if (g->name() == name) return g;
    }
    return nullptr;
}

// A library folder of the test's own:
//   Camera Roll/  IMG_1.jpg 1500×1000 up, 2020-01-01; IMG_2.jpg quadrants 800×600 down (3),
//                 2020-02-02; IMG_3.jpg portrait quadrants 600×800 stored for right (6),
//                 2020-03-03; broken.jpg a truncated JPEG; p.png 40×40
//   旅行/         TRIP_1.jpg 1200×600 landscape, 2021-05-05 (the newest photo)
//   空/           no photo
inline fs::path makeLibrary() {
    const fs::path root = test::tempDir() / "Pictures";
    fs::remove_all(root);
    base::Settings::shared().setString("libraryFolder", root.string());
    base::Settings::shared().setString("albumFolder", (root / "Camera Roll").string());
    using mediatest::jpegWithExif;
    using mediatest::quadrants;
    using mediatest::writeFile;
    writeFile(root / "Camera Roll" / "IMG_1.jpg",
              jpegWithExif(gfx::Image::filled(1500, 1000, gfx::Color::fromRGB255(30, 120, 200)), 1, "2020:01:01 10:00:00"));
    // Down: the stored pixels are the upright ones turned half way.
    writeFile(root / "Camera Roll" / "IMG_2.jpg",
              jpegWithExif(quadrants(800, 600).withScale(1, gfx::ImageOrientation::Down).fixOrientation(), 3,
                           "2020:02:02 10:00:00"));
    // Right: the sensor's landscape bitmap of a portrait shot.
    writeFile(root / "Camera Roll" / "IMG_3.jpg",
              jpegWithExif(quadrants(600, 800).withScale(1, gfx::ImageOrientation::Left).fixOrientation(), 6,
                           "2020:03:03 10:00:00"));
    std::vector<std::uint8_t> truncated = jpegWithExif(quadrants(300, 300), 1, "2019:01:01 10:00:00");
    truncated.resize(truncated.size() / 3);
    writeFile(root / "Camera Roll" / "broken.jpg", truncated);
    writeFile(root / "Camera Roll" / "p.png", gfx::Png::encode(quadrants(40, 40)));
    mediatest::setFileTime(root / "Camera Roll" / "p.png", 1500000000);
    writeFile(root / "旅行" / "TRIP_1.jpg",
              jpegWithExif(quadrants(1200, 600), 1, "2021:05:05 10:00:00"));
    fs::create_directories(root / "空");
    return root;
}

// Signs a user in, registers the editor's screens and fills the library.
class CameraFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor::registerEditorScreens();
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = "阿猫";
        user->user_cookie = "sid=1";
        user->synchronize();
        root = makeLibrary();
    }
    void TearDown() override {
        AppState::shared().dictionaryForThemeCamera() = nlohmann::json::object();
        base::RunLoop::main().runUntilIdle();
    }
    fs::path root;
};

}  // namespace camera_flow_test
