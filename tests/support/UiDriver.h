#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"
#include "support/FakeService.h"

namespace ui {
class ActionSheet;
class AlertView;
class CollectionView;
class CollectionViewCell;
class NavigationController;
class ProgressHUD;
class ScrollView;
class TabBarController;
class TableView;
class TableViewCell;
class TextInput;
class ViewController;
class Window;
}  // namespace ui

namespace test {

// Drives screens headless the way a person uses them: a window of the screen profile, taps,
// presses, drags and typing sent through the window (so gesture recognizers, controls and
// the responder chain behave as on the glass), the manual clock, and readers for what is on
// the screen. Link it with `zgb_test(<name> SOURCES ... DEPS zgb_ui_test_support)`.
//
// Finding looks at the visible windows, front-most match first: a view counts as visible
// when neither it nor an ancestor is hidden or transparent (alpha below 0.01, as hit testing
// has it) and some of it lies inside the window after clipping by clipping ancestors.
// Texts are what a person reads: a label's text, a button's shown title, a text field's or
// text view's text (its placeholder while empty).
//
// A step that cannot be done (no such view, a view covered by another, nothing focused to
// type into, the loop not settling) is reported as a test failure at the caller's line,
// naming what is on the screen, and then ends the test case by throwing UiDriver::Stop.
// Every action settles the run loop afterwards. Gestures that take time (double taps, long
// presses, drags, scrolls) move the clock by their length; otherwise the clock is the test's.
class UiDriver {
public:
    using Where = std::source_location;
    enum class Seen { Visible, Any };
    enum class Release { Moving, Still };

    // Thrown after a failed step was reported; gtest notes it once more as an exception.
    struct Stop : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The screen profiles the app supports.
    static constexpr gfx::Size kSmallScreen{320, 568};
    static constexpr gfx::Size kMediumScreen{375, 667};
    static constexpr gfx::Size kLargeScreen{414, 736};

    // A window of the screen in base::Settings (screenWidth / screenHeight), key and visible.
    UiDriver();
    // A window of `profile`, which is also written into base::Settings (so ui::Device
    // answers the same) and given to the keyboard.
    explicit UiDriver(gfx::Size profile);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    ui::Window& window() const { return *window_; }
    gfx::Size screenSize() const { return size_; }

    // ---- set-up
    // Makes `controller` the window's root, the window key and visible, and settles.
    void show(std::shared_ptr<ui::ViewController> controller);
    // Shows `root` inside a new navigation controller and returns that controller.
    std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> root);
    // Drives `window` from now on (an application's own window, made at launch); the driver's
    // own window is hidden. Settles.
    void useWindow(std::shared_ptr<ui::Window> window);

    // ---- time
    // Runs the loop until idle (background work waited for within the hang limit,
    // test::kHangSeconds).
    void settle(Where where = Where::current());
    // Moves the manual clock, firing timers in order and settling after each.
    void advance(double seconds);
    // The same, but without waiting for background work: tasks and due timers run while a
    // transfer is still in flight (a reply held by FakeService::hold).
    void advanceWhileInFlight(double seconds);
    // Runs the loop until `done` holds (network replies from FakeService), at most
    // `realSeconds`, or the hang limit when none is given.
    void waitFor(const std::function<bool()>& done, std::optional<double> realSeconds = std::nullopt,
                 Where where = Where::current());

    // ---- finding (nullptr / empty when nothing matches)
    std::shared_ptr<ui::View> findText(std::string_view text, Seen seen = Seen::Visible) const;
    std::shared_ptr<ui::View> findTextContaining(std::string_view part, Seen seen = Seen::Visible) const;
    std::vector<std::shared_ptr<ui::View>> findAllText(std::string_view text, Seen seen = Seen::Visible) const;
    std::shared_ptr<ui::View> findTag(long tag, Seen seen = Seen::Visible) const;
    template <class T>
    std::shared_ptr<T> find(Seen seen = Seen::Visible) const {
        auto all = findAll<T>(seen);
        return all.empty() ? nullptr : all.back();
    }
    // In drawing order (back to front).
    template <class T>
    std::vector<std::shared_ptr<T>> findAll(Seen seen = Seen::Visible) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : collect(nullptr, [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; }, seen)) {
            out.push_back(std::dynamic_pointer_cast<T>(v));
        }
        return out;
    }
    // The same, but a missing view fails the test.
    std::shared_ptr<ui::View> view(std::string_view text, Where where = Where::current()) const;
    std::shared_ptr<ui::View> viewWithTag(long tag, Where where = Where::current()) const;
    template <class T>
    std::shared_ptr<T> view(Where where = Where::current()) const {
        if (auto v = find<T>()) return v;
        failMissing("no visible " + typeName(typeid(T)), where);
    }

    // What a person reads on `view` (see above), or nothing for views without text.
    static std::optional<std::string> textOf(const ui::View& view);
    // Every visible text in drawing order (inside `root` when given).
    std::vector<std::string> visibleTexts(const ui::View* root = nullptr) const;
    // The part of `view` a person can see, in window coordinates.
    std::optional<gfx::Rect> visibleRect(const ui::View& view) const;
    bool isVisible(const ui::View& view) const { return visibleRect(view).has_value(); }

    // ---- acting (through the window's touches)
    // Taps the middle of the view's visible part; fails when it is hidden or covered.
    void tap(const ui::View& view, Where where = Where::current());
    void tap(std::string_view text, Where where = Where::current());
    void tapAt(gfx::Point point);
    // Two taps 0.1 s apart on the clock.
    void doubleTap(const ui::View& view, Where where = Where::current());
    void doubleTapAt(gfx::Point point);
    // Holds the finger still for `seconds` on the clock.
    void longPress(const ui::View& view, double seconds = 1.0, Where where = Where::current());
    void longPressAt(gfx::Point point, double seconds = 1.0);
    // One finger from `from` to `to` in `steps` even moves over `seconds` on the clock. Moving:
    // lifted at once, with the stroke's speed (a fling); Still: held 0.1 s, lifted at rest.
    void drag(gfx::Point from, gfx::Point to, double seconds = 0.3, int steps = 10, Release release = Release::Moving);
    // A quick 100-pt stroke (0.1 s) from the middle of the view.
    void swipe(const ui::View& view, ui::SwipeDirection direction, Where where = Where::current());
    // Two fingers on a horizontal line through `center`, from `fromDistance` apart to
    // `toDistance` apart.
    void pinch(gfx::Point center, double fromDistance, double toDistance, double seconds = 0.3, int steps = 10);
    // Raw touches (window coordinates); a finger stays with the window it went down on.
    void touchDown(gfx::Point point, uint64_t finger = 1);
    void touchMove(gfx::Point point, uint64_t finger = 1);
    void touchUp(gfx::Point point, uint64_t finger = 1);
    void touchCancel(uint64_t finger = 1);

    // Moves the content by `delta` (the content offset grows by it) with slow drags of the
    // finger, released at rest.
    void scroll(ui::ScrollView& scrollView, gfx::Point delta, Where where = Where::current());
    // Turns the wheel (or scrolls a touchpad) over `point` (window coordinates) through the
    // desktop host's wheel path: `notches` steps, each moving the content by `delta` (40 points
    // a notch of a mouse wheel; positive shows what lies further down or right), 0.05 s apart
    // on the clock. The scroll's end reaches the scroll view's delegate only after the wheel's
    // pause (ui::ScrollView::kWheelPause): advance the clock past it to see it.
    void wheel(gfx::Point point, gfx::Point delta, int notches = 1);
    // The same without waiting for background work, as advanceWhileInFlight: replies are handled
    // as they come (a list that kept asking for pages would never let the loop be idle).
    void wheelWhileInFlight(gfx::Point point, gfx::Point delta, int notches = 1);
    // Drags the row fully into view when it is not, then taps it. Without a table: the
    // front-most visible one.
    void tapRow(ui::TableView& table, const ui::IndexPath& indexPath, Where where = Where::current());
    void tapRow(const ui::IndexPath& indexPath, Where where = Where::current());
    // The same for a collection's item: brought into view by drags (whole pages at a time on
    // a paging collection), then tapped.
    void tapItem(ui::CollectionView& collectionView, long section, long item, Where where = Where::current());
    // Pulls the list down from its top well past its refresh header and lets go at rest: the
    // header starts refreshing and its block runs (once). The clock moves by the drag.
    void pullDown(ui::ScrollView& list, Where where = Where::current());
    // Takes the list to its end and pulls it up well past its footer, then lets go: a back
    // footer refreshes after the pull, an auto footer once it came into view.
    void pullUp(ui::ScrollView& list, Where where = Where::current());

    // Types into the first responder, one character at a time (an emoji with its modifiers
    // as one), each through the input's delegate with its UTF-16 range.
    void type(std::string_view text, Where where = Where::current());
    void deleteBackward(int times = 1, Where where = Where::current());
    // Types as type() does, a key every `secondsPerKey` on the clock, without waiting for
    // background work: a reply held by FakeService::hold stays in flight meanwhile.
    void typeWhileInFlight(std::string_view text, double secondsPerKey, Where where = Where::current());
    void pressReturn(Where where = Where::current());

    // Bars of the front-most navigation stack and tab bar (a bar item without a title, a
    // picture, is tapped as a view: tap(*item->barView())).
    void tapBack(Where where = Where::current());
    void tapBarItem(std::string_view title, Where where = Where::current());
    void tapTab(size_t index, Where where = Where::current());
    void tapTab(std::string_view title, Where where = Where::current());

    // The front-most alert and action sheet, by button title or index, tapped where drawn.
    void tapAlertButton(std::string_view title, Where where = Where::current());
    void tapAlertButtonAt(long index, Where where = Where::current());
    void tapSheetButton(std::string_view title, Where where = Where::current());
    void tapSheetButtonAt(long index, Where where = Where::current());

    // ---- reading
    // Presented (top-most) over the top of a navigation stack over the selected tab.
    std::shared_ptr<ui::ViewController> topScreen() const;
    // The innermost navigation controller (tab bar controller) on the way to the top screen,
    // within the front-most presented family; nullptr when there is none.
    std::shared_ptr<ui::NavigationController> navigation() const;
    std::shared_ptr<ui::TabBarController> tabs() const;
    // Its stack, bottom first, and the screens' titles.
    std::vector<std::shared_ptr<ui::ViewController>> stack() const;
    std::vector<std::string> stackTitles() const;
    // The presented screens from the window's root up.
    std::vector<std::shared_ptr<ui::ViewController>> presented() const;

    struct Row {
        ui::IndexPath indexPath;
        std::shared_ptr<ui::TableViewCell> cell;
        std::vector<std::string> texts;  // visible texts in the cell
    };
    std::vector<Row> rows(ui::TableView* table = nullptr, Where where = Where::current()) const;
    struct Item {
        ui::IndexPath indexPath;
        std::shared_ptr<ui::CollectionViewCell> cell;
        std::vector<std::string> texts;  // visible texts in the cell
    };
    // The items on screen, in index path order.
    std::vector<Item> items(ui::CollectionView& collectionView) const;

    std::vector<std::shared_ptr<ui::AlertView>> alerts() const;
    std::vector<std::shared_ptr<ui::ActionSheet>> sheets() const;
    std::vector<std::shared_ptr<ui::ProgressHUD>> huds() const;
    // The last shown overlay's label and detail ("" when none is shown).
    std::string hudText() const;
    std::string hudDetail() const;

    bool keyboardVisible() const;
    ui::TextInput* focusedInput() const;

    // Notifications posted since the driver was made (or cleared).
    std::vector<base::Notification> notifications() const;
    std::vector<std::string> notificationNames() const;
    void clearNotifications();

    // The fake service the screens talk to.
    void useService(FakeService& service) { service_ = &service; }
    std::vector<RecordedRequest> requests(Where where = Where::current()) const;
    std::vector<std::string> requestedActions(Where where = Where::current()) const;
    // Runs the loop until the service has seen `count` requests in all (the limit as waitFor's).
    void waitForRequests(size_t count, std::optional<double> realSeconds = std::nullopt,
                         Where where = Where::current());

    // ---- output
    // Renders the visible windows at the screen scale into a PNG at `path`; returns the picture.
    gfx::Image screenshot(const std::filesystem::path& path, Where where = Where::current());

private:
    using Match = std::function<bool(const ui::View&)>;
    std::vector<std::shared_ptr<ui::View>> collect(const ui::View* root, const Match& match, Seen seen) const;
    std::shared_ptr<ui::View> front(const Match& match, Seen seen) const;
    std::optional<gfx::Rect> laidOutVisibleRect(const ui::View& view) const;
    [[noreturn]] void failMissing(const std::string& what, Where where) const;
    [[noreturn]] static void fail(const std::string& message, Where where);
    static std::string typeName(const std::type_info& type);
    std::shared_ptr<ui::Window> windowAt(gfx::Point point) const;
    void tapPoint(gfx::Point point);
    // The middle of the view's visible part, after checking that a touch there reaches it.
    gfx::Point touchPointOf(const ui::View& view, std::string_view action, Where where) const;
    ui::TableView& frontTable(Where where) const;
    ui::TextInput& input(Where where) const;
    FakeService& service(Where where) const;

    gfx::Size size_;
    std::shared_ptr<ui::Window> window_;
    std::map<uint64_t, std::weak_ptr<ui::Window>> fingers_;
    FakeService* service_ = nullptr;
};

}  // namespace test
