/*
 * Tests an action-menu presenter mixed into a view controller. The screen registers named actions.
 * showActionSheet turns title/method entries into a sheet. actionMenuStep decides, for each chosen
 * entry, whether it runs at once, asks a question first, or only shows a notice. Each test shows a
 * sheet in the window and taps a button by title or index. It then calls settle() so the tap's
 * effects land before it checks the screen's run counts and the visible alerts.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/ActionMenuPresenter.h"
#include "kit/ActionSheetZingbo.h"
#include "kit/AlertViewZingbo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace action_menu_test {

// A screen with a "more" menu: its actions count their runs; "举报该作品" asks first and
// "加入黑名单" only shows a notice, the way the post rows treat an administrator's post.
class MenuScreen : public ui::ViewController, public ActionMenuPresenter {
public:
    // Counts how many times each method name ran. The tests compare it with an exact map, so any
    // extra or missing run fails.
    std::map<std::string, int> runs;

    // Registers every method name the menus here use except "eraseEverything", which stays
    // unregistered so the presenter meets a name with no action. The captured name points at a
    // string literal, so it outlives the lambda.
    void viewDidLoad() override {
        for (const char* name :
             {"guanZhu", "deleteVidOra", "reportArticle", "addBlackList", "recommendArticle", "pinTopic", "unpinTopic"}) {
            registerAction(name, [this, name] { ++runs[name]; });
        }
    }
    // The step is chosen by the entry's title, not its method. A default step makes the action run
    // straight away, as the "关注" case shows.
    ActionMenuStep actionMenuStep(const ActionItemData& item) override {
        if (item.strTitle == "举报该作品") return {ActionMenuStep::Kind::Ask, "是否举报该作品"};
        if (item.strTitle == "加入黑名单") return {ActionMenuStep::Kind::Notice, "呔！"};
        return {};
    }
};

std::shared_ptr<ActionItemData> entry(const char* title, const char* function) {
    return std::make_shared<ActionItemData>(ActionItemData{title, function});
}

// The tests rely on the screen's viewDidLoad registrations, so SetUp makes the 375 × 667 window
// key, installs the screen as root and runs the main loop until idle before any sheet is shown.
struct ActionMenu : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<MenuScreen> screen = std::make_shared<MenuScreen>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->setRootViewController(screen);
        base::RunLoop::main().runUntilIdle();
    }
    // Moves the main run loop on by one step. Every check on what a tap caused comes after this.
    void settle() { base::RunLoop::main().advance(1); }
};

TEST_F(ActionMenu, AnyNumberOfEntriesMakesASheet) {
    const std::vector<std::shared_ptr<ActionItemData>> all = {
        entry("关注", "guanZhu"), entry("删除", "deleteVidOra"), entry("推荐该作品", "recommendArticle"),
        entry("举报该作品", "reportArticle"), entry("加入黑名单", "addBlackList"), entry("置顶", "pinTopic"),
        entry("取消置顶", "unpinTopic")};
    // Zero entries give no sheet. n entries give n + 1 buttons with "取消" last at index n; for
    // example, 3 entries give 4 buttons with cancel at 3.
    for (size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
        std::vector<std::shared_ptr<ActionItemData>> items(all.begin(), all.begin() + count);
        auto sheet = screen->showActionSheet(items);
        const bool shown = count >= 1;
        EXPECT_EQ(sheet != nullptr, shown) << count;
        EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), shown ? 1u : 0u) << count;
        if (!sheet) continue;
        EXPECT_EQ(sheet->title(), "");
        EXPECT_EQ(sheet->shownInView().get(), window.get());
        EXPECT_EQ(sheet->numberOfButtons(), static_cast<long>(count) + 1);
        EXPECT_EQ(sheet->cancelButtonIndex(), static_cast<long>(count));
        EXPECT_EQ(sheet->buttonTitleAtIndex(static_cast<long>(count)), "取消");
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(sheet->buttonTitleAtIndex(static_cast<long>(i)), all[i]->strTitle);
        EXPECT_EQ(sheet->arrayItems, items);
        // Cancelling closes the sheet, so the next count again expects exactly one visible sheet
        // and nothing has run.
        sheet->tapButtonWithTitle("取消");
        settle();
    }
    EXPECT_TRUE(screen->runs.empty());
    // A long menu dispatches as a short one: the seventh entry runs its method.
    auto sheet = screen->showActionSheet(all);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonWithTitle("取消置顶"));
    settle();
    EXPECT_EQ(screen->runs, (std::map<std::string, int>{{"unpinTopic", 1}}));
}

// The entry whose method is unregistered is dropped and its name logged. Three entries leave two
// real buttons plus cancel, "删除" moves up to index 1, and index 2 is cancel.
TEST_F(ActionMenu, AnEntryWhoseMethodTheScreenLacksIsNeverOffered) {
    base::LogCapture log;
    auto sheet = screen->showActionSheet(
        {entry("关注", "guanZhu"), entry("格式化", "eraseEverything"), entry("删除", "deleteVidOra")});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "删除");
    EXPECT_TRUE(log.contains("eraseEverything"));
    sheet->tapButtonAtIndex(2);  // cancel
    settle();
    // Left with no real entry, there is no menu at all.
    EXPECT_EQ(screen->showActionSheet({entry("格式化", "eraseEverything")}), nullptr);
    // Running an unregistered name reports false rather than running anything.
    EXPECT_FALSE(screen->runActionFunction("eraseEverything"));
}

TEST_F(ActionMenu, ChosenEntryRunsAtOnceOrAfterAQuestionNeverAfterANotice) {
    struct Case {
        const char* choose;        // sheet button title
        const char* alertButton;   // nullptr: no alert expected
        const char* expectedRun;   // nullptr: nothing runs
        const char* alertMessage;
        const char* alertFunction;
    };
    // "确定" marks a notice with one button. Any other alert button marks a question with "否" at 0
    // and "是的" at 1. Cancel, a refused question and an acknowledged notice all leave runs empty.
    const Case cases[] = {
        {"关注", nullptr, "guanZhu", nullptr, nullptr},
        {"取消", nullptr, nullptr, nullptr, nullptr},
        {"举报该作品", "是的", "reportArticle", "是否举报该作品", "reportArticle"},
        {"举报该作品", "否", nullptr, "是否举报该作品", "reportArticle"},
        {"加入黑名单", "确定", nullptr, "呔！", "addBlackList"},
    };
    for (const auto& c : cases) {
        // The same screen serves every case, so its counts are cleared first.
        screen->runs.clear();
        auto sheet = screen->showActionSheet(
            {entry("关注", "guanZhu"), entry("举报该作品", "reportArticle"), entry("加入黑名单", "addBlackList")});
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->tapButtonWithTitle(c.choose)) << c.choose;
        settle();
        const auto alerts = ui::AlertView::visibleAlerts();
        if (c.alertButton) {
            ASSERT_EQ(alerts.size(), 1u) << c.choose;
            auto alert = std::dynamic_pointer_cast<AlertViewZingbo>(alerts[0]);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->message(), c.alertMessage);
            EXPECT_EQ(alert->strFunction, c.alertFunction);
            const bool question = std::string(c.alertButton) != "确定";
            EXPECT_EQ(alert->numberOfButtons(), question ? 2 : 1);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), question ? "否" : "确定");
            if (question) {
                EXPECT_EQ(alert->buttonTitleAtIndex(1), "是的");
            }
            EXPECT_TRUE(screen->runs.empty()) << "nothing runs before the answer";
            ASSERT_TRUE(alert->tapButtonWithTitle(c.alertButton));
            settle();
        } else {
            EXPECT_TRUE(alerts.empty()) << c.choose;
        }
        if (c.expectedRun) {
            EXPECT_EQ(screen->runs, (std::map<std::string, int>{{c.expectedRun, 1}})) << c.choose;
        } else {
            EXPECT_TRUE(screen->runs.empty()) << c.choose << (c.alertButton ? c.alertButton : "");
        }
    }
}

TEST_F(ActionMenu, AlertsCarryTheirMethodName) {
    // Calling the presenter directly, each alert keeps its method name. Acknowledging the notice
    // runs nothing, while index 1 ("是的") of the question runs deleteVidOra once.
    auto question = screen->askBeforeRunning("是否删除", "deleteVidOra");
    auto notice = screen->showNotice("呔！", "addBlackList");
    ASSERT_TRUE(question && notice);
    EXPECT_EQ(question->strFunction, "deleteVidOra");
    EXPECT_EQ(notice->strFunction, "addBlackList");
    notice->tapButtonAtIndex(0);
    question->tapButtonAtIndex(1);
    settle();
    EXPECT_EQ(screen->runs, (std::map<std::string, int>{{"deleteVidOra", 1}}));
}

}  // namespace action_menu_test
