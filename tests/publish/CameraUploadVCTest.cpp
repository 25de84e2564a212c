/*
 * Drives the single-picture publish form through a UI driver against a scripted service. It checks
 * the alert each outcome shows, the request body, the stored check-in mark, notifications,
 * analytics, and whether the shared theme context in AppState survives. The fixture opens the form
 * by registry name with its inputs set by key. Each test then taps labelled controls, waits for
 * the alert, and reads the service's last request or the shared state. State that lives outside
 * the driver (user defaults, the upload encoder, the album write failure) is reset either at the
 * start of each case or at the end of the test that changed it.
 */
#include "PublishFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Keyboard.h"
#include "publish/CameraUploadVC.h"
#include "service/JNetworkManager.h"

namespace {

using publish_test::topic;

class CameraUploadTest : public publish_test::PublishTest {
protected:
    // Builds the form the same way the editor does, by storyboard and screen name, so the test
    // covers the key names the form accepts. The two EXPECT_TRUEs fail if the form no longer takes
    // "toUploadImage" or "huaTiData" by key. If the registry returns something other than a
    // CameraUploadVC, the cast yields null and later member access in the tests fails.
    std::shared_ptr<CameraUploadVC> open(test::UiDriver& d, std::shared_ptr<HuaTiShouYeCellData> huaTi) {
        // Made by name with its named inputs, as the editor's opener does.
        auto screen = ui::ScreenRegistry::shared().make("Main", "CameraUploadVC");
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "toUploadImage", std::any(gfx::Image::filled(120, 120, gfx::Color::fromRGB255(90, 160, 230)))));
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(huaTi)));
        auto form = std::dynamic_pointer_cast<CameraUploadVC>(screen);
        present(d, form);
        return form;
    }
    // Seeds the shared theme context with a title and non-zero ids, so the tests can tell whether
    // closing the flow wiped it. Tests call it before opening the form, because the form reads
    // this context (the topic-chooser test expects the title to appear as the theme label).
    static void setThemeContext() {
        auto& state = AppState::shared();
        state.dictionaryForThemeCamera() = nlohmann::json{{"AppTopicTitle", "猫主题"}, {"AppTopicTheme", 3}, {"AppTopicExp", 4}, {"AppTopicExpKind", 5}};
        state.downloadedExpCatId = 4;
        state.downloadedExpKindId = 5;
        state.setExpKindId = 2;
    }
    // Checks only the title key and the category id, so it reports true as long as those two
    // survive, regardless of the other ids.
    static bool contextKept() {
        auto& state = AppState::shared();
        return state.dictionaryForThemeCamera().contains("AppTopicTitle") && state.downloadedExpCatId == 4;
    }
    // Requires all four pieces to be reset: an empty dictionary and zero for each id. Because it
    // is stricter than contextKept, the two are not exact opposites when only some fields are
    // cleared.
    static bool contextCleared() {
        auto& state = AppState::shared();
        return state.dictionaryForThemeCamera().empty() && state.downloadedExpCatId == 0 && state.downloadedExpKindId == 0 &&
               state.setExpKindId == 0;
    }
};

// Upload reply whose "info" field is itself a JSON string holding a check-in record. The first
// test expects this record to be stored as the mark "0-1-3-0"; an upload reply without it stores
// nothing.
constexpr const char* kCheckIn = R"({"status":true,"info":"{\"join\":1,\"status\":0,\"user_times\":1,\"need_times\":3,\"valid\":0}"})";

TEST_F(CameraUploadTest, ClosingTheResultAlertStoresTheCheckInAndClosesTheFlow) {
    // The save-record reply is shared by every case below, so the cases that save locally can also
    // reach the service.
    service.reply("save_article_record", test::FakeReply::json(R"({"status":true,"result":true})"));
    struct Case {
        const char* name;
        std::optional<std::string> topicId;
        bool saveOnly;
        const char* reply;  // of the upload
        const char* alert;
        std::optional<std::string> mark;
        bool closes;
        bool clears;
    } cases[] = {
        {"topic, published with a record", "31", false, kCheckIn, "发表成功", "0-1-3-0", true, true},
        {"topic, published without a record", "31", false, R"({"status":true})", "发表成功", {}, true, true},
        {"topic, saved", "31", true, nullptr, "保存成功", {}, true, true},
        {"no topic, asked for one", {}, false, nullptr, "还没有选择话题哦！", {}, false, false},
        {"no topic, saved", "", true, nullptr, "保存成功", {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the stored mark on each round, so a mark stored by an earlier case cannot satisfy
        // a later case that expects none.
        base::UserDefaults::standard().removeObjectForKey("return_mark_state_str");
        // Only the cases that publish get an upload reply; the save and no-topic cases must not
        // send an upload at all.
        if (c.reply) service.reply("post_singlepic2", test::FakeReply::text(c.reply));
        setThemeContext();
        test::UiDriver d;
        open(d, topic(c.topicId));
        if (c.saveOnly) d.tap("仅保存至本地");
        // In save-only mode the next button's label changes to the save label, so the tap target
        // depends on the case.
        d.tap(c.saveOnly ? "保存" : "发布");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.alert);
        d.tapAlertButton("我知道啦");
        // The context goes only once the flow is gone.
        EXPECT_TRUE(contextKept());
        // One second lets the dismissal and its clean-up run; the mark is read only after this,
        // which means it is stored when the alert closes, not when the reply arrives.
        d.advance(1);
        EXPECT_EQ(base::UserDefaults::standard().stringForKey("return_mark_state_str"), c.mark);
        // Zero presented screens means the whole flow was dismissed; the no-topic case keeps the
        // form so a topic can still be picked.
        EXPECT_EQ(d.presented().size(), c.closes ? 0u : 1u);
        // The no-topic save closes the flow but keeps the theme context, so clearing is tied to
        // having a topic, not just to closing.
        EXPECT_EQ(contextCleared(), c.clears);
        EXPECT_EQ(contextKept(), !c.clears);
    }
}

TEST_F(CameraUploadTest, UploadOutcomesShowTheirAlertAndAnnounceAPublication) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* title;
        const char* message;
        bool published;
        // Defaults to false so the other rows can leave it out.
        bool tooLarge = false;  // the comic stays over the upload's size at every quality
    } cases[] = {
        {"refused", test::FakeReply::text(R"({"status":false,"error":{"errno":9,"message":"内容违规"}})"), "发表失败", "内容违规", false},
        {"refused without a message", test::FakeReply::text(R"({"status":false,"error":{"errno":9}})"), "发表失败",
         "服务器拒绝了这次发表", false},
        {"check-in record", test::FakeReply::text(kCheckIn), "发表成功", "", true},
        {"nothing", test::FakeReply::text(R"({"status":true})"), "发表成功", "", true},
        {"the network", [] { test::FakeReply r; r.drop = true; return r; }(), "发表失败", "网络原因导致上传失败", false},
        {"refused by its status", test::FakeReply::text("no", "text/html", 403), "发表失败", "服务器拒绝了这次发表（HTTP 403）",
         false},
        {"a server fault", test::FakeReply::text("down", "text/html", 502), "发表失败", "服务器出错了，请稍后再试（HTTP 502）",
         false},
        {"a reply that is not JSON", test::FakeReply::text("<html>", "text/html"), "发表失败", "服务器的回复无法识别，请稍后再试",
         false},
        {"too large to send", test::FakeReply::text(kCheckIn), "发表失败", "图片太大，无法发表，请换一张试试", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("post_singlepic2", c.reply);
        // The encoder is replaced only for the too-large row, and returns 300000 bytes whatever
        // quality it is asked for, so no compression level gets under the limit. The other rows
        // pass an empty function, which falls back to the normal encoder.
        JNetworkManager::setUploadEncoderForTesting(
            c.tooLarge ? [](const gfx::Image&, float) { return std::vector<std::uint8_t>(300000, 1); }
                       : std::function<std::vector<std::uint8_t>(const gfx::Image&, float)>());
        // Counts events from this point, because analytics keeps the events of earlier cases.
        auto before = analytics->events().size();
        test::UiDriver d;
        open(d, topic("31"));
        // Drops notifications raised while presenting, so only those caused by publishing are
        // counted below.
        d.clearNotifications();
        d.tap("发布");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        // The progress HUD must be gone in every outcome, failure included, before the alert is
        // read.
        EXPECT_TRUE(d.huds().empty());
        EXPECT_EQ(analytics->events().size() - before, c.published ? 1u : 0u);
        std::vector<base::Notification> told;
        // Keeps only the two refresh notices; other notices the app posts do not affect the check.
        for (auto& n : d.notifications()) {
            if (n.name == "personCenterNotification" || n.name == "NOTICE_REFRESH_HUA_TI_ER_JI") told.push_back(n);
        }
        if (!c.published) {
            EXPECT_TRUE(told.empty());
            // The form stays for another try.
            EXPECT_EQ(d.presented().size(), 1u);
            continue;
        }
        // A successful publication logs exactly one event, this one, and then posts the
        // personal-centre reload before the topic-page refresh, in that order.
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_PUBLISH_VIDORA");
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].name, "personCenterNotification");
        EXPECT_EQ(told[0].userInfo(), (nlohmann::json{{"fromFlag", "needReload"}}));
        EXPECT_EQ(told[1].userInfo(), (nlohmann::json{{"NOTICE_REFRESH_HUA_TI_ER_JI", "FaBu"}}));
    }
    // Resets the encoder so later tests upload with the normal one.
    JNetworkManager::setUploadEncoderForTesting(nullptr);
}

TEST_F(CameraUploadTest, PublishingSendsTheTrimmedDescriptionUnderTheTopic) {
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
    test::UiDriver d;
    auto form = open(d, topic("31"));
    // Typing goes through the text view inside the description view, the way a user would enter
    // it.
    d.tap(*form->descriptionTextView->textViewInput);
    d.type("  一只猫  ");
    // Return ends editing instead of inserting a line break, so the keyboard closes and the text
    // stays as typed.
    d.pressReturn();
    EXPECT_FALSE(d.keyboardVisible());
    // The field keeps the surrounding spaces; trimming happens only when the request is built.
    EXPECT_EQ(form->descriptionTextView->textViewInput->text(), "  一只猫  ");
    d.tap("发布");
    waitForAlert(d);
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.action, "post_singlepic2");
    ASSERT_FALSE(sent.parts.empty());
    // Part 0 is the JSON metadata. The topic id "31" is sent as the number 31, the title is empty,
    // and the keyword list is fixed at [0,1].
    EXPECT_EQ(sent.parts[0].bytes, R"({"description":"一只猫","title":"","keyword_id_list":[0,1],"theme_id":31})");
}

TEST_F(CameraUploadTest, TheDescriptionIsTrimmedOfEveryKindOfWhiteSpace) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u3000一只猫\u00A0\u2028", "一只猫"},  // full-width and no-break spaces, a line separator
        {"\u3000\u3000", ""},                   // blanks only: sent as an empty text
    };
    // Each round clears earlier requests, so lastRequest can only be the upload from this round.
    for (const auto& [typed, description] : cases) {
        SCOPED_TRACE(typed);
        service.clearRequests();
        service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
        test::UiDriver d;
        auto form = open(d, topic("31"));
        // Setting the text directly skips the keyboard, so only the trimming is under test here.
        form->descriptionTextView->textViewInput->setText(typed);
        // getDescriptionContent already returns the trimmed text, and the request body must match
        // it exactly.
        EXPECT_EQ(form->descriptionTextView->getDescriptionContent(), description);
        d.tap("发布");
        waitForAlert(d);
        auto sent = service.lastRequest();
        ASSERT_FALSE(sent.parts.empty());
        // The expected body is built around the trimmed text; when only blanks were typed,
        // "description" is sent as an empty string.
        EXPECT_EQ(sent.parts[0].bytes, std::string(R"({"description":")") + description +
                                           R"(","title":"","keyword_id_list":[0,1],"theme_id":31})");
    }
}

TEST_F(CameraUploadTest, AnEmptyOrZeroTopicAsksForOneAndSavingSkipsTopicAndUpload) {
    // An empty id and "0" are both treated as no topic when publishing, yet they differ in what
    // the topic button shows.
    for (const char* id : {"", "0"}) {
        test::UiDriver d;
        auto form = open(d, topic(id));
        // "0" is a topic value whose id reads as no topic: its name shows, publishing still asks.
        EXPECT_EQ(form->topicBtn->currentTitle(), *id ? "猫片" : "选个话题，给内容找个组织");
        d.tap("发布");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "还没有选择话题哦！");
        // Tag 4 marks the missing-topic alert; the success alerts below use their own tags.
        EXPECT_EQ(alert->tag(), 4);
        d.tapAlertButton("我知道啦");
        // No request at all: the check happens before anything is sent.
        EXPECT_EQ(service.requestCount(), 0u);
    }
    service.reply("save_article_record", test::FakeReply::json(R"({"status":false})"));
    test::UiDriver d;
    auto form = open(d, topic({}));
    // Two taps turn save-only on and back off, which must restore the publish label and the flag.
    d.tap("仅保存至本地");
    d.tap("仅保存至本地");
    EXPECT_EQ(form->nextBtn->currentTitle(), "发布");
    EXPECT_FALSE(form->isSaveToLocalFlag);
    // The third tap turns save-only on again for the actual save.
    d.tap("仅保存至本地");
    d.tap("保存");
    auto alert = waitForAlert(d);
    ASSERT_TRUE(alert);
    // The service's NO still counts as saved.
    EXPECT_EQ(alert->title(), "保存成功");
    // Tag 101 marks the save-success alert.
    EXPECT_EQ(alert->tag(), 101);
    // Saving without a topic still sends the save record, once, but never the upload.
    EXPECT_EQ(requestsFor("save_article_record"), 1u);
    EXPECT_EQ(requestsFor("post_singlepic2"), 0u);
}

TEST_F(CameraUploadTest, AFailedAlbumWriteKeepsTheFormAndSendsNoRecord) {
    // Every album write in this test fails with the given error until it is reset at the end.
    media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "disk full"});
    setThemeContext();
    test::UiDriver d;
    auto form = open(d, topic("31"));
    d.tap("仅保存至本地");
    d.tap("保存");
    auto alert = waitForAlert(d);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "保存失败");
    EXPECT_EQ(alert->message(), "图片没能存进相册，请检查相册后再试");
    d.tapAlertButton("我知道啦");
    // Even after the alert closes and a second passes, the form stays open, the theme context
    // stays, and no record reaches the service.
    d.advance(1);
    EXPECT_EQ(d.presented().size(), 1u);
    EXPECT_TRUE(contextKept());
    EXPECT_EQ(service.requestCount(), 0u);
    // Save-only mode survives the failure, so another tap on save retries the same action.
    EXPECT_TRUE(form->isSaveToLocalFlag);
    media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
}

TEST_F(CameraUploadTest, TheMiddleAreaRisesWithTheKeyboard) {
    struct Case {
        double keyboard;
        // With a 216-point keyboard the expected top is 0 - 216 + 135 = -81; with no keyboard the
        // area stays at 0.
        double top;  // on a 375-wide screen, B = 45
    } cases[] = {{216, 0 - 216 + 135}, {0, 0}};
    for (const auto& c : cases) {
        test::UiDriver d(test::UiDriver::kMediumScreen);
        // The keyboard height is set before the form opens, so the form reads it when the field
        // gains focus.
        ui::Keyboard::shared().setHeight(c.keyboard);
        auto form = open(d, topic("31"));
        d.tap(*form->descriptionTextView->textViewInput);
        // The area moves as soon as the field takes focus, and returns to 0 once return ends
        // editing.
        EXPECT_DOUBLE_EQ(form->middleView->frame().y(), c.top) << c.keyboard;
        d.pressReturn();
        EXPECT_DOUBLE_EQ(form->middleView->frame().y(), 0) << c.keyboard;
    }
}

TEST_F(CameraUploadTest, ATopicPickedInTheChooserBecomesThePostsTopic) {
    setThemeContext();
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
    test::UiDriver d;
    auto form = open(d, topic({}));
    // The theme label is the context's AppTopicTitle wrapped in #, even though no topic was passed
    // in.
    EXPECT_EQ(form->descriptionTextView->themeLabel->text(), "#猫主题#");
    // Tapping the topic button's placeholder text opens the topic search screen.
    d.tap("选个话题，给内容找个组织");
    d.waitFor([&] { return d.topScreen() && std::string(d.topScreen()->typeName()) == "SearchHuaTiFromShareViewController"; });
    // The extra second lets the chooser load its recommended topics before the test looks for one.
    d.advance(1);
    d.waitFor([&] { return d.findText("狗片") != nullptr; });
    EXPECT_TRUE(d.findTextContaining("推荐话题"));
    // Saves a screenshot of the chooser for visual checking; the test only requires that it was
    // taken.
    const auto shot = d.screenshot(shotPath("publish-topic-chooser.png"));
    EXPECT_TRUE(shot);
    d.tap("狗片");
    d.advance(1);
    // Picking a topic pops back to the form, which keeps the topic's numeric id (32) as the
    // button's tag.
    EXPECT_EQ(d.topScreen().get(), form.get());
    EXPECT_EQ(form->topicBtn->tag(), 32);
    EXPECT_TRUE(d.findText("狗片"));
    d.tap("发布");
    waitForAlert(d);
    // The upload metadata carries the picked topic's id instead of the missing original.
    EXPECT_EQ(nlohmann::json::parse(service.lastRequest().parts[0].bytes)["theme_id"], 32);
}

TEST_F(CameraUploadTest, TheFormIsDrawnWithPictureDescriptionTopicAndBars) {
    setThemeContext();
    test::UiDriver d(test::UiDriver::kMediumScreen);
    // Unlike open, the inputs are set through the typed setters and the image comes from a sample
    // asset, so the drawn form looks like a real post.
    auto screen = ui::ScreenRegistry::shared().make("Main", "CameraUploadVC");
    auto form = std::dynamic_pointer_cast<CameraUploadVC>(screen);
    form->setToUploadImage(gfx::Image::named("publish_sample_comic.png"));
    form->setHuaTiData(topic("31"));
    present(d, form);
    const auto shot = d.screenshot(shotPath("publish-camera-upload.png"));
    ASSERT_TRUE(shot);
    EXPECT_TRUE(d.findText("仅保存至本地"));
    EXPECT_EQ(form->descriptionTextView->placeHold->text(), "给你的作品来个描述吧~");
    // The placeholder stays visible because no description has been typed.
    EXPECT_FALSE(form->descriptionTextView->placeHold->isHidden());
}

}  // namespace
