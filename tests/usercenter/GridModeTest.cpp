/*
 * Drives the own user centre's post grid. It covers grouping posts by day across pages, switching
 * between the time-line, square and recommended layouts with the function bar, batch actions with
 * nothing checked, edit mode with its animation and checks, the empty-recommended picture and the
 * pending notification flags. SetUp saves a signed-in user, replies with a profile and an empty
 * post list, shows the centre, waits for its first post request, then builds the function bar and
 * adds it to the centre's view. Tests then call centre methods or tap bar buttons and read the
 * centre's fields.
 */
#include <memory>
#include <string>

#include "PersonCenterTestSupport.h"
#include "model/PersonVidOraData.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/PersonFunBtnCell.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace {

// Builds a post with only an id and a "yyyy-MM-dd HH:mm:ss" time. Grouping uses the date part.
std::shared_ptr<PersonVidOraData> tile(int64_t id, const std::string& time) {
    auto t = std::make_shared<PersonVidOraData>();
    t->article_id = id;
    t->vidOra_date = time;
    return t;
}

class GridModeTest : public usercenter_test::CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        usercenter_test::registerStandIn("fansChangeVC");
        usercenter_test::saveUser(10001);
        service.reply("show_user_center_info", test::FakeReply::json(usercenter_test::profile("漫画小新").dump()));
        service.reply("list_user_article", usercenter_test::posts({}));
        centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
        driver.showInNavigation(centre);
        // Waiting for the first post request means the empty first page has arrived before the
        // tests load pages of their own.
        driver.waitFor([&] { return !requestsFor("list_user_article").empty(); });
        driver.settle();
        // The bar is built by the centre but kept out of the table. Placing it at y 200 in the
        // centre's view lets driver taps hit its buttons.
        bar = centre->processFunBtnCell(*centre->tableView(), "personFunBtnCell");
        bar->setFrame({0, 200, 320, 44});
        centre->view()->addSubview(bar);
    }
    std::shared_ptr<ZpPersonCenterVC> centre;
    std::shared_ptr<PersonFunBtnCell> bar;
};

TEST_F(GridModeTest, TilesAreGroupedByDayAcrossPages) {
    // The second page's post from 2016-06-01 joins the group the first page started. Day keys stay
    // unique, in order of first appearance, and ids keep arrival order within a day.
    centre->initVidOraData({tile(1, "2016-06-02 10:00:00"), tile(2, "2016-06-02 08:00:00"), tile(3, "2016-06-01 23:59:59")});
    centre->initVidOraData({tile(4, "2016-06-01 09:00:00"), tile(5, "2016-05-30 12:00:00")});
    EXPECT_EQ(centre->listKeyByDate, (std::vector<std::string>{"2016-06-02", "2016-06-01", "2016-05-30"}));
    struct Case {
        const char* day;
        std::vector<int64_t> ids;
    } cases[] = {{"2016-06-02", {1, 2}}, {"2016-06-01", {3, 4}}, {"2016-05-30", {5}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.day);
        std::vector<int64_t> ids;
        for (auto& t : centre->mDataForTime[c.day]) ids.push_back(t->article_id);
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(centre->arrayAllVidOra.size(), 5u);
}

TEST_F(GridModeTest, LayoutSwitchesChangeOnlyForAnotherLayout) {
    EXPECT_EQ(centre->viewMode, 0);
    EXPECT_TRUE(bar->personTimeBtn->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("person_time_line_press.png")));
    // The centre starts in mode 0 with the time button pressed. Clearing the image and then
    // choosing the already-current layout leaves the image empty, so only a different layout
    // resets button images.
    bar->personTimeBtn->setImage(gfx::Image(), ui::ControlStateNormal);
    centre->showTimeLayout(*bar->personTimeBtn);
    EXPECT_TRUE(bar->personTimeBtn->imageForState(ui::ControlStateNormal).isNull());

    // Each tap sets that layout's mode and its button's pressed image. The bottom line shows only
    // for the time line, mode 0.
    struct Case {
        std::shared_ptr<ui::Button> button;
        int64_t mode;
        const char* pressed;
        bool line;
    } cases[] = {
        {bar->personSquareBtn, 1, "person_square_press", false},
        {bar->personTopVidOraBtn, 2, "person_top_press", false},
        {bar->personTimeBtn, 0, "person_time_line_press", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        driver.tap(*c.button);
        EXPECT_EQ(centre->viewMode, c.mode);
        EXPECT_TRUE(c.button->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named(c.pressed)));
        EXPECT_EQ(!bar->bottomLineView->isHidden(), c.line);
    }
}

TEST_F(GridModeTest, BatchActionsWithNothingCheckedSayNothingWasChosen) {
    for (auto* button : {bar->personDeleteBtn.get(), bar->personPermissionBtn.get()}) {
        centre->initVidOraData({tile(1, "2016-06-02 10:00:00")});
        // With one unchecked post, both delete and permission change show only the HUD, with no
        // alert or sheet. Advancing 2 s clears the HUD before the next pass.
        button == bar->personDeleteBtn.get() ? centre->deleteVidOra(*button) : centre->changeVidOraPermission(*button);
        EXPECT_EQ(driver.hudText(), "并没有选择");
        EXPECT_TRUE(driver.alerts().empty());
        EXPECT_TRUE(driver.sheets().empty());
        driver.advance(2);
    }
    // Once any post is checked, delete asks for confirmation instead.
    centre->arrayAllVidOra.front()->check = true;
    centre->deleteVidOra(*bar->personDeleteBtn);
    driver.settle();
    EXPECT_TRUE(driver.findText("是否确认删除"));
}

TEST_F(GridModeTest, TheEditModeAnimatesAndLeavingItClearsTheChecks) {
    centre->initVidOraData({tile(1, "2016-06-02 10:00:00"), tile(2, "2016-06-01 10:00:00")});
    // Entering edit mode forces the square layout (mode 1) and hides the header, and the tab bar
    // too if there is one.
    centre->enterEditMode(*bar->personEditBtn);
    EXPECT_TRUE(centre->editMode);
    EXPECT_EQ(centre->viewMode, 1);
    EXPECT_TRUE(centre->header()->isHidden());
    EXPECT_TRUE(driver.tabs() == nullptr || driver.tabs()->tabBar()->isHidden());
    // The completion waits for the animation's end on the clock.
    EXPECT_FALSE(bar->personEditBtn->isUserInteractionEnabled());
    EXPECT_FALSE(bar->personSquareBtn->isHidden());
    // The 0.15 s step ends the animation. Only then is the edit button re-enabled, the layout
    // buttons hidden and the edit bar shown.
    driver.advance(0.15);
    driver.settle();
    EXPECT_TRUE(bar->personEditBtn->isUserInteractionEnabled());
    EXPECT_TRUE(bar->personSquareBtn->isHidden());
    EXPECT_FALSE(bar->editSuperView->isHidden());

    // The edit button shows the cross while editing; a tile's mark shows the chosen disc.
    const gfx::Image cancel = gfx::Image::named("person_edit_cancel");
    const gfx::Image pencil = gfx::Image::named("person_edit_nor");
    const gfx::Image chosen = gfx::Image::named("person_check_press.png");
    const gfx::Image open = gfx::Image::named("person_check_nor.png");
    for (const auto* picture : {&cancel, &pencil, &chosen, &open}) ASSERT_FALSE(picture->isNull());
    EXPECT_FALSE(cancel.sameBitmap(pencil));
    EXPECT_FALSE(chosen.sameBitmap(open));
    EXPECT_TRUE(bar->personEditBtn->imageForState(ui::ControlStateNormal).sameBitmap(cancel));

    auto image = std::make_shared<ui::ImageView>();
    auto flag = std::make_shared<ui::ImageView>();
    // checkVidOra takes a post id, not an index: id 2 is the second post. Each call flips its
    // check and flag image, and the third call leaves it checked for the exit test.
    centre->checkVidOra(2, *image, *flag);
    EXPECT_TRUE(centre->arrayAllVidOra[1]->check);
    EXPECT_TRUE(flag->image().sameBitmap(chosen));
    centre->checkVidOra(2, *image, *flag);
    EXPECT_FALSE(centre->arrayAllVidOra[1]->check);
    EXPECT_TRUE(flag->image().sameBitmap(open));
    centre->checkVidOra(2, *image, *flag);

    // A second tap on the edit button leaves edit mode. It clears every check and shows the header
    // at once, while the bar changes only after the animation.
    centre->enterEditMode(*bar->personEditBtn);
    EXPECT_FALSE(centre->editMode);
    EXPECT_FALSE(centre->arrayAllVidOra[1]->check);
    EXPECT_FALSE(centre->header()->isHidden());
    driver.advance(0.15);
    driver.settle();
    EXPECT_TRUE(bar->editSuperView->isHidden());
    EXPECT_TRUE(bar->personEditBtn->isUserInteractionEnabled());
    EXPECT_TRUE(bar->personEditBtn->imageForState(ui::ControlStateNormal).sameBitmap(pencil));
}

TEST_F(GridModeTest, AnEmptyRecommendedLayoutShowsItsOwnPicture) {
    driver.tap(*bar->personTopVidOraBtn);
    ASSERT_EQ(centre->viewMode, 2);
    // Empty recommended data shows a background picture distinct from the general empty one. A
    // single post hides it.
    centre->initRecVidOraData({});
    const gfx::Image empty = gfx::Image::named("person_no_rec_vidora_bg.png");
    ASSERT_FALSE(empty.isNull());
    EXPECT_FALSE(empty.sameBitmap(gfx::Image::named("person_no_vidora_bg.png")));
    EXPECT_TRUE(centre->backImage()->image().sameBitmap(empty));
    EXPECT_FALSE(centre->backImage()->isHidden());
    centre->initRecVidOraData({tile(1, "2016-06-02 10:00:00")});
    EXPECT_TRUE(centre->backImage()->isHidden());
}

TEST_F(GridModeTest, PendingNotificationListsOpenByTheirFlags) {
    struct Case {
        bool fans, messages;
        const char* opened;
        bool fansLeft, messagesLeft;
    } cases[] = {
        {true, true, "messageListVC", false, false},
        {true, false, "fansChangeVC", false, false},
        {false, true, "messageListVC", false, false},
        {false, false, nullptr, false, false},
    };
    auto& defaults = base::UserDefaults::standard();
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fans) + std::to_string(c.messages));
        if (c.fans) defaults.setBool("showFansList", true);
        if (c.messages) defaults.setBool("showMessageList", true);
        centre->messagePushShowList();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (c.opened) {
            EXPECT_EQ(driver.stackTitles().back(), c.opened);
            // Going back pops the opened list, so the next case starts from a one-screen stack.
            driver.tapBack();
            driver.advance(ui::ViewController::kPushDuration);
            driver.settle();
        } else {
            EXPECT_EQ(driver.stack().size(), 1u);
        }
        EXPECT_EQ(defaults.boolForKey("showFansList"), c.fansLeft);
        EXPECT_EQ(defaults.boolForKey("showMessageList"), c.messagesLeft);
    }
}

}  // namespace
