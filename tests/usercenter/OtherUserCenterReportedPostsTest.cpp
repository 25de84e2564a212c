/*
 * Checks that another user's centre hides a post on the global report list from a viewer who is
 * signed out. The list reply carries three posts, the shown array keeps two, the source array
 * keeps all three, and once a user is saved, filterData shows all three again.
 */
#include <memory>

#include "PersonCenterTestSupport.h"
#include "model/VidoraAndShareData.h"
#include "posts/GlobalReportBlackList.h"
#include "usercenter/screens/OtherUserCenterVC.h"

namespace {

class OtherUserCenterReportedPostsTest : public usercenter_test::CentreTest {};

TEST_F(OtherUserCenterReportedPostsTest, ASignedOutViewerDoesNotSeeThePostsReportedHere) {
    // Article 901 is put on the shared report list before the centre loads, so the first filter
    // already sees it.
    GlobalReportBlackList::sharedObject().addArticleID("901");
    service.reply("show_user_center_info", test::FakeReply::json(R"({"status":true,"result":{"nickname":"画画的猫"}})"));
    service.reply("list_user_article", usercenter_test::posts({900, 901, 902}, 0, 10002));
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    auto centre = std::dynamic_pointer_cast<OtherUserCenterVC>(ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC"));
    ASSERT_TRUE(centre);
    // user_id is set by key name before the push, as the screen reads it when it appears.
    ui::setValueForKey(centre.get(), "user_id", int64_t{10002});
    driver.navigation()->pushViewController(centre, true);
    driver.advance(ui::ViewController::kPushDuration);
    // iPage reaching 1 means the first page of posts has been taken in.
    driver.waitFor([&] { return centre->iPage() >= 1; });
    ASSERT_EQ(centre->arrayTheme.size(), 2u);
    EXPECT_EQ(centre->arrayTheme[1]->article_id, 902);
    EXPECT_EQ(centre->arrayThemeSource.size(), 3u);

    // After user 10001 is saved, filterData rebuilds arrayTheme from arrayThemeSource and keeps
    // 901, giving three posts.
    usercenter_test::saveUser(10001);
    centre->filterData();
    EXPECT_EQ(centre->arrayTheme.size(), 3u);
}

}  // namespace
