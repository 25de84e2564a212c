/*
 * Drives the topic chooser screen through a test UI driver. Each test builds the chooser from the
 * screen registry and sets its delegate, current topic and page type by key. It then pushes the
 * chooser over the delegate in a navigation stack and waits until the list shows a known title.
 * The first test checks the row count and whether a current-topic heading appears, then taps a row
 * and expects exactly one pick passed to selectTheme after the chooser pops. The second test
 * checks that back pops with no pick, and that a delegate without the protocol is still returned
 * to.
 */
#include "PublishFixture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "topics/SearchHuaTiFromShareViewController.h"

namespace {

using publish_test::topic;

// A screen that takes the chooser's pick.
class PickingScreen : public publish_test::OpenerScreen, public SearchHuaTiFromShareViewControllerDelete {
public:
    // Records each topic handed back, so a test can count the calls and compare the pointer with
    // the one it passed in.
    void selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& t) override { picked.push_back(t); }
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> picked;
};

class TopicChooserTest : public publish_test::PublishTest {
protected:
    // Each setValueForKey sits in EXPECT_TRUE so a key the chooser does not accept fails the test
    // instead of leaving it half configured; callers only run once a known title is on screen, so
    // the list has loaded.
    std::shared_ptr<ui::ViewController> openChooser(test::UiDriver& d, std::shared_ptr<ui::ViewController> delegate,
                                                    std::shared_ptr<HuaTiShouYeCellData> current, int64_t pageType) {
        auto nav = d.showInNavigation(delegate);
        auto chooser = ui::ScreenRegistry::shared().make("Main", "SearchHuaTiFromShareViewController");
        EXPECT_TRUE(ui::setValueForKey(chooser.get(), "delegate", std::any(delegate)));
        EXPECT_TRUE(ui::setValueForKey(chooser.get(), "dataAleadyTheme", std::any(current)));
        EXPECT_TRUE(ui::setValueForKey(chooser.get(), "pageType", std::any(pageType)));
        nav->pushViewController(chooser, true);
        d.advance(1);
        d.waitFor([&] { return d.findText("狗片") != nullptr; });
        return chooser;
    }
};

TEST_F(TopicChooserTest, ListsTheCurrentTopicFirstAndHandsBackThePick) {
    struct Case {
        int64_t pageType;
        ui::IndexPath row;
        const char* picked;
        size_t rows;
    } cases[] = {{2, {0, 0}, "31", 3}, {2, {1, 1}, "32", 3}, {3, {0, 0}, "31", 2}};
    for (const auto& c : cases) {
        test::UiDriver d;
        auto screen = std::make_shared<PickingScreen>();
        auto current = topic("31", "当前的猫片");
        openChooser(d, screen, current, c.pageType);
        EXPECT_EQ(d.rows().size(), c.rows);
        EXPECT_EQ(d.findTextContaining("当前话题") != nullptr, c.pageType == 2);
        d.tapRow(c.row);
        d.advance(1);
        EXPECT_EQ(d.topScreen().get(), screen.get());
        ASSERT_EQ(screen->picked.size(), 1u);
        EXPECT_EQ(screen->picked[0]->strID, c.picked);
        // Only the current-topic row has its identity checked: the pick must be the very object
        // passed in, not merely one with the same id.
        if (c.pageType == 2 && c.row.section == 0) {
            EXPECT_EQ(screen->picked[0].get(), current.get());
        }
    }
}

TEST_F(TopicChooserTest, BackPopsWithoutAWordAndAScreenWithoutTheProtocolIsNotTold) {
    test::UiDriver d;
    auto screen = std::make_shared<PickingScreen>();
    auto chooser = openChooser(d, screen, nullptr, 3);
    // The chooser's back control is the last of its left bar button items; tapping its view must
    // pop with no call to selectTheme.
    d.tap(*chooser->navigationItem().leftBarButtonItems().back()->barView());
    d.advance(1);
    EXPECT_EQ(d.topScreen().get(), screen.get());
    EXPECT_TRUE(screen->picked.empty());

    test::UiDriver other;
    auto plain = std::make_shared<publish_test::OpenerScreen>();
    openChooser(other, plain, nullptr, 3);
    // With a delegate lacking the protocol there is nothing to record a pick, so only the pop back
    // to that screen is checked.
    other.tap("狗片");
    other.advance(1);
    EXPECT_EQ(other.topScreen().get(), plain.get());
}

}  // namespace
