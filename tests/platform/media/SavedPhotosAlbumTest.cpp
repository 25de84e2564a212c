/*
 * Tests saving pictures to the app's own album, a folder under the library set in SetUp, through
 * AssetsLibrary's write calls and the plain imageWriteToSavedPhotosAlbum function. Each write
 * reports through a completion that recorder turns into an Outcome, and the test drives the main
 * run loop until that completion has run. The notification center records posts, so the tests can
 * count library-change notices. The cases cover the names and formats of saved files, failures
 * that must leave nothing behind, names taken while a write runs, and the start-up removal of
 * temporaries left by cut writes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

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
    // The album folder is not created here; the writer makes it, and some cases remove it or put a
    // file in its place.
    void SetUp() override {
        // The app's own album, a folder of the library by default.
        album = test::tempDir() / "Pictures" / "ZGB Comics";
        base::Settings::shared().setString("libraryFolder", (test::tempDir() / "Pictures").string());
        // Recording keeps every posted notification so changeNotifications can count them
        // afterwards.
        base::NotificationCenter::defaultCenter().setRecording(true);
    }

    // Filled by the completion: whether it ran, on which thread, and the URL or error it gave.
    struct Outcome {
        bool called = false;
        bool onMain = false;
        std::string url;
        std::optional<media::Error> error;
    };

    // The completion holds outcome by reference, so the Outcome must outlive the write.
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
            // Names starting with a dot are skipped, which hides temporaries.
            if (name[0] != '.') out.push_back(name);
        }
        return out;
    }

    int changeNotifications() {
        int n = 0;
        for (const auto& note : base::NotificationCenter::defaultCenter().recorded()) {
            // Counts only library-changed notices among everything recorded.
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
    // Each write is waited for before the next starts, so the three files take the numbers 0001 to
    // 0003 in this order.
    library.writeImageToSavedPhotosAlbum(quadrants(40, 30), recorder(opaque));
    base::RunLoop::main().runUntil([&] { return opaque.called; });
    library.writeImageToSavedPhotosAlbum(quadrants(16, 16, 0x80), recorder(transparent));
    base::RunLoop::main().runUntil([&] { return transparent.called; });
    library.writeImageDataToSavedPhotosAlbum(jpeg, recorder(data));
    // Checked straight after the call: the completion must not run within it.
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
    // The PNG keeps its transparency, so the alpha read back stays under 0.6.
    EXPECT_LT(back.colorAt(2, 2).a, 0.6f);

    // The library sees the new picture under the URL it reported, and announced the change.
    EXPECT_EQ(changeNotifications(), 3);
    const auto info = base::NotificationCenter::defaultCenter().recorded().back().userInfo();
    EXPECT_EQ(info["updatedAssets"], nlohmann::json::array({data.url}));
    std::atomic<bool> done{false};
    media::AssetPtr found;
    // The reported URL must find the saved file through the same library.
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
    // Each case makes the write fail a different way: an injected error, a before-naming hook
    // returning false, a file where the album folder should be, bytes that are not a picture, an
    // empty image, or denied access.
    const std::vector<Case> cases = {
        {"injected failure",
         [this](media::AssetsLibrary& l, Outcome& o) {
             media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "disk full"});
             l.writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(o));
         },
         media::kErrorWriteFailed},
        {"interrupted before it is named",
         [this](media::AssetsLibrary& l, Outcome& o) {
             media::AssetsLibrary::setBeforeNamingHookForTesting([](const fs::path&) { return false; });
             l.writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(o));
         },
         media::kErrorWriteFailed},
        {"the album's place taken by a file",
         [this](media::AssetsLibrary& l, Outcome& o) {
             fs::remove_all(album);
             writeText(album, "not a folder");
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
        // Every failure arrives on the main thread with a code, a description and no URL.
        EXPECT_TRUE(outcome.onMain);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_FALSE(outcome.error->description.empty());
        EXPECT_TRUE(outcome.url.empty());
        // Hooks, album and status are reset after each case, so the next one fails only for its
        // own reason.
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
        media::AssetsLibrary::setBeforeNamingHookForTesting(nullptr);
        // Removes the file the album case put in the folder's place; a real folder is kept.
        if (!fs::is_directory(album)) fs::remove(album);
        media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    }
    // After all six failures the album holds no visible file and no change was announced.
    EXPECT_TRUE(albumFiles().empty());
    EXPECT_EQ(changeNotifications(), 0);

    // The plain write reports the same way.
    media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "disk full"});
    // The outer optional marks that the completion ran; the inner one holds its error.
    std::optional<std::optional<media::Error>> plain;
    media::imageWriteToSavedPhotosAlbum(quadrants(8, 8), [&](const std::optional<media::Error>& e) { plain = e; });
    base::RunLoop::main().runUntil([&] { return plain.has_value(); });
    ASSERT_TRUE(plain && *plain);
    EXPECT_EQ((*plain)->description, "disk full");
}

// The album lies among the user's own pictures: a name taken after the write chose it (by
// another program, or a copy made meanwhile) is never replaced; the next free one is used.
TEST_F(SavedPhotosAlbumTest, ANameTakenWhileTheWriteRunsIsNeverReplaced) {
    // In each case the first name the write chooses is taken before the file lands, so it must
    // move on: in an empty album it chooses IMG_0001, finds it taken and saves IMG_0002; after
    // IMG_0007 it chooses 0008, and with 0008 and 0009 made meanwhile it ends at 0010.
    const struct {
        const char* what;
        std::vector<std::string> before;   // the user's pictures in the album
        std::vector<std::string> meanwhile;  // made once the write has chosen its name
        std::string saved;
    } cases[] = {
        {"an empty album", {}, {"IMG_0001.JPG"}, "IMG_0002.JPG"},
        {"after the user's highest number", {"IMG_0007.JPG"}, {"IMG_0008.JPG", "IMG_0009.JPG"}, "IMG_0010.JPG"},
        {"a link of that name", {}, {"IMG_0001.JPG@"}, "IMG_0002.JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(album);
        fs::create_directories(album);
        auto userFile = [&](const std::string& name) {
            // A trailing @ marks a name made as a link to elsewhere.jpg, which this test does not
            // create, so even a dangling link must not be overwritten.
            if (name.back() == '@') {
                fs::create_symlink(test::tempDir() / "elsewhere.jpg", album / name.substr(0, name.size() - 1));
            } else {
                writeText(album / name, "the user's own " + name);
            }
        };
        for (const auto& name : c.before) userFile(name);
        std::vector<std::string> tried;
        // The hook runs each time a name is chosen; only its first call makes the meanwhile files,
        // and every call records the name, so tried ends with the one saved.
        media::AssetsLibrary::setNameChosenHookForTesting([&](const fs::path& name) {
            if (tried.empty()) {
                for (const auto& made : c.meanwhile) userFile(made);
            }
            tried.push_back(name.filename().string());
        });
        Outcome outcome;
        media::AssetsLibrary().writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(outcome));
        base::RunLoop::main().runUntil([&] { return outcome.called; });
        media::AssetsLibrary::setNameChosenHookForTesting(nullptr);
        EXPECT_FALSE(outcome.error);
        ASSERT_FALSE(tried.empty());
        EXPECT_EQ(tried.back(), c.saved);
        ASSERT_TRUE(fs::is_regular_file(album / c.saved));
        EXPECT_TRUE(gfx::Image::fromFile(album / c.saved)) << "the saved picture";
        // Each user file must still hold its own text, and the link must still be a link.
        for (const auto& list : {c.before, c.meanwhile}) {
            for (const auto& name : list) {
                if (name.back() == '@') {
                    EXPECT_TRUE(fs::is_symlink(album / name.substr(0, name.size() - 1)));
                } else {
                    EXPECT_EQ(base::FileManager::readFile(album / name), "the user's own " + name);
                }
            }
        }
        // No hidden temporary may remain once the write has finished.
        std::vector<std::string> hidden;
        for (const auto& name : base::FileManager::contentsOfDirectory(album)) {
            if (name[0] == '.') hidden.push_back(name);
        }
        EXPECT_TRUE(hidden.empty());
    }
}

// What a write cut short leaves goes at start-up; nothing of the user's does, whatever it is
// named, and neither does the temporary of a write still running.
TEST_F(SavedPhotosAlbumTest, OnlyTheLeftoversOfWritesAreRemoved) {
    fs::create_directories(album);
    // A before-naming hook returning false cuts the write after its temporary exists, leaving just
    // that file.
    media::AssetsLibrary::setBeforeNamingHookForTesting([](const fs::path&) { return false; });
    Outcome cut;
    media::AssetsLibrary().writeImageToSavedPhotosAlbum(quadrants(8, 8), recorder(cut));
    base::RunLoop::main().runUntil([&] { return cut.called; });
    media::AssetsLibrary::setBeforeNamingHookForTesting(nullptr);
    std::vector<std::string> leftovers;
    for (const auto& name : base::FileManager::contentsOfDirectory(album)) leftovers.push_back(name);
    ASSERT_EQ(leftovers.size(), 1u) << "the cut write's temporary";
    // isLeftoverOfWrite must recognise the temporary names the writer itself makes.
    EXPECT_TRUE(media::AssetsLibrary::isLeftoverOfWrite(leftovers[0])) << leftovers[0];

    // Only names in the writer's exact form go: a dot, IMG_ and digits, JPG or PNG, .tmp- and six
    // characters. A five-character suffix, .jpeg, a non-number, the album-temporary prefix with
    // five or seven digits or without its dot, and a folder all stay.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".IMG_0003.JPG.tmp-Ab12Cd", true},    // an earlier version's write
        {".IMG_12345.PNG.tmp-zzzzzz", true},
        {"IMG_0001.JPG", false},               // the user's own pictures and files
        {".hidden.jpg", false},
        {".IMG_0003.JPG.tmp-Ab12C", false},    // not the writer's naming
        {".IMG_0003.jpeg.tmp-Ab12Cd", false},
        {".IMG_x.JPG.tmp-Ab12Cd", false},
        {".zgbcomics-album-12345", false},
        {".zgbcomics-album-1234567", false},
        {"zgbcomics-album-123456", false},
        {".zgbcomics-album-Folder/", false},    // a folder of that naming
    };
    for (const auto& c : cases) {
        if (c.name.back() == '/') {
            fs::create_directories(album / c.name / "inside");
        } else {
            writeText(album / c.name, "bytes");
        }
    }
    // A write under way holds its temporary: it stays.
    std::string live = (album / ".zgbcomics-album-XXXXXX").string();
    // mkostemp replaces the six X with a unique suffix and opens the file; claiming the descriptor
    // as a writer marks a write still running, so the sweep must leave it.
    const int fd = ::mkostemp(live.data(), O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(base::FileManager::claimAsWriter(fd));

    // Three go: the cut write's temporary and the two cases marked removed.
    EXPECT_EQ(media::AssetsLibrary::removeLeftoversOfWrites(album), 3);
    EXPECT_FALSE(fs::exists(album / leftovers[0]));
    EXPECT_TRUE(fs::exists(live));
    for (const auto& c : cases) {
        // The folder case is checked without its trailing slash.
        const std::string name = c.name.back() == '/' ? c.name.substr(0, c.name.size() - 1) : c.name;
        EXPECT_EQ(fs::exists(album / name), !c.removed) << name;
    }
    ::close(fd);
}

}  // namespace
