/*
 * Tests the phone-number steps of registration and password reset: entering the number, the
 * captcha step with its resend countdown, and setting the new password. Each test shows a home
 * screen in a navigation controller and pushes steps built from their interface files. It then
 * taps, sets text and advances fake time while the fixture's fake service answers
 * "find_user_by_phone", "captcha", "check_captcha" and "change_password". Checks read the HUD
 * text, the alerts, the top screen and what each request carried, and a step's next screen appears
 * only after the push duration has passed.
 */
#include "AccountFixture.h"

#include "account/AccountMessages.h"
#include "account/CheckPhoneNumVC.h"
#include "account/ForgetPassWordVC.h"
#include "account/RegisterNewSecVC.h"
#include "account/RegisterNewVC.h"
#include "account/ResetPassWordVC.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "support/UiDriver.h"

namespace {

using test::FakeReply;

class PhoneStepsTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        d.useService(service);
        nav = d.showInNavigation(std::make_shared<AccountHomeScreen>());
    }
    // Builds the step from the registry's last top-level object for the file, pushes it animated
    // and waits out the push. EXPECT_TRUE records a failure but does not stop the test, so a null
    // can still be returned.
    template <class Step>
    std::shared_ptr<Step> push(const char* file) {
        auto step = ui::ScreenRegistry::shared().lastTopLevelObject<Step>(file);
        EXPECT_TRUE(step);
        nav->pushViewController(step, true);
        d.advance(ui::ViewController::kPushDuration);
        return step;
    }
    std::string shownTitle() const { return d.stackTitles().back(); }
    // Null when the top screen is not the captcha step, which lets tests check whether that step
    // opened.
    std::shared_ptr<CheckPhoneNumVC> captchaStep() const {
        return std::dynamic_pointer_cast<CheckPhoneNumVC>(d.topScreen());
    }
    static FakeReply answer(const char* reply) { return FakeReply::json(reply); }

    test::UiDriver d;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(PhoneStepsTest, NumberFieldsTakeDigitsOnly) {
    auto step = push<RegisterNewVC>(RegisterNewVC::kInterfaceFile);
    d.tap(*step->phoneNumTextField());
    // Typed one character at a time, the letter is dropped and the digits are kept.
    d.type("13a8");
    EXPECT_EQ(step->phoneNumTextField()->text(), "138");
    d.focusedInput()->insertText("0013 8000");  // a paste with a blank is refused whole
    EXPECT_EQ(step->phoneNumTextField()->text(), "138");
    // A paste of digits only is kept whole, giving eleven digits.
    d.focusedInput()->insertText("00138000");
    EXPECT_EQ(step->phoneNumTextField()->text(), "13800138000");
    // Deleting backward removes the last digit.
    d.deleteBackward();
    EXPECT_EQ(step->phoneNumTextField()->text(), "1380013800");
}

TEST_F(PhoneStepsTest, LocalChecksComeBeforeAnyRequest) {
    const struct {
        const char* number;
        const char* overlay;
        const char* alert;
    } cases[] = {
        {"", "请输入手机号码~", nullptr},
        {"1380013800", nullptr, "手机号码位数不对！"},
        {"138001380001", "输入手机号码有误", nullptr},
        {"17012345678", "输入手机号码有误", nullptr},
    };
    // The registration and reset number steps get the same table. An empty number shows an overlay
    // on the step's own view, and ten digits raise an alert. Twelve digits, or eleven digits
    // starting with 170, show the invalid-number overlay.
    for (const char* file : {RegisterNewVC::kInterfaceFile, ForgetPassWordVC::kInterfaceFile}) {
        auto step = std::dynamic_pointer_cast<AccountStepVC>(push<ui::ViewController>(file));
        ASSERT_TRUE(step);
        auto field = std::string(file) == RegisterNewVC::kInterfaceFile
                         ? std::static_pointer_cast<RegisterNewVC>(step)->phoneNumTextField()
                         : std::static_pointer_cast<ForgetPassWordVC>(step)->phoneNumTextField();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file) + " " + c.number);
            field->setText(c.number);
            d.tap(*step->nextStepBtn());
            if (c.overlay) {
                EXPECT_EQ(d.hudText(), c.overlay);
                ASSERT_FALSE(d.huds().empty());
                EXPECT_EQ(d.huds().back()->hostView(), step->view());
            }
            if (c.alert) {
                ASSERT_EQ(d.alerts().size(), 1u);
                EXPECT_EQ(d.alerts()[0]->title(), "提示");
                EXPECT_EQ(d.alerts()[0]->message(), c.alert);
                d.tapAlertButton("确定");
                d.advance(ui::AlertView::kDismissDuration);
            }
            // Waiting 1.8 s lets any overlay go, and the button must then accept touches again.
            d.advance(1.5 + 0.3);
            EXPECT_TRUE(step->nextStepBtn()->isUserInteractionEnabled());
        }
        // The phone row height ends up at 50.
        EXPECT_EQ(step->phoneNumHeight(), 50);
        d.tapBack();
        d.advance(ui::ViewController::kPushDuration);
    }
    // No case on either step made a request.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(PhoneStepsTest, NumberStepFlows) {
    enum class Mode { Registration, Reset };
    enum class Captcha { Yes, No, Lost, NotAsked };
    const struct {
        Mode mode;
        bool registered;
        Captcha captcha;
        const char* overlay;      // what the step shows, or nullptr
        bool opensCaptchaStep;
        // The value the captcha step should receive: true only when a registered number is being
        // reset.
        bool isHaved;
    } cases[] = {
        {Mode::Registration, false, Captcha::Yes, nullptr, true, false},
        {Mode::Registration, false, Captcha::No, "输入手机号码有误", false, false},
        {Mode::Registration, false, Captcha::Lost, "哎呀糟糕，网络不通Kiru爬不过去鸟！", false, false},
        {Mode::Registration, true, Captcha::NotAsked, "这个手机号已经被注册啦~", false, false},
        {Mode::Reset, true, Captcha::Yes, nullptr, true, true},
        {Mode::Reset, true, Captcha::No, "输入手机号码有误", false, false},
        {Mode::Reset, true, Captcha::Lost, "哎呀糟糕，网络不通Kiru爬不过去鸟！", false, false},
        // An unregistered number asks first; "确认" goes on to registration.
        {Mode::Reset, false, Captcha::Yes, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " registered " + std::to_string(c.registered) + " captcha " +
                     std::to_string(int(c.captcha)));
        service.clearRequests();
        // The lookup answers whether the number is registered, and the captcha reply says yes or
        // no, or is dropped for Lost. Registration with a registered number stops after the lookup
        // (NotAsked). A refused captcha reads as an invalid number, and a dropped one shows the
        // network message.
        service.reply("find_user_by_phone", answer(c.registered ? R"({"status":true,"result":true})"
                                                                : R"({"status":true,"result":false})"));
        FakeReply captcha = answer(c.captcha == Captcha::Yes ? R"({"status":true,"result":true})"
                                                             : R"({"status":true,"result":false})");
        captcha.drop = c.captcha == Captcha::Lost;
        service.reply("captcha", captcha);
        const bool registration = c.mode == Mode::Registration;
        std::shared_ptr<AccountStepVC> step;
        if (registration) {
            auto r = push<RegisterNewVC>(RegisterNewVC::kInterfaceFile);
            r->phoneNumTextField()->setText("13800138000");
            step = r;
        } else {
            auto f = push<ForgetPassWordVC>(ForgetPassWordVC::kInterfaceFile);
            f->phoneNumTextField()->setText("13800138000");
            step = f;
        }
        // Called as the tap would, without letting the loop run: the registration step's
        // button ignores touches until the last answer is in.
        step->nextStepAction();
        // Only the registration step disables its button while waiting. The reset step keeps its
        // button enabled.
        EXPECT_EQ(step->nextStepBtn()->isUserInteractionEnabled(), !registration);
        d.waitForRequests(1);
        d.settle();
        // Reset with an unknown number asks first, in an alert tagged 1000, and confirming sends
        // the captcha request with isHaved false.
        if (!registration && !c.registered) {
            ASSERT_EQ(d.alerts().size(), 1u);
            EXPECT_EQ(d.alerts()[0]->message(), "手机没有注册过，是否进行注册？");
            EXPECT_EQ(d.alerts()[0]->tag(), 1000);
            d.tapAlertButton("确认");
            d.advance(ui::AlertView::kDismissDuration);
        }
        // The second request is the captcha, except where registration stopped at the lookup.
        if (c.captcha != Captcha::NotAsked) d.waitForRequests(2);
        d.settle();
        // Whichever request came last carried the number.
        EXPECT_EQ(service.lastRequest().value()["phone"], "13800138000");
        if (c.overlay) {
            EXPECT_EQ(d.hudText(), c.overlay);
        }
        // In every case the button is enabled again once the answers are in.
        EXPECT_TRUE(step->nextStepBtn()->isUserInteractionEnabled());
        d.advance(ui::ViewController::kPushDuration);
        auto next = captchaStep();
        EXPECT_EQ(bool(next), c.opensCaptchaStep);
        if (next) {
            // The captcha step gets the number and says where the code was sent.
            EXPECT_EQ(next->phoneNum, "13800138000");
            EXPECT_EQ(next->isHaved, c.isHaved);
            EXPECT_TRUE(step->hidesBottomBarWhenPushed());
            EXPECT_EQ(next->phoneNumLabel()->text(), "验证码已发送到（13800138000）请输入");
        }
        // Popping without animation and waiting two seconds clears the stack and any overlay
        // before the next case.
        nav->popToRootViewControllerAnimated(false);
        d.settle();
        d.advance(2.0);
    }
}

TEST_F(PhoneStepsTest, ResetCancelLeavesTheStepAsItWas) {
    service.reply("find_user_by_phone", answer(R"({"status":true,"result":false})"));
    auto step = push<ForgetPassWordVC>(ForgetPassWordVC::kInterfaceFile);
    step->phoneNumTextField()->setText("13800138000");
    d.tap(*step->nextStepBtn());
    d.waitForRequests(1);
    d.settle();
    // Cancelling the registration question sends nothing more and keeps the step on top.
    d.tapAlertButton("取消");
    d.advance(ui::AlertView::kDismissDuration);
    d.settle();
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(d.topScreen(), step);
}

TEST_F(PhoneStepsTest, TheCountdownRunsOneTimerAndRestartsOnReturn) {
    service.reply("captcha", answer(R"({"status":true,"result":false})"));
    service.reply("check_captcha", answer(R"({"status":true,"result":true})"));
    // The captcha step is pushed with true here; a right captcha then leads to ResetPassWordVC,
    // while CaptchaAnswers passes false and reaches RegisterNewSecVC.
    auto step = CheckPhoneNumVC::pushFrom(*nav->topViewController(), "13800138000", true);
    ASSERT_TRUE(step);
    d.advance(ui::ViewController::kPushDuration);
    const auto& resend = step->resetCheckNumBtn();
    // Resend is locked from the start, and the count goes down one step a second from 60: 59 after
    // one second, 1 after 59 seconds.
    EXPECT_FALSE(resend->isUserInteractionEnabled());
    d.advance(1.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送(59)");
    EXPECT_EQ(step->iCount(), 59);
    d.advance(58.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送(1)");
    EXPECT_FALSE(resend->isUserInteractionEnabled());
    // At 60 s the title loses its count, the button unlocks and turns coral, and the timer is
    // released.
    d.advance(1.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送");
    EXPECT_TRUE(resend->isUserInteractionEnabled());
    EXPECT_EQ(resend->backgroundColor(), AccountMessages::coral());
    EXPECT_FALSE(step->timer());

    // A resend answered NO shows nothing and counts down again.
    d.tap(*resend);
    d.waitForRequests(1);
    d.settle();
    EXPECT_EQ(service.lastRequest().action, "captcha");
    EXPECT_TRUE(d.huds().empty());
    // One second after the resend, the count is back at 59.
    d.advance(1.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送(59)");

    // Back from the next step: a fresh countdown, still one tick a second.
    step->checkNumTextField()->setText("0 42");
    d.tap(*step->nextStepBtn());
    d.waitForRequests(2);
    d.settle();
    // The captcha keeps its blank when sent.
    EXPECT_EQ(service.lastRequest().value()["captcha"], "0 42");
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(std::dynamic_pointer_cast<ResetPassWordVC>(d.topScreen()));
    // After ten seconds on the next step and a tap back, the count restarts at 60.
    d.advance(10.0);
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(step->iCount(), 60);
    // Live timers stay the same across two ticks, and the title drops by one each second, so only
    // one timer runs, not one per appearance.
    const size_t timers = base::RunLoop::main().liveTimers();
    d.advance(1.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送(59)");
    d.advance(1.0);
    EXPECT_EQ(resend->currentTitle(), "重新发送(58)");
    EXPECT_EQ(base::RunLoop::main().liveTimers(), timers);
}

TEST_F(PhoneStepsTest, CaptchaAnswers) {
    auto step = CheckPhoneNumVC::pushFrom(*nav->topViewController(), "13800138000", false);
    d.advance(ui::ViewController::kPushDuration);
    // Without a code, an alert asks for one and nothing is sent.
    d.tap(*step->nextStepBtn());
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->message(), "请输入验证码！");
    d.tapAlertButton("确定");
    d.advance(ui::AlertView::kDismissDuration);
    EXPECT_EQ(service.requestCount(), 0u);

    step->checkNumTextField()->setText("1234");
    // Each queued reply serves one tap, in order. A no shows the failure overlay, a dropped reply
    // shows the network message, and a yes opens the profile step with the number.
    service.queueReply("check_captcha", answer(R"({"status":true,"result":false})"));
    d.tap(*step->nextStepBtn());
    d.waitForRequests(1);
    d.settle();
    EXPECT_EQ(d.hudText(), "验证失败，请输入正确的验证码！");
    // Two seconds clear the overlay, so hudText reads only the next one.
    d.advance(2.0);
    FakeReply lost;
    lost.drop = true;
    service.queueReply("check_captcha", lost);
    d.tap(*step->nextStepBtn());
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    d.advance(2.0);
    service.queueReply("check_captcha", answer(R"({"status":true,"result":true})"));
    d.tap(*step->nextStepBtn());
    d.waitForRequests(3);
    d.settle();
    d.advance(ui::ViewController::kPushDuration);
    auto profile = std::dynamic_pointer_cast<RegisterNewSecVC>(d.topScreen());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->phoneNum, "13800138000");
}

TEST_F(PhoneStepsTest, ResetSendsAsTypedAndReturnsToTheRootLater) {
    auto step = push<ResetPassWordVC>(ResetPassWordVC::kInterfaceFile);
    // The number is set directly, as the captcha step would pass it.
    step->phoneNum = "13800138000";
    service.queueReply("change_password", answer(R"({"status":false,"error":{"errno":3,"message":"验证失败"}})"));
    d.tap(*step->nextStepBtn());
    d.waitForRequests(1);
    d.settle();
    // A refusal reads like the network.
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    // The password is read from phoneNumTextField, and it is sent empty here because nothing was
    // typed.
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"phone", "13800138000"}, {"password", ""}}));
    d.advance(2.0);
    service.reply("change_password", answer(R"({"status":true})"));
    // The blanks around the password are kept when it is sent.
    step->phoneNumTextField()->setText(" new pass ");
    // Two quick taps send two requests, three in all.
    d.tap(*step->nextStepBtn());
    d.tap(*step->nextStepBtn());
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(service.lastRequest().value()["password"], " new pass ");
    // Success shows no HUD.
    EXPECT_TRUE(d.huds().empty());
    // The step stays on top for 1.9 s and returns to the root at 2 s.
    d.advance(1.9);
    EXPECT_EQ(d.topScreen(), step);
    d.advance(0.1);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    d.advance(1.0);  // the second return finds the step gone
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
}

}  // namespace
