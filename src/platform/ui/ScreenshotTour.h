#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace ui {

class DesktopHost;
class TabBarController;
class View;

// The headless run's pictures. The app runs against its configured service with no window;
// the tour draws the first frame as a window would (one loop turn after launch) and logs its
// time, lets the run loop settle, writes the first screen, taps each tab of the first tab
// bar controller on the key window in turn and writes its root, then runs the app's own
// extra stops. Taps go through the desktop host's pointer events, the path a mouse click
// takes. Pictures are PNGs at `scale` pixels per point: first.png, the stops before the tabs,
// tab-1.png, tab-2.png, …, then the other stops' <step name>.png. The folder holds only the
// pictures of the latest run: each run lists what it wrote in ".screenshots" and the next
// one removes those first (nothing else in the folder is touched).
//
// A stop that does not get to what its name says is never passed over quietly: it is logged
// ("headless: stop <name> not pictured: <reason>") and listed in failed(), or, when the run's
// circumstances leave it out (no service, no camera), logged as left out and listed in
// leftOut(). A stop whose screen is still covered by an alert an earlier stop left is a
// failure too, and is not pictured.
class ScreenshotTour {
public:
    // Does what a stop needs (a tap) and answers whether there is something to show; false
    // when it could not (with the reason given through fail() or leaveOut()).
    using Action = std::function<bool(ScreenshotTour& tour)>;

    // Where a stop runs: after the tab walk (the default), or between the first picture and
    // the tab walk (to get past a welcome screen or an overlay first).
    enum class Stage { BeforeTabs, AfterTabs };
    // Runs after each tab's picture (to close what the tap opened, so the next tab can be
    // reached); gets the tab's index.
    using AfterTab = std::function<void(ScreenshotTour& tour, size_t index)>;

    ScreenshotTour(DesktopHost& host, std::filesystem::path folder, double scale);

    // A stop that pictures what its action shows.
    void addStep(std::string name, Action action, Stage stage = Stage::AfterTabs);
    // A stop that only takes the run somewhere (a sign-in, a dismissal) and pictures nothing;
    // its action answers whether it got there.
    void addMove(std::string name, Action action, Stage stage = Stage::AfterTabs);
    void setAfterEachTab(AfterTab afterTab) { afterTab_ = std::move(afterTab); }
    // False with the reason when the folder or a picture cannot be written, or when a stop
    // failed (the reason names each one; the other pictures are written all the same).
    bool run(std::string* error);
    const std::vector<std::filesystem::path>& written() const { return written_; }

    // A stop that did not get to what its name says, and why.
    struct Miss {
        std::string name;
        std::string reason;
    };
    const std::vector<Miss>& failed() const { return failed_; }
    const std::vector<Miss>& leftOut() const { return leftOut_; }

    // ---- what stops use
    // The running stop cannot do what its name says, for `reason`; answers false, so a stop
    // may `return tour.fail("…")`.
    bool fail(std::string reason);
    // The running stop is left out by the run's circumstances (no service, not signed in, no
    // camera), not by a fault; answers false.
    bool leaveOut(std::string reason);
    // Runs the loop until nothing is due soon: queued tasks, background work (replies,
    // pictures) and timers within half a second (transitions, delayed calls), for at most
    // settleSeconds on the clock (and as long in real time waiting for background work). On a
    // manual clock (tests) the tour moves the clock itself, so nothing waits in real time for
    // a timer.
    void settle();
    // Settles until `done` holds or `seconds` have passed on the clock; whether it holds.
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // A click at `location` (screen points): press and release through the host.
    void tapAt(gfx::Point location);
    // A click in the middle of `view`; false when it is not on a window.
    bool tapView(const View& view);
    // Writes <name>.png of the screen as it is now.
    bool shoot(const std::string& name, std::string* error);

    // The tab bar controller the tour walks: the key window's root or the first one among
    // its children (depth first); nullptr when there is none.
    static TabBarController* findTabBarController();

    double settleSeconds = 5;
    static constexpr double kQuietSeconds = 0.5;
    // How far a wait moves the clock between two looks.
    static constexpr double kWaitStep = 0.05;
    static constexpr const char* kListName = ".screenshots";

private:
    struct Step {
        std::string name;
        Action action;
        Stage stage;
        bool pictured;
        std::string label;  // names the stop's own work in the turn watch
    };
    // Draws the screen as a window's first frame shows it and logs the time since start.
    void drawFirstFrame();
    bool runSteps(Stage stage, std::string* error);
    bool walk(std::string* error);
    void removeEarlierPictures();
    bool writeList(std::string* error);
    DesktopHost& host_;
    std::filesystem::path folder_;
    double scale_;
    std::vector<Step> steps_;
    std::vector<std::filesystem::path> written_;
    std::vector<Miss> failed_, leftOut_;
    // The running stop's reason for not picturing, and whether it was left out.
    std::string missReason_;
    bool missLeftOut_ = false;
    AfterTab afterTab_;
};

}  // namespace ui
