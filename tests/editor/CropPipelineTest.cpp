// The full-resolution crop: the window cut from the stored bitmap for every orientation, the
// source chosen by device model, the 4000 cap, and the square padding.
#include "CameraFlowFixture.h"

#include "editor/QVTImageCropper.h"
#include "platform/gfx/Jpeg.h"

namespace camera_flow_test {
namespace {

using O = gfx::ImageOrientation;

TEST(CropPipeline, TheCutIsTheWindowTheUserSawUprightForEveryOrientation) {
    const gfx::Rect window{5, 3, 12, 12};
    for (int o = 0; o <= 7; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const gfx::Image photo = coded(40, 30).withScale(1, static_cast<O>(o));
        const gfx::Image cut = qvt_cropper::croppedImage(photo, QVTImageCropModeSquare, window, 0, 1, {}, false);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut.orientation(), O::Up);
        EXPECT_EQ(cut.size(), (gfx::Size{12, 12}));
        // What the user saw: the upright photo's pixels inside the window.
        EXPECT_TRUE(samePixels(cut, photo.fixOrientation().cropped(window)));
    }
}

TEST(CropPipeline, FixOrientationTurnsEachOrientationUpright) {
    // Where the stored top-left pixel ends up in the upright picture of a 40 × 30 bitmap.
    const struct {
        O orientation;
        gfx::Size size;
        int x, y;
    } cases[] = {
        {O::Up, {40, 30}, 0, 0},           {O::Down, {40, 30}, 39, 29},        {O::Left, {30, 40}, 0, 39},
        {O::Right, {30, 40}, 29, 0},       {O::UpMirrored, {40, 30}, 39, 0},   {O::DownMirrored, {40, 30}, 0, 29},
        {O::LeftMirrored, {30, 40}, 0, 0}, {O::RightMirrored, {30, 40}, 29, 39},
    };
    const gfx::Image stored = coded(40, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const gfx::Image upright = qvt_cropper::fixOrientation(stored.withScale(1, c.orientation));
        EXPECT_EQ(upright.orientation(), O::Up);
        EXPECT_EQ(upright.size(), c.size);
        EXPECT_EQ(upright.pixelARGB(c.x, c.y), stored.pixelARGB(0, 0));
    }
    // Upright already: the picture itself.
    EXPECT_TRUE(qvt_cropper::fixOrientation(stored).sameBitmap(stored));
}

TEST(CropPipeline, RectangleTableForTheTurnedPhotos) {
    // W × H = 40 × 30 upright (quarter turns: 30 × 40), window (5, 3, 12, 10).
    const gfx::Rect r{5, 3, 12, 10};
    EXPECT_EQ(qvt_cropper::rectInStoredBitmap(r, O::Up, 40, 30), (gfx::Rect{5, 3, 12, 10}));
    EXPECT_EQ(qvt_cropper::rectInStoredBitmap(r, O::Down, 40, 30), (gfx::Rect{23, 17, 12, 10}));
    EXPECT_EQ(qvt_cropper::rectInStoredBitmap(r, O::Left, 30, 40), (gfx::Rect{27, 5, 10, 12}));
    EXPECT_EQ(qvt_cropper::rectInStoredBitmap(r, O::Right, 30, 40), (gfx::Rect{3, 13, 10, 12}));
}

TEST(CropPipeline, PaddingCentresOnWhiteOrBlack) {
    const gfx::Image wide = gfx::Image::filled(40, 20, gfx::Color::fromRGB255(200, 0, 0));
    const gfx::Image white = qvt_cropper::paddedSquare(wide, 1);
    ASSERT_EQ(white.size(), (gfx::Size{40, 40}));
    EXPECT_EQ(white.pixelARGB(20, 5), 0xFFFFFFFFu);
    EXPECT_EQ(white.pixelARGB(20, 20), 0xFFC80000u);
    EXPECT_EQ(white.pixelARGB(20, 35), 0xFFFFFFFFu);
    const gfx::Image black = qvt_cropper::paddedSquare(gfx::Image::filled(10, 30, gfx::Color::white()), 0);
    ASSERT_EQ(black.size(), (gfx::Size{30, 30}));
    EXPECT_EQ(black.pixelARGB(5, 15), 0xFF000000u);
    EXPECT_EQ(black.pixelARGB(15, 15), 0xFFFFFFFFu);
    const gfx::Image square = gfx::Image::filled(8, 8, gfx::Color::white());
    EXPECT_TRUE(qvt_cropper::paddedSquare(square, 1).sameBitmap(square));
}

class CropPipelineLibrary : public CameraFlowTest {};

TEST_F(CropPipelineLibrary, AWindowOf640AtFactor3Gives1920) {
    test::UiDriver d;
    mediatest::writeFile(root / "Big" / "big.jpg",
                         mediatest::jpegWithExif(gfx::Image::filled(1920, 1920, gfx::Color::gray()), 1, ""));
    const auto asset = assetsOf(groupNamed(loadGroups(d), "Big")).front();
    QVTCropRequest request;
    request.originalImage = gfx::Image::filled(640, 640, gfx::Color::gray());
    request.asset = asset;
    request.cropRect = {0, 0, 640, 640};
    const QVTCropResult result = qvt_cropper::run(request);
    EXPECT_EQ(result.image.pixelWidth(), 1920);
    EXPECT_EQ(result.image.pixelHeight(), 1920);
    EXPECT_EQ(result.cropRect, (gfx::Rect{0, 0, 1920, 1920}));
}

TEST_F(CropPipelineLibrary, ScaledSide4000KeepsFullResolution4001FallsBack) {
    test::UiDriver d;
    mediatest::writeFile(root / "Wide" / "w4000.png", gfx::Png::encode(gfx::Image::filled(4000, 20, gfx::Color::gray())));
    mediatest::writeFile(root / "Wide" / "w4001.png", gfx::Png::encode(gfx::Image::filled(4001, 20, gfx::Color::gray())));
    const auto assets = assetsOf(groupNamed(loadGroups(d), "Wide"));
    ASSERT_EQ(assets.size(), 2u);
    QVTCropRequest request;
    request.originalImage = gfx::Image::filled(1, 1, gfx::Color::red());  // factor = the photo's width
    request.cropRect = {0, 0, 1, 1};
    for (const auto& asset : assets) {
        request.asset = asset;
        const QVTCropResult result = qvt_cropper::run(request);
        if (asset->defaultRepresentation().dimensions().width == 4000) {
            EXPECT_EQ(result.cropRect, (gfx::Rect{0, 0, 4000, 4000}));
            EXPECT_EQ(result.image.pixelWidth(), 4000);
        } else {
            EXPECT_EQ(result.cropRect, (gfx::Rect{0, 0, 1, 1}));
            EXPECT_EQ(result.image.pixelWidth(), 1);
            EXPECT_EQ(result.image.colorAt(0, 0), gfx::Color::red());
        }
    }
}

TEST_F(CropPipelineLibrary, APhotoStoredDownIsCutWhereTheUserLookedAndComesOutUpright) {
    test::UiDriver d;
    const auto assets = assetsOf(groupNamed(loadGroups(d), "Camera Roll"));
    media::AssetPtr down;
    for (const auto& a : assets) {
        if (a->defaultRepresentation().orientation() == O::Down) down = a;
    }
    ASSERT_TRUE(down);
    QVTCropRequest request;
    request.asset = down;
    request.originalImage = down->defaultRepresentation().fullScreenImage();
    ASSERT_EQ(request.originalImage.size().width, 750);  // 800 × 600 fitted into 750 × 1334
    // The upper-left quarter as the user saw it: red, then green on its right.
    request.cropRect = {0, 0, 375, 281};
    const QVTCropResult result = qvt_cropper::run(request);
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image.orientation(), O::Up);
    EXPECT_EQ(mediatest::cornersSeen(result.image), "rrrr");
}

TEST_F(CropPipelineLibrary, NoFullResolutionBitmapGivesNoPicture) {
    test::UiDriver d;
    const auto asset = assetsOf(groupNamed(loadGroups(d), "旅行")).front();
    QVTCropRequest request;
    request.asset = asset;
    request.originalImage = asset->defaultRepresentation().fullScreenImage();
    request.cropRect = {0, 0, 375, 375};
    fs::remove(asset->path());
    const QVTCropResult result = qvt_cropper::run(request);
    EXPECT_FALSE(result.image);
}

}  // namespace
}  // namespace camera_flow_test

namespace camera_flow_test {
namespace {

TEST(CropPipelineJpeg, TheWindowDecodedStraightFromTheFileMatchesTheWholeDecodeForEveryOrientation) {
    // A stored 96 × 64 picture with detail in every block, as a baseline JPEG.
    const std::vector<std::uint8_t> jpeg = gfx::Jpeg::encode(coded(96, 64), 0.9);
    gfx::JpegDecodeOptions plain;
    plain.applyExifOrientation = false;
    const gfx::Image whole = gfx::Jpeg::decode(jpeg, plain);
    ASSERT_TRUE(whole);
    const gfx::Rect window{13, 7, 40, 40};  // upright points, away from block edges
    for (int o = 0; o <= 7; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const auto orientation = static_cast<gfx::ImageOrientation>(o);
        const gfx::Image shown = whole.withScale(1, orientation);
        const gfx::Size upright = shown.size();
        const gfx::Rect stored = qvt_cropper::rectInStoredBitmap(window, orientation, upright.width, upright.height);
        const gfx::Image direct = qvt_cropper::decodeUprightCut(jpeg, stored, orientation);
        ASSERT_TRUE(direct);
        EXPECT_EQ(direct.orientation(), gfx::ImageOrientation::Up);
        EXPECT_TRUE(samePixels(direct, shown.fixOrientation().cropped(window)));
    }
}

TEST(CropPipelineJpeg, AWideWindowDecodedInStripsMatchesTheWholeDecode) {
    const std::vector<std::uint8_t> jpeg = gfx::Jpeg::encode(coded(1100, 900), 0.9);
    gfx::JpegDecodeOptions plain;
    plain.applyExifOrientation = false;
    const gfx::Image whole = gfx::Jpeg::decode(jpeg, plain);
    ASSERT_TRUE(whole);
    const gfx::Rect window{37, 21, 860, 860};
    for (auto orientation : {gfx::ImageOrientation::Up, gfx::ImageOrientation::Right, gfx::ImageOrientation::Down,
                             gfx::ImageOrientation::LeftMirrored}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        const gfx::Image shown = whole.withScale(1, orientation);
        const gfx::Rect stored =
            qvt_cropper::rectInStoredBitmap(window, orientation, shown.size().width, shown.size().height);
        const gfx::Image direct = qvt_cropper::decodeUprightCut(jpeg, stored, orientation);
        ASSERT_TRUE(direct);
        EXPECT_TRUE(samePixels(direct, shown.fixOrientation().cropped(window)));
    }
    // Cut short, every strip stops: no picture.
    const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
    EXPECT_FALSE(qvt_cropper::decodeUprightCut(cut, {0, 0, 1100, 900}, gfx::ImageOrientation::Up));
}

TEST(CropPipelineJpeg, BrokenOrForeignDataGivesNoPictureForThePlainPath) {
    std::vector<std::uint8_t> jpeg = gfx::Jpeg::encode(coded(64, 64), 0.9);
    const gfx::Rect all{0, 0, 64, 64};
    EXPECT_TRUE(qvt_cropper::decodeUprightCut(jpeg, all, gfx::ImageOrientation::Up));
    std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    EXPECT_FALSE(qvt_cropper::decodeUprightCut(cut, all, gfx::ImageOrientation::Up));
    const std::vector<std::uint8_t> png = gfx::Png::encode(coded(8, 8));
    EXPECT_FALSE(qvt_cropper::decodeUprightCut(png, all, gfx::ImageOrientation::Up));
    EXPECT_FALSE(qvt_cropper::decodeUprightCut({}, all, gfx::ImageOrientation::Up));
    EXPECT_FALSE(qvt_cropper::decodeUprightCut(jpeg, {100, 100, 10, 10}, gfx::ImageOrientation::Up));  // outside
}

}  // namespace
}  // namespace camera_flow_test
