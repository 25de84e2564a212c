#include "AppFixture.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "topics/HuaTiShouYeViewController.h"

namespace app_topics_tab_test {

struct TopicsTab : AppTest {
    size_t topicRequests() const {
        size_t count = 0;
        for (const auto& r : service.requests()) count += r.action == "list_theme_main";
        return count;
    }
};

TEST_F(TopicsTab, OpeningTheTabLoadsTheTopicsAgainAndARetapRefreshesThem) {
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    d.settle();
    EXPECT_EQ(topicRequests(), 1u);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(nav->viewControllers().front());
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->isViewLoaded());

    d.tapTab(1);
    d.waitFor([&] { return topicRequests() == 2; });
    d.settle();
    EXPECT_TRUE(home->isViewLoaded());

    // A second tap on the selected tab posts "Home2ndRefresh": the pull-to-refresh runs.
    d.tapTab(1);
    d.waitFor([&] { return topicRequests() == 3; });
    d.settle();
    EXPECT_EQ(service.requests().back().value(), (nlohmann::json{{"page", 0}}));
    // The sample's topic list is empty: the next pull asks page 0 again.
    EXPECT_EQ(home->iPageNO(), 0);
}

}  // namespace app_topics_tab_test
