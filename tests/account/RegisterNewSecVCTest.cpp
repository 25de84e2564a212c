/*
 * Drives the second registration step: nickname, password, gender and avatar, then register. SetUp
 * pushes three plain screens titled as the earlier steps over the home screen, then pushes the
 * page from its interface file with the phone number an earlier step would have set. Tests fill
 * the text fields directly and choose an avatar from the defaults (chooseDefault walks the sheet
 * and the chooser grid) or from the image picker. The fake service records the "upload_avatar",
 * "register_phone" and "login" requests. Checks cover the order of the form's checks, how avatars
 * are encoded and which upload counts, the bodies sent, and what failures leave on screen.
 */
#include "AccountFixture.h"

#include <fstream>
#include <random>

#include "account/ImagePickerScreen.h"
#include "account/RegisterNewSecVC.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/AssetPictures.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "account/AccountRules.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace {

using nlohmann::json;
using test::FakeReply;

class RegisterNewSecVCTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        d.useService(service);
        nav = d.showInNavigation(std::make_shared<AccountHomeScreen>());
        // The flow so far: the login page's way to registration, then the number and captcha steps.
        for (const char* title : {"登录", "注册", "验证码"}) {
            // Plain screens carrying only a title stand in the stack, so the final stack titles
            // show how far the page pops back.
            auto earlier = std::make_shared<ui::ViewController>();
            earlier->setTitle(title);
            nav->pushViewController(earlier, false);
        }
        page = ui::ScreenRegistry::shared().lastTopLevelObject<RegisterNewSecVC>(RegisterNewSecVC::kInterfaceFile);
        // The phone number is set before the push, so the page has it when it loads.
        page->phoneNum = "13800138000";
        nav->pushViewController(page, true);
        d.advance(ui::ViewController::kPushDuration);
    }
    // Sets the text directly, with no typing in between.
    void fill(const std::string& nickname, const std::string& password) {
        page->nickNameTextField()->setText(nickname);
        page->passWordTextField()->setText(password);
    }
    // Opens the avatar sheet, takes "选择默认头像", taps the item in section 0 of the chooser's grid,
    // then waits out the pop and settles so the upload's reply has arrived. An ASSERT that fails
    // here only returns from this helper, so the test itself carries on.
    void chooseDefault(long item) {
        d.tap(*page->userAvatarBtn());
        d.tapSheetButton("选择默认头像");
        d.advance(ui::ViewController::kPushDuration);
        auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(d.topScreen());
        ASSERT_TRUE(chooser);
        d.settle();
        d.tap(*chooser->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
    }
    // Keeps only the avatar uploads, in the order they were sent.
    std::vector<test::RecordedRequest> uploads() const {
        std::vector<test::RecordedRequest> out;
        for (const auto& r : service.requests()) {
            if (r.action == "upload_avatar") out.push_back(r);
        }
        return out;
    }
    size_t reloads() const {
        size_t n = 0;
        for (const auto& name : d.notificationNames()) n += name == "personCenterNotification";
        return n;
    }

    test::UiDriver d;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<RegisterNewSecVC> page;
};

TEST_F(RegisterNewSecVCTest, TheFormChecksInOrder) {
    // Each case's toast is the first check that fails. Nickname checks come before the phone
    // check, so phone "1" is never reached in those cases. Full-width spaces count as no nickname.
    // Nine characters are too long. "a+b" is illegal. Number 17012345678 fails the phone format.
    // Seven characters fail the password length. Eight spaces pass every check except the avatar.
    const struct {
        const char* nickname;
        const char* password;
        const char* phone;
        bool avatar;
        const char* toast;
    } cases[] = {
        {"", "", "13800138000", false, "昵称不能为空"},
        {"  ", "", "13800138000", false, "昵称不能为空"},
        {"\u3000\u3000", "1", "1", false, "昵称不能为空"},  // full-width spaces: no nickname either
        {"小新", "", "13800138000", false, "密码不能为空"},
        {"漫画小新漫画小新漫", "1", "1", false, "昵称过长"},
        {"a+b", "1", "1", false, "昵称非法"},
        {"小新", "1", "17012345678", false, "手机号码格式输入不合法"},
        {"小新", "1234567", "13800138000", true, "密码长度小于8位"},
        {"小新", "        ", "13800138000", false, "请选择头像"},  // a password is taken as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        fill(c.nickname, c.password);
        page->phoneNum = c.phone;
        // The avatar flag is set directly, so no picker or upload is needed.
        page->is_choosed_protrait = c.avatar;
        d.tap(*page->registerBtn());
        EXPECT_EQ(d.hudText(), c.toast);
        ASSERT_FALSE(d.huds().empty());
        // The HUD sits on the navigation controller's view rather than on the page's own view.
        EXPECT_EQ(d.huds().back()->hostView(), nav->view());
        d.advance(1.5);
    }
    // None of the refused forms reached the service.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(RegisterNewSecVCTest, ADefaultAvatarIsUploadedAtFullQualityAndTheLastSuccessCounts) {
    // Queued replies answer in turn: ids 5 and 6 succeed, and the third upload is refused.
    service.queueReply("upload_avatar", FakeReply::text(R"({"status":true,"result":{"avatar":"a/5.jpg","id":5}})"));
    service.queueReply("upload_avatar", FakeReply::text(R"({"status":true,"result":{"avatar":"a/6.jpg","id":6}})"));
    service.queueReply("upload_avatar", FakeReply::text(R"({"status":false})"));
    chooseDefault(4);
    EXPECT_TRUE(page->is_choosed_protrait);
    ASSERT_EQ(uploads().size(), 1u);
    // Chooser item 4 is the picture "avatar_5.jpg", and its upload is that picture as JPEG at
    // quality 1.0, byte for byte.
    const auto full = gfx::Jpeg::encode(gfx::Image::named("avatar_5.jpg"), 1.0);
    EXPECT_EQ(uploads()[0].parts.at(0).bytes, std::string(full.begin(), full.end()));
    EXPECT_EQ(page->avatarDic()["id"], 5);
    chooseDefault(5);
    EXPECT_EQ(page->avatarDic()["id"], 6);
    chooseDefault(6);  // refused: the last success stays
    // The refused third choice was still uploaded.
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_EQ(page->avatarDic()["id"], 6);
}

TEST_F(RegisterNewSecVCTest, AnAlbumPictureIsCompressedUnderTheBound) {
    service.reply("upload_avatar", FakeReply::text(R"({"status":true,"result":{"avatar":"a/9.jpg","id":9}})"));
    // A noisy photo, far over the bound at full quality.
    auto bitmap = gfx::Bitmap::create(700, 500);
    std::mt19937 rng(5);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 700; ++x) bitmap->row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    const auto photo = gfx::Jpeg::encode(gfx::Image(std::move(bitmap)), 1.0);
    const auto path = test::tempDir() / "photo.jpg";
    // The full-quality file goes to the temp directory, and the picker is handed it from there.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));

    d.tap(*page->userAvatarBtn());
    d.tapSheetButton("从相册中选择");
    d.advance(ui::ViewController::kPresentDuration);
    ASSERT_EQ(d.presented().size(), 1u);
    auto picker = std::dynamic_pointer_cast<ImagePickerScreen>(d.topScreen());
    ASSERT_TRUE(picker);
    // The picker offers editing.
    EXPECT_TRUE(picker->picker()->allowsEditing());
    // The counter is read before the pick, so the difference covers this pick alone.
    const auto encodedOnMainThread = gfx::Jpeg::pixelsEncodedOnMainThread();
    picker->picker()->pickFile(path);
    d.settle();
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_TRUE(d.presented().empty());
    // The quality loop ran on the picker's worker.
    EXPECT_EQ(gfx::Jpeg::pixelsEncodedOnMainThread() - encodedOnMainThread, 0u);
    // 500 is the shorter side of the 700×500 photo, so the cut is the centred 500×500 square.
    EXPECT_EQ(page->selectImage.pixelWidth(), 500);  // the centred square
    EXPECT_LE(page->selectImageData.size(), AccountRules::kMaxAvatarBytes);
    d.settle();
    ASSERT_EQ(uploads().size(), 1u);
    // The upload carries exactly the compressed bytes the page kept.
    EXPECT_EQ(uploads()[0].parts.at(0).bytes, page->selectImageData);
    EXPECT_EQ(page->avatarDic()["id"], 9);
}

// The picker's rows show the library's photos as thumbnails decoded on workers (a photo may be
// 50 megapixels): the rows come at once with empty thumbnails that fill in when ready.
TEST_F(RegisterNewSecVCTest, ThePickersThumbnailsAreDecodedOffTheMainThread) {
    // Opaque red and blue. The mask drops the alpha byte before fromHex.
    const std::vector<std::uint32_t> colours = {0xFFD02020u, 0xFF2040D0u};
    for (size_t i = 0; i < colours.size(); ++i) {
        const auto photo = gfx::Jpeg::encode(gfx::Image::filled(640, 480, gfx::Color::fromHex(colours[i] & 0xFFFFFFu)), 0.9);
        // Files under the data root's "Pictures/Trip" folder are the photos the picker lists.
        const auto path = test::dataRoot() / "Pictures" / "Trip" / ("IMG_" + std::to_string(i) + ".jpg");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
    }
    d.tap(*page->userAvatarBtn());
    d.tapSheetButton("从相册中选择");
    d.advance(ui::ViewController::kPresentDuration);
    auto picker = std::dynamic_pointer_cast<ImagePickerScreen>(d.topScreen());
    ASSERT_TRUE(picker);
    std::shared_ptr<ui::TableView> table;
    // The table is found among the picker view's direct subviews. If there are several, the last
    // one is kept.
    for (const auto& view : picker->view()->subviews()) {
        if (auto t = std::dynamic_pointer_cast<ui::TableView>(view)) table = t;
    }
    ASSERT_TRUE(table);
    d.settle();
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), colours.size());
    for (const auto& cell : cells) {
        // The thumbnail is the view tagged 1 in each cell's content view. Each must have arrived
        // and be square.
        auto thumb = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(1));
        ASSERT_TRUE(thumb);
        ASSERT_TRUE(thumb->image()) << "the thumbnail came";
        EXPECT_EQ(thumb->image().pixelWidth(), thumb->image().pixelHeight());
    }
    // Not one decode ran on the main thread, and at least one ran elsewhere for each of the two
    // photos.
    EXPECT_EQ(media::AssetPictures::decodeCounts().mainThread, 0);
    EXPECT_GE(media::AssetPictures::decodeCounts().elsewhere, 2);
}

TEST_F(RegisterNewSecVCTest, CancellingThePickerChangesNothing) {
    d.tap(*page->userAvatarBtn());
    // "拍照" opens the picker with the camera as its source.
    d.tapSheetButton("拍照");
    d.advance(ui::ViewController::kPresentDuration);
    auto picker = std::dynamic_pointer_cast<ImagePickerScreen>(d.topScreen());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->picker()->sourceType(), media::ImagePickerSourceType::Camera);
    d.tapBarItem("取消");
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_TRUE(d.presented().empty());
    // After the cancel no avatar is marked chosen and no request was made.
    EXPECT_FALSE(page->is_choosed_protrait);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(RegisterNewSecVCTest, RegisteringSignsInAndReturnsToTheRoot) {
    service.reply("upload_avatar", FakeReply::text(R"({"status":true,"result":{"avatar":"a/5.jpg","id":5}})"));
    service.reply("register_phone", FakeReply::json(loginReply(1, "新人")).header("Set-Cookie", "ZGBSESSION=r1; Path=/"));
    service.reply("login", FakeReply::json(loginReply(1, "新人")));
    // The push token reappears as "j_token" in both the registration and the login body.
    defaults().setString("PushDeviceToken", "rid-3");
    // Default item 4 uploads and answers with id 5, which the registration sends as avatar_id.
    chooseDefault(4);
    d.tap(*page->sexBtn());
    // "男" turns into gender 1 in the registration body.
    d.tapSheetButton("男");
    d.advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(page->sexTextField()->text(), "男");
    fill("新人", "password1");
    base::LogCapture log;
    d.tap(*page->registerBtn());
    // Three requests: the upload already made, the registration, and the login that follows it.
    d.waitForRequests(3);
    d.settle();
    // The console line before the request: the uploaded avatar's answer, then the tildes.
    EXPECT_TRUE(log.contains(R"({"avatar":"a/5.jpg","id":5}~~~~~~~~~~~~~~)"));
    auto sent = service.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].valueText,
              R"({"phone":"13800138000","password":"password1","avatar_id":5,"nickname":"新人","gender":1,"os_type":"1"," j_token":"rid-3"})");
    EXPECT_EQ(sent[2].action, "login");
    EXPECT_EQ(sent[2].valueText, R"({"username":"13800138000","password":"password1","os_type":"1","j_token":"rid-3"})");
    ASSERT_TRUE(app().myPersonLoginInfo);
    EXPECT_EQ(app().myPersonLoginInfo->nickname, "新人");
    EXPECT_TRUE(app().glUserLogined);
    // Two reloads: one after registering and one after the login.
    EXPECT_EQ(reloads(), 2u);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
}

TEST_F(RegisterNewSecVCTest, FailuresKeepTheForm) {
    // The upload is refused, so no avatar id was ever received.
    service.reply("upload_avatar", FakeReply::text(R"({"status":false})"));
    service.queueReply("register_phone", FakeReply::json(R"({"status":false,"error":{"errno":9,"message":"已注册"}})"));
    chooseDefault(0);
    fill("新人", "password1");
    d.tap(*page->registerBtn());
    d.waitForRequests(2);
    d.settle();
    // The registration's refusal shows "注册失败" and keeps what was typed.
    EXPECT_EQ(d.hudText(), "注册失败");
    // No upload succeeded: avatar 0 goes, as the form always sent it.
    EXPECT_EQ(service.lastRequest().value()["avatar_id"], 0);
    EXPECT_EQ(page->nickNameTextField()->text(), "新人");
    d.advance(1.5);

    service.reply("register_phone", FakeReply::json(loginReply(1)));
    // Registration now succeeds but the login is refused with a message. That message appears in
    // an alert titled "信息".
    service.reply("login", FakeReply::json(R"({"status":false,"error":{"errno":1,"message":"请稍后再试"}})"));
    d.tap(*page->registerBtn());
    d.waitForRequests(4);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->title(), "信息");
    EXPECT_EQ(d.alerts()[0]->message(), "请稍后再试");
    EXPECT_EQ(reloads(), 1u);  // the registration's own
    EXPECT_EQ(d.topScreen(), page);
    EXPECT_TRUE(ZpUser::currentZpUser());  // the registration already stored the user
    d.alerts()[0]->dismissWithClickedButtonIndex(0, false);
    d.settle();

    // A login reply that is no JSON, or none at all, is no refusal: no empty alert, the network
    // text instead, and the page stays.
    FakeReply dropped;
    // A dropped reply never answers the login.
    dropped.drop = true;
    const FakeReply failures[] = {FakeReply::text("<html>busy</html>"), dropped};
    size_t sent = 4;
    for (const auto& failure : failures) {
        service.reply("login", failure);
        d.tap(*page->registerBtn());
        sent += 2;
        d.waitForRequests(sent);
        d.settle();
        EXPECT_TRUE(d.alerts().empty());
        EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
        EXPECT_EQ(d.topScreen(), page);
        // Three seconds pass so the HUD of one round is gone before the next.
        d.advance(3);
    }
}

TEST_F(RegisterNewSecVCTest, DismissingTheGenderSheetLeavesItUnstated) {
    // The gender sheet opens through the action method itself, not a tap on the button.
    page->sexBtnAction();
    d.settle();
    ASSERT_EQ(d.sheets().size(), 1u);
    EXPECT_EQ(d.sheets()[0]->tag(), RegisterNewSecVC::kGenderSheetTag);
    // Closing the sheet without a choice sets "不详" and gender 0.
    d.sheets()[0]->tapOutside();
    d.advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(page->sexTextField()->text(), "不详");
    EXPECT_EQ(page->currentGenderNum, 0);
    // The avatar button's corner radius and the bar's translucency are checked here too, as the
    // page left them after the sheet.
    EXPECT_EQ(page->userAvatarBtn()->layer()->cornerRadius(), 43);
    EXPECT_TRUE(nav->navigationBar()->isTranslucent());
}

}  // namespace
