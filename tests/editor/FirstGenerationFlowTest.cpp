/*
 * End-to-end tests of the topic bridge screen ZPEnterJoinTopicVC. The fixture builds [root,
 * detail], sets the bridge's topic inputs by key as a package detail page would, and pushes it.
 * Signed in, the bridge writes the topic to user defaults and pushes the camera; signed out, it
 * pushes the screen registered as the login. When a later screen sets "backFromCamera" and the
 * stack returns to the bridge, the bridge pops itself, so each path ends on the detail page with
 * the topic keys cleared.
 */
#include "FirstGenerationFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "publish/JUploadViewController.h"
#include "topics/ZPEnterJoinTopicVC.h"

namespace {

using firstgen_test::FirstGenerationTest;
using firstgen_test::PlainScreen;

// The login container's stand-in: its back button as the real one sets "backFromCamera".
class LoginStandIn : public PlainScreen {
public:
    LoginStandIn() : PlainScreen("login") {}
    // The flag is written before the pop so the bridge, which is uncovered by the pop, already
    // sees it.
    void back() {
        base::UserDefaults::standard().setBool("backFromCamera", true);
        navigationController()->popViewControllerIfOnStack(this, true);
    }
};

class JoinBridgeTest : public FirstGenerationTest {
protected:
    void SetUp() override {
        FirstGenerationTest::SetUp();
        // The bridge builds its login screen through the registry under this name, so registering
        // here makes it push a LoginStandIn.
        ui::ScreenRegistry::shared().registerScreen("Main", "sbLoginRegisterVC", [] { return std::make_shared<LoginStandIn>(); });
    }
    // [root, detail] then the bridge with its inputs, as the package detail makes it.
    std::shared_ptr<ZPEnterJoinTopicVC> openBridge(test::UiDriver& d, bool withPackage = true) {
        root = std::make_shared<PlainScreen>("root");
        detail = std::make_shared<PlainScreen>("detail");
        nav = d.showInNavigation(root);
        nav->pushViewController(detail, false);
        d.settle();
        auto screen = ui::ScreenRegistry::shared().make("PasteStoryBoard", "sbEnterJoinTopicVC");
        // Each setter is checked to return true so a misspelled or unknown key fails the test
        // instead of leaving an input unset.
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "topicDetailVC", std::shared_ptr<ui::ViewController>()));
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "topic_theme_id", int64_t{31}));
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "topic_title", std::string("猫片")));
        // Without packageId, the bridge gets no package to write.
        if (withPackage) {
            EXPECT_TRUE(ui::setValueForKey(screen.get(), "packageId", int64_t{8}));
        }
        bridge = std::dynamic_pointer_cast<ZPEnterJoinTopicVC>(screen);
        nav->pushViewController(bridge, true);
        // The push is animated and the bridge pushes the next screen on load, so one second of
        // time lets both transitions end.
        d.advance(1);
        return bridge;
    }
    std::shared_ptr<PlainScreen> detail;
    std::shared_ptr<ZPEnterJoinTopicVC> bridge;
};

TEST_F(JoinBridgeTest, SignedInTheBridgeOpensTheCameraForTheTopic) {
    test::UiDriver d({320, 568});
    defaults().setBool("backFromCamera", true);  // left over: cleared at load
    openBridge(d);
    auto cameraScreen = std::dynamic_pointer_cast<JCameraVC>(nav->topViewController());
    ASSERT_TRUE(cameraScreen);
    // Four screens: root, detail, the bridge and the camera.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_TRUE(defaults().boolForKey("comeFromTopic"));
    EXPECT_EQ(defaults().stringForKey("udTopicTitle"), "猫片");
    EXPECT_EQ(defaults().integerForKey("udTopicTheme"), 31);
    EXPECT_EQ(defaults().integerForKey("package"), 8);
    // Backing out of the camera lands on the screen that pushed the bridge.
    cameraScreen->backBtnPressed();
    d.advance(2);
    EXPECT_EQ(nav->topViewController(), detail);
    // The flag set by the camera's back is used up by the bridge as it pops itself.
    EXPECT_FALSE(defaults().boolForKey("backFromCamera"));
}

TEST_F(JoinBridgeTest, SignedOutTheBridgeOpensTheLoginAndLeavesWhenTheUserComesBack) {
    // Done before the bridge is opened, so it finds no login info and takes the login path.
    AppState::shared().myPersonLoginInfo.reset();
    test::UiDriver d({320, 568});
    openBridge(d, false);
    auto login = std::dynamic_pointer_cast<LoginStandIn>(nav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(defaults().boolForKey("comeFromTopic"));
    login->back();
    d.advance(2);
    // The bridge is gone from the stack as well as the login, which proves it popped itself after
    // the login set the flag.
    EXPECT_EQ(d.stack(), (std::vector<std::shared_ptr<ui::ViewController>>{root, detail}));
}

TEST_F(JoinBridgeTest, APublicationFromTheTopicReturnsToTheTopicScreens) {
    // The server's info field is a JSON document held in a string, so the app must parse it a
    // second time to read its four numbers.
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true,"info":"{\"status\":0,\"user_times\":1,\"need_times\":3,\"valid\":0}"})"));
    test::UiDriver d({320, 568});
    openBridge(d);
    camera = std::dynamic_pointer_cast<JCameraVC>(nav->topViewController());
    ASSERT_TRUE(camera);
    d.settle();
    auto editor = shoot(d);
    ASSERT_TRUE(editor);
    editor->clickNormalModelText();
    d.tap("下一步");
    d.advance(1);
    auto form = std::dynamic_pointer_cast<JUploadViewController>(d.topScreen());
    ASSERT_TRUE(form);
    // Six screens: root, detail, bridge, camera, editor and the upload form.
    EXPECT_EQ(d.stack().size(), 6u);
    d.tapBarItem("发表");
    d.waitFor([&] { return !d.alerts().empty(); });
    d.settle();
    // The editor was emptied as soon as the post went up.
    EXPECT_EQ(layers(), 0u);
    // Cleared so that only notifications sent after the alert is dismissed are recorded.
    d.clearNotifications();
    d.tapAlertButton("我知道啦");
    d.advance(2);
    // Back to index 2 (the bridge), which finds "backFromCamera" and pops itself.
    EXPECT_EQ(d.stack(), (std::vector<std::shared_ptr<ui::ViewController>>{root, detail}));
    // The stored string is the reply's four info numbers 0, 1, 3 and 0 in that order, joined with
    // dashes.
    EXPECT_EQ(defaults().stringForKey("return_mark_state_str"), "0-1-3-0");
    EXPECT_FALSE(defaults().boolForKey("comeFromTopic"));
    EXPECT_FALSE(defaults().boolForKey("backFromCamera"));
    // All topic keys are removed once the flow ends, so a later visit from the tab starts with no
    // topic.
    EXPECT_FALSE(defaults().objectForKey("udTopicTitle"));
}

}  // namespace
