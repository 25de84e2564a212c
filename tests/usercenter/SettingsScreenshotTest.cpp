/*
 * Renders the settings list, the profile editor and the cache-clearing screen to PNG files for a
 * signed-in user whose login info marks registration as finished. Each picture must exist, and an
 * expected caption must be on screen. The output folder comes from an environment variable when it
 * is set, otherwise the test's temporary folder.
 */
#include <cstdlib>
#include <filesystem>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "usercenter/screens/ClearCacheVC.h"
#include "usercenter/screens/SettingsScreens.h"

namespace {

// The settings screens, drawn once. The pictures go to $ZGB_USERCENTER_RENDER_DIR when it is
// set (to look at them), else the case's folder.
std::filesystem::path settingsShotPath(const char* name) {
    const char* dir = std::getenv("ZGB_USERCENTER_RENDER_DIR");
    // getenv returns null when the variable is unset, which selects the temporary folder.
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

class SettingsScreenshotTest : public usercenter_test::CentreTest {};

TEST_F(SettingsScreenshotTest, TheSettingsListTheProfileEditorAndCacheClearingAreDrawn) {
    usercenter::registerSettingsScreens();  // the real editor, not the centres' stand-in
    usercenter_test::saveUser(10001);
    auto info = std::make_shared<ZPPersonLoginInfo>();
    info->finished_register = 1;
    info->avatar = 4;
    info->gender = 2;
    // The list shows its logout row only for a signed-in user, so the saved user and login info
    // are set before any screen is built.
    AppState::shared().myPersonLoginInfo = info;
    struct Case {
        const char* identifier;
        const char* file;
        const char* visible;
    } cases[] = {
        {"PersonSettingVC", "settings-list.png", "退出登录"},
        {"zPEditPersonInfoTVC", "profile-editor.png", "旧名字"},
    };
    for (const auto& c : cases) {
        driver.showInNavigation(ui::ScreenRegistry::shared().make("Main", c.identifier));
        driver.settle();
        const gfx::Image shot = driver.screenshot(settingsShotPath(c.file));
        // A failed render yields an image that tests false, which stops the test before its size
        // is read.
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot.pixelWidth(), 640);
        EXPECT_TRUE(driver.findText(c.visible)) << c.file;
    }
    auto cache = std::make_shared<ClearCacheVC>();
    driver.showInNavigation(cache);
    driver.settle();
    // The cache screen is constructed directly rather than through the registry.
    ASSERT_TRUE(driver.screenshot(settingsShotPath("cache-clearing.png")));
    EXPECT_TRUE(driver.findText("清除已下载的表情"));
}

}  // namespace
