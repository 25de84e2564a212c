/*
 * Fixture for the camera flow tests. SetUp clears cookies, points settings at a fake service and a
 * temporary picture folder, registers the editor, publish and topic screens, injects camera frames
 * and stores a signed-in user. openCamera builds a [root, camera] navigation stack, shoot fires
 * the camera's shutter and waits for the editor, and layers counts what the shared editor holds.
 * TearDown drops the login, removes the injected frames and drains the main run loop, so pending
 * work can't reach the next test.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EditorTestSupport.h"
#include "canvas/JEditView.h"
#include "editor/EditorScreens.h"
#include "editor/JCameraVC.h"
#include "editor/JEditVC.h"
#include "editor/JImageVC.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/ImagePickerController.h"
#include "platform/media/Camera.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "publish/PublishScreens.h"
#include "support/FakeService.h"
#include "topics/TopicsScreens.h"

namespace firstgen_test {

// A plain screen of the test stacks (the root, a topic detail page).
class PlainScreen : public ui::ViewController {
public:
    explicit PlainScreen(std::string title = "plain") : title_(std::move(title)) {}
    void viewDidLoad() override {
        setTitle(title_);
        view()->setBackgroundColor(gfx::Color::white());
    }

private:
    std::string title_;
};

// Four coloured quadrants (top-left red, top-right green, bottom-left blue, bottom-right
// yellow), so a turn or a mirror shows.
inline gfx::Image quadrants(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            // Each pixel takes the colour of the quadrant it lies in; x ≥ w / 2 is the right half
            // and y ≥ h / 2 the bottom half, so for odd sizes the extra row or column goes to the
            // right or bottom.
            const std::uint32_t c = !bottom ? (right ? 0xFF00FF00u : 0xFFFF0000u) : (right ? 0xFFFFFF00u : 0xFF0000FFu);
            bitmap->row(y)[x] = c;
        }
    }
    return gfx::Image(bitmap);
}

// Only red, green and blue are compared, each within the tolerance, so alpha and small resampling
// or JPEG errors are ignored.
inline bool near(const gfx::Color& a, const gfx::Color& b, float tolerance = 0.12f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

class FirstGenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        auto& settings = base::Settings::shared();
        settings.setString("serviceBaseAddress", service.appBase());
        settings.setString("libraryFolder", (test::tempDir() / "Pictures").string());
        settings.setString("systemVersion", "9.3");
        editor::registerEditorScreens();
        publish::registerPublishScreens();
        topics::registerTopicsScreens();
        // Every camera shot in these tests comes from these frames unless a test injects others; a
        // 306 × 408 upright quadrant picture is the default.
        media::CameraFrames::setInjectedFrames({quadrants(306, 408)});
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = "阿猫";
        user->user_cookie = "sid=1";
        user->synchronize();
        // Having a login info object counts as signed in; tests of the signed-out path reset it
        // before opening a screen.
        AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    }
    void TearDown() override {
        AppState::shared().myPersonLoginInfo.reset();
        media::CameraFrames::setInjectedFrames({});
        // Runs queued main-thread work to the end after the frames are cleared, so late
        // completions from this test land before the next SetUp.
        base::RunLoop::main().runUntilIdle();
    }

    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

    // [root, camera] with the camera's inputs, settled (capture view presented).
    std::shared_ptr<JCameraVC> openCamera(test::UiDriver& d, std::optional<std::string> title = {},
                                          std::optional<int64_t> id = {}, std::optional<int64_t> package = {}) {
        root = std::make_shared<PlainScreen>("root");
        nav = d.showInNavigation(root);
        // The camera comes from the screen registry, which is why the editor screens must be
        // registered in SetUp first.
        camera = std::dynamic_pointer_cast<JCameraVC>(ui::ScreenRegistry::shared().make("cameraTool", "JCameraVC"));
        // Each input is set only when given, so an empty optional leaves the camera as it comes
        // from the tab, with no topic or package set.
        if (title) ui::setValueForKey(camera.get(), "topic_title", *title);
        if (id) ui::setValueForKey(camera.get(), "topic_theme_id", *id);
        if (package) ui::setValueForKey(camera.get(), "packageId", *package);
        nav->pushViewController(camera, false);
        d.settle();
        return camera;
    }

    // A shot through the overlay's shutter, settled until the editor is on top.
    std::shared_ptr<JEditVC> shoot(test::UiDriver& d) {
        d.tap(*camera->cameraBtn());
        // The editor is pushed only after the shot has been processed, so the wait is on the
        // navigation stack, not a fixed time; the one-second advance then lets the push animation
        // end.
        d.waitFor([&] { return std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) != nullptr; });
        d.advance(1);
        return std::dynamic_pointer_cast<JEditVC>(nav->topViewController());
    }

    // Reads the shared editor instance, not the returned one; a count of 0 shows the editor has
    // been emptied.
    size_t layers() const { return JEditVC::myEditVC()->editView()->subviews().size(); }

    test::FakeService service;
    std::shared_ptr<PlainScreen> root;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<JCameraVC> camera;
};

}  // namespace firstgen_test
