/*
 * Tests loading pictures from files into image views. It checks decoding away from the main thread
 * at the view's pixel size, a memory cache that serves the next request at once, and rereading
 * after a file is rewritten. It also checks placeholders for missing or broken files, and that
 * only a view's latest request is applied. The fixture empties the picture cache and writes
 * single-colour PNGs into a temporary folder, so a colour check tells which file landed. Tests
 * call settle() after each request so that results are in place before they are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/ui/FileImage.h"
#include "platform/ui/ImageView.h"
#include "support/TestEnv.h"

namespace fileimage_test {

struct FileImageTest : ::testing::Test {
    std::filesystem::path folder;

    void SetUp() override {
        // The cache is shared between tests; emptying it first keeps the cached-picture count at
        // exactly the pictures this test loads.
        ui::clearFilePictures();
        folder = test::tempDir() / "file-pictures";
        std::filesystem::create_directories(folder);
    }
    std::filesystem::path write(const std::string& name, const gfx::Color& color, int side) {
        const auto bytes = gfx::Image::filled(side, side, color).pngData();
        // Returns the full path that later requests pass in.
        base::FileManager::writeAtomically(folder / name, std::string(bytes.begin(), bytes.end()));
        return folder / name;
    }
    static void settle() { base::RunLoop::main().runUntilIdle(); }
};

// A large picture on a small view: decoded on a worker to cover the view's device pixels, the
// placeholder meanwhile; the next view of that size gets it from memory at once.
TEST_F(FileImageTest, APictureIsDecodedOnAWorkerAtTheViewsSizeAndKept) {
    const auto file = write("big.png", gfx::Color::red(), 1024);
    const auto placeholder = gfx::Image::filled(2, 2, gfx::Color::blue());
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 60, 60));
    // Snapshot of the main thread's decode byte count. It must be unchanged after loading, showing
    // the decode was not asked for on the main thread.
    const auto onMain = gfx::DecodeBudget::bytesAskedOnMainThread();
    ui::setImageWithFile(*view, file, placeholder);
    EXPECT_TRUE(view->image().sameBitmap(placeholder));
    settle();
    ASSERT_FALSE(view->image().isNull());
    // The 60-point view asks for about 120 device pixels across, with one pixel allowed for
    // rounding, far below the 1024-pixel source.
    EXPECT_LE(view->image().pixelWidth(), 121);
    EXPECT_GE(view->image().pixelWidth(), 120);
    EXPECT_EQ(view->image().colorAt(5, 5), gfx::Color::red());
    // Only the bitmap shrinks; size() in points still reports 1024 by 1024.
    EXPECT_EQ(view->image().size(), gfx::Size(1024, 1024)) << "its size in points stays its own";
    EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread(), onMain);
    EXPECT_EQ(ui::cachedFilePictures(), 1u);

    auto second = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 60, 60));
    ui::setImageWithFile(*second, file);
    // The same bitmap object, not just equal pixels: the second view gets the cached copy with no
    // settle.
    EXPECT_TRUE(second->image().sameBitmap(view->image()));
    // A file written again under its name is read again.
    base::RunLoop::main().advance(1);
    write("big.png", gfx::Color::green(), 512);
    ui::setImageWithFile(*second, file);
    settle();
    EXPECT_EQ(second->image().colorAt(5, 5), gfx::Color::green());
}

// A reused view shows only what it asked for last; a withdrawn request lands nowhere; a
// missing or broken file leaves the placeholder.
TEST_F(FileImageTest, OnlyTheLastRequestOfAViewLands) {
    const auto red = write("red.png", gfx::Color::red(), 256);
    const auto blue = write("blue.png", gfx::Color::blue(), 256);
    base::FileManager::writeAtomically(folder / "broken.png", std::string("not a picture"));
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
    // Two requests on one view with no settle between; only the later blue one may show.
    ui::setImageWithFile(*view, red);
    ui::setImageWithFile(*view, blue);
    settle();
    EXPECT_EQ(view->image().colorAt(1, 1), gfx::Color::blue());

    auto other = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 30, 30));
    ui::setImageWithFile(*other, red);
    // No placeholder was given, so a cancelled load leaves the view with no image at all.
    ui::cancelFileImageLoad(*other);
    settle();
    EXPECT_TRUE(other->image().isNull());

    const auto placeholder = gfx::Image::filled(2, 2, gfx::Color::green());
    for (const auto& file : {folder / "missing.png", folder / "broken.png"}) {
        SCOPED_TRACE(file.filename().string());
        // The same view is reused for both failures, and the placeholder must survive each settle.
        ui::setImageWithFile(*other, file, placeholder);
        settle();
        EXPECT_TRUE(other->image().sameBitmap(placeholder));
    }
    bool called = false;
    ui::loadFilePicture(red, [&](const gfx::Image& picture) {
        called = true;
        EXPECT_EQ(picture.pixelWidth(), 256);
    });
    // Red was already loaded above, yet the callback still waits for a later loop turn.
    EXPECT_FALSE(called) << "in a later turn";
    settle();
    EXPECT_TRUE(called);
}

}  // namespace fileimage_test
