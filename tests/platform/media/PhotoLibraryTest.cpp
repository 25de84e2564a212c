/*
 * Tests the photo library over a generated folder tree. SetUp writes pictures and decoys under a
 * temporary root and points the libraryFolder and albumFolder settings at it. Each test then lists
 * albums and assets through AssetsLibrary and checks what comes back. The helpers groups, group,
 * assetsOf and lookUp wrap the asynchronous calls: they drive the main run loop until the end mark
 * or answer arrives, and check on the way which thread delivered it. The tests cover order, dates,
 * image sizes and orientation, byte ranges, stable identifiers, URL look-up, names that look like
 * paths, authorization and broken files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "platform/base/Date.h"
#include "platform/base/Paths.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Png.h"
#include "platform/media/PhotoLibrary.h"
#include "support/TestEnv.h"
#include "MediaTestPictures.h"

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

// Turns a local date-time text into the double that the assertions compare with asset dates and
// file times; every text used here parses, so the result is dereferenced directly.
double localDate(const char* text) { return *base::Date::parse(text); }

// Stored pixels that show `upright` when turned with orientation Right (EXIF 6).
gfx::Image storedForRight(const gfx::Image& upright) {
    // Tagging the upright bitmap Left and baking that in turns it the other way, so a reader
    // applying EXIF 6 turns it back: an upright 600×800 is stored as 800×600, as the IMG_A case
    // expects.
    return gfx::Image(upright.bitmap(), 1.0, gfx::ImageOrientation::Left).fixOrientation();
}

// A library of generated pictures, "Camera Roll" its saved-photos album:
//   Camera Roll/IMG_A.JPG   stored 800×600, EXIF orientation 6, taken 2020-01-02 10:00
//   Camera Roll/IMG_B.jpg   1600×800, no EXIF, file time 2021-06-01
//   Camera Roll/c.png       30×30 with transparency, file time 2019-01-01
//   Camera Roll/ notes.txt, fake.jpg (text), .hidden.jpg, link.jpg (link)  — not assets
//   Empty/                  no pictures
//   Trips/d.jpg             100×50, EXIF date 2022-05-05 12:00
//   Trips/2019/e.jpg        40×40, file time 2018-03-03
class PhotoLibraryTest : public ::testing::Test {
protected:
    // Writes every fixture before each test; the two settings make root the library and Camera
    // Roll its saved-photos album.
    void SetUp() override {
        root = test::tempDir() / "Pictures";
        base::Settings::shared().setString("libraryFolder", root.string());
        base::Settings::shared().setString("albumFolder", (root / "Camera Roll").string());
        const fs::path roll = root / "Camera Roll";
        // IMG_A keeps the file time it was written with, so its asset date can only come from the
        // EXIF tag.
        writeFile(roll / "IMG_A.JPG", jpegWithExif(storedForRight(quadrants(600, 800)), 6, "2020:01:02 10:00:00"));
        writeFile(roll / "IMG_B.jpg", jpegWithExif(quadrants(1600, 800), 0, ""));
        // File times are set on files without an EXIF date, so their asset dates are known in
        // advance.
        setFileTime(roll / "IMG_B.jpg", localDate("2021-06-01 00:00:00"));
        writeFile(roll / "c.png", gfx::Png::encode(quadrants(30, 30, 0x80)));
        setFileTime(roll / "c.png", localDate("2019-01-01 00:00:00"));
        writeText(roll / "notes.txt", "not a picture");
        // fake.jpg has a picture extension but text content, so the library must look at the bytes
        // and not only the name.
        writeText(roll / "fake.jpg", "not a picture either");
        writeFile(roll / ".hidden.jpg", jpegWithExif(quadrants(8, 8), 0, ""));
        writeFile(test::tempDir() / "outside.jpg", jpegWithExif(quadrants(8, 8), 0, ""));
        // link.jpg points outside the root; it must not be listed as an asset.
        fs::create_symlink(test::tempDir() / "outside.jpg", roll / "link.jpg");
        fs::create_directories(root / "Empty");
        // d.jpg sits in Trips and e.jpg one level down, so Trips/2019 is an album of its own and
        // Trips counts only d.jpg.
        writeFile(root / "Trips" / "d.jpg", jpegWithExif(quadrants(100, 50), 1, "2022:05:05 12:00:00"));
        writeFile(root / "Trips" / "2019" / "e.jpg", jpegWithExif(quadrants(40, 40), 0, ""));
        setFileTime(root / "Trips" / "2019" / "e.jpg", localDate("2018-03-03 00:00:00"));
    }

    // Every album of the types, in delivery order; checks the delivery contract on the way.
    std::vector<media::AssetsGroupPtr> groups(media::AssetsGroupType types = media::kAssetsGroupAll) {
        std::vector<media::AssetsGroupPtr> out;
        bool ended = false, offMain = false;
        media::AssetsLibrary library;
        library.enumerateGroupsWithTypes(
            types,
            [&](const media::AssetsGroupPtr& group, bool*) {
                // A delivery off the main thread is remembered here and fails the test once the
                // loop has run.
                offMain |= !base::RunLoop::isMainThread();
                EXPECT_FALSE(ended) << "nothing after the end mark";
                // A null group is the end mark; anything delivered after it fails the EXPECT
                // above.
                if (group) out.push_back(group);
                else ended = true;
            },
            [](const media::Error& error) { ADD_FAILURE() << error.description; });
        // Checked before the loop turns: the enumeration must not call back within the call.
        EXPECT_TRUE(out.empty()) << "albums arrive in a later turn, not inside the call";
        // Spins the main loop until the end mark arrives; runUntil returning false means it never
        // came.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return ended; }));
        EXPECT_FALSE(offMain);
        return out;
    }

    // Lists every album afresh and returns the first with that name, or null after recording a
    // failure.
    media::AssetsGroupPtr group(const std::string& name) {
        for (auto& g : groups()) {
            if (g->name() == name) return g;
        }
        ADD_FAILURE() << "no album " << name;
        return nullptr;
    }

    // name → asset, over the album.
    std::map<std::string, media::AssetPtr> assetsOf(const media::AssetsGroupPtr& album) {
        std::map<std::string, media::AssetPtr> out;
        // Filenames key the map, so names must be unique within an album; the null end mark is
        // skipped, and the tests rely on the map being filled by the time the call returns.
        album->enumerateAssetsUsingBlock([&](const media::AssetPtr& asset, std::size_t, bool*) {
            if (asset) out[asset->defaultRepresentation().filename()] = asset;
        });
        return out;
    }

    // Looks up the URL through a new AssetsLibrary and waits on the main loop; the flags are
    // atomic because the result block runs on another thread, and a failure leaves found null.
    media::AssetPtr lookUp(const std::string& url) {
        std::atomic<bool> done{false}, onMain{false};
        media::AssetPtr found;
        media::AssetsLibrary fresh;
        fresh.assetForURL(
            url,
            [&](const media::AssetPtr& asset) {
                onMain = base::RunLoop::isMainThread();
                found = asset;
                done = true;
            },
            [&](const media::Error&) { done = true; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }));
        EXPECT_FALSE(onMain.load()) << "look-up results come off the main thread";
        return found;
    }

    fs::path root;
};

TEST_F(PhotoLibraryTest, ListsAlbumsWithTheSavedPhotosAlbumFirst) {
    struct Expected {
        std::string name;
        media::AssetsGroupType type;
        std::size_t count;
    };
    const std::vector<Expected> expected = {
        {"Camera Roll", media::kAssetsGroupSavedPhotos, 3},
        {"Empty", media::kAssetsGroupAlbum, 0},
        {"Trips", media::kAssetsGroupAlbum, 1},
        {"Trips/2019", media::kAssetsGroupAlbum, 1},
    };
    // Camera Roll counts three because notes.txt, fake.jpg, .hidden.jpg and link.jpg are not
    // assets; Trips counts one because e.jpg belongs to Trips/2019.
    const auto all = groups();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(all[i]->name(), expected[i].name);
        EXPECT_EQ(all[i]->type(), expected[i].type);
        // Each album is counted under AllPhotos and then under AllVideos, where every count is
        // zero since no fixture is a video; a poster image exists just when the album holds a
        // photo.
        all[i]->setAssetsFilter(media::AssetsFilter::AllPhotos);
        EXPECT_EQ(all[i]->numberOfAssets(), expected[i].count);
        EXPECT_EQ(static_cast<bool>(all[i]->posterImage()), expected[i].count > 0);
        all[i]->setAssetsFilter(media::AssetsFilter::AllVideos);
        EXPECT_EQ(all[i]->numberOfAssets(), 0u);
    }

    // Asking for saved photos alone gives one album, the same one that heads the full list,
    // compared by persistent ID.
    const auto saved = groups(media::kAssetsGroupSavedPhotos);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->persistentID(), all[0]->persistentID());
}

TEST_F(PhotoLibraryTest, AssetsComeNewestFirstInReverseWithDatesFromExifOrFileTime) {
    auto roll = group("Camera Roll");
    ASSERT_TRUE(roll);
    std::vector<std::pair<std::string, double>> seen;
    std::size_t endIndex = 0;
    // Reverse gives newest first: IMG_B by its file time, then IMG_A by its EXIF date (its file
    // time is the run's own and would be newest), then c.png.
    roll->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                     [&](const media::AssetPtr& asset, std::size_t index, bool*) {
                                         // The end mark comes as a null asset with index
                                         // kNotFound; it is recorded apart from the list.
                                         if (!asset) return void(endIndex = index);
                                         seen.emplace_back(asset->defaultRepresentation().filename(), asset->date());
                                     });
    const std::vector<std::pair<std::string, double>> expected = {
        {"IMG_B.jpg", localDate("2021-06-01 00:00:00")},
        {"IMG_A.JPG", localDate("2020-01-02 10:00:00")},
        {"c.png", localDate("2019-01-01 00:00:00")},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(endIndex, media::kNotFound);

    // The newest alone: the last index, in reverse; a stop ends without an end mark.
    std::vector<std::string> newest;
    // With three assets, index 2 is the newest and 99 lies past the end; setting stop on the first
    // call ends the walk, so neither "end" nor another asset is recorded.
    roll->enumerateAssetsAtIndexes({roll->numberOfAssets() - 1, 99}, media::EnumerationOptions::Reverse,
                                   [&](const media::AssetPtr& asset, std::size_t, bool* stop) {
                                       newest.push_back(asset ? asset->defaultRepresentation().filename() : "end");
                                       *stop = true;
                                   });
    EXPECT_EQ(newest, std::vector<std::string>{"IMG_B.jpg"});
}

TEST_F(PhotoLibraryTest, PicturesOfAnAssetAreSizedAndTurnedRight) {
    struct Case {
        std::string album, file;
        int storedW, storedH;
        gfx::ImageOrientation orientation;
        gfx::Size dimensions, aspect, fullScreen;
    };
    // Aspect thumbnails fit the longest side into 256: 600×800 gives 256×600/800 = 192 by 256, and
    // 1600×800 gives 256×128, while smaller pictures keep their size. Full-screen images fit
    // 750×1334 without enlarging: 1600×800 scaled by 750/1600 is 750×375.
    const std::vector<Case> cases = {
        // A quarter-turned phone photo: upright 600×800.
        {"Camera Roll", "IMG_A.JPG", 800, 600, gfx::ImageOrientation::Right, {600, 800}, {192, 256}, {600, 800}},
        // Wider than the screen (750×1334 pixels): fitted, never enlarged.
        {"Camera Roll", "IMG_B.jpg", 1600, 800, gfx::ImageOrientation::Up, {1600, 800}, {256, 128}, {750, 375}},
        {"Camera Roll", "c.png", 30, 30, gfx::ImageOrientation::Up, {30, 30}, {30, 30}, {30, 30}},
        {"Trips", "d.jpg", 100, 50, gfx::ImageOrientation::Up, {100, 50}, {100, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case lists its album afresh; a missing file gives a null asset, and the ASSERT
        // below ends the test.
        auto asset = assetsOf(group(c.album))[c.file];
        ASSERT_TRUE(asset);
        const media::AssetRepresentation& rep = asset->defaultRepresentation();

        // The full-resolution image holds the stored pixels: IMG_A comes back 800×600 marked Up,
        // while the representation reports Right and the upright dimensions 600×800.
        const gfx::Image full = rep.fullResolutionImage();
        EXPECT_EQ(full.pixelWidth(), c.storedW);
        EXPECT_EQ(full.pixelHeight(), c.storedH);
        EXPECT_EQ(full.orientation(), gfx::ImageOrientation::Up) << "stored pixels, turned by the caller";
        EXPECT_EQ(rep.orientation(), c.orientation);
        EXPECT_EQ(rep.scale(), 1.0);
        EXPECT_EQ(rep.dimensions(), c.dimensions);
        EXPECT_EQ(rep.size(), static_cast<std::int64_t>(fs::file_size(asset->path())));

        const gfx::Image thumb = asset->thumbnail();
        // The square thumbnail has kThumbnailPixels on each side whatever the picture's shape.
        EXPECT_EQ(thumb.size(), (gfx::Size{media::kThumbnailPixels, media::kThumbnailPixels}));
        EXPECT_EQ(asset->aspectRatioThumbnail().size(), c.aspect);
        const gfx::Image screen = rep.fullScreenImage();
        EXPECT_EQ(screen.size(), c.fullScreen);
        EXPECT_EQ(screen.orientation(), gfx::ImageOrientation::Up);

        // Every picture is seen upright: red top-left, yellow bottom-right.
        if (c.file != "c.png") {
            // The caller turns the full image by applying the representation's scale and
            // orientation; the other images arrive already upright.
            EXPECT_EQ(cornersSeen(full.withScale(rep.scale(), rep.orientation())), "rgby");
            EXPECT_EQ(cornersSeen(screen), "rgby");
            EXPECT_EQ(cornersSeen(asset->aspectRatioThumbnail()), "rgby");
            EXPECT_EQ(cornersSeen(thumb), "rgby");
        }
        // A second thumbnail call must return the very same bitmap, not a fresh decode.
        EXPECT_TRUE(thumb.sameBitmap(asset->thumbnail())) << "thumbnails come from the cache";
    }
}

TEST_F(PhotoLibraryTest, AScaledDecodeWithinOnePercentIsKeptWhereAViewScalesIt) {
    // 3008 x 1504 fitted to the 750 x 1334 screen is 750 x 375; its quarter-scale decode is
    // 752 x 376, close enough to keep as it is. The square thumbnail, whose cell needs its
    // exact size, is still made 150 x 150; the aspect one (its decode 376 x 188) still scaled.
    writeFile(root / "Wide" / "p.jpg", jpegWithExif(quadrants(3008, 1504), 0, ""));
    auto asset = assetsOf(group("Wide"))["p.jpg"];
    ASSERT_TRUE(asset);
    const gfx::Image screen = asset->defaultRepresentation().fullScreenImage();
    // 752×376 is the 3008×1504 decode at a quarter; it exceeds the 750×375 fit by under one
    // percent (752/750 ≈ 1.003), so it is kept as is with scale 1.
    EXPECT_EQ(screen.pixelWidth(), 752);
    EXPECT_EQ(screen.pixelHeight(), 376);
    EXPECT_EQ(screen.scale(), 1.0);
    EXPECT_EQ(cornersSeen(screen), "rgby");
    EXPECT_EQ(asset->thumbnail().size(), (gfx::Size{150, 150}));
    EXPECT_EQ(cornersSeen(asset->thumbnail()), "rgby");
    // The aspect thumbnail's 376×188 decode is far from 256×128, so it is still scaled down.
    EXPECT_EQ(asset->aspectRatioThumbnail().size(), (gfx::Size{256, 128}));
}

TEST_F(PhotoLibraryTest, BytesByRangeAreReadWithinTheFile) {
    auto asset = assetsOf(group("Camera Roll"))["c.png"];
    ASSERT_TRUE(asset);
    const std::vector<std::uint8_t> file = readFile(asset->path());
    const auto size = static_cast<std::int64_t>(file.size());
    struct Case {
        std::int64_t offset;
        std::size_t length;
        std::size_t expectedBytes;
        bool error;
    };
    // expectedBytes is the length clipped at the end of the file. An offset equal to the size
    // reads nothing without error; one past it, or a negative offset, is an error.
    const std::vector<Case> cases = {
        {0, 8, 8, false},
        {size - 4, 100, 4, false},                   // cut at the end
        {0, std::size_t(1) << 40, file.size(), false},  // a huge request gets the file, not a huge buffer
        {size, 10, 0, false},
        {size + 1, 1, 0, true},
        {-1, 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        media::Error error;
        const auto bytes = asset->defaultRepresentation().getBytes(c.offset, c.length, &error);
        EXPECT_EQ(bytes.size(), c.expectedBytes);
        EXPECT_EQ(error.code != 0, c.error);
        // Returned bytes must match the file from the same offset.
        if (!bytes.empty()) {
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + c.offset));
        }
    }
}

TEST_F(PhotoLibraryTest, IdsAreStableAcrossLibrariesAndFollowTheRelativePath) {
    auto first = assetsOf(group("Trips"))["d.jpg"];
    const std::string albumId = group("Trips")->persistentID();
    // Clears the caches and id index, so equal ids below show they are worked out again the same
    // way from the same file.
    base::runResetHooks();  // a new run: no cached headers, thumbnails or id index
    auto second = assetsOf(group("Trips"))["d.jpg"];
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->identifier(), second->identifier());
    EXPECT_EQ(first->description(), second->description());
    EXPECT_EQ(group("Trips")->persistentID(), albumId);
    EXPECT_EQ(first->identifier().size(), 16u);
    // The URL carries the 16-character identifier and the upper-case extension JPG, even for a
    // file named d.jpg.
    EXPECT_EQ(first->assetURL(), "assets-library://asset/asset.JPG?id=" + first->identifier() + "&ext=JPG");

    // Moved to another album: another picture as far as the library knows.
    fs::rename(root / "Trips" / "d.jpg", root / "Empty" / "d.jpg");
    auto moved = assetsOf(group("Empty"))["d.jpg"];
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->identifier(), first->identifier());
}

TEST_F(PhotoLibraryTest, LookUpByUrlFindsTheAssetOffTheMainThread) {
    auto original = assetsOf(group("Trips/2019"))["e.jpg"];
    ASSERT_TRUE(original);
    // With the id index cleared, the look-up must find e.jpg, in a subfolder album, by walking the
    // folders.
    base::runResetHooks();  // the fresh library finds it by walking the folders
    auto found = lookUp(original->assetURL());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->identifier(), original->identifier());
    EXPECT_EQ(found->path(), original->path());
    // The found asset must read the same bytes as the original's file.
    EXPECT_EQ(found->defaultRepresentation().getBytes(0, media::kMaxRangeBytes), readFile(original->path()));
}

TEST_F(PhotoLibraryTest, NamesFromUrlsAndFilesAreNeverUsedAsPaths) {
    // Pictures named like paths: the one outside the library is never reached.
    writeFile(root / "Trips" / "a\\..\\b.jpg", jpegWithExif(quadrants(8, 8), 0, ""));
    // Plain and percent-encoded traversal ids, ids of the right length that match nothing, a file
    // URL and an empty string must each find nothing.
    for (const std::string& url : {
             std::string("assets-library://asset/asset.JPG?id=../outside.jpg&ext=JPG"),
             std::string("assets-library://asset/asset.JPG?id=..%2F..%2Foutside.jpg&ext=JPG"),
             std::string("assets-library://asset/asset.JPG?id=" + std::string(16, 'z') + "&ext=JPG"),
             std::string("assets-library://asset/asset.JPG?id=0000000000000000&ext=JPG"),
             std::string("file:///etc/passwd"),
             std::string(""),
         }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(lookUp(url));
    }
    for (const auto& album : groups()) {
        for (const auto& [name, asset] : assetsOf(album)) {
            // Every listed name is a plain file name, and link.jpg, which points outside the root,
            // never appears.
            EXPECT_TRUE(base::isPlainFileName(name)) << name;
            EXPECT_EQ(name.find('\\'), std::string::npos) << name;
            EXPECT_NE(name, "link.jpg");
        }
    }
}

TEST_F(PhotoLibraryTest, AccessWithoutPermissionFailsThroughTheFailureBlock) {
    struct Case {
        media::AuthorizationStatus status;
        media::AuthorizationStatus promptAnswer;
        bool listed;
        int errorCode;
    };
    using S = media::AuthorizationStatus;
    // NotDetermined asks the prompt and takes its answer; Denied and Restricted fail without
    // asking, each with its own error code.
    const std::vector<Case> cases = {
        {S::Authorized, S::Authorized, true, 0},
        {S::NotDetermined, S::Authorized, true, 0},
        {S::NotDetermined, S::Denied, false, media::kErrorAccessUserDenied},
        {S::Denied, S::Authorized, false, media::kErrorAccessUserDenied},
        {S::Restricted, S::Authorized, false, media::kErrorAccessRestricted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        media::AssetsLibrary::setAuthorizationStatus(c.status);
        media::AssetsLibrary::setAuthorizationPromptAnswerForTesting(c.promptAnswer);
        bool ended = false, failedOnMain = false;
        int code = 0;
        // The library is a temporary destroyed before the loop turns, yet a permitted listing
        // still reaches its end mark.
        media::AssetsLibrary().enumerateGroupsWithTypes(
            media::kAssetsGroupAll, [&](const media::AssetsGroupPtr& g, bool*) { ended |= !g; },
            [&](const media::Error& e) {
                failedOnMain = base::RunLoop::isMainThread();
                code = e.code;
            });
        // runUntilIdle rather than runUntil, because on failure no end mark ever comes.
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(ended, c.listed);
        EXPECT_EQ(code, c.errorCode);
        if (code) {
            EXPECT_TRUE(failedOnMain);
        }
        // After every case the status is settled, whether or not the prompt was shown.
        EXPECT_NE(media::AssetsLibrary::authorizationStatus(), S::NotDetermined) << "the prompt was answered";
    }

    // A look-up without access still answers once, so a caller waiting for it goes on.
    std::atomic<int> answers{0};
    // With the status left Restricted by the last case and no failure block, the result block
    // still runs once with a null asset; 100 would mean an asset was found, 2 a second call.
    media::AssetsLibrary().assetForURL(
        "assets-library://asset/asset.JPG?id=0000000000000000&ext=JPG",
        [&](const media::AssetPtr& asset) { answers += asset ? 100 : 1; }, nullptr);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.load(), 1);

    // Reset to NotDetermined, the request asks the prompt, whose answer is still Authorized from
    // the cases above, and delivers it on the main thread in a later turn.
    media::AssetsLibrary::setAuthorizationStatus(S::NotDetermined);
    std::optional<S> answer;
    media::AssetsLibrary::requestAuthorization([&](S status) {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        answer = status;
    });
    EXPECT_FALSE(answer);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer, S::Authorized);
}

TEST_F(PhotoLibraryTest, BrokenAndHugePicturesGiveNoImage) {
    // Cut short after the header, and a header claiming 60000 × 60000 pixels.
    std::vector<std::uint8_t> truncated = jpegWithExif(quadrants(64, 64), 0, "");
    // Half the bytes: the header survives but the image data is cut.
    truncated.resize(truncated.size() / 2);
    writeFile(root / "Empty" / "truncated.jpg", truncated);
    std::vector<std::uint8_t> huge = jpegWithExif(quadrants(16, 16), 0, "");
    // Finds the first baseline start-of-frame marker (FF C0) and overwrites the height and width
    // fields that follow its length and precision bytes, so the header claims a far larger size
    // than the 16×16 data.
    for (std::size_t i = 2; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
            break;
        }
    }
    writeFile(root / "Empty" / "huge.jpg", huge);

    auto assets = assetsOf(group("Empty"));
    // Both broken files are still listed as assets, though no image of any kind is made from them.
    ASSERT_EQ(assets.size(), 2u);
    for (const auto& [name, asset] : assets) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(asset->thumbnail());
        EXPECT_FALSE(asset->aspectRatioThumbnail());
        EXPECT_FALSE(asset->defaultRepresentation().fullResolutionImage());
        EXPECT_FALSE(asset->defaultRepresentation().fullScreenImage());
    }
    // Dimensions come from the header alone, so the claimed size is reported even though no image
    // exists.
    EXPECT_EQ(assets["huge.jpg"]->defaultRepresentation().dimensions(), (gfx::Size{60000, 60000}));
}

}  // namespace
