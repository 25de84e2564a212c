#include "PublishFixture.h"
#include "platform/base/FileManager.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "publish/JUploadViewController.h"

namespace {

// Canned success reply in which "info" is itself a JSON string, so its fields are escaped;
// ClosingTheSuccessAlertLeavesTheFlow expects status 0, user_times 2, need_times 5 and valid 1
// joined as "0-2-5-1".
constexpr const char* kJUploadCheckIn =
    R"({"status":true,"info":"{\"join\":1,\"status\":0,\"user_times\":2,\"need_times\":5,\"valid\":1}"})";

class JUploadTest : public publish_test::PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // Album copies are written below libraryFolder, so pointing it at a temporary folder keeps
        // albumCopies from counting anything outside the test.
        albumRoot = test::tempDir() / "Pictures";
        base::Settings::shared().setString("libraryFolder", albumRoot.string());
    }

    // [root, detail, bridge, camera, editor, form] as the flow builds it; the form on top.
    std::shared_ptr<JUploadViewController> open(test::UiDriver& d, size_t below = 5) {
        // With the default below = 5 the stack holds six screens, which is the count
        // BackReturnsToTheEditor starts from.
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (size_t i = 0; i < below; ++i) stack.push_back(std::make_shared<publish_test::OpenerScreen>());
        // The form is built through the registry by name and takes its picture by key, the same
        // way the flow creates it; the 120 × 120 fill only gives it something to upload.
        form = std::dynamic_pointer_cast<JUploadViewController>(ui::ScreenRegistry::shared().make("cameraTool", "JUploadViewController"));
        EXPECT_TRUE(ui::setValueForKey(form.get(), "image", std::any(gfx::Image::filled(120, 120, gfx::Color::fromRGB255(90, 160, 230)))));
        stack.push_back(form);
        nav = d.showInNavigation(stack.front());
        // Replaces the stack shown by showInNavigation with the full list, without animation, so
        // the form is the top screen once settle returns.
        nav->setViewControllers(stack, false);
        d.settle();
        return form;
    }

    size_t albumCopies() const {
        size_t n = 0;
        // Counts entries that do not start with '.', so hidden files are ignored and only picture
        // copies count.
        for (const auto& name : base::FileManager::contentsOfDirectory(albumRoot / "ZGB Comics")) n += name[0] != '.';
        return n;
    }

    // The flow's own notifications (the album's change notices left out).
    static std::vector<std::string> flowNotes(const test::UiDriver& d) {
        std::vector<std::string> out;
        for (const auto& name : d.notificationNames()) {
            // The album posts change notices whenever a copy is saved, so they are left out to
            // keep the expected lists fixed.
            if (name != "ALAssetsLibraryChangedNotification") out.push_back(name);
        }
        return out;
    }

    std::string sentData() const {
        auto sent = service.lastRequest();
        // The form data is the first part of the last request's body; an empty string means no
        // request carried parts.
        return sent.parts.empty() ? std::string() : sent.parts[0].bytes;
    }

    std::filesystem::path albumRoot;
    std::shared_ptr<JUploadViewController> form;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(JUploadTest, TwoQuickTapsSendOneUpload) {
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
    test::UiDriver d;
    open(d);
    // Two taps before the reply is back.
    form->uploadBtnPressed();
    // The second tap comes while isUploading is still true, so requestsFor must count exactly one
    // request, and the flag drops once the reply has come back.
    form->uploadBtnPressed();
    EXPECT_TRUE(form->isUploading());
    auto alert = waitForAlert(d);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "发表成功");
    EXPECT_EQ(requestsFor("post_singlepic2"), 1u);
    EXPECT_FALSE(form->isUploading());
}

TEST_F(JUploadTest, TheDescriptionGoesAsTypedAndTheTopicTitleAsTheTitle) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        bool topic;
        const char* data;
    } cases[] = {
        {"untouched, no topic", {}, false, R"({"description":"","title":"","keyword_id_list":[0,1]})"},
        {"spaces kept, topic", "  一只猫  ", true,
         R"({"description":"  一只猫  ","title":"猫\"片\\","keyword_id_list":[0,1],"theme_id":31})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both topic keys are cleared on each pass so the no-topic case does not read the previous
        // case's values.
        base::UserDefaults::standard().removeObjectForKey("udTopicTitle");
        base::UserDefaults::standard().removeObjectForKey("udTopicTheme");
        if (c.topic) {
            // The service's text goes out as a JSON string, quotes and backslashes escaped.
            base::UserDefaults::standard().setString("udTopicTitle", "猫\"片\\");
            base::UserDefaults::standard().setInteger("udTopicTheme", 31);
        }
        service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
        test::UiDriver d;
        open(d);
        auto cell = form->uploadCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mTitleLabel()->isHidden(), !c.topic);
        if (c.topic) {
            // The topic title is shown with a leading '#', but it is sent without one as "title".
            EXPECT_EQ(cell->mTitleLabel()->text(), "#猫\"片\\");
        }
        EXPECT_EQ(cell->mTextView()->text(), "说点什么");
        if (c.typed) {
            d.tap(*cell->mTextView());
            // The placeholder "说点什么" clears on the first tap, and the untouched case sends an
            // empty description, never the placeholder.
            EXPECT_EQ(cell->mTextView()->text(), "");
            d.type(*c.typed);
            // Tapping the picture ends editing, so the typed text, spaces included, is committed
            // before publishing.
            d.tap(*cell->mImageView());
            EXPECT_FALSE(d.keyboardVisible());
        }
        d.tapBarItem("发表");
        ASSERT_TRUE(waitForAlert(d));
        EXPECT_EQ(sentData(), c.data);
    }
}

TEST_F(JUploadTest, TheAlbumCopyFollowsTheSwitchWhateverTheUpload) {
    struct Case {
        const char* name;
        bool switchOff;
        test::FakeReply reply;
        const char* alert;
        size_t copies;
    } cases[] = {
        {"on, refused", false, test::FakeReply::text(R"({"status":false,"error":{"errno":3,"message":"今日已发"}})"), "发表失败", 1},
        {"on, dropped", false, [] { test::FakeReply r; r.drop = true; return r; }(), "发表失败", 1},
        {"off, published", true, test::FakeReply::text(R"({"status":true})"), "发表成功", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no album folder, so the counts in the table begin from zero.
        std::filesystem::remove_all(albumRoot);
        service.reply("post_singlepic2", c.reply);
        test::UiDriver d;
        open(d);
        // Saving to the album is on by default; one tap turns it off, and both the form's flag and
        // the button state must follow.
        EXPECT_TRUE(form->uploadCell()->saveToLocalBtn()->isSelected());
        if (c.switchOff) d.tap(*form->uploadCell()->saveToLocalBtn());
        d.settle();
        EXPECT_EQ(form->shouldSaveToLocal(), !c.switchOff);
        EXPECT_EQ(form->uploadCell()->saveToLocalBtn()->isSelected(), !c.switchOff);
        d.tapBarItem("发表");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.alert);
        d.waitFor([&] { return albumCopies() == c.copies; });
        EXPECT_EQ(albumCopies(), c.copies);
        if (std::string(c.alert) == "发表失败") {
            // A refusal shows the service's own error message, while a dropped reply shows the
            // fixed network-failure text.
            EXPECT_EQ(alert->message(), std::string(c.name) == "on, refused" ? "今日已发" : "网络原因导致上传失败");
            // A retry copies again.
            d.tapAlertButton("我知道啦");
            d.advance(1);
            d.tapBarItem("发表");
            ASSERT_TRUE(waitForAlert(d));
            // After a failure the retry saves a second copy, so the count goes from 1 to 2 whether
            // the first attempt was refused or dropped.
            d.waitFor([&] { return albumCopies() == 2; });
            EXPECT_EQ(albumCopies(), 2u);
        }
    }
}

TEST_F(JUploadTest, ClosingTheSuccessAlertLeavesTheFlow) {
    struct Case {
        const char* name;
        bool fromTopic;
        bool theme;
        const char* reply;
        size_t stackAfter;
        std::optional<std::string> mark;
    } cases[] = {
        {"topic with a check-in", true, true, kJUploadCheckIn, 3, "0-2-5-1"},
        {"topic, no record", true, true, R"({"status":true})", 3, {}},
        {"tab, record but no theme", false, false, kJUploadCheckIn, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey("return_mark_state_str");
        defaults.setBool("comeFromTopic", c.fromTopic);
        defaults.setBool("backFromCamera", false);
        defaults.setString("udTopicTitle", "猫片");
        if (c.theme) defaults.setInteger("udTopicTheme", 31);
        else defaults.removeObjectForKey("udTopicTheme");
        service.reply("post_singlepic2", test::FakeReply::text(c.reply));
        test::UiDriver d;
        // From a topic the form sits on five openers (six screens) and closing leaves 3; from the
        // tab it sits on three (four screens) and closing leaves the root only.
        open(d, c.fromTopic ? 5 : 3);
        d.clearNotifications();
        d.tapBarItem("发表");
        ASSERT_TRUE(waitForAlert(d));
        // These two notices are posted on success before the alert is closed; the camera notice
        // comes only after "我知道啦" is tapped.
        EXPECT_EQ(flowNotes(d), (std::vector<std::string>{"shouldClearAllStateInEditVC", "personCenterNotification"}));
        for (const auto& n : d.notifications()) {
            if (n.name == "personCenterNotification") {
                EXPECT_EQ(n.userInfo(), (nlohmann::json{{"fromFlag", "needReload"}}));
            }
        }
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_PUBLISH_VIDORA");
        d.clearNotifications();
        d.tapAlertButton("我知道啦");
        d.advance(1);
        EXPECT_EQ(flowNotes(d), (std::vector<std::string>{"shouldShowCameraNotification"}));
        EXPECT_TRUE(defaults.boolForKey("backFromCamera"));
        EXPECT_FALSE(defaults.boolForKey("comeFromTopic"));
        EXPECT_EQ(d.stack().size(), c.stackAfter);
        // The check-in mark is stored only when the flow came from a topic with a theme and the
        // reply has a record; the third case has the record but no theme and stores nothing.
        EXPECT_EQ(defaults.stringForKey("return_mark_state_str"), c.mark);
        EXPECT_FALSE(defaults.objectForKey("udTopicTitle"));
        EXPECT_FALSE(defaults.objectForKey("udTopicTheme"));
    }
}

TEST_F(JUploadTest, BackReturnsToTheEditor) {
    test::UiDriver d;
    open(d);
    d.tapBarItem("返回");
    d.advance(1);
    // "返回" pops only the form, taking the six-screen stack down to five.
    EXPECT_EQ(d.stack().size(), 5u);
}

}  // namespace
