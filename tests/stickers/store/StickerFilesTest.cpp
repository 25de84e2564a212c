/*
 * Checks the sticker file helpers. DirectoryLocations turns folder kinds into paths under the test
 * data root and creates the folders. ZPImageHandler encodes images into those folders, loads and
 * removes them, and downloads remote pictures into a package's ExpDownload folder. Saves into a
 * package folder return either the path relative to Documents or the kSaveFailed text. The tests
 * cover where files land, how extensions are rewritten, which file names and package ids are
 * refused, concurrent saves from a work queue, and downloads that must leave no file when the
 * reply does not decode as a picture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "stickers/store/DirectoryLocations.h"
#include "stickers/store/ZPImageHandler.h"
#include "StickerTestFiles.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// A 6 by 4 image of one colour keeps encoding quick, and a single pixel read back shows which
// colour was saved last.
gfx::Image solid(const gfx::Color& color) { return gfx::Image::filled(6, 4, color); }

// rfind starting at position 0 can only match at the very start, so this is a prefix test on raw
// bytes, including bytes above 0x7F.
bool startsWith(const std::string& bytes, std::string_view prefix) { return bytes.rfind(prefix, 0) == 0; }

// Each folder path is checked against test::dataRoot(). The support folder must also exist on
// disk, not just be named.
TEST(StickerFilesTest, FoldersAreMadeWhereTheAppLooks) {
    const auto root = test::dataRoot();
    EXPECT_EQ(DirectoryLocations::applicationSupportDirectory(), root / "Library" / "Application Support" / "ZGB/pavo");
    EXPECT_TRUE(fs::is_directory(root / "Library" / "Application Support" / "ZGB" / "pavo"));
    EXPECT_EQ(DirectoryLocations::applicationDocumentsDirectory(), root / "Documents");
    EXPECT_EQ(DirectoryLocations::applicationDataBaseDirectory(), root / "Documents" / "DataBase");

    // Asking again for an existing folder returns it unchanged, files and all.
    auto first = DirectoryLocations::applicationExpDownloadDirectory("7");
    ASSERT_TRUE(first);
    sticker_test::writeFile(*first / "a.png", "x");
    EXPECT_EQ(DirectoryLocations::applicationExpDownloadDirectory("7"), first);
    EXPECT_TRUE(fs::exists(*first / "a.png"));

    // An empty id, "..", or any id with a slash gets no folder and an empty result.
    for (const char* bad : {"", "..", "a/b", "../../x"}) EXPECT_FALSE(DirectoryLocations::applicationExpDownloadDirectory(bad));
}

// Documents in the System domain has no path, so the call returns nothing and fills error. That
// error has domain "DirectoryLocationDomain", code 0, a fixed description, and the two enum values
// as they were passed.
TEST(StickerFilesTest, AFolderKindWithoutAPathReportsWhy) {
    std::optional<base::Error> error;
    EXPECT_FALSE(DirectoryLocations::findOrCreateDirectory(DirectoryLocations::SearchPathDirectory::Documents,
                                                           DirectoryLocations::SearchPathDomain::System, std::nullopt, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "DirectoryLocationDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "No path found for directory in domain.");
    EXPECT_EQ(error->userInfo()["NSSearchPathDirectory"], 9);
    EXPECT_EQ(error->userInfo()["NSSearchPathDomainMask"], 8);

    auto found = DirectoryLocations::findOrCreateDirectory(DirectoryLocations::SearchPathDirectory::Caches,
                                                           DirectoryLocations::SearchPathDomain::User, "a/b", &error);
    EXPECT_EQ(found, test::dataRoot() / "Library" / "Caches" / "a/b");
    // error still held the first failure before this call, so an empty error here shows that a
    // successful call clears the out-parameter.
    EXPECT_FALSE(error);
}

// A case with picture set to false passes an empty gfx::Image. In these cases only png, jpg and
// jpeg names are accepted, in any letter case. The extension is written lower-case, with jpeg
// becoming jpg. Only the all-digit package ids "7" and "12" get through.
TEST(StickerFilesTest, SavingIntoThePackageFolderFollowsTheFileNameRules) {
    struct Case {
        const char* fileName;
        const char* packageId;
        bool picture;
        const char* expected;  // the returned location
        const char* magic;     // how the written file starts, when one is
    };
    const Case cases[] = {
        {"a.png", "7", true, "ExpDownload/7/a.png", "\x89PNG"},
        {"b.JPEG", "7", true, "ExpDownload/7/b.jpg", "\xFF\xD8"},
        {"c.Jpg", "7", true, "ExpDownload/7/c.jpg", "\xFF\xD8"},
        {"d.PNG", "12", true, "ExpDownload/12/d.png", "\x89PNG"},
        {"e.gif", "7", true, "save_failed", nullptr},
        {"f.png", "7", false, "save_failed", nullptr},
        {"../g.png", "7", true, "save_failed", nullptr},
        {"h/i.png", "7", true, "save_failed", nullptr},
        {".png", "7", true, "save_failed", nullptr},
        {"noext", "7", true, "save_failed", nullptr},
        {"j.png", "../7", true, "save_failed", nullptr},
        {"k.png", "7a", true, "save_failed", nullptr},
        {"l.png", "", true, "save_failed", nullptr},
        {"m.png", "-1", true, "save_failed", nullptr},
    };
    // When a case gives a magic, the written file is read back and its opening bytes compared,
    // which shows the encoder matches the rewritten extension. For example, "b.JPEG" returns
    // "ExpDownload/7/b.jpg", and that file starts with the second magic.
    for (const auto& c : cases) {
        const auto image = c.picture ? solid(gfx::Color::red()) : gfx::Image();
        EXPECT_EQ(ZPImageHandler::saveImageToExpDownloadDirectory(image, c.fileName, c.packageId), c.expected) << c.fileName;
        if (c.magic) {
            auto bytes = base::FileManager::readFile(base::Paths::documents() / c.expected);
            ASSERT_TRUE(bytes) << c.fileName;
            EXPECT_TRUE(startsWith(*bytes, c.magic)) << c.fileName;
        }
    }
    EXPECT_EQ(std::string(ZPImageHandler::kSaveFailed), "save_failed");
    // Only the four good files were written, and nothing outside ExpDownload.
    size_t files = 0;
    // The four accepted cases are a, b and c in package 7 and d in package 12. A count of exactly
    // four also shows that no refused case left a file anywhere under Documents.
    for (const auto& entry : fs::recursive_directory_iterator(base::Paths::documents())) files += entry.is_regular_file();
    EXPECT_EQ(files, 4u);
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "g.png"));
}

// Red is saved first and blue second under the same name, so the file is replaced rather than
// kept.
TEST(StickerFilesTest, SavingAgainReplacesThePicture) {
    ASSERT_EQ(ZPImageHandler::saveImageToExpDownloadDirectory(solid(gfx::Color::red()), "a.png", "7"), "ExpDownload/7/a.png");
    ASSERT_EQ(ZPImageHandler::saveImageToExpDownloadDirectory(solid(gfx::Color::blue()), "a.png", "7"), "ExpDownload/7/a.png");
    auto image = gfx::Image::fromFile(base::Paths::documents() / "ExpDownload/7/a.png");
    ASSERT_FALSE(image.isNull());
    // In ARGB order, 0xFF0000FF is alpha FF, red 00, green 00, blue FF: the second save's colour.
    EXPECT_EQ(image.pixelARGB(0, 0), 0xFF0000FFu);
}

// Eight saves run on one concurrent queue. Ids alternate between "0" and "1", so four saves race
// to create each package folder. Each task writes only its own element of results, so no two tasks
// touch the same string.
TEST(StickerFilesTest, WorkQueuesSaveSideBySide) {
    // The shop's picture download saves from its own queue while others do the same.
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        queue->async([&results, i] {
            results[i] = ZPImageHandler::saveImageToExpDownloadDirectory(solid(gfx::Color::red()),
                                                                         "p" + std::to_string(i) + ".png", std::to_string(i % 2));
        });
    }
    // The checks below rely on runUntilIdle returning only after every queued save has finished.
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], "ExpDownload/" + std::to_string(i % 2) + "/p" + std::to_string(i) + ".png");
        EXPECT_FALSE(gfx::Image::fromFile(base::Paths::documents() / results[i]).isNull());
    }
}

// saveImage takes the name, the type and the folder separately. A missing folder or a refused name
// or type makes it return false.
TEST(StickerFilesTest, SavedPicturesLoadByTheirWrittenName) {
    auto folder = DirectoryLocations::applicationSupportDirectory();
    EXPECT_TRUE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "splash", "png", folder));
    EXPECT_FALSE(ZPImageHandler::loadImage("splash", "png", folder).isNull());

    // "jpeg" is written as .jpg, and loading uses the type as given.
    EXPECT_TRUE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "s", "jpeg", folder));
    // The "jpeg" save wrote s.jpg, and loading joins name and type exactly as given. So "jpeg"
    // finds nothing until the test copies the bytes to s.jpeg by hand.
    EXPECT_FALSE(ZPImageHandler::loadImage("s", "jpg", folder).isNull());
    EXPECT_TRUE(ZPImageHandler::loadImage("s", "jpeg", folder).isNull());
    sticker_test::writeFile(*folder / "s.jpeg", base::FileManager::readFile(*folder / "s.jpg").value());
    EXPECT_FALSE(ZPImageHandler::loadImage("s", "jpeg", folder).isNull());

    // Four refusals: a gif type, no folder at all, a name that climbs out with "..", and a folder
    // that does not exist. The last shows saveImage does not create the folder.
    EXPECT_FALSE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "t", "gif", folder));
    EXPECT_FALSE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "t", "png", std::nullopt));
    EXPECT_FALSE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "../t", "png", folder));
    EXPECT_FALSE(ZPImageHandler::saveImage(solid(gfx::Color::green()), "t", "png", test::tempDir() / "missing"));

    sticker_test::writeFile(*folder / "text.png", "not a picture");
    // Each load yields a null image: text that does not decode, an absent file, a name leaving the
    // folder, and a type that is not an image type.
    for (auto [name, type] : {std::pair{"text", "png"}, {"missing", "png"}, {"../splash", "png"}, {"splash", "txt"}}) {
        EXPECT_TRUE(ZPImageHandler::loadImage(name, type, folder).isNull()) << name << "." << type;
    }

    // The file name here already carries its extension. removeImage returns true only when it
    // actually deleted a file, so the second call and ".." both give false.
    EXPECT_TRUE(ZPImageHandler::saveImageToAppSupportDirectory(solid(gfx::Color::red()), "other.png"));
    EXPECT_TRUE(fs::exists(*folder / "other.png"));
    EXPECT_TRUE(ZPImageHandler::removeImage("other.png", folder));
    EXPECT_FALSE(fs::exists(*folder / "other.png"));
    EXPECT_FALSE(ZPImageHandler::removeImage("other.png", folder));
    EXPECT_FALSE(ZPImageHandler::removeImage("..", folder));
}

// A PNG whose header claims a picture far beyond the decoder's pixel limit.
std::string oversizedPng() {
    // Starts from a valid encoded PNG, so every chunk but IHDR stays well formed.
    auto bytes = solid(gfx::Color::red()).pngData();
    std::string png(bytes.begin(), bytes.end());
    // IHDR starts at byte 8: length, "IHDR", width, height, ... then its CRC.
    auto put32 = [&](size_t at, uint32_t v) {
        // Writes v most significant byte first, the big-endian order PNG uses for all integers.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // Width sits at byte 16 and height at byte 20: after the 8-byte signature, IHDR's 4-byte
    // length and 4-byte type. 30000 × 30000 is 900,000,000 pixels.
    put32(16, 30000);
    put32(20, 30000);
    // Recomputes the standard CRC-32 (reflected polynomial 0xEDB88320, starting from all ones)
    // over bytes 12 to 28. That span is the 4-byte chunk type plus the 13 IHDR data bytes, which
    // is what the PNG checksum covers. With a valid checksum, only the claimed size can make the
    // decoder refuse the picture.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(png[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only when the shifted-out bit was 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The CRC follows the 13 data bytes at 8 + 4 + 4 + 13 = 29 and is stored inverted, as CRC-32
    // requires.
    put32(29, crc ^ 0xFFFFFFFFu);
    return png;
}

// Four replies: a real PNG, HTML text, the oversized PNG, and a 404 with an empty body. Only the
// first may be saved. The others must end with kSaveFailed and no file, whichever callback reports
// them.
TEST(StickerFilesTest, DownloadedPicturesAreSavedOnlyWhenTheyArePictures) {
    test::FakeService service;
    service.replyAt("/pictures/good.png", test::FakeReply::text(sticker_test::pngBytes(5, gfx::Color::red()), "image/png"));
    service.replyAt("/pictures/text.png", test::FakeReply::text("<html>nope</html>"));
    service.replyAt("/pictures/huge.png", test::FakeReply::text(oversizedPng(), "image/png"));
    service.replyAt("/pictures/gone.png", test::FakeReply::text("", "image/png", 404));

    struct Outcome {
        bool done = false;
        bool ok = false;
        std::string location;
    };
    // out lives in fetch's own frame. runUntil keeps fetch from returning until one of the two
    // callbacks has filled it.
    auto fetch = [&](const std::string& path) {
        Outcome out;
        ZPImageHandler::downLoadExpImageWithImageURL(
            service.url(path), "7",
            [&](const gfx::Image& image, const std::string& location) {
                out = {true, !image.isNull(), location};
            },
            [&] { out = {true, false, ZPImageHandler::kSaveFailed}; });
        // The success callback counts as ok only for a non-null image. The failure callback stores
        // kSaveFailed itself.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.done; }));
        return out;
    };
    auto good = fetch("/pictures/good.png");
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.location, "ExpDownload/7/good.png");
    for (const char* bad : {"/pictures/text.png", "/pictures/huge.png", "/pictures/gone.png"}) {
        auto out = fetch(bad);
        EXPECT_FALSE(out.ok) << bad;
        EXPECT_EQ(out.location, "save_failed") << bad;
        // lastPathComponent turns "/pictures/text.png" into "text.png", so this looks for a file
        // of the same name in package 7's folder.
        EXPECT_FALSE(fs::exists(base::Paths::documents() / "ExpDownload/7" / base::lastPathComponent(bad))) << bad;
    }
}

}  // namespace
