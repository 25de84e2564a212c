/*
 * Draws the own centre once, with a profile and two posts, the first with privilege 2. It saves a
 * screenshot, checks that it is 640 pixels wide and that the nickname and the first post's title
 * are on screen.
 */
#include <cstdlib>
#include <filesystem>

#include "PersonCenterTestSupport.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace {

// What people see of the centres, drawn once. The pictures go to $ZGB_USERCENTER_RENDER_DIR
// when it is set (to look at them), else the case's folder.
std::filesystem::path centreShotPath(const char* name) {
    // An unset variable sends the picture to the test's temporary folder.
    const char* dir = std::getenv("ZGB_USERCENTER_RENDER_DIR");
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

class CentreScreenshotTest : public usercenter_test::CentreTest {};

TEST_F(CentreScreenshotTest, TheOwnCentreIsDrawnWithItsHeaderAndALockedPost) {
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::json(usercenter_test::profile("漫画小新", 2, 1, "").dump()));
    nlohmann::json list = nlohmann::json::array({usercenter_test::post(700, 2), usercenter_test::post(701)});
    service.reply("list_user_article", test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump()));
    auto& d = driver;
    auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
    d.showInNavigation(centre);
    d.waitFor([&] { return centre->iPage() >= 1; });
    d.settle();
    d.advance(1);
    const gfx::Image shot = d.screenshot(centreShotPath("usercenter-own.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(d.findText("漫画小新"));
    EXPECT_TRUE(d.findText("帖子700"));
}

}  // namespace
