/*
 * Tests ShareUploadVC, the publish form, and LocalAllScreenVC, the full-screen pager it opens from
 * its picture grid. ShareUploadTest builds the form through the screen registry and sets its
 * text-only flag, pictures, topic and activity before presenting it over the opener. Each test
 * then types, taps 发布, and reads the resulting alert and the multipart request recorded for
 * add_mult_article. PagerTest opens the pager by tapping a grid picture and checks paging, zoom,
 * touchpad scrolling and the single tap back to the form.
 */
#include "PublishFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "publish/LocalAllScreenVC.h"
#include "publish/ShareUploadVC.h"
#include "publish/ShareUtil.h"
#include "platform/gfx/Jpeg.h"

namespace {

using publish_test::topic;

// Each picture is 60 x 40 with red 40 * i, so the second picture (i = 1) has red 40, the value the
// failing encoder below looks for.
std::vector<gfx::Image> pictures(size_t n) {
    std::vector<gfx::Image> out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(gfx::Image::filled(60, 40, gfx::Color::fromRGB255(40 * static_cast<int>(i), 120, 200)));
    }
    return out;
}

class ShareUploadTest : public publish_test::PublishTest {
protected:
    // All inputs are set before the form is presented, so they are in place when it loads.
    std::shared_ptr<ShareUploadVC> make(bool onlyText, std::vector<gfx::Image> list, std::shared_ptr<HuaTiShouYeCellData> huaTi,
                                        std::optional<std::string> activity = {}) {
        auto form = std::dynamic_pointer_cast<ShareUploadVC>(ui::ScreenRegistry::shared().make("Main", "ShareUploadVC"));
        form->isOnlyText = onlyText;
        form->imageList = std::move(list);
        form->huaTiData = std::move(huaTi);
        form->ActivityName = std::move(activity);
        return form;
    }
    // Taps the text view first so it has focus, then types and presses return.
    void typeText(test::UiDriver& d, ShareUploadVC& form, const std::string& text) {
        d.tap(*form.desTextView);
        d.type(text);
        d.pressReturn();
    }
};

// Each case checks the button's title and tag, then taps it. A topic with id 31 shows its name
// with tag 31. An empty id shows the prompt with tag 0 even beside an activity. An activity with
// no topic, or with an id-less topic, shows the activity with tag 111 and opens no chooser.
TEST_F(ShareUploadTest, TheTopicButtonShowsTheTopicTheActivityOrThePrompt) {
    struct Case {
        const char* name;
        std::shared_ptr<HuaTiShouYeCellData> huaTi;
        std::optional<std::string> activity;
        const char* title;
        long tag;
        bool opensChooser;
    } cases[] = {
        {"topic", topic("31"), "春季赛", "猫片", 31, true},
        {"empty id beats the activity", topic(""), "春季赛", "选个话题，给内容找个组织", 0, true},
        {"activity without topic", nullptr, "春季赛", "春季赛", 111, false},
        {"activity with a value without id", topic({}), "春季赛", "春季赛", 111, false},
        {"nothing", nullptr, {}, "选个话题，给内容找个组织", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each request count covers only this case.
        service.clearRequests();
        test::UiDriver d;
        auto form = make(true, {}, c.huaTi, c.activity);
        present(d, form);
        EXPECT_EQ(form->topicBtn->currentTitle(), c.title);
        EXPECT_EQ(form->topicBtn->tag(), c.tag);
        d.tap(*form->topicBtn);
        d.settle();
        d.advance(1);
        // The form's look-up, then the chooser's list.
        EXPECT_EQ(requestsFor("get_theme_list"), c.opensChooser ? 2u : 0u);
        // The top screen changes only when the chooser opened.
        EXPECT_EQ(d.topScreen().get() != form.get(), c.opensChooser);
    }
}

// Alert tags 4, 3 and 1 stand for no topic, no text and success. Leading and trailing blanks,
// including U+3000, U+00A0 and U+2029, are trimmed, so " 今天 " is sent as "今天". Blank text still
// counts as none unless pictures are attached.
TEST_F(ShareUploadTest, PublishingNeedsATopicAndTextOrPictures) {
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":77})"));
    struct Case {
        const char* name;
        bool onlyText;
        size_t pictures;
        std::shared_ptr<HuaTiShouYeCellData> huaTi;
        const char* text;
        const char* alert;
        long tag;
        const char* description;  // sent; nullptr: nothing sent
    } cases[] = {
        {"no topic", true, 0, nullptr, "你好", "还没有选择话题哦！", 4, nullptr},
        {"text only, no text", true, 0, topic("31"), "", "请输入文章内容！~", 3, nullptr},
        {"picture form without pictures, no text", false, 0, topic("31"), "", "请输入文章内容！~", 3, nullptr},
        {"pictures without text", false, 2, topic("31"), "", "发表成功", 1, ""},
        // Blanks are no text: a text-only post of blanks asks for text like an empty one.
        {"spaces only", true, 0, topic("31"), "   ", "请输入文章内容！~", 3, nullptr},
        {"full-width spaces only", true, 0, topic("31"), "\u3000\u3000", "请输入文章内容！~", 3, nullptr},
        {"pictures with blanks", false, 1, topic("31"), "\u3000\u00A0 ", "发表成功", 1, ""},
        {"text", true, 0, topic("31"), " 今天 ", "发表成功", 1, "今天"},
        {"text in full-width spaces", true, 0, topic("31"), "\u3000今天\u3000\u2029", "发表成功", 1, "今天"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        test::UiDriver d;
        auto form = make(c.onlyText, pictures(c.pictures), c.huaTi);
        present(d, form);
        // An empty text skips typing altogether.
        if (*c.text) typeText(d, *form, c.text);
        d.tap("发布");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.alert);
        EXPECT_EQ(alert->tag(), c.tag);
        EXPECT_EQ(requestsFor("add_mult_article"), c.description ? 1u : 0u);
        // Cases that send nothing stop here; the rest check the parts.
        if (!c.description) continue;
        auto parts = service.lastRequest().parts;
        // Four fixed parts plus one per picture: part 0 is the description, part 1 the picture
        // count and part 3 the topic id.
        ASSERT_EQ(parts.size(), 4 + c.pictures);
        EXPECT_EQ(parts[0].bytes, c.description);
        EXPECT_EQ(parts[1].bytes, std::to_string(c.pictures));
        EXPECT_EQ(parts[3].bytes, "31");
        EXPECT_EQ(form->article_id, 77);
    }
}

// With no topic, an activity post is sent under topic 111 and carries hd_id "9" in part 2. Five
// parts are the four fixed ones plus one picture.
TEST_F(ShareUploadTest, AnActivityPostGoesUnderTopic111WithTheLastJoinedActivity) {
    // The form never clears "hd_id": every later post joins the last activity too.
    base::UserDefaults::standard().setString("hd_id", "9");
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    for (int post = 0; post < 2; ++post) {
        test::UiDriver d;
        auto form = make(false, pictures(1), nullptr, "春季赛");
        present(d, form);
        d.tap("保留水印");
        // After the tap on 保留水印 the watermark flag is off.
        EXPECT_FALSE(form->isSaveWaterImage);
        d.tap("发布");
        waitForAlert(d);
        auto parts = service.lastRequest().parts;
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(parts[2].bytes, "9");
        EXPECT_EQ(parts[3].bytes, "111");
        // Without the watermark the picture keeps its own size.
        EXPECT_EQ(gfx::Image::fromData(parts[4].bytes).pixelWidth(), 60);
    }
}

// Row 0 is rows * (S + 25) tall, where S = (W - 85) / 4. For example, with W = 375, S is 72.5, so
// 8 pictures (3 rows) give 292.5. Row counts follow n / 4 + 1: 0→1, 4→2, 8→3 and 9→3.
TEST_F(ShareUploadTest, TheGridGrowsByRowsOfFour) {
    struct Case {
        size_t n;
        int rows;
    } cases[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {9, 3}};
    for (const auto& c : cases) {
        test::UiDriver d;
        auto form = make(false, pictures(c.n), topic("31"));
        present(d, form);
        const double W = d.screenSize().width;
        EXPECT_DOUBLE_EQ(form->tableView->rectForRowAtIndexPath({0, 0}).height(), c.rows * ((W - 85) / 4 + 25)) << c.n;
        EXPECT_DOUBLE_EQ(form->tableView->rectForRowAtIndexPath({1, 0}).height(), 100) << c.n;
        // Tag 1008 is the ninth picture (tags are 1000 plus the index, as openPager uses). It sits
        // on the third line, first column: x 20, y 10 + 2 * (S + 15).
        if (c.n == 9) {
            auto last = d.viewWithTag(1008);
            const double S = (W - 85) / 4;
            EXPECT_DOUBLE_EQ(last->frame().x(), 20);
            EXPECT_DOUBLE_EQ(last->frame().y(), 10 + 2 * (S + 15));
        }
    }
}

// A refused publish (alert tag 2) leaves the form presented with its text, three pictures, topic
// 32, watermark off and no HUD. A second publish that succeeds with a non-numeric id posts one
// refresh notification, and dismissing its alert closes the flow.
TEST_F(ShareUploadTest, APublicationClosesTheFlowAndAFailureKeepsEverything) {
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":false,"error":{"errno":5,"message":"慢点"}})"));
    test::UiDriver d;
    auto form = make(false, pictures(3), topic(""));
    present(d, form);
    d.tap("选个话题，给内容找个组织");
    d.waitFor([&] { return d.findText("狗片") != nullptr; });
    d.advance(1);
    d.tap("狗片");
    d.advance(1);
    typeText(d, *form, "第一条");
    d.tap("保留水印");
    // Cleared so only this publish's notifications are counted below.
    d.clearNotifications();
    d.tap("发布");
    auto alert = waitForAlert(d);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "发表失败");
    EXPECT_EQ(alert->tag(), 2);
    d.tapAlertButton("我知道啦");
    d.advance(1);
    EXPECT_EQ(d.presented().size(), 1u);
    EXPECT_EQ(form->desTextView->text(), "第一条");
    EXPECT_EQ(form->imageList.size(), 3u);
    EXPECT_EQ(form->topicBtn->tag(), 32);
    EXPECT_FALSE(form->isSaveWaterImage);
    EXPECT_TRUE(d.huds().empty());

    // A post id that is no number reads as 0.
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":"新帖"})"));
    d.tap("发布");
    alert = waitForAlert(d);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "发表成功");
    EXPECT_EQ(form->article_id, 0);
    EXPECT_EQ(service.lastRequest().parts[3].bytes, "32");
    std::vector<base::Notification> refresh;
    for (auto& n : d.notifications()) {
        if (n.name == "NOTICE_REFRESH_HUA_TI_ER_JI") refresh.push_back(n);
    }
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].userInfo(), (nlohmann::json{{"NOTICE_REFRESH_HUA_TI_ER_JI", "FenXiang"}}));
    d.tapAlertButton("我知道啦");
    d.advance(1);
    EXPECT_TRUE(d.presented().empty());
}

// Each reply maps to its own message. The server's message is used when given; a bare refusal gets
// fixed text; HTTP 500 names its code; a dropped connection blames the network. A picture the
// encoder cannot prepare is named by its number, and then no request is sent at all.
TEST_F(ShareUploadTest, AFailedPublicationSaysWhatHappened) {
    // The second picture (red 40) cannot be prepared when the encoder gives nothing for it.
    const ShareUtil::PictureEncoder failsOnTheSecond = [](const gfx::Image& image, float quality) {
        // Shifting by 16 and masking 0xFF takes the red channel of the ARGB pixel at (0, 0).
        if (((image.pixelARGB(0, 0) >> 16) & 0xFF) == 40) return std::vector<std::uint8_t>();
        return gfx::Jpeg::encode(image, quality);
    };
    const struct Case {
        const char* what;
        test::FakeReply reply;
        bool secondNotPrepared;
        const char* message;
    } cases[] = {
        {"refused with a message", test::FakeReply::text(R"({"status":false,"error":{"errno":5,"message":"慢点"}})"), false,
         "慢点"},
        {"refused without a record", test::FakeReply::text(R"({"status":false})"), false, "服务器拒绝了这次发表"},
        {"a server fault", test::FakeReply::text("down", "text/html", 500), false, "服务器出错了，请稍后再试（HTTP 500）"},
        {"the network", [] { test::FakeReply r; r.drop = true; return r; }(), false, "网络原因导致上传失败"},
        {"a picture too large to prepare", test::FakeReply::text(R"({"status":true,"result":1})"), true,
         "第2张图片太大，无法发表，请换一张试试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.reply("add_mult_article", c.reply);
        service.clearRequests();
        ShareUtil::setPictureEncoderForTesting(c.secondNotPrepared ? failsOnTheSecond : nullptr);
        test::UiDriver d;
        auto form = make(false, pictures(3), topic("31"));
        present(d, form);
        d.tap("发布");
        auto alert = waitForAlert(d);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "发表失败");
        EXPECT_EQ(alert->message(), c.message);
        if (c.secondNotPrepared) {
            EXPECT_TRUE(service.requests().empty());
        }
    }
    // Reset so later tests do not inherit the failing encoder.
    ShareUtil::setPictureEncoderForTesting(nullptr);
}

// Closing a presented form dismisses it. Closing a pushed one pops back to the screen under it,
// which stays presented, and neither sends a request.
TEST_F(ShareUploadTest, CloseDismissesAPresentedFormAndPopsAPushedOne) {
    {
        test::UiDriver d;
        auto form = make(false, {}, topic("31"));
        present(d, form);
        d.tap(*form->closeBtn);
        d.advance(1);
        EXPECT_TRUE(d.presented().empty());
    }
    test::UiDriver d;
    auto editor = std::make_shared<publish_test::OpenerScreen>();
    auto nav = present(d, editor);
    auto form = make(false, pictures(2), topic("31"));
    nav->pushViewController(form, false);
    d.settle();
    d.tap(*form->closeBtn);
    d.advance(1);
    EXPECT_EQ(d.presented().size(), 1u);
    EXPECT_EQ(d.topScreen().get(), editor.get());
    EXPECT_EQ(service.requestCount(), 0u);
}

// Screenshots on the medium screen, with sample pictures cycling 1, 2, 3; the watermark toggle
// appears only on the picture form.
TEST_F(ShareUploadTest, TheFormsAreDrawnWithGridTextTopicAndBars) {
    struct Case {
        const char* file;
        bool onlyText;
        size_t pictures;
    } cases[] = {{"publish-share-pictures.png", false, 5}, {"publish-share-text.png", true, 0}};
    for (const auto& c : cases) {
        test::UiDriver d(test::UiDriver::kMediumScreen);
        std::vector<gfx::Image> list;
        for (size_t i = 0; i < c.pictures; ++i) {
            list.push_back(gfx::Image::named("publish_sample_" + std::to_string(i % 3 + 1) + ".png"));
        }
        auto form = make(c.onlyText, list, topic("31"));
        present(d, form);
        EXPECT_TRUE(d.screenshot(shotPath(c.file)));
        EXPECT_EQ(d.findText("保留水印") != nullptr, !c.onlyText);
        EXPECT_EQ(form->placeholderLabel->text(), "想说点啥啊...");
    }
}

// ---- the full-screen pager

class PagerTest : public ShareUploadTest {
protected:
    // Taps the grid picture with tag 1000 + index. EXPECT is used rather than ASSERT because
    // gtest's ASSERT cannot return a value from this function.
    std::shared_ptr<LocalAllScreenVC> openPager(test::UiDriver& d, size_t n, long index) {
        auto form = make(false, pictures(n), topic("31"));
        present(d, form);
        d.tap(*d.viewWithTag(1000 + index));
        d.advance(1);
        auto pager = std::dynamic_pointer_cast<LocalAllScreenVC>(d.topScreen());
        EXPECT_TRUE(pager);
        return pager;
    }
};

// Opening on index 2 shows "3/5" with the content offset at 2 * W; one left swipe moves to page 3,
// "4/5".
TEST_F(PagerTest, OpensOnTheTappedPictureAndCountsPages) {
    test::UiDriver d;
    auto pager = openPager(d, 5, 2);
    ASSERT_TRUE(pager);
    const double W = d.screenSize().width;
    EXPECT_EQ(pager->currentPage, 2);
    EXPECT_EQ(pager->numLabel->text(), "3/5");
    EXPECT_DOUBLE_EQ(pager->mainScrollView->contentOffset().x, 2 * W);
    d.swipe(*pager->mainScrollView, ui::SwipeLeft);
    d.advance(2);
    EXPECT_EQ(pager->currentPage, 3);
    EXPECT_EQ(pager->numLabel->text(), "4/5");
    EXPECT_TRUE(d.screenshot(shotPath("publish-pager.png")));
}

// Zoom pages carry tags 100 plus the page index. A double tap toggles between 1.0 and 1.5 unless
// the picture already stands taller than the guard allows.
TEST_F(PagerTest, DoubleTapTogglesTheZoomAndTheTallGuardHoldsIt) {
    test::UiDriver d;
    auto pager = openPager(d, 3, 1);
    ASSERT_TRUE(pager);
    auto page = std::dynamic_pointer_cast<ui::ScrollView>(pager->mainScrollView->viewWithTag(101));
    d.doubleTap(*page);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.5);
    d.doubleTap(*page);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
    // Pinched to 1.3 the picture is taller than 1.2 screens: a double tap changes nothing.
    page->setZoomScale(1.3);
    d.doubleTap(*page);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.3);
    // Every zoom page is back at 1 once the pager comes to rest on another page (a zoomed
    // page would take the swipe itself, so the zoomed one here is the page before).
    page->setZoomScale(1.0);
    auto before = std::dynamic_pointer_cast<ui::ScrollView>(pager->mainScrollView->viewWithTag(100));
    before->setZoomScale(1.5);
    d.swipe(*pager->mainScrollView, ui::SwipeLeft);
    d.advance(2);
    EXPECT_EQ(pager->currentPage, 2);
    EXPECT_DOUBLE_EQ(before->zoomScale(), 1.0);
}

// A touchpad's sideways scroll: after its pause the pager settles on the next picture and the
// page before, zoomed, is back at its size, as after a swipe.
TEST_F(PagerTest, ATouchpadsSidewaysScrollTurnsThePageAndResetsTheZoom) {
    test::UiDriver d;
    auto pager = openPager(d, 3, 1);
    ASSERT_TRUE(pager);
    const double W = d.screenSize().width;
    auto before = std::dynamic_pointer_cast<ui::ScrollView>(pager->mainScrollView->viewWithTag(100));
    before->setZoomScale(1.5);
    // Six wheel steps of 40 points each scroll 240 points sideways; the wait covers the wheel
    // pause, the settling animation and a small margin.
    d.wheel({W / 2, 300}, {40, 0}, 6);  // 240 points: past half a page
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_DOUBLE_EQ(pager->mainScrollView->contentOffset().x, 2 * W);
    EXPECT_EQ(pager->currentPage, 2);
    EXPECT_EQ(pager->numLabel->text(), "3/3");
    EXPECT_DOUBLE_EQ(before->zoomScale(), 1.0);
}

// A single tap does not leave at once, because a second tap might still come; once that time has
// passed, the pager goes back to the form.
TEST_F(PagerTest, ASingleTapGoesBackOnceNoSecondTapCame) {
    test::UiDriver d;
    auto pager = openPager(d, 2, 1);
    ASSERT_TRUE(pager);
    auto page = pager->mainScrollView->viewWithTag(101);
    d.tap(*page);
    EXPECT_EQ(d.topScreen().get(), pager.get());
    d.advance(1);
    EXPECT_NE(d.topScreen().get(), pager.get());
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareUploadVC>(d.topScreen()));
}

}  // namespace
