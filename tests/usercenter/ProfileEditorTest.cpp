/*
 * Drives ZPEditPersonInfoTVC over the fake service. The tests cover what it shows from the saved
 * user and the login record, how the gender sheet and the default-avatar index build the
 * modify_user_info body, and what the commit button does for finished and unfinished
 * registrations. Picture tests write JPEG files to disk. They check that encoding stays off the
 * main thread and that a pick finishing after the picker has gone is dropped.
 */
#include <atomic>
#include <fstream>
#include <random>
#include <semaphore>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersonCenterTestSupport.h"
#include "account/ImagePickerScreen.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"

namespace usercenter_test {
namespace {

class ProfileEditorTest : public CentreTest {
protected:
    // Installs a fresh record as AppState's myPersonLoginInfo and returns it, so a test can watch
    // the editor write finished_register, avatar and currentPortrait back into that same object.
    // An avatar of -1 means the user's own picture; 0 and up index the default pictures.
    std::shared_ptr<ZPPersonLoginInfo> record(int finished, int avatar, int gender = 1) {
        auto info = std::make_shared<ZPPersonLoginInfo>();
        info->finished_register = finished;
        info->avatar = avatar;
        info->gender = gender;
        info->nickname = "记录里的名字";
        AppState::shared().myPersonLoginInfo = info;
        return info;
    }
    // Puts a "我的" StandInScreen at the root first, so the editor sits second on the stack. A stack
    // size of 1 or 2 then shows whether the editor popped itself.
    std::shared_ptr<ZPEditPersonInfoTVC> open() {
        driver.showInNavigation(std::make_shared<StandInScreen>("我的"));
        auto editor = std::make_shared<ZPEditPersonInfoTVC>();
        driver.navigation()->pushViewController(editor, false);
        driver.settle();
        return editor;
    }
    // Taps the commit button and waits until `done` holds (an answer arrived).
    void commit(ZPEditPersonInfoTVC& editor, const std::function<bool()>& done) {
        driver.tap(*editor.myCommitBtn);
        driver.waitFor(done);
        driver.settle();
    }
    // Collects, in posting order, the info of each recorded personCenterNotification that carries
    // one.
    std::vector<nlohmann::json> reloads() {
        std::vector<nlohmann::json> out;
        for (auto& n : driver.notifications()) {
            if (n.name == "personCenterNotification" && n.info) out.push_back(*n.info);
        }
        return out;
    }
};

// Gender 2 shows as "女". The nickname label shows the saved user's "旧名字", not the record's
// "记录里的名字".
TEST_F(ProfileEditorTest, ShowsTheRecordAndTheSavedNickname) {
    saveUser(10001);
    record(1, 4, 2);
    auto editor = open();
    EXPECT_EQ(editor->myNickLab->text(), "旧名字");
    EXPECT_EQ(editor->myGenderLab->text(), "女");
    EXPECT_EQ(editor->currentPortraitNum, 4);
    EXPECT_EQ(editor->currentGenderNum, 2);
    EXPECT_EQ(driver.rows().size(), 3u);
}

// avatarAddress returns a full address unchanged and appends a relative path to the
// serviceBaseAddress setting, which ends in a slash here.
TEST_F(ProfileEditorTest, TheAvatarAddressTakesBothPathForms) {
    base::Settings::shared().setString("serviceBaseAddress", "http://svc.example/app/");
    EXPECT_EQ(ZPEditPersonInfoTVC::avatarAddress("http://svc.example/pic/a.jpg"), "http://svc.example/pic/a.jpg");
    EXPECT_EQ(ZPEditPersonInfoTVC::avatarAddress("upload/a.jpg"), "http://svc.example/app/upload/a.jpg");
}

// Row {1, 1} opens the gender sheet. "不详" maps to 0 and "女" maps to 2, and a later choice replaces
// an earlier one.
TEST_F(ProfileEditorTest, GenderSheetDismissedLeavesItUnstated) {
    saveUser(10001);
    record(1, 4, 1);
    auto editor = open();
    driver.tapRow({1, 1});
    driver.tapSheetButton("不详");
    EXPECT_EQ(editor->myGenderLab->text(), "不详");
    EXPECT_EQ(editor->currentGenderNum, 0);
    driver.tapRow({1, 1});
    driver.tapSheetButton("女");
    EXPECT_EQ(editor->myGenderLab->text(), "女");
    EXPECT_EQ(editor->currentGenderNum, 2);
}

// For a finished profile the commit sends only gender, avatar and class, and never calls
// change_avatar. The record is updated and the editor pops with needReload only when the reply's
// status is true; otherwise the failure text appears and the editor stays.
TEST_F(ProfileEditorTest, AFinishedProfileSavesTheDefaultAvatarAndGender) {
    struct Case {
        std::string reply;
        bool saved;
        std::string shown;
    } cases[] = {
        {R"({"status":true})", true, ""},
        {R"({"status":false})", false, "修改默认头像失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        service.clearRequests();
        driver.clearNotifications();
        saveUser(10001);
        auto info = record(1, 0, 1);
        service.reply("modify_user_info", test::FakeReply::json(c.reply));
        auto editor = open();
        // The tests expect changeCurrentPortrait(n) to store index n-1, so 5 here is sent as
        // avatar 4.
        editor->changeCurrentPortrait(5);
        // The wait ends on either outcome: success writes avatar 4 into the record, and failure
        // puts the case's text on screen.
        commit(*editor, [&] { return info->avatar == 4 || driver.findText(c.shown) != nullptr; });
        ASSERT_EQ(requestsFor("modify_user_info").size(), 1u);
        EXPECT_EQ(requestsFor("modify_user_info").front().value(),
                  (nlohmann::json{{"gender", 1}, {"avatar", 4}, {"class", 1}}));
        EXPECT_TRUE(requestsFor("change_avatar").empty());
        EXPECT_EQ(info->avatar, c.saved ? 4 : 0);
        if (c.saved) {
            driver.advance(ui::ViewController::kPushDuration);
            EXPECT_EQ(driver.stackTitles(), std::vector<std::string>{"我的"});
            ASSERT_EQ(reloads().size(), 1u);
            EXPECT_EQ(reloads().front(), (nlohmann::json{{"fromFlag", "needReload"}}));
        } else {
            EXPECT_TRUE(driver.findText(c.shown));
            EXPECT_EQ(driver.stack().size(), 2u);
        }
    }
}

// For the user's own picture, change_avatar is sent only after modify_user_info succeeds. A failed
// modify shows its text, uploads nothing and leaves the editor on the stack.
TEST_F(ProfileEditorTest, AnOwnPictureIsUploadedAfterTheProfileChange) {
    struct Case {
        std::string modify;
        std::string upload;
        std::vector<std::string> actions;
        std::string shown;
        bool left;
    } cases[] = {
        {R"({"status":true})", R"({"status":true})", {"modify_user_info", "change_avatar"}, "", true},
        {R"({"status":false})", R"({"status":true})", {"modify_user_info"}, "修改信息失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        service.clearRequests();
        saveUser(10001);
        // An avatar of -1 together with currentPortraitData is what makes the commit upload a
        // picture. Gender 2 must appear in the sent body.
        auto info = record(1, -1, 2);
        info->currentPortraitData = std::string("\xFF\xD8jpeg-bytes");
        service.reply("modify_user_info", test::FakeReply::json(c.modify));
        service.reply("change_avatar", test::FakeReply::json(c.upload));
        auto editor = open();
        commit(*editor, [&] { return info->currentPortrait != nullptr || driver.findText(c.shown) != nullptr; });
        std::vector<std::string> actions;
        for (auto& r : service.requests()) actions.push_back(r.action);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(requestsFor("modify_user_info").front().value(),
                  (nlohmann::json{{"gender", 2}, {"avatar", -1}, {"class", 1}}));
        if (!c.shown.empty()) {
            EXPECT_TRUE(driver.findText(c.shown));
        }
        driver.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(driver.stack().size(), c.left ? 1u : 2u);
    }
}

// On commit, a nickname containing "+" or longer than eight characters is rejected with a message
// and no request. An eight-character name goes out through finalize_register; the record is then
// marked finished, shouldBackFromLoginVC is set and the editor pops with the record's avatar
// unchanged.
TEST_F(ProfileEditorTest, AnUnfinishedProfileChecksTheNicknameThenCompletesTheRegistration) {
    struct Case {
        std::string nick;
        std::string shown;  // empty: sent
    } cases[] = {
        {"小+明", "昵称非法"},
        {"一二三四五六七八九", "昵称过长"},
        {"一二三四五六七八", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        service.clearRequests();
        saveUser(10001);
        auto info = record(0, 3, 1);
        AppState::shared().shouldBackFromLoginVC = false;
        service.reply("finalize_register", test::FakeReply::json(R"({"status":true})"));
        auto editor = open();
        driver.advance(1.5);  // the completion reminder
        // Row {1, 0} opens a single alert whose first text field takes the new nickname.
        driver.tapRow({1, 0});
        ASSERT_EQ(driver.alerts().size(), 1u);
        driver.alerts().front()->textFieldAtIndex(0)->setText(c.nick);
        driver.tapAlertButton("确定");
        driver.advance(ui::AlertView::kDismissDuration);
        EXPECT_EQ(editor->myNickLab->text(), c.nick);
        base::LogCapture console;
        driver.tap(*editor->myCommitBtn);
        // The editor's "+" check writes no line of its own (the registration pages' does).
        EXPECT_FALSE(console.contains("长度:"));
        if (!c.shown.empty()) {
            driver.settle();
            EXPECT_TRUE(driver.findText(c.shown));
            EXPECT_TRUE(service.requests().empty());
            continue;
        }
        // The first wait is for the request to leave, the second for its reply to reach the
        // record.
        waitForAction("finalize_register", 1);
        driver.waitFor([&] { return info->finished_register == 1; });
        driver.advance(ui::ViewController::kPushDuration);
        EXPECT_TRUE(AppState::shared().shouldBackFromLoginVC);
        EXPECT_EQ(driver.stack().size(), 1u);
        EXPECT_EQ(info->avatar, 3);
    }
}

// With an unfinished profile, "请完善您的信息" appears shortly after the editor shows. Once a default
// picture has been chosen, it does not appear again when the editor comes back from a pushed
// screen.
TEST_F(ProfileEditorTest, TheReminderIsSkippedOnceAfterTheChooser) {
    saveUser(10001);
    record(0, 3, 1);
    auto editor = open();
    driver.advance(0.1);
    EXPECT_TRUE(driver.findText("请完善您的信息"));
    driver.advance(1.5);
    // Acts as a pick from the chooser and gives index 6.
    editor->changeCurrentPortrait(7);
    auto top = std::make_shared<StandInScreen>("别处");
    driver.navigation()->pushViewController(top, false);
    driver.settle();
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    driver.advance(0.1);
    EXPECT_FALSE(driver.findText("请完善您的信息"));
    EXPECT_EQ(editor->currentPortraitNum, 6);
}

}  // namespace
}  // namespace usercenter_test

namespace usercenter_test {
namespace {

// A 600×400 photo is picked from disk. The editor crops it to a square, prepares it off the main
// thread and, on commit, uploads exactly those bytes and stores them in the record with avatar -1.
TEST_F(ProfileEditorTest, APickedPhotoBecomesTheOwnPictureAndIsUploadedWithinTheBound) {
    // Random colours from a seeded generator keep the JPEG both large and reproducible, so
    // compression has real work to do.
    auto bitmap = gfx::Bitmap::create(600, 400);
    std::mt19937 rng(7);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) bitmap->row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    const auto photo = gfx::Jpeg::encode(gfx::Image(std::move(bitmap)), 1.0);
    const auto path = test::tempDir() / "photo.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));

    saveUser(10001);
    auto info = record(1, 7, 1);
    service.reply("modify_user_info", test::FakeReply::json(R"({"status":true})"));
    service.reply("change_avatar", test::FakeReply::json(R"({"status":true})"));
    auto editor = open();
    driver.tapRow({0, 0});
    driver.tapSheetButton("从相册中选择");
    driver.advance(ui::ViewController::kPresentDuration);
    auto picker = std::dynamic_pointer_cast<ImagePickerScreen>(driver.topScreen());
    ASSERT_TRUE(picker);
    // Baseline for the counter. A difference of zero below shows that no encoding ran on the main
    // thread during the pick.
    const auto encodedOnMainThread = gfx::Jpeg::pixelsEncodedOnMainThread();
    picker->picker()->pickFile(path);
    driver.settle();
    driver.advance(ui::ViewController::kPresentDuration);
    EXPECT_TRUE(driver.presented().empty());
    // The quality loop ran on the picker's worker.
    EXPECT_EQ(gfx::Jpeg::pixelsEncodedOnMainThread() - encodedOnMainThread, 0u);
    EXPECT_EQ(editor->currentPortraitNum, -1);
    EXPECT_EQ(editor->choosedImage.pixelWidth(), 400);  // the centred square
    ASSERT_TRUE(editor->choosedImageData);
    EXPECT_LE(editor->choosedImageData->size(), 205823u);

    commit(*editor, [&] { return info->currentPortrait != nullptr; });
    ASSERT_EQ(requestsFor("change_avatar").size(), 1u);
    EXPECT_EQ(requestsFor("change_avatar").front().parts.at(0).bytes, *editor->choosedImageData);
    EXPECT_EQ(info->avatar, -1);
    EXPECT_EQ(info->currentPortraitData, editor->choosedImageData);
}

// A photo still being prepared when the picker is cancelled or closed is not taken: the editor
// keeps the avatar it had and has nothing to upload.
TEST_F(ProfileEditorTest, APhotoPickedButCancelledOrClosedWhileItIsPreparedIsNotTaken) {
    const auto photo = gfx::Jpeg::encode(gfx::Image::filled(60, 40, gfx::Color::fromRGB255(30, 120, 200)), 0.9);
    const auto path = test::tempDir() / "photo.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
    struct Case {
        const char* what;
        std::function<void(ImagePickerScreen&, ZPEditPersonInfoTVC&)> leave;
    };
    const Case cases[] = {
        // What "取消" runs (a tap would wait for the held worker).
        {"cancelled", [](ImagePickerScreen& picker, ZPEditPersonInfoTVC&) { picker.cancel(); }},
        {"closed", [](ImagePickerScreen&, ZPEditPersonInfoTVC& editor) { editor.dismissViewControllerAnimated(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saveUser(10001);
        record(1, 7, 1);
        auto editor = open();
        const auto portrait = editor->myPortraitIV->image();
        driver.tapRow({0, 0});
        driver.tapSheetButton("从相册中选择");
        driver.advance(ui::ViewController::kPresentDuration);
        auto picker = std::dynamic_pointer_cast<ImagePickerScreen>(driver.topScreen());
        ASSERT_TRUE(picker);
        // The worker holds the pick until the picker has gone.
        std::atomic<int> started{0};
        std::binary_semaphore release{0};
        // The replaced preparation increments started once it is running and then blocks on the
        // semaphore. This lets the test leave while the worker is mid-pick.
        picker->picker()->setPreparation([&](const media::PickedMedia&) -> std::any {
            ++started;
            release.acquire();
            return std::string("jpeg");
        });
        picker->picker()->pickFile(path);
        driver.waitFor([&] { return started.load() == 1; });
        // Leaving while the worker is blocked is the point of the test. Releasing afterwards lets
        // the late result arrive when nothing should take it.
        c.leave(*picker, *editor);
        release.release();
        driver.settle();
        driver.advance(ui::ViewController::kPresentDuration);
        EXPECT_TRUE(driver.presented().empty());
        // The avatar index, the stored data, the chosen image and the shown bitmap must all be the
        // ones from before the pick.
        EXPECT_EQ(editor->currentPortraitNum, 7);
        EXPECT_FALSE(editor->choosedImageData);
        EXPECT_TRUE(editor->choosedImage.isNull());
        EXPECT_EQ(editor->myPortraitIV->image().bitmap(), portrait.bitmap());
    }
}

}  // namespace
}  // namespace usercenter_test
