/*
 * Checks that the tab bar's showCamera presents a CameraNavigationC with its bar hidden and a
 * CameraContainerVC at its root. It then checks that the container's finish dismisses the flow,
 * leaving nothing presented on the tab bar.
 */
#include "AppFixture.h"

#include "editor/CameraContainerVC.h"
#include "editor/CameraNavigationC.h"
#include "platform/ui/NavigationController.h"

namespace app_show_camera_test {

struct ShowCamera : AppTest {};

TEST_F(ShowCamera, TheTabBarPresentsTheCameraContainerInTheFlowsOwnNavigation) {
    signIn();
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    tabs->showCamera();
    // Advancing by the present duration lets the presentation finish before
    // presentedViewController is read.
    d.advance(ui::ViewController::kPresentDuration);
    auto nav = std::dynamic_pointer_cast<CameraNavigationC>(tabs->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<CameraContainerVC>(nav->viewControllers().front()));
    std::static_pointer_cast<CameraContainerVC>(nav->viewControllers().front())->finish();
    // The same duration lets the dismissal complete before the tab bar is checked.
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_FALSE(tabs->presentedViewController());
}

}  // namespace app_show_camera_test
