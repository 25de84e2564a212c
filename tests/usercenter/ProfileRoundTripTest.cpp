/*
 * ProfileRoundTripTest swaps the StandInScreen editors back for the real settings screens and
 * seeds a finished login record with avatar 2 and gender 1. Its push() lets each navigation
 * animation finish before the next step. Two fixture tests follow scripted service replies through
 * the editors and check what each screen sends and shows. A separate test calls the editor's
 * compression helper with a fake encoder and reads its log.
 */
#include <memory>
#include <string>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "usercenter/UserCenterScreens.h"
#include "usercenter/ZPChoosePortraitCVC.h"
#include "usercenter/ZPChoosePortraitCell.h"
#include "usercenter/screens/PersonInfoCell.h"
#include "usercenter/screens/SettingsScreens.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"
#include "usercenter/screens/ZPModifyNickNameViewController.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

// The profile editor reached the way people reach it: the centre's avatar, the editor, its
// nickname editor and the default-avatar chooser, all real screens over the fake service.
namespace usercenter_test {
namespace {

class ProfileRoundTripTest : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        usercenter::registerUserCenterScreens();
        usercenter::registerSettingsScreens();  // the real editors in place of the stand-ins
    }
    // Saves user 10001 and installs a finished record. The tests later compare the editor's info
    // pointer with this object.
    std::shared_ptr<ZPPersonLoginInfo> signedIn() {
        saveUser(10001);
        auto info = std::make_shared<ZPPersonLoginInfo>();
        info->finished_register = 1;
        info->avatar = 2;
        info->gender = 1;
        info->nickname = "旧名字";
        AppState::shared().myPersonLoginInfo = info;
        return info;
    }
    void push() {
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }
    std::vector<nlohmann::json> reloads() {
        std::vector<nlohmann::json> out;
        for (auto& n : driver.notifications()) {
            if (n.name == "personCenterNotification" && n.info) out.push_back(*n.info);
        }
        return out;
    }
};

TEST_F(ProfileRoundTripTest, TheCentresAvatarLeadsThroughTheEditorsAndTheCentreShowsTheResult) {
    auto info = signedIn();
    // Queued replies answer calls in order. The first profile fetch shows "漫画小新" and the reload
    // after the edits gets "新名字" with gender 2. The nickname change gets a numeric-status reply
    // and the gender commit a boolean one.
    service.queueReply("show_user_center_info", test::FakeReply::json(profile("漫画小新").dump()));
    service.queueReply("show_user_center_info", test::FakeReply::json(profile("新名字", 2).dump()));
    service.reply("list_user_article", posts({700}));
    service.queueReply("modify_user_info", test::FakeReply::json(R"({"status":1,"result":{"status":1}})"));
    service.queueReply("modify_user_info", test::FakeReply::json(R"({"status":true})"));

    auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
    driver.showInNavigation(centre);
    // Waits until the centre reports its first page before reading its text.
    driver.waitFor([&] { return centre->iPage() >= 1; });
    driver.settle();
    EXPECT_TRUE(driver.findText("漫画小新"));

    auto header = std::dynamic_pointer_cast<PersonInfoCell>(
        centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(header);
    // Tapping the avatar in the header cell at row 0 opens the editor.
    driver.tap(*header->personAvatarImage);
    push();
    auto editor = std::dynamic_pointer_cast<ZPEditPersonInfoTVC>(driver.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
    EXPECT_EQ(editor->info, info);                      // the app's own record, not a copy
    EXPECT_EQ(editor->myNickLab->text(), "漫画小新");  // the saved user took the profile's name
    EXPECT_EQ(editor->myGenderLab->text(), "男");

    driver.tapRow({1, 0});
    push();
    auto nickname = std::dynamic_pointer_cast<ZPModifyNickNameViewController>(driver.topScreen());
    ASSERT_TRUE(nickname);
    EXPECT_EQ(driver.navigation()->navigationBar()->backButton()->titleForState(ui::ControlStateNormal), "返回");
    EXPECT_EQ(nickname->nickNameTextField->text(), "漫画小新");
    driver.tap(*nickname->nickNameTextField);
    // Four backspaces clear the four characters of "漫画小新" before the new name is typed.
    driver.deleteBackward(4);
    driver.type("新名字");
    driver.tapBarItem("提交");
    waitForAction("modify_user_info", 1);
    // The nickname screen sends the nickname alone.
    EXPECT_EQ(requestsFor("modify_user_info")[0].value(), (nlohmann::json{{"nickname", "新名字"}}));
    driver.waitFor([&] { return driver.topScreen() == editor; });
    push();
    EXPECT_EQ(editor->myNickLab->text(), "新名字");
    driver.advance(1.5);  // the acceptance notice leaves the window

    driver.tapRow({1, 1});
    driver.tapSheetButton("女");
    driver.settle();
    driver.tap(*editor->myCommitBtn);
    waitForAction("modify_user_info", 2);
    // The gender commit sends gender 2 and keeps the record's avatar 2. The editor then returns to
    // the centre and posts needReload.
    EXPECT_EQ(requestsFor("modify_user_info")[1].value(), (nlohmann::json{{"gender", 2}, {"avatar", 2}, {"class", 1}}));
    driver.waitFor([&] { return driver.topScreen() == centre; });
    push();
    EXPECT_EQ(info->gender, 2);
    ASSERT_FALSE(reloads().empty());
    EXPECT_EQ(reloads().back()["fromFlag"], "needReload");

    // Back on the centre, the reload asked for shows the service's new profile.
    waitForAction("show_user_center_info", 2);
    driver.waitFor([&] { return driver.findText("新名字") != nullptr; });
    EXPECT_EQ(centre->personInfo.user_nick, "新名字");
    // Both the centre's personInfo and the saved current user take the reloaded name.
    EXPECT_EQ(ZpUser::currentZpUser()->user_nick, "新名字");
}

// Tapping item 4 returns to the editor with index 4. The bundled avatar_5.jpg is shown and avatar
// 4 is sent on commit, so picture files are numbered one above the index.
TEST_F(ProfileRoundTripTest, TheChooserOpenedFromTheEditorMarksTheFirstPictureAndTheChoiceIsSaved) {
    auto info = signedIn();
    info->avatar = 7;
    service.reply("modify_user_info", test::FakeReply::json(R"({"status":true})"));
    driver.showInNavigation(std::make_shared<StandInScreen>("我的"));
    auto editor = std::dynamic_pointer_cast<ZPEditPersonInfoTVC>(ui::ScreenRegistry::shared().make("Main", "zPEditPersonInfoTVC"));
    driver.navigation()->pushViewController(editor, false);
    driver.settle();
    driver.tapRow({0, 0});
    driver.tapSheetButton("选择默认头像");
    push();
    auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(driver.topScreen());
    ASSERT_TRUE(chooser);
    // The chooser fills its list after it appears; 30 entries means it has finished.
    driver.waitFor([&] { return chooser->imgStrArr().size() == 30; });
    driver.settle();
    // The editor names no position: the first picture carries the mark, whatever the avatar.
    EXPECT_EQ(chooser->currentPortraitNum, 0);
    auto first = std::dynamic_pointer_cast<ZPChoosePortraitCell>(
        chooser->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->checkMark());
    driver.tapItem(*chooser->collectionView(), 0, 4);
    push();
    EXPECT_EQ(driver.topScreen(), editor);
    EXPECT_EQ(editor->currentPortraitNum, 4);
    EXPECT_TRUE(editor->myPortraitIV->image().sameBitmap(gfx::Image::named("avatar_5.jpg")));
    driver.tap(*editor->myCommitBtn);
    waitForAction("modify_user_info", 1);
    EXPECT_EQ(requestsFor("modify_user_info")[0].value()["avatar"], 4);
}

// Calls compressAvatar directly with an encoder whose output size depends only on the quality.
TEST(ProfileEditorPictures, APickedPictureIsLoggedWithTheEditorsOwnSizeLines) {
    const gfx::Image picture(gfx::Bitmap::create(8, 8));
    // Sizes by quality: 1.0 too big, 0.95 too big, 0.9 fits.
    auto encoder = [](const gfx::Image&, float quality) {
        const size_t bytes = quality > 0.97f ? 307200 : quality > 0.92f ? 256000 : 204800;
        return std::vector<std::uint8_t>(bytes, 0);
    };
    base::LogCapture log;
    // The loop re-encodes at lower quality until a size fits, so the 204800-byte encoding is
    // returned.
    const std::string data = ZPEditPersonInfoTVC::compressAvatar(picture, encoder);
    EXPECT_EQ(data.size(), 204800u);
    std::vector<std::string> sizes;
    for (const auto& line : log.lines()) {
        if (line.find("大小") != std::string::npos || line.find("压缩") != std::string::npos) sizes.push_back(line);
    }
    // Sizes are logged in kilobytes. The first encode logs 307200/1024 = 300, compressing logs
    // 256000/1024 = 250, and 204800/1024 = 200 appears both as the last step and as the final
    // size.
    EXPECT_EQ(sizes, (std::vector<std::string>{"编辑头像原始大小:300.000000", "编辑头像压缩中:250.000000",
                                               "编辑头像压缩中:200.000000", "编辑最终大小:200.000000"}));
}

}  // namespace
}  // namespace usercenter_test
