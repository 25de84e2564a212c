#include <gtest/gtest.h>

#include <atomic>

#include <nlohmann/json.hpp>

#include "MediaTestPictures.h"
#include "platform/base/FileManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/media/PhotoLibrary.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

class SavedPhotosAlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        album = test::tempDir() / "Pictures" / "Camera Roll";
        base::Settings::shared().setString("libraryFolder", (test::tempDir() / "Pictures").string());
        base::NotificationCenter::defaultCenter().setRecording(true);
    }

    struct Outcome {
        bool called = false;
        bool onMain = false;
        std::string url;
        std::optional<media::Error> error;
    };

    media::AssetsLibrary::WriteCompletion recorder(Outcome& outcome) {
        return [&outcome](const std::string& url, const std::optional<media::Error>& error) {
            outcome.called = true;
            outcome.onMain = base::RunLoop::isMainThread();
            outcome.url = url;
            outcome.error = error;
        };
    }

    // Visible files (an interrupted write may leave its hidden temporary file).
    std::vector<std::string> albumFiles() {
        std::vector<std::string> out;
        for (auto& name : base::FileManager::contentsOfDirectory(album)) {
            if (name[0] != '.') out.push_back(name);
        }
        return out;
    }

    int changeNotifications() {
        int n = 0;
        for (const auto& note : base::NotificationCenter::defaultCenter().recorded()) {
            n += note.name == media::kAssetsLibraryChangedNotification;
        }
        return n;
    }

    fs::path album;
};

TEST_F(SavedPhotosAlbumTest, SavedPicturesLandInTheAlbumAndAreReported) {
    media::AssetsLibrary library;
    Outcome opaque, transparent, data;
    const std::vector<std::uint8_t> jpeg = jpegWithExif(quadrants(20, 10), 0, "");
    library.writeImageToSavedPhotosAlbum(quadrants(40, 30), recorder(opaque));
    base::RunLoop::main().runUntil([&] { return opaque.called; });
    library.writeImageToSavedPhotosAlbum(quadrants(16, 16, 0x80), recorder(transparent));
    base::RunLoop::main().runUntil([&] { return transparent.called; });
    library.writeImageDataToSavedPhotosAlbum(jpeg, recorder(data));
    EXPECT_FALSE(data.called) << "the completion comes in a later turn";
    base::RunLoop::main().runUntil([&] { return data.called; });

    for (const Outcome* o : {&opaque, &transparent, &data}) {
        EXPECT_TRUE(o->onMain);
        EXPECT_FALSE(o->error);
        EXPECT_FALSE(o->url.empty());
    }
    // Opaque pictures as JPEG, transparent ones as PNG; data kept byte for byte.
    EXPECT_EQ(albumFiles(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.PNG", "IMG_0003.JPG"}));
    EXPECT_EQ(readFile(album / "IMG_0003.JPG"), jpeg);
    const gfx::Image back = gfx::Image::fromData(std::string_view(*base::FileManager::readFile(album / "IMG_0002.PNG")));
    EXPECT_LT(back.colorAt(2, 2).a, 0.6f);

    // The library sees the new picture under the URL it reported, and announced the change.
    EXPECT_EQ(changeNotifications(), 3);
    const auto info = base::NotificationCenter::defaultCenter().recorded().back().userInfo();
    EXPECT_EQ(info["updatedAssets"], nlohmann::json::array({data.url}));
    std::atomic<bool> done{false};
    media::AssetPtr found;
    library.assetForURL(
        data.url,
        [&](const media::AssetPtr& asset) {
            found = asset;
            done = true;
        },
        nullptr);
    base::RunLoop::main().runUntil([&] { return done.load(); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->defaultRepresentation().filename(), "IMG_0003.JPG");
}

TEST_F(SavedPhotosAlbumTest, RefusedWritesAreReportedAndWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(media::AssetsLibrary&, Outcome&)> write;
        int code;
    };
    const std::vector<Case> cases = {
        {"injected failure",
         [this](media::AssetsLibrary& l, Outcome& o) {
             media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "disk full"});
             l.writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(o));
         },
         media::kErrorWriteFailed},
        {"interrupted before the rename",
         [this](media::AssetsLibrary& l, Outcome& o) {
             base::FileManager::setBeforeRenameHookForTesting([](const fs::path&) { return false; });
             l.writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(o));
         },
         media::kErrorWriteFailed},
        {"not a picture",
         [this](media::AssetsLibrary& l, Outcome& o) {
             l.writeImageDataToSavedPhotosAlbum({'h', 'e', 'l', 'l', 'o'}, recorder(o));
         },
         media::kErrorInvalidData},
        {"no picture",
         [this](media::AssetsLibrary& l, Outcome& o) { l.writeImageToSavedPhotosAlbum(gfx::Image(), recorder(o)); },
         media::kErrorInvalidData},
        {"access denied",
         [this](media::AssetsLibrary& l, Outcome& o) {
             media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
             l.writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(o));
         },
         media::kErrorAccessUserDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        media::AssetsLibrary library;
        Outcome outcome;
        c.write(library, outcome);
        base::RunLoop::main().runUntil([&] { return outcome.called; });
        EXPECT_TRUE(outcome.onMain);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_FALSE(outcome.error->description.empty());
        EXPECT_TRUE(outcome.url.empty());
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
        base::FileManager::setBeforeRenameHookForTesting(nullptr);
        media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    }
    EXPECT_TRUE(albumFiles().empty());
    EXPECT_EQ(changeNotifications(), 0);

    // The plain write reports the same way.
    media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "disk full"});
    std::optional<std::optional<media::Error>> plain;
    media::imageWriteToSavedPhotosAlbum(quadrants(8, 8), [&](const std::optional<media::Error>& e) { plain = e; });
    base::RunLoop::main().runUntil([&] { return plain.has_value(); });
    ASSERT_TRUE(plain && *plain);
    EXPECT_EQ((*plain)->description, "disk full");
}

}  // namespace
