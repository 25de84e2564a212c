#include "AppFixture.h"

#include <deque>
#include <set>

#include "app/AppRun.h"
#include "app/AppRunSignIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "sample-service/SampleService.h"

// Every screen the registry can make by name (what `--open` opens) is shown signed in against
// the sample service, dismissed again, and the loop run on: once nothing of the app holds it,
// the screen, the screens under it and every view they showed are gone.
namespace screens_freed_test {

// Screens kept on purpose, each with its reason. None so far: the one screen the app keeps
// (the single-picture editor, reused through JEditVC::myEditVC) is kept by its opener, and a
// screen made by name is always a new one.
const std::set<std::string> kKeptByDesign = {};

struct Watched {
    std::vector<std::weak_ptr<ui::ViewController>> screens;
    std::vector<std::weak_ptr<ui::View>> views;
};

// The screen, its children and what it presents, and every view under each of them.
void screensFreedWatch(const std::shared_ptr<ui::ViewController>& root, Watched& out) {
    std::deque<std::shared_ptr<ui::ViewController>> pending{root};
    std::set<const ui::ViewController*> seen;
    while (!pending.empty()) {
        auto c = pending.front();
        pending.pop_front();
        if (!c || !seen.insert(c.get()).second) continue;
        out.screens.push_back(c);
        for (const auto& child : c->childViewControllers()) pending.push_back(child);
        pending.push_back(c->presentedViewController());
        if (!c->isViewLoaded()) continue;
        std::deque<std::shared_ptr<ui::View>> views{c->view()};
        while (!views.empty()) {
            auto v = views.front();
            views.pop_front();
            out.views.push_back(v);
            for (const auto& sub : v->subviews()) views.push_back(sub);
        }
    }
}

// What is still alive: the screens' type names, then the count of views and the first few.
std::string screensFreedSurvivors(const Watched& watched) {
    std::string out;
    for (const auto& w : watched.screens) {
        if (auto c = w.lock()) out += std::string(out.empty() ? "" : ", ") + c->typeName();
    }
    size_t views = 0;
    std::string named;
    for (const auto& w : watched.views) {
        auto v = w.lock();
        if (!v) continue;
        if (++views <= 4) named += std::string(named.empty() ? "" : " ") + v->typeName();
    }
    if (views > 0) out += (out.empty() ? "" : "; ") + std::to_string(views) + " views (" + named + ")";
    return out;
}

// A screen whose button's action holds the screen itself: screen → view → button → action →
// screen, a cycle nothing outside breaks.
class SelfHoldingScreen : public ui::ViewController {
public:
    const char* typeName() const override { return "SelfHoldingScreen"; }
    void viewDidLoad() override {
        auto button = std::make_shared<ui::Button>(gfx::Rect{0, 100, 100, 44});
        button->addTarget(ui::ControlEventTouchUpInside, [self = shared_from_this()](ui::Control&) { self->setTitle("tapped"); });
        view()->addSubview(button);
    }
};

struct ScreensFreed : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        sample = std::make_unique<sample::SampleService>(sample::ServiceOptions{
            base::Settings::shared().resourcesRoot() / "sample", {}, "127.0.0.1", 0, [](const std::string&) {}});
        ASSERT_TRUE(sample->start().ok());
        base::Settings::shared().setString("serviceBaseAddress", sample->appBase());
    }
    void TearDown() override {
        AppTest::TearDown();
        sample.reset();
    }

    // The tab bar's root state: nothing presented, every tab's stack at its root.
    void closeEverything() {
        auto tabs = tabBar();
        if (!tabs) return;
        if (tabs->presentedViewController()) tabs->dismissViewControllerAnimated(false);
        for (const auto& tab : tabs->viewControllers()) {
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tab);
            if (nav && nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
        }
    }

    // Shows the screen, lets it load and run its timers, closes it and runs the loop on.
    // Empty when everything it showed has gone, else what is left.
    std::string openAndClose(const std::string& name, std::shared_ptr<ui::ViewController> screen) {
        if (!screen) return "not made";
        Watched watched;
        app::showOpenedScreen(screen);
        d.settle();
        d.advance(3);
        d.settle();
        screensFreedWatch(screen, watched);
        screen.reset();
        closeEverything();
        d.settle();
        d.advance(3);
        d.settle();
        const std::string left = screensFreedSurvivors(watched);
        return left.empty() ? "" : name + ": " + left;
    }

    std::unique_ptr<sample::SampleService> sample;
};

TEST_F(ScreensFreed, EveryRegisteredScreenAndItsViewsAreDestroyedOnceDismissed) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "kiru2016");
    ASSERT_TRUE(launchToTabBar());
    std::optional<bool> signedIn;
    app::signInDemoAccount(*app::demoAccount(base::Settings::shared()), [&signedIn](bool ok) { signedIn = ok; });
    d.waitFor([&signedIn] { return signedIn.has_value(); });
    ASSERT_TRUE(signedIn.value_or(false));
    d.settle();

    auto& registry = ui::ScreenRegistry::shared();
    std::vector<std::string> kept;
    std::set<std::string> opened;
    for (const auto& [storyboard, identifier] : registry.screenNames()) {
        const std::string name = storyboard + "/" + identifier;
        opened.insert(name);
        if (auto left = openAndClose(name, registry.make(storyboard, identifier)); !left.empty()) kept.push_back(left);
    }
    for (const auto& file : registry.interfaceFileNames()) {
        auto screen = registry.lastTopLevelObject<ui::ViewController>(file);
        if (!screen) continue;  // a cell or a small view, not a screen
        opened.insert(file);
        if (auto left = openAndClose(file, std::move(screen)); !left.empty()) kept.push_back(left);
    }
    // Both kinds of name were walked: a storyboard's screen and an interface file's.
    EXPECT_TRUE(opened.count("Main/ProtocolViewController"));
    EXPECT_TRUE(opened.count("ForgetPassWordVC"));
    std::erase_if(kept, [](const std::string& line) { return kKeptByDesign.count(line.substr(0, line.find(':'))) > 0; });
    std::string list;
    for (const auto& line : kept) list += "\n  " + line;
    EXPECT_TRUE(kept.empty()) << kept.size() << " screens outlive their dismissal:" << list;
}

// The walk sees a screen that outlives its dismissal, and says which one and what it kept.
TEST_F(ScreensFreed, AScreenHoldingItselfIsReportedWithItsViews) {
    ASSERT_TRUE(launchToTabBar());
    d.settle();
    auto screen = std::make_shared<SelfHoldingScreen>();
    std::weak_ptr<SelfHoldingScreen> watched = screen;
    const std::string left = openAndClose("Test/SelfHolding", std::move(screen));
    EXPECT_EQ(left.substr(0, left.find(';')), "Test/SelfHolding: SelfHoldingScreen");
    EXPECT_NE(left.find("views (View Button"), std::string::npos) << left;
    // The cycle broken by hand, so the case itself leaks nothing.
    if (auto kept = watched.lock()) {
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(kept->view()->subviews())) sub->removeFromSuperview();
    }
    d.settle();
    EXPECT_TRUE(watched.expired());
}

}  // namespace screens_freed_test
