/*
 * Checks the shared screen registry, which keeps factories keyed by storyboard and identifier, by
 * interface-file name, and by segue source plus segue identifier. It uses the support fixture's
 * screen, show, advance and log helpers. One test covers lookup, replacement by re-registration,
 * and reading the last top-level object of an interface file. The other checks that
 * prepareForSegue sees an unloaded destination and the sender, and that the destination is then
 * pushed or presented once the transition time has passed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ScreenTestSupport.h"

namespace registry_test {

using ui::ScreenRegistry;

// An empty subclass whose only role is to be a distinct type for lastTopLevelObject's cast.
class ThemeDetailCell : public ui::View {};

// A list that opens a record's detail through a segue, handing it the record first.
class ListScreen : public screen_test::LogScreen {
public:
    using LogScreen::LogScreen;
    struct Seen {
        // Starts true, so a false reading proves the hook ran and saw an unloaded view.
        bool destinationLoaded = true;
        long row = -1;
        std::string identifier;
    } seen;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override {
        seen.identifier = segue.identifier();
        seen.destinationLoaded = segue.destinationViewController()->isViewLoaded();
        // The pointer form of any_cast yields null for an empty or non-long sender, leaving row at
        // -1.
        if (const long* row = std::any_cast<long>(&sender)) seen.row = *row;
    }
};

struct Registry : screen_test::ScreenFixture {
    ScreenRegistry& registry = ScreenRegistry::shared();
};

TEST_F(Registry, ScreensByStoryboardAndIdentifierAndByInterfaceFile) {
    registry.registerScreen("Main", "sbLoginTVC", [this] { return screen("login"); });
    auto login = registry.make("Main", "sbLoginTVC");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->title(), "login");
    EXPECT_EQ(login->storyboardName(), "Main");
    EXPECT_EQ(login->restorationIdentifier(), "sbLoginTVC");
    EXPECT_FALSE(login->isViewLoaded());  // made, not loaded
    // The factory runs on every make, so each call returns a new instance.
    EXPECT_NE(registry.make("Main", "sbLoginTVC"), login);  // a new one each time
    EXPECT_EQ(registry.make("Main", "nothing"), nullptr);
    // Both the storyboard name and the identifier must match.
    EXPECT_EQ(registry.make("Secondary", "sbLoginTVC"), nullptr);
    // Tests substitute a screen by registering the same name again.
    registry.registerScreen("Main", "sbLoginTVC", [this] { return screen("stand-in"); });
    EXPECT_EQ(registry.make("Main", "sbLoginTVC")->title(), "stand-in");

    // An interface file with two top-level objects: the screens take the last one.
    registry.registerInterfaceFile("ThemeDetailCell", [] {
        return std::vector<ui::InterfaceObject>{{std::make_shared<ui::Label>(), nullptr},
                                                {std::make_shared<ThemeDetailCell>(), nullptr}};
    });
    EXPECT_TRUE(registry.lastTopLevelObject<ThemeDetailCell>("ThemeDetailCell"));
    // Only the last object is cast, so asking for a Label fails even though a Label is listed
    // first.
    EXPECT_EQ(registry.lastTopLevelObject<ui::Label>("ThemeDetailCell"), nullptr);  // not what is last
    EXPECT_EQ(registry.lastTopLevelObject<ThemeDetailCell>("Missing"), nullptr);
    // An interface screen is fetched through the same lastTopLevelObject call as file objects.
    registry.registerInterfaceScreen("LoginNewVC", [this] { return screen("LoginNewVC"); });
    auto fromFile = registry.lastTopLevelObject<screen_test::LogScreen>("LoginNewVC");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->title(), "LoginNewVC");
}

TEST_F(Registry, ASeguePreparesTheDestinationBeforeItsViewLoads) {
    auto list = std::make_shared<ListScreen>("list", log);
    // These act as the segue lookup key, and the storyboard name is passed on to the destination.
    list->setRestorationIdentifier("homeHotTableVC");
    list->setStoryboardName("homeFeeds");
    auto nav = std::make_shared<ui::NavigationController>(list);
    show(nav);
    registry.registerSegue("homeHotTableVC", "segueToCommentDetail", [this] { return screen("detail"); });
    list->performSegueWithIdentifier("segueToCommentDetail", std::any(long{7}));
    EXPECT_EQ(list->seen.identifier, "segueToCommentDetail");
    EXPECT_FALSE(list->seen.destinationLoaded);
    EXPECT_EQ(list->seen.row, 7);
    // The push completes within 0.35 s of advanced time.
    advance(0.35);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "detail");
    EXPECT_EQ(nav->topViewController()->storyboardName(), "homeFeeds");

    // By class name, presenting; an unknown segue does nothing.
    registry.registerSegue("LogScreen", "adSegue", [this] { return screen("ad"); }, ui::SegueKind::Present);
    auto detail = nav->topViewController();
    detail->performSegueWithIdentifier("adSegue");
    detail->performSegueWithIdentifier("noSuchSegue");
    advance(0.4);
    ASSERT_TRUE(nav->presentedViewController());
    EXPECT_EQ(nav->presentedViewController()->title(), "ad");
    // The unknown segue pushed nothing, so the stack still holds two screens.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

}  // namespace registry_test
