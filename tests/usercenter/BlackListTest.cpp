/*
 * Tests the black-list screen against a fake service. One test checks how records are read from a
 * reply. The fixture signs in, pushes the screen over a titled root and waits for both refresh
 * controls to stop before any check. The paging test queues one reply per request, so the order of
 * queueReply calls is the order of outcomes it walks through.
 */
#include <memory>
#include <string>
#include <vector>

#include "PersonCenterTestSupport.h"
#include "model/BlackListData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/BlackListTableViewController.h"

namespace {

using usercenter_test::StandInScreen;

// One blocked user as the list sends it. Gender defaults to 1; a test passes 0 to get the
// sex_shemale picture on the row.
nlohmann::json blocked(int64_t id, nlohmann::json gender = 1) {
    return {{"user_id", id}, {"nickname", "拉黑" + std::to_string(id)}, {"path_square", ""}, {"gender_id", gender}};
}

// The successful reply shape, status true with the rows as result; an empty vector gives an empty
// page.
test::FakeReply page(const std::vector<nlohmann::json>& list) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump());
}

// Only the two objects become records; the number and the string in the array are dropped. A field
// of the wrong kind reads as 0 or an empty string instead of failing the list, and an object
// result yields no records.
TEST(BlackListRecords, ReadFromAReplyWithWrongKindsAbsent) {
    const auto list = BlackListData::listFromResult(nlohmann::json::parse(
        R"([{"user_id":7,"nickname":"甲","path_square":"http://h/a.jpg","gender_id":2},
            {"user_id":"x","nickname":5,"path_square":null,"gender_id":[1]}, 3, "text"])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->iUserID, 7);
    EXPECT_EQ(list[0]->strName, "甲");
    EXPECT_EQ(list[0]->strImgURL, "http://h/a.jpg");
    EXPECT_EQ(list[0]->iGender, 2);
    EXPECT_EQ(list[1]->iUserID, 0);
    EXPECT_EQ(list[1]->strImgURL, "");
    EXPECT_EQ(list[1]->iGender, 0);
    EXPECT_TRUE(BlackListData::listFromResult(nlohmann::json::object()).empty());
}

class BlackListTest : public usercenter_test::CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        usercenter_test::registerStandIn("otherUserCenterVC");
    }
    // Pushes with the bottom bar hidden and runs the push to its end, then waits for the first
    // list request, so each test starts with page 0 shown.
    void open() {
        usercenter_test::saveUser(10001);
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("设置");
        driver.showInNavigation(root);
        driver.settle();
        list = std::make_shared<BlackListTableViewController>();
        list->setHidesBottomBarWhenPushed(true);
        driver.navigation()->pushViewController(list, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        waitForAction("list_user_blacklist", 1);
        settle();
    }
    // Neither the pull-down header nor the pull-up footer may still be refreshing, so the checks
    // that follow see the handled reply.
    void settle() {
        driver.waitFor([&] { return !list->header()->isRefreshing() && !list->footer()->isRefreshing(); });
        driver.settle();
    }
    std::shared_ptr<BlackListTableViewCell> row(long index) {
        return std::dynamic_pointer_cast<BlackListTableViewCell>(
            list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    // The page parameter of every list request, in the order sent.
    std::vector<int64_t> pagesAsked() const {
        std::vector<int64_t> out;
        for (auto& r : requestsFor("list_user_blacklist")) out.push_back(r.value()["page"].get<int64_t>());
        return out;
    }
    std::shared_ptr<BlackListTableViewController> list;
};

// Trace: page 0 gives rows 1 and 2. The empty page 1 keeps the counter at 1, so page 1 is asked
// again and gives row 3. The failed pull-down asks page 0 but keeps the rows and the counter at 2.
// A null result fails too, so page 2 is asked twice and the last reply appends row 4.
TEST_F(BlackListTest, PageNumbersAcrossSuccessAndFailure) {
    service.queueReply("list_user_blacklist", page({blocked(1), blocked(2)}));
    service.queueReply("list_user_blacklist", page({}));
    service.queueReply("list_user_blacklist", page({blocked(3)}));
    service.queueReply("list_user_blacklist", test::FakeReply::text("down", "text/plain", 502));
    service.queueReply("list_user_blacklist", test::FakeReply::json(R"({"status":true,"result":null})"));
    service.queueReply("list_user_blacklist", page({blocked(4)}));
    open();
    EXPECT_EQ(list->iPageNO(), 1);
    driver.pullUp(*list->tableView());  // an empty page is asked again
    waitForAction("list_user_blacklist", 2);
    settle();
    EXPECT_EQ(list->iPageNO(), 1);
    driver.pullUp(*list->tableView());
    waitForAction("list_user_blacklist", 3);
    settle();
    EXPECT_EQ(list->arrayList.size(), 3u);
    driver.pullDown(*list->tableView());  // fails: the rows stay, and so does the page after them
    waitForAction("list_user_blacklist", 4);
    settle();
    EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_EQ(list->arrayList.size(), 3u);
    EXPECT_EQ(list->iPageNO(), 2);
    driver.advance(2.0);
    driver.pullUp(*list->tableView());  // rows that are not a list: a failed page
    waitForAction("list_user_blacklist", 5);
    settle();
    EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_EQ(list->iPageNO(), 2);
    driver.advance(2.0);
    driver.pullUp(*list->tableView());
    waitForAction("list_user_blacklist", 6);
    settle();
    EXPECT_EQ(pagesAsked(), (std::vector<int64_t>{0, 1, 1, 0, 2, 2}));
    std::vector<int64_t> shown;
    for (const auto& record : list->arrayList) shown.push_back(record->iUserID);
    EXPECT_EQ(shown, (std::vector<int64_t>{1, 2, 3, 4}));
}

// Each case removes the second row, user 12, after 是的. Only result 1 takes it from both the array
// and the table; result 2 and a 502 keep both rows, each with its own HUD text.
TEST_F(BlackListTest, RemovingByOutcome) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* text;
        size_t rowsAfter;
    } cases[] = {
        {"removed", test::FakeReply::json(R"({"status":true,"result":1})"), "移除成功", 1},
        {"refused", test::FakeReply::json(R"({"status":true,"result":2})"), "移除失败", 2},
        {"transport", test::FakeReply::text("down", "text/plain", 502), "哎呀糟糕，网络不通Kiru爬不过去鸟！", 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_user_blacklist", page({blocked(11), blocked(12)}));
        service.reply("del_user_blacklist", c.reply);
        service.clearRequests();
        open();
        driver.tap(*row(1)->btnRemove);
        driver.settle();
        ASSERT_FALSE(driver.alerts().empty());
        EXPECT_EQ(driver.alerts().back()->message(), "是否确认移除");
        driver.tapAlertButton("是的");
        waitForAction("del_user_blacklist", 1);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(requestsFor("del_user_blacklist")[0].value()["user_id"], "12");
        EXPECT_EQ(list->arrayList.size(), c.rowsAfter);
        EXPECT_EQ(static_cast<size_t>(list->tableView()->numberOfRowsInSection(0)), c.rowsAfter);
        driver.advance(2.0);
    }
}

// 否 sends nothing. Once the only row goes, the empty picture is 250 by 250 and centred in the
// table, so a 320 by 480 table puts it at (35, 115).
TEST_F(BlackListTest, NoSendsNothingAndTheLastRemovalBringsThePictureBack) {
    service.reply("list_user_blacklist", page({blocked(11, 0)}));
    service.reply("del_user_blacklist", test::FakeReply::json(R"({"status":true,"result":1})"));
    open();
    EXPECT_TRUE(list->imgBackgroud->isHidden());
    EXPECT_EQ(row(0)->imgSex->image().pngData(), gfx::Image::named("sex_shemale").pngData());
    driver.tap(*row(0)->btnRemove);
    driver.settle();
    driver.tapAlertButton("否");
    driver.settle();
    EXPECT_TRUE(requestsFor("del_user_blacklist").empty());
    driver.tap(*row(0)->btnRemove);
    driver.settle();
    driver.tapAlertButton("是的");
    waitForAction("del_user_blacklist", 1);
    driver.waitFor([&] { return list->arrayList.empty(); });
    driver.settle();
    EXPECT_FALSE(list->imgBackgroud->isHidden());
    const auto table = list->tableView()->frame();
    EXPECT_EQ(list->imgBackgroud->frame(), gfx::Rect((table.width() - 250) / 2, (table.height() - 250) / 2, 250, 250));
}

TEST_F(BlackListTest, TheAvatarOpensThatRowsUser) {
    service.reply("list_user_blacklist", page({blocked(11), blocked(12)}));
    open();
    driver.tap(*row(1)->btnAuthor);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto opened = std::dynamic_pointer_cast<StandInScreen>(driver.navigation()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->integer("user_id"), 12);
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
}

}  // namespace
