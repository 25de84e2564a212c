/*
 * Exercises ext::StandInPhotoEditor through editing sessions, the edit sheet, the camera and the
 * album, single-picture and avatar entries; the fixture installs one as the shared
 * ext::PhotoEditor before each test. Each entry answers through a callback on the main run loop.
 * Tests call an entry, drain the loop with runUntilIdle, then read what the fixture's completion
 * or a watcher recorded. Sessions follow a script the test sets before editMultiple. Camera
 * captures come from a queued picture or a JPEG in the folder named by the cameraFolder setting,
 * and the call log is checked for the options each request carried.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/PhotoEditSheet.h"
#include "platform/ext/StandInPhotoEditor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

namespace ext_photo_test {

// The filter names offered in every session; applyFilter is expected to succeed only for a name on
// this list and only with the editing option set.
const std::vector<std::string> kFilters = {"Relaxed", "Rough",  "SkinPink",     "SkinRuddy",        "Nostalgic",
                                           "Forest",  "Thick",  "Leica",        "Psychedelic",      "WarmSunshine",
                                           "NaturalWhitening", "Hollywood", "RomanHoliday", "Tivoli", "AmericaPast",
                                           "Nan"};

// With modules {1} alone, sessions reject applyFilter; the second set lets a listed filter apply,
// as the session cases check.
ext::PhotoEditOptions editOptions(bool cropOnly) {
    ext::PhotoEditOptions o;
    if (cropOnly) {
        o.modules = {1};
        o.disabledModules = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    } else {
        o.modules = {2, 1, 5, 6};
        o.disabledModules = {3, 4, 7, 8, 9, 10, 11};
    }
    o.filters = kFilters;
    o.saveToAlbum = false;
    o.smudgeTemporaryStorage = true;
    return o;
}

struct PhotoEdit : ::testing::Test {
    std::shared_ptr<ext::StandInPhotoEditor> editor = std::make_shared<ext::StandInPhotoEditor>();
    std::optional<gfx::Image> result;
    std::optional<int64_t> errorCode;
    // The completion always stores the picture, a null one on cancel included, and the error code
    // only when an error is given, so tests reset both before each call.
    ext::PhotoEditCompletion completion = [this](const gfx::Image& picture, const base::Error* error) {
        result = picture;
        if (error) {
            errorCode = error->code();
        }
    };
    void SetUp() override { ext::PhotoEditor::install(editor); }
};

// Each script runs on a 400 by 300 picture: a 1:1 crop keeps the full height, giving 300 by 300;
// rotating first gives 300 by 400, already 3:4, so the crop keeps it.
TEST_F(PhotoEdit, SessionStepsFollowTheModulesOffered) {
    const gfx::Image landscape = gfx::Image::filled(400, 300, gfx::Color(0.8f, 0.4f, 0.2f));
    struct Case {
        const char* name;
        bool cropOnly;
        std::function<void(ext::PhotoEditSession&)> script;
        int width, height;
        bool filtered;
    };
    const Case cases[] = {
        {"crop only: square", true, [](ext::PhotoEditSession& s) { EXPECT_TRUE(s.cropToAspect(1, 1)); s.finish(); }, 300, 300, false},
        {"crop only: no filter", true, [](ext::PhotoEditSession& s) { EXPECT_FALSE(s.applyFilter("Leica")); s.finish(); }, 400, 300, false},
        {"turn then 3:4", true, [](ext::PhotoEditSession& s) { s.rotate(); s.cropToAspect(3, 4); s.finish(); }, 300, 400, false},
        {"edit: a filter of the list", false, [](ext::PhotoEditSession& s) { EXPECT_TRUE(s.applyFilter("Leica")); s.finish(); }, 400, 300, true},
        {"edit: a filter not offered", false, [](ext::PhotoEditSession& s) { EXPECT_FALSE(s.applyFilter("Sepia")); s.finish(); }, 400, 300, false},
    };
    for (const auto& c : cases) {
        result.reset();
        errorCode.reset();
        editor->setEditScript(c.script);
        editor->editMultiple(landscape, editOptions(c.cropOnly), completion);
        base::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(errorCode) << c.name;
        EXPECT_EQ(result->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(result->pixelHeight(), c.height) << c.name;
        // The picture starts with red 0.8 and green 0.4; Leica is expected to bring red and green
        // within 0.05 of each other, so the gap tells whether a filter was applied.
        const gfx::Color centre = result->colorAt(result->pixelWidth() / 2, result->pixelHeight() / 2);
        EXPECT_EQ(std::fabs(centre.r - centre.g) < 0.05f, c.filtered) << c.name << " (Leica is grey)";
    }
    // Only a prefix is matched: the crop-only call, its disabled list and the first listed filter.
    EXPECT_TRUE(ext::CallLog::shared().contains(
        "photoEditor.editMultiple(modules=1, disabled=2,3,4,5,6,7,8,9,10,11, filters=Relaxed,"));
}

// With no key window, editMultiple answers on the run loop with PhotoEditorErrorUnavailable.
TEST_F(PhotoEdit, TheSheetEditsOverTheWindowAndWithoutOneEditingIsUnavailable) {
    const gfx::Image picture = gfx::Image::filled(300, 200, gfx::Color::green());
    editor->editMultiple(picture, editOptions(false), completion);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(errorCode, ext::PhotoEditorErrorUnavailable);

    // Once a window is key and visible, the session adds a PhotoEditSheet as the window's topmost
    // subview, showing the 300-pixel-wide picture after layout.
    ui::Window window(gfx::Rect(0, 0, 375, 667));
    window.makeKeyAndVisible();
    result.reset();
    errorCode.reset();
    auto session = editor->editMultiple(picture, editOptions(true), completion);
    window.layoutIfNeeded();
    auto sheet = std::dynamic_pointer_cast<ext::PhotoEditSheet>(window.subviews().back());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->pictureView()->image().pixelWidth(), 300);
    session->cropToAspect(1, 1);
    // Cancelling after a crop still calls the completion, with a null picture and
    // PhotoEditorErrorCancelled, so the crop is not delivered.
    session->cancel();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(errorCode, ext::PhotoEditorErrorCancelled);
    EXPECT_TRUE(result && result->isNull());
}

// Dismissing inside cameraDidCapture is what leaves the camera no longer presented; onComponent
// follows a capture or a cancel and is logged with the result width and an error code, 0 when
// there is none.
struct CameraWatcher : ext::PhotoCameraDelegate {
    std::vector<std::string> events;
    gfx::Image picture;
    void cameraDidCapture(ext::PhotoCamera& camera, const gfx::Image& p) override {
        events.push_back("capture");
        picture = p;
        camera.dismiss(true);
    }
    void cameraDidCancel(ext::PhotoCamera&) override { events.push_back("cancel"); }
    void onComponent(ext::PhotoCamera&, const gfx::Image& result, const base::Error* error) override {
        events.push_back("result " + std::to_string(result.pixelWidth()) + " error " + std::to_string(error ? error->code() : 0));
    }
};

TEST_F(PhotoEdit, CameraIsRefusedWithoutPicturesAndSavesCapturesToTheAlbum) {
    // The camera folder does not exist yet, so the device check refuses the camera.
    base::Settings::shared().setString("cameraFolder", (test::tempDir() / "camera").string());
    EXPECT_TRUE(editor->checkDeviceSettings(ext::kPhotoDeviceCamera).refused);
    editor->logError("Can not open camera");
    EXPECT_EQ(editor->errorLog(), std::vector<std::string>{"Can not open camera"});

    std::filesystem::create_directories(test::tempDir() / "camera");
    {
        // A 64 by 48 JPEG in the folder is enough for the check to pass, and it becomes the
        // capture.
        const auto bytes = gfx::Image::filled(64, 48, gfx::Color::blue()).jpegData(0.9);
        std::ofstream(test::tempDir() / "camera" / "a.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_FALSE(editor->checkDeviceSettings(ext::kPhotoDeviceCamera).refused);
    auto watcher = std::make_shared<CameraWatcher>();
    ext::PhotoCameraOptions options;
    options.captureRatio = 31;
    options.saveToAlbum = true;
    options.regionColor = "#403e43";
    auto camera = editor->presentCamera(options, watcher);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"capture", "result 64 error 0"}));
    EXPECT_EQ(watcher->picture.pixelWidth(), 64);
    EXPECT_FALSE(camera->isPresented());
    // With saveToAlbum set, the capture is written as IMG_0001.JPG in the folder albumFolder()
    // returns.
    const auto album = base::Settings::shared().albumFolder();
    EXPECT_TRUE(std::filesystem::exists(album / "IMG_0001.JPG"));

    // A test-given capture goes first; an album that cannot take it still hands the capture over.
    editor->queueCameraPicture(gfx::Image::filled(10, 10, gfx::Color::red()));
    // An album writer returning false makes the save fail, which the call log shows as saved=NO,
    // yet the watcher still receives the 10-pixel capture.
    editor->setAlbumWriter([](const gfx::Image&) { return false; });
    watcher->events.clear();
    editor->presentCamera(options, watcher);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->picture.pixelWidth(), 10);
    EXPECT_TRUE(ext::CallLog::shared().contains("saved=NO"));
}

TEST_F(PhotoEdit, TheCameraReportsItsResultAfterACaptureAndAfterACancel) {
    // The folder named here is never created, so only queued pictures can be captured.
    base::Settings::shared().setString("cameraFolder", (test::tempDir() / "no-camera").string());
    auto watcher = std::make_shared<CameraWatcher>();
    editor->queueCameraPicture(gfx::Image::filled(10, 8, gfx::Color::red()));
    editor->presentCamera({}, watcher);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"capture", "result 10 error 0"}));
    // Nothing to capture: a cancel, then the cancelled error.
    watcher->events.clear();
    // The queue is now empty and the folder missing, so the camera reports a cancel and then a
    // result of width 0 with the cancelled code.
    editor->presentCamera({}, watcher);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"cancel", "result 0 error " + std::to_string(ext::PhotoEditorErrorCancelled)}));
    editor->logDebug("a line");
    EXPECT_EQ(editor->debugLog(), std::vector<std::string>{"a line"});
}

}  // namespace ext_photo_test

namespace ext_photo_test {

// The album, single-picture editor and avatar entries: "not available" until a test scripts
// a picture; every answer comes on a later turn, exactly once.
TEST_F(PhotoEdit, AlbumEditorAndAvatarEntriesAnswerUnavailableOrTheScriptedPicture) {
    // Per entry: how often its callback ran, the error code (0 when none), the picture width and,
    // for the album, the path.
    struct Answer {
        int calls = 0;
        int64_t code = 0;
        int width = 0;
        std::string path;
    };
    for (bool scripted : {false, true}) {
        // A new editor each pass, never installed, so the scripted pick of one pass cannot reach
        // the other.
        auto e = std::make_shared<ext::StandInPhotoEditor>();
        // The scripted pick gives the picture, path and further string that every entry answers
        // with.
        if (scripted) e->setScriptedPick(ext::PhotoEditor::ScriptedPick{gfx::Image::filled(12, 8, gfx::Color::white()), "/tmp/p.jpg", "u"});
        Answer album, edit, avatar;
        e->presentAlbumPicker([&](const gfx::Image& p, const std::string& path, const std::string&, const base::Error* err) {
            ++album.calls;
            album.code = err ? err->code() : 0;
            album.width = p.pixelWidth();
            album.path = path;
        });
        // editPhoto is handed a 4 by 4 picture, yet is expected to answer with the scripted
        // 12-pixel-wide one, or width 0 when unscripted.
        e->editPhoto(gfx::Image::filled(4, 4, gfx::Color::black()), "/tmp/p.jpg", "u", [&](const gfx::Image& p, const base::Error* err) {
            ++edit.calls;
            edit.code = err ? err->code() : 0;
            edit.width = p.pixelWidth();
        });
        e->presentAvatar({"SkinNature", "SkinPink"}, [&](const gfx::Image& p, const base::Error* err) {
            ++avatar.calls;
            avatar.code = err ? err->code() : 0;
            avatar.width = p.pixelWidth();
        });
        EXPECT_EQ(album.calls + edit.calls + avatar.calls, 0) << "answers come on a later turn";
        base::RunLoop::main().runUntilIdle();
        for (const Answer* a : {&album, &edit, &avatar}) {
            EXPECT_EQ(a->calls, 1);
            EXPECT_EQ(a->code, scripted ? 0 : ext::PhotoEditorErrorUnavailable);
            EXPECT_EQ(a->width, scripted ? 12 : 0);
        }
        EXPECT_EQ(album.path, scripted ? "/tmp/p.jpg" : "");
        // entriesAsked records the entries in call order, and lastAvatarFilters the list passed to
        // presentAvatar.
        EXPECT_EQ(e->entriesAsked(), (std::vector<std::string>{"album", "edit", "avatar"}));
        EXPECT_EQ(e->lastAvatarFilters(), (std::vector<std::string>{"SkinNature", "SkinPink"}));
    }
}

}  // namespace ext_photo_test
