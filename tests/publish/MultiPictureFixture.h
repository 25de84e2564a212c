#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PublishFixture.h"
#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "kit/Utility.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/ext/StandInPhotoEditor.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/PhotoLibrary.h"
#include "publish/EditPicVC.h"
#include "publish/IssuePictureViewController.h"
#include "publish/LibraryAllScreenVC.h"
#include "publish/ShareLibraryCells.h"
#include "publish/SharePicLibraryVC.h"
#include "publish/ShareUploadVC.h"

namespace publish_test {

// Colour of photo k of the test library (distinct per photo, also for same-named files).
inline gfx::Color photoColor(int k) {
    // (20·k) % 250 gives different colours for the twelve photos used; for example k = 3 gives red
    // 60, green 195 and blue 90.
    return gfx::Color::fromRGB255(static_cast<uint8_t>(20 * k % 250), static_cast<uint8_t>(255 - 20 * k % 250), 90);
}

inline int redOf(const gfx::Image& image) {
    // Returns −1 for an empty image, so a missing picture never matches a real red value.
    if (!image) return -1;
    // Reads the red byte of the ARGB centre pixel, which is (20, 15) for a 40 × 30 photo.
    return static_cast<int>((image.bitmap()->pixel(image.pixelWidth() / 2, image.pixelHeight() / 2) >> 16) & 0xFF);
}

// A photo library per case:
//   Camera Roll/IMG_0001.jpg … IMG_0010.jpg  photos 1–10 (10 newest), 40 × 30, the newest album
//   旅行/IMG_0001.jpg                          photo 11 (the name of photo 1, another picture)
//   旅行/IMG_0099.jpg                          a truncated JPEG (listed, its picture unreadable)
class MultiPictureTest : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        root = test::tempDir() / "Pictures";
        std::filesystem::remove_all(root);
        base::Settings::shared().setString("libraryFolder", root.string());
        base::Settings::shared().setString("albumFolder", (root / "Camera Roll").string());
        media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
        // All times count from 1000 hours ago: Camera Roll photo k is at +100 + k hours, so photo
        // 10 is newest, and the 旅行 files at +1 and +2 hours are older than all of them.
        const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
        for (int k = 1; k <= 10; ++k) {
            write(root / "Camera Roll" / base::stringf("IMG_%04d.jpg", k), photo(k), base + std::chrono::hours(100 + k));
        }
        write(root / "旅行" / "IMG_0001.jpg", photo(11), base + std::chrono::hours(1));
        auto bytes = gfx::Jpeg::encode(gfx::Image::filled(400, 300, photoColor(12)), 0.9);
        // Cutting the encoded bytes to a third leaves a file that lists as a photo but cannot be
        // decoded.
        bytes.resize(bytes.size() / 3);
        writeBytes(root / "旅行" / "IMG_0099.jpg", bytes, base + std::chrono::hours(2));
        editor = std::make_shared<ext::StandInPhotoEditor>();
        // The editor is installed for every case and removed in TearDown so that later suites do
        // not see it.
        ext::PhotoEditor::install(editor);
    }
    void TearDown() override {
        ext::PhotoEditor::install(nullptr);
        PublishTest::TearDown();
    }

    static gfx::Image photo(int k) { return gfx::Image::filled(40, 30, photoColor(k)); }
    static void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                           std::filesystem::file_time_type time) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // The write time is set after writing, because writing would otherwise leave it at the
        // current time and break the intended order.
        std::filesystem::last_write_time(file, time);
    }
    static void write(const std::filesystem::path& file, const gfx::Image& image, std::filesystem::file_time_type time) {
        writeBytes(file, gfx::Jpeg::encode(image, 0.95), time);
    }

    // The picker in root mode, presented in its own navigation controller over the opener.
    std::shared_ptr<SharePicLibraryVC> openPicker(test::UiDriver& d) {
        picker = std::make_shared<SharePicLibraryVC>();
        picker->bShowInRoot = true;
        nav = present(d, picker);
        // Waits until the library has loaded assets; the grid is empty until then.
        d.waitFor([&] { return !picker->currentLibraryAssets.empty(); });
        d.settle();
        return picker;
    }
    std::shared_ptr<ShareLibraryCell> cell(long position) {
        return std::dynamic_pointer_cast<ShareLibraryCell>(
            picker->libraryCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(position, 0)));
    }
    // Taps the tick of grid position n (photo n − 1, newest first).
    void tick(test::UiDriver& d, long position) {
        auto c = cell(position);
        ASSERT_TRUE(c) << position;
        d.tap(*c->selectButton);
        d.settle();
    }
    std::string confirmTitle() const { return picker->confirmBtn->titleLabel()->text(); }
    void switchAlbum(test::UiDriver& d, const std::string& name) {
        d.tap(*picker->selectLibraryGroupBtn);
        d.advance(0.3);
        ASSERT_TRUE(picker->groupsVC);
        // The title shows the album's name too: tap the list's row.
        for (const auto& row : d.rows(picker->groupsVC->tableView().get())) {
            auto cell = std::dynamic_pointer_cast<LibraryGroupCell>(row.cell);
            if (cell && cell->groupName()->text() == name) {
                d.tap(*cell);
                d.advance(0.3);
                return;
            }
        }
        // Fails the test when no row carries the name.
        FAIL() << "no album " << name;
    }
    std::shared_ptr<IssuePictureViewController> container() const {
        return std::dynamic_pointer_cast<IssuePictureViewController>(nav->topViewController());
    }
    std::shared_ptr<IssuePictureViewController> confirmAndWait(test::UiDriver& d) {
        d.tap(*picker->confirmBtn);
        // Waits for the confirm work to finish, then lets the push run before reading the top
        // screen.
        d.waitFor([&] { return !picker->confirming(); });
        d.advance(0.5);
        // Returns null if the top screen is not the container.
        return container();
    }

    std::filesystem::path root;
    std::shared_ptr<ext::StandInPhotoEditor> editor;
    std::shared_ptr<SharePicLibraryVC> picker;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace publish_test
