#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersonCenterTestSupport.h"
#include "platform/base/Text.h"
#include "platform/ext/Analytics.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "usercenter/screens/ZPAboutUsViewController.h"
#include "usercenter/screens/ZPContactUs.h"

namespace usercenter_test {
namespace {

// Counts the form's success reports through its delegate hook, so a test can tell a real success
// from a failure reply that shows similar text.
class ThanksCounter : public ZPContactUsProtocol {
public:
    void tipUserFeedbackSuccess() override { ++told; }
    int told = 0;
};

class FeedbackTest : public CentreTest {
protected:
    std::shared_ptr<ZPContactUs> open() {
        driver.showInNavigation(std::make_shared<StandInScreen>("设置"));
        auto form = std::dynamic_pointer_cast<ZPContactUs>(ui::ScreenRegistry::shared().make("Main", "contactUsViewController"));
        driver.navigation()->pushViewController(form, false);
        driver.settle();
        return form;
    }
};

TEST_F(FeedbackTest, AnEmptyOrBlankMessageIsRefusedTextIsSentAsTyped) {
    service.reply("post_feedback", test::FakeReply::json(R"({"status":true})"));
    auto form = open();
    form->myContactInfoTF->setText("a@b.cn");
    // The blank cases are empty, ASCII spaces, ideographic spaces, and a no-break space with line
    // and paragraph separators. Each must show the prompt and send no request.
    for (const char* blank : {"", "   ", "\u3000\u3000", "\u00A0\n\u2029"}) {
        SCOPED_TRACE(blank);
        form->messageTV->setText(blank);
        driver.tap(*form->submitButton);
        EXPECT_TRUE(driver.findText("请填写留言信息"));
        // Lets the prompt's display time run out before the next case, so findText only sees the
        // prompt raised by that case.
        driver.advance(1.5);
        EXPECT_TRUE(service.requests().empty());
    }
    // The leading ideographic space and the trailing space must reach the request unchanged.
    // Blankness is judged without trimming what is sent.
    form->messageTV->setText("\u3000好用 ");
    driver.tap(*form->submitButton);
    waitForAction("post_feedback", 1);
    // The contact text contains "@", so it goes under "email" and "tel" is sent empty.
    EXPECT_EQ(requestsFor("post_feedback").front().value(),
              (nlohmann::json{{"tel", ""}, {"email", "a@b.cn"}, {"content", "\u3000好用 "}}));
}

TEST_F(FeedbackTest, RepliesEndTheOverlay) {
    test::FakeReply dropped;
    dropped.drop = true;
    // Each case pairs a reply with the text expected, whether the delegate is told, and whether
    // the form closes. A false status and a dropped request show the same text, leave the delegate
    // untold and keep the form open.
    struct Case {
        test::FakeReply reply;
        std::string shown;
        int told;
        bool closes;
    } cases[] = {
        {test::FakeReply::json(R"({"status":true})"), "感谢您的建议", 1, true},
        {test::FakeReply::json(R"({"status":false})"), "感谢您的帮助", 0, false},
        {dropped, "感谢您的帮助", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        service.reply("post_feedback", c.reply);
        auto form = open();
        auto counter = std::make_shared<ThanksCounter>();
        form->myDelegate = counter;
        form->messageTV->setText("反馈");
        driver.tap(*form->submitButton);
        driver.waitFor([&] { return driver.findText(c.shown) != nullptr; });
        EXPECT_EQ(counter->told, c.told);
        // At 0.9 s the overlay must already be gone. The further 0.1 s plus one push duration lets
        // a self-pop finish before the stack is counted.
        driver.advance(0.9);
        EXPECT_TRUE(driver.huds().empty());
        driver.advance(0.1 + ui::ViewController::kPushDuration);
        EXPECT_EQ(driver.stack().size(), c.closes ? 1u : 2u);
        // A failed send keeps the typed message in place, so it can be sent again.
        if (!c.closes) {
            EXPECT_EQ(form->messageTV->text(), "反馈");
        }
    }
}

TEST_F(FeedbackTest, TheMessageShiftsTheViewAboveTheKeyboardAndBack) {
    auto form = open();
    driver.tap(*form->messageTV);
    driver.advance(0.3);
    // 568 − 325 − 94 = 149 pt high: its bottom (474) lies 122 pt below 568 − 216.
    EXPECT_FLOAT_EQ(form->actualOffset, 122);
    EXPECT_DOUBLE_EQ(form->view()->frame().y(), -49 - 122);
    // Ending editing with the bar's done item restores both the stored offset and the view's
    // origin to zero.
    driver.tapBarItem("完成");
    driver.advance(0.3);
    EXPECT_EQ(form->actualOffset, 0);
    EXPECT_DOUBLE_EQ(form->view()->frame().y(), 0);
}

TEST_F(FeedbackTest, HostileTypedTextIsSentAsKeptAndShownOnlyAsFarAsTheViewGoes) {
    service.reply("post_feedback", test::FakeReply::json(R"({"status":true})"));
    auto form = open();
    driver.tap(*form->myContactInfoTF);
    // In the contact field the control bytes survive, but the byte 0xFF, which is not UTF-8,
    // becomes U+FFFD in the request.
    driver.type("a\x01\x7f\xff@b");  // control characters and a byte that is no UTF-8
    driver.tap(*form->messageTV);
    driver.type("\x02\xfe");
    // A paste of 300 KB: what the view lays out stays bounded, the message keeps its first
    // 10,000 units.
    std::string pasted;
    while (pasted.size() < (300u << 10)) pasted += "今天画了一格漫画，长长的反馈 verylongwordwithoutanybreak ";
    ui::Pasteboard::general().setString(pasted);
    // laidOutBytes is a running counter, so only its growth across the paste and render is
    // compared with the 1 MiB bound.
    const auto before = gfx::TextMeasurer::laidOutBytes();
    form->messageTV->paste();
    driver.settle();
    driver.window().layoutIfNeeded();
    const gfx::Image shown = ui::renderViewToPixels(driver.window(), 320, 568);
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 1u << 20);
    EXPECT_FALSE(shown.isNull());
    form->leaveEditMode();
    driver.tap(*form->submitButton);
    waitForAction("post_feedback", 1);
    // The message is capped at 10,000 UTF-16 units in total. The typed \x02 and the replacement
    // character use two of them, which leaves 9,998 for the pasted prefix.
    EXPECT_EQ(requestsFor("post_feedback").front().value(),
              (nlohmann::json{{"tel", ""}, {"email", "a\x01\x7f\uFFFD@b"},
                              {"content", "\x02\uFFFD" + base::prefixUtf16(pasted, 10000 - 2)}}));
}

class AboutTest : public CentreTest {
protected:
    std::shared_ptr<ZPAboutUsViewController> open() {
        driver.showInNavigation(std::make_shared<StandInScreen>("设置"));
        auto about = std::dynamic_pointer_cast<ZPAboutUsViewController>(
            ui::ScreenRegistry::shared().make("Main", "aboutUsForPersonCenter"));
        driver.navigation()->pushViewController(about, false);
        driver.settle();
        return about;
    }
};

TEST_F(AboutTest, ShowsTheVersionAndCopiesTheAccount) {
    base::Settings::shared().setString("shortVersion", "2.1");
    base::Settings::shared().setString("build", "7");
    auto about = open();
    // The label joins the short version and the build read from settings: "2.1" and "7" give
    // "v2.1.7".
    EXPECT_EQ(about->app_verson->text(), "v2.1.7");
    // Tapping the description copies nothing. Only the public-account view puts its account string
    // on the pasteboard and shows the copied notice.
    driver.tap(*about->descriptionLabel);
    EXPECT_FALSE(ui::Pasteboard::general().string());
    driver.tap(*about->weixinPublicAccountView);
    EXPECT_EQ(ui::Pasteboard::general().string(), "dzmnnfvqc");
    EXPECT_TRUE(driver.findText("已经复制到剪切板"));
}

TEST_F(AboutTest, TheAdvertisementOpensOnlyWithAnAddress) {
    auto analytics = std::make_shared<ext::StandInAnalytics>();
    ext::Analytics::install(analytics);
    ui::ScreenRegistry::shared().registerScreen("Main", "ZPWebAD", [] { return std::make_shared<StandInScreen>("ZPWebAD"); });
    struct Case {
        std::optional<std::string> address;
        size_t stack;
    } cases[] = {{std::nullopt, 2}, {std::string(), 3}, {std::string("http://ad.example/a"), 3}};
    for (const auto& c : cases) {
        analytics->setConfigParam("adUrl", c.address);
        auto about = open();
        driver.tap(*about->adButton);
        driver.advance(ui::ViewController::kPushDuration);
        ASSERT_EQ(driver.stack().size(), c.stack);
        if (c.address) {
            auto ad = std::dynamic_pointer_cast<StandInScreen>(driver.topScreen());
            std::string handed;
            // The pushed screen receives the address under the "adUrlString" input, and it must
            // match exactly, even when empty.
            ASSERT_TRUE(ui::anyValue(ad->inputs.at("adUrlString"), handed));
            EXPECT_EQ(handed, *c.address);
        }
    }
}

}  // namespace
}  // namespace usercenter_test
