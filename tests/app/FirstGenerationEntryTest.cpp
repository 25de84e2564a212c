#include "AppFixture.h"

#include "account/ZPLoginRegisterVC.h"
#include "app/ZPEnterCameraVC.h"
#include "editor/JCameraVC.h"
#include "platform/ext/ImagePickerController.h"
#include "platform/media/Camera.h"
#include "platform/ui/NavigationController.h"

namespace app_first_generation_test {

// The centre tab's bridge into the first-generation camera: nothing in the shell selects the
// centre tab, so these cases select it from code as the headless run does.
struct CentreTabBridge : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        media::CameraFrames::setInjectedFrames({gfx::Image::filled(30, 40, gfx::Color::red())});
    }
    void TearDown() override {
        media::CameraFrames::setInjectedFrames({});
        AppTest::TearDown();
    }
    std::shared_ptr<ui::NavigationController> centre(ZPTabBarController& tabs) const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers()[2]);
    }
};

TEST_F(CentreTabBridge, SignedInItOpensTheCameraAndBackLeadsToTheFirstTab) {
    signIn();
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    defaults().setBool("comeFromTopic", true);
    tabs->jumpToBeforeVCWith(2);
    d.advance(1);
    auto nav = centre(*tabs);
    auto camera = std::dynamic_pointer_cast<JCameraVC>(nav->topViewController());
    ASSERT_TRUE(camera);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_FALSE(defaults().boolForKey("comeFromTopic"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ext::ImagePickerController>(camera->presentedViewController()));
    camera->backBtnPressed();
    d.advance(2);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(defaults().boolForKey("backFromCamera"));
}

TEST_F(CentreTabBridge, SignedOutItOpensTheLoginContainerWhoseBackLeadsToTheFirstTab) {
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    tabs->jumpToBeforeVCWith(2);
    d.advance(1);
    auto nav = centre(*tabs);
    auto login = std::dynamic_pointer_cast<ZPLoginRegisterVC>(nav->topViewController());
    ASSERT_TRUE(login);
    // Its back button sets "backFromCamera"; the bridge then leaves for the first tab.
    login->clickBackBtn();
    d.advance(1);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_FALSE(defaults().boolForKey("backFromCamera"));
}

}  // namespace app_first_generation_test
