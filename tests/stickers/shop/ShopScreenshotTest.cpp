/*
 * Sets up one installed package and canned thumbnail, banner and package-list replies on the fake
 * service. It then shows the download list screen inside a navigation stack and waits until the
 * screen has asked the service for its data. Finally it saves one screenshot and checks the
 * picture's width and the number of rows.
 */
#include <cstdlib>
#include <filesystem>

#include "ShopTestSupport.h"
#include "platform/ui/ProgressHUD.h"
#include "stickers/shop/JDownloadVC.h"

namespace {

// What people see of the package download list, drawn once. The picture goes to
// $ZGB_SHOP_RENDER_DIR when it is set (to look at it), else the case's folder.
std::filesystem::path shopShotPath(const char* name) {
    const char* dir = std::getenv("ZGB_SHOP_RENDER_DIR");
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

class ShopScreenshotTest : public shop_test::ShopTest {};

TEST_F(ShopScreenshotTest, TheDownloadListIsDrawnWithBannerRowsAndButtons) {
    // Id 32 is the second list entry (31 + 1). The list serves it at version 3, while
    // installPackage stores version 1, so the screen meets an installed package whose stored
    // version is below the served one.
    shop_test::installPackage(32, "cat", 2);
    const std::string thumb = shop_test::png(gfx::Color::fromRGB255(250, 200, 120), 60);
    service.replyAt("/app/pictures/thumb.png", test::FakeReply::text(thumb, "image/png"));
    service.replyAt("/app/pictures/banner.png",
                    test::FakeReply::text(shop_test::png(gfx::Color::fromRGB255(135, 169, 255), 120), "image/png"));
    service.reply("list_exp_cat_banner",
                  test::FakeReply::json(R"({"result":[{"exp_cat_id":31,"banner_path":"pictures/banner.png"}]})"));
    nlohmann::json list = nlohmann::json::array();
    const char* names[] = {"小熊", "猫咪", "小狗", "兔子"};
    const int states[] = {1, 1, 0, 7};
    const int versions[] = {1, 3, 1, 1};
    // Entry i takes its name, status and version from the arrays above at the same index, and gets
    // id 31 + i and its own package path; for example, i = 3 gives id 34 with status 7 and
    // packages/p3.zip.
    for (int i = 0; i < 4; ++i) {
        list.push_back({{"id", 31 + i}, {"name", names[i]}, {"package_path", "packages/p" + std::to_string(i) + ".zip"},
                        {"thumb_path", "pictures/thumb.png"}, {"description", "每日一画的限定表情包"},
                        {"status", states[i]}, {"version", versions[i]}});
    }
    service.reply("get_exp_list", test::FakeReply::json(nlohmann::json{{"version", 2}, {"result", list}}.dump()));
    test::UiDriver d;
    auto screen = std::dynamic_pointer_cast<JDownloadVC>(ui::ScreenRegistry::shared().make("cameraTool", "JDownloadVC"));
    screen->setTitle("表情包");
    d.showInNavigation(screen);
    // Waiting for at least four requests means the screen has started its loads before the run
    // loop is settled.
    d.waitFor([&] { return service.requestCount() >= 4; });
    d.settle();
    // Moving the test clock on by one lets work scheduled after a delay run before the shot is
    // taken.
    d.advance(1);
    const gfx::Image shot = d.screenshot(shopShotPath("stickers-download-list.png"));
    ASSERT_TRUE(shot);
    // The width is checked in device pixels, not in points.
    EXPECT_EQ(shot.pixelWidth(), 750);
    EXPECT_EQ(d.rows().size(), 4u);
}

}  // namespace
