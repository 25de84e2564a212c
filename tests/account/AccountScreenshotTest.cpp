#include "AccountFixture.h"

#include <cstdlib>
#include <filesystem>

#include "account/LoginNewVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

// What people see of the login page, drawn once. The picture goes to $ZGB_ACCOUNT_RENDER_DIR
// when it is set (to look at it), else the case's folder.
std::filesystem::path accountShotPath(const char* name) {
    const char* dir = std::getenv("ZGB_ACCOUNT_RENDER_DIR");
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

TEST_F(AccountTest, TheLoginPageIsDrawnWithItsFormAndPlatforms) {
    wechat->setInstalled(true);
    test::UiDriver d;
    auto nav = d.showInNavigation(std::make_shared<AccountHomeScreen>());
    auto page = ui::ScreenRegistry::shared().lastTopLevelObject<LoginNewVC>(LoginNewVC::kInterfaceFile);
    nav->pushViewController(page, false);
    d.settle();
    d.tap(*page->phoneNumTextField());
    d.type("13800138000");
    page->phoneNumTextField()->resignFirstResponder();
    d.settle();
    const gfx::Image shot = d.screenshot(accountShotPath("account-login.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.pixelWidth(), 750);
    // The login button is coral across its middle.
    const gfx::Rect button = page->loginBtn()->frame();
    const uint32_t middle = shot.pixelARGB(static_cast<int>(button.midX() * 2), static_cast<int>(button.midY() * 2 - 20));
    EXPECT_EQ(middle & 0xFFFFFFu, 0xF7726Eu);
}

}  // namespace
