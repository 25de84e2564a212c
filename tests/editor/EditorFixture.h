#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EditorTestSupport.h"
#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "editor/CameraEditPictureVC.h"
#include "editor/CameraNavigationC.h"
#include "editor/EditorScreens.h"
#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/ScreenRegistry.h"
#include "publish/CameraUploadVC.h"
#include "publish/PublishScreens.h"
#include "stickers/detail/ExpressionDetailScreens.h"
#include "support/FakeService.h"

namespace editor_test {

// The container's stand-in at the root of the camera flow: hands the editor its picture and
// topic and pushes it.
class EditorHost : public ui::ViewController {
public:
    void viewDidLoad() override {
        setTitle("host");
        view()->setBackgroundColor(gfx::Color::white());
    }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        editor::registerEditorScreens();
        publish::registerPublishScreens();
        stickers::registerExpressionDetailScreens();
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = "阿猫";
        user->user_cookie = "sid=1";
        user->synchronize();
    }
    void TearDown() override {
        AppState::shared().dictionaryForThemeCamera() = nlohmann::json::object();
        base::RunLoop::main().runUntilIdle();
    }

    // The flow with the editor pushed on the host; the redraw left to run unless `settle` is off.
    std::shared_ptr<CameraEditPictureVC> open(test::UiDriver& d, const gfx::Image& picture, bool settle = true) {
        host = std::make_shared<EditorHost>();
        nav = std::make_shared<CameraNavigationC>(host);
        d.show(nav);
        editor = std::make_shared<CameraEditPictureVC>();
        editor->setPictureImage(picture);
        auto t = std::make_shared<HuaTiShouYeCellData>();
        t->strID = "31";
        t->strName = "猫片";
        editor->setHuaTiData(t);
        nav->pushViewController(editor, false);
        if (settle) {
            d.settle();
            d.advance(0.3);
        }
        return editor;
    }

    static std::filesystem::path shotPath(const char* name) {
        const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
        return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
    }

    size_t layers() const { return editor->backEditView()->jEditView()->subviews().size(); }

    test::FakeService service;
    std::shared_ptr<EditorHost> host;
    std::shared_ptr<CameraNavigationC> nav;
    std::shared_ptr<CameraEditPictureVC> editor;
    gfx::Image red = solid(300, gfx::Color::fromRGB255(220, 40, 40));
};

}  // namespace editor_test
