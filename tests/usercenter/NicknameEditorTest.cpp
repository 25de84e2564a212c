#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"
#include "usercenter/screens/ZPModifyNickNameViewController.h"

namespace usercenter_test {
namespace {

TEST(NicknameRules, WeightsThroughTheProfileEditor) {
    struct Case {
        std::string nick;
        int64_t weight;
    } cases[] = {{"abc", 3}, {"一二", 4}, {"a b", 4}, {"一二三四五六七八", 16}, {"一二三四五六七八九", 18}};
    for (const auto& c : cases) EXPECT_EQ(ZPEditPersonInfoTVC::checkNickLength(c.nick), c.weight) << c.nick;
    EXPECT_TRUE(ZPEditPersonInfoTVC::checkContainLawless("a+b"));
    EXPECT_FALSE(ZPEditPersonInfoTVC::checkContainLawless("ab"));
}

TEST(NicknameEditor, TypingKeepsEightCharactersNotCountingSpaces) {
    struct Case {
        std::string present;
        size_t location;
        size_t length;
        std::string replacement;
        bool allowed;
    } cases[] = {
        {"abcdefgh", 8, 0, "i", false},        // eight letters: full
        {"abcdefg", 7, 0, " ", true},          // seven and a space
        {"abcdefg ", 8, 0, "h", true},         // the space in the field no longer counts
        {"abcdefg\u3000", 8, 0, "h", true},   // nor a full-width one
        {"", 0, 0, "abcdefghi", false},        // a paste of nine
        {"a     ", 0, 6, "", true},            // 1 − 6 + 0 is below zero
        {"abc", 2, 2, "", false},              // a range past the end
        {"ab", 2, 0, "一二三四五六", true},    // CJK count one each
    };
    auto editor = std::make_shared<ZPModifyNickNameViewController>();
    ui::TextField field(gfx::Rect(0, 0, 100, 30));
    for (const auto& c : cases) {
        field.setText(c.present);
        EXPECT_EQ(editor->shouldChangeCharactersInRange(field, gfx::TextRange{c.location, c.length}, c.replacement),
                  c.allowed)
            << "'" << c.present << "' + '" << c.replacement << "'";
    }
    // Every white-space character goes, full-width spaces of Chinese input included.
    EXPECT_EQ(ZPModifyNickNameViewController::removeSpace(" a b\t"), "ab");
    EXPECT_EQ(ZPModifyNickNameViewController::removeSpace("\u3000小\u00A0明\u3000"), "小明");
}

class NicknameCommitTest : public CentreTest {
protected:
    // The profile editor with the nickname editor pushed from its nickname row.
    std::shared_ptr<ZPModifyNickNameViewController> open() {
        saveUser(10001);
        auto info = std::make_shared<ZPPersonLoginInfo>();
        info->finished_register = 1;
        AppState::shared().myPersonLoginInfo = info;
        driver.showInNavigation(std::make_shared<StandInScreen>("我的"));
        profile = std::make_shared<ZPEditPersonInfoTVC>();
        driver.navigation()->pushViewController(profile, false);
        driver.settle();
        driver.tapRow({1, 0});
        driver.advance(ui::ViewController::kPushDuration);
        return std::dynamic_pointer_cast<ZPModifyNickNameViewController>(driver.topScreen());
    }
    std::shared_ptr<ZPEditPersonInfoTVC> profile;
};

TEST_F(NicknameCommitTest, OutcomesOfACommit) {
    test::FakeReply dropped;
    dropped.drop = true;
    struct Case {
        std::string typed;
        std::optional<test::FakeReply> reply;  // none: nothing may be sent
        std::string shown;
        bool closed;
    } cases[] = {
        {"旧名字", std::nullopt, "你还没有修改昵称", false},
        {" a ", std::nullopt, "您输入的昵称太短", false},
        {"\u3000\u3000", std::nullopt, "您输入的昵称太短", false},
        {"a\u3000\u00A0", std::nullopt, "您输入的昵称太短", false},
        {"新 名字", test::FakeReply::json(R"({"status":0})"), "修改失败", false},
        {"新名字", test::FakeReply::json(R"({"status":1,"result":{"status":0,"message":"昵称已存在"}})"), "昵称已存在",
         false},
        {"新名字", dropped, "网络连接失败", false},
        {"新 名字", test::FakeReply::json(R"({"status":1,"result":{"status":1}})"), "修改成功~", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        service.clearRequests();
        driver.clearNotifications();
        if (c.reply) service.reply("modify_user_info", *c.reply);
        auto editor = open();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->nickNameTextField->text(), "旧名字");
        editor->nickNameTextField->setText(c.typed);
        driver.tapBarItem("提交");
        if (!c.reply) {
            driver.settle();
            EXPECT_TRUE(driver.findText(c.shown));
            EXPECT_TRUE(service.requests().empty());
            driver.advance(1.5);  // the notice leaves the window
            continue;
        }
        driver.waitFor([&] { return driver.findText(c.shown) != nullptr; });
        EXPECT_EQ(requestsFor("modify_user_info").front().value(),
                  (nlohmann::json{{"nickname", ZPModifyNickNameViewController::removeSpace(c.typed)}}));
        driver.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(driver.stack().size(), c.closed ? 2u : 3u);
        if (c.closed) {
            EXPECT_TRUE(driver.findText("修改成功~"));  // on the window, after the pop
            EXPECT_EQ(profile->myNickLab->text(), c.typed);
        }
        driver.advance(1.5);
    }
}

TEST_F(NicknameCommitTest, HostileTypingAndAHugeRefusalMessage) {
    // A 100 KB refusal message from the service: shown, laid out only as far as the notice goes.
    std::string message;
    while (message.size() < (100u << 10)) message += "昵称已存在verylongwordwithoutanybreak ";
    service.reply("modify_user_info",
                  test::FakeReply::json(nlohmann::json{{"status", 1}, {"result", {{"status", 0}, {"message", message}}}}.dump()));
    auto editor = open();
    ASSERT_TRUE(editor);
    driver.tap(*editor->nickNameTextField);
    driver.deleteBackward(3);
    driver.type("\x01\xff\x7f名 字");  // control characters and a byte that is no UTF-8
    // A paste of 100,000 characters is refused whole: the field keeps what was typed.
    ui::Pasteboard::general().setString(std::string(100000, 'a'));
    editor->nickNameTextField->paste();
    EXPECT_EQ(editor->nickNameTextField->text(), "\x01\uFFFD\x7f名 字");
    const auto laidOut = gfx::TextMeasurer::laidOutBytes();
    const auto readOnMain = base::jsonBytesReadOnMainThread();
    driver.tapBarItem("提交");
    waitForAction("modify_user_info", 1);
    EXPECT_EQ(requestsFor("modify_user_info").front().value(), (nlohmann::json{{"nickname", "\x01\uFFFD\x7f名字"}}));
    EXPECT_TRUE(driver.findText(message));
    // The refusal costs the main thread what the notice shows, never the whole message: read
    // on a worker, and laid out a few times as far as its visible lines (some 13 KB).
    EXPECT_EQ(base::jsonBytesReadOnMainThread() - readOnMain, 0u) << "the refusal was read on the main thread";
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - laidOut, 32u << 10) << "the 100 KB message was laid out whole";
    EXPECT_EQ(driver.stack().size(), 3u);
    driver.advance(1.5);
}

TEST_F(NicknameCommitTest, TheBackButtonReadsReturn) {
    auto editor = open();
    ASSERT_TRUE(editor);
    driver.settle();
    auto back = driver.navigation()->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(ui::ControlStateNormal), "返回");
    EXPECT_EQ(profile->title(), "编辑资料");
}

}  // namespace
}  // namespace usercenter_test
