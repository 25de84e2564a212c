/*
 * Drives a small app through test::UiDriver the way a person would: taps by visible text, typing
 * key by key, gestures, scrolling and pulls, with the run-loop clock moved by hand. The first
 * test's two screens, EpisodeList and EpisodePage, record what their delegates were asked
 * (selected rows, text edits), so a test can check both what the driver did and what the screen
 * now shows. Each test builds its own UiDriver and shows a controller in its window before acting.
 * Timed steps such as pushes, dismissals and the save message finish only when advance moves the
 * clock past their duration. gtest-spi.h supplies EXPECT_NONFATAL_FAILURE, which the last test
 * uses to check that a step the driver cannot perform throws UiDriver::Stop and reports a failure
 * naming what is on the screen.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Png.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace uidriver_test {

using gfx::Point;
using gfx::Rect;
using test::UiDriver;

// ---- a tiny two-screen app: a list of episodes that pushes an episode's page

const std::vector<std::string> kEpisodes = {"第一话 初遇", "第二话 雨夜", "第三话 重逢", "第四话 告别", "第五话 归来"};
// Tag of EpisodePage's echo label; echoText finds the label through this tag instead of holding a
// pointer to the page.
constexpr long kEchoTag = 7;

// One call to the text field's delegate: the range to replace, counted in UTF-16 units, and the
// text put in its place. The defaulted equality lets a test compare whole lists of edits.
struct Edit {
    gfx::TextRange range;
    std::string replacement;
    friend bool operator==(const Edit&, const Edit&) = default;
};

// Lets gtest print an Edit as {location,length "text"} when a comparison of edit lists fails.
void PrintTo(const Edit& e, std::ostream* os) {
    *os << "{" << e.range.location << "," << e.range.length << " \"" << e.replacement << "\"}";
}

// The page: the episode's name in a label that echoes what is typed into the field, a "更多"
// menu, and "保存", which shows a message and goes back after 1.0 s.
class EpisodePage : public ui::ViewController, public ui::TextFieldDelegate, public ui::ActionSheetDelegate {
public:
    explicit EpisodePage(std::string episode) : episode_(std::move(episode)) { setTitle("详情"); }

    // Each shouldChangeCharactersInRange call is appended in arrival order, so the list mirrors
    // every key typed and deleted.
    std::vector<Edit> edits;  // what the field's delegate was asked
    std::shared_ptr<ui::Label> echo;
    std::shared_ptr<ui::TextField> field;

    // Every callback here is bound with base::weakly. The first test's last check, that a popped
    // page has expired, needs no control, bar item or scheduled call to keep the page alive.
    void viewDidLoad() override {
        // shared_from_this gives a ViewController pointer; the cast lets the weakly-bound lambdas
        // receive an EpisodePage&.
        auto self = std::static_pointer_cast<EpisodePage>(shared_from_this());
        const double w = view()->bounds().width();
        view()->setBackgroundColor(gfx::Color::white());
        // The width comes from the loaded view, so the label and the field span the screen less 20
        // points on each side.
        echo = std::make_shared<ui::Label>(Rect(20, 84, w - 40, 30));
        echo->setText(episode_);
        echo->setTag(kEchoTag);
        view()->addSubview(echo);

        field = std::make_shared<ui::TextField>(Rect(20, 130, w - 40, 36));
        field->setPlaceholder("说点什么");
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        // Because the field holds its delegate weakly, the page has to be kept alive by its owner,
        // the navigation stack, for edits to be recorded.
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        // Each editing change copies the field's whole text into the label, which is why the echo
        // shows "你好" again after a backspace and not a reply to the last key alone.
        field->addTarget(ui::ControlEventEditingChanged,
                         base::weakly(self, [](EpisodePage& page, ui::Control&) { page.echo->setText(page.field->text()); }));
        view()->addSubview(field);

        auto more = std::make_shared<ui::Button>(ui::ButtonType::System, Rect(20, 190, 80, 44));
        more->setTitle("更多", ui::ControlStateNormal);
        more->addTarget(ui::ControlEventTouchUpInside, base::weakly(self, [](EpisodePage& page, ui::Control&) {
                            // A new sheet on each tap, with "取消" as cancel and two other buttons.
                            // clickedButtonAtIndex reads the title back by index, which lets the
                            // test choose a button by its title.
                            auto sheet = std::make_shared<ui::ActionSheet>(
                                "", std::weak_ptr<ui::ActionSheetDelegate>(std::static_pointer_cast<EpisodePage>(
                                        page.shared_from_this())),
                                "取消", "", std::vector<std::string>{"分享", "举报"});
                            sheet->showInView(page.view().get());
                        }));
        view()->addSubview(more);

        navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
            "保存", ui::BarButtonItemStyle::Done, base::weakly(self, [](EpisodePage& page, ui::BarButtonItem&) {
                page.save();
            })));
    }

    // Returning true lets every proposed edit reach the field after it has been logged.
    bool shouldChangeCharactersInRange(ui::TextField&, gfx::TextRange range, const std::string& replacement) override {
        edits.push_back({range, replacement});
        return true;
    }
    // Giving up first responder on return is what hides the keyboard. The test then expects
    // exactly one keyboard will-hide notification.
    bool textFieldShouldReturn(ui::TextField& textField) override {
        textField.resignFirstResponder();
        return true;
    }
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override {
        echo->setText("已选择：" + sheet.buttonTitleAtIndex(index));
    }

private:
    // The HUD hide and the pop are both timed at 1.0 s. At 0.99 s the page is still on top with
    // the message; at 1.0 s the stack is back to the list and the HUD text is empty.
    void save() {
        auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
        hud->setMode(ui::ProgressHUDMode::Text);
        hud->setLabelText("已保存");
        // The details line is the field's text at the moment of the tap, "你好😀" in the test.
        hud->setDetailsLabelText(field->text());
        hud->hide(true, 1.0);
        auto self = std::static_pointer_cast<EpisodePage>(shared_from_this());
        // Scheduled on the main run loop, so it fires only once the test's clock is advanced a
        // full 1.0 s.
        base::RunLoop::main().after(1.0, base::weakly(self, [](EpisodePage& page) {
                                        page.navigationController()->popViewControllerIfOnStack(&page, true);
                                    }));
    }

    std::string episode_;
};

// A table of episode titles. It records each selected row and, when it is inside a navigation
// stack, pushes an EpisodePage for that title.
class EpisodeList : public ui::TableViewController {
public:
    // Defaults to the five kEpisodes. The scrolling and refresh tests pass thirty titles so the
    // table is taller than the screen.
    explicit EpisodeList(std::vector<std::string> episodes = kEpisodes) : episodes_(std::move(episodes)) {
        setTitle("漫画列表");
    }
    std::vector<long> selected;

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(episodes_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        // Cells are reused under the "Episode" identifier and made only when none is free. The
        // text is set every time because a reused cell still carries its previous row's title.
        auto cell = table.dequeueReusableCellWithIdentifier("Episode");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Episode");
        cell->textLabel()->setText(episodes_[static_cast<size_t>(ip.row)]);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // The row is recorded before the navigation check, so selection is logged even without a
    // navigation stack, as in the scrolling test.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        selected.push_back(ip.row);
        if (auto nav = navigationController()) {
            nav->pushViewController(std::make_shared<EpisodePage>(episodes_[static_cast<size_t>(ip.row)]), true);
        }
    }

private:
    std::vector<std::string> episodes_;
};

// Precondition: an EpisodePage must be in front. Both the found view and its text are dereferenced
// without a check.
std::string echoText(const UiDriver& d) { return *UiDriver::textOf(*d.viewWithTag(kEchoTag)); }

TEST(UiDriver, TwoScreenAppIsDrivenByTapsTypingAndTheClock) {
    UiDriver d;
    auto list = std::make_shared<EpisodeList>();
    d.showInNavigation(list);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"漫画列表"});
    const auto rows = d.rows();
    ASSERT_EQ(rows.size(), kEpisodes.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // rows() gives the rows of section 0 in order, each with its index path and the texts
        // drawn in it.
        EXPECT_EQ(rows[i].indexPath, (ui::IndexPath{0, static_cast<long>(i)}));
        EXPECT_EQ(rows[i].texts, std::vector<std::string>{kEpisodes[i]});
    }

    // A tap on a row pushes the page; the list is gone once the push is over.
    d.tap("第三话 重逢");
    // The third title is row 2. The selection is logged at once, and the stack already lists both
    // titles before the push animation ends.
    EXPECT_EQ(list->selected, std::vector<long>{2});
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"漫画列表", "详情"}));
    // Only after kPushDuration is the page the top screen and the list off screen, so findText no
    // longer sees the first title.
    d.advance(ui::ViewController::kPushDuration);
    auto page = std::dynamic_pointer_cast<EpisodePage>(d.topScreen());
    ASSERT_TRUE(page);
    EXPECT_EQ(echoText(d), "第三话 重逢");
    EXPECT_FALSE(d.findText("第一话 初遇"));
    EXPECT_EQ(UiDriver::textOf(*d.navigation()->navigationBar()->backButton()), "漫画列表");

    // The menu, chosen by title where it is drawn.
    d.tap("更多");
    // Tapping a sheet button removes the sheet from sheets() at once. Its titles stay drawn until
    // kDismissDuration has passed.
    ASSERT_EQ(d.sheets().size(), 1u);
    d.tapSheetButton("举报");
    EXPECT_TRUE(d.sheets().empty());
    EXPECT_EQ(echoText(d), "已选择：举报");
    d.advance(ui::ActionSheet::kDismissDuration);
    EXPECT_FALSE(d.findText("分享"));

    // Typing, one key at a time, through the field's delegate in UTF-16 units.
    d.tap(*d.view<ui::TextField>());
    EXPECT_TRUE(d.keyboardVisible());
    // Worked: "你" is asked at {0,0}, "好" at {1,0}, and the emoji, two UTF-16 units long, at {2,0}.
    // The backspace then asks for {2,2} with "", removing the whole emoji, and the retyped emoji
    // goes in at {2,0} again.
    d.type("你好😀");
    EXPECT_EQ(echoText(d), "你好😀");
    d.deleteBackward();
    EXPECT_EQ(echoText(d), "你好");
    d.type("😀");
    EXPECT_EQ(page->edits, (std::vector<Edit>{{{0, 0}, "你"}, {{1, 0}, "好"}, {{2, 0}, "😀"}, {{2, 2}, ""},
                                               {{2, 0}, "😀"}}));
    d.pressReturn();
    EXPECT_FALSE(d.keyboardVisible());
    const auto names = d.notificationNames();
    // Five edits give five text-did-change notifications.
    EXPECT_EQ(std::count(names.begin(), names.end(), ui::TextField::TextDidChangeNotification), 5);
    EXPECT_EQ(std::count(names.begin(), names.end(), ui::Keyboard::WillHideNotification), 1);

    // "保存": the message shows at once, the page goes back after 1.0 s on the clock.
    d.tapBarItem("保存");
    // The HUD is up right after the tap, with no clock advance.
    EXPECT_EQ(d.hudText(), "已保存");
    EXPECT_EQ(d.hudDetail(), "你好😀");
    // The screenshot goes to ZGB_SNAPSHOT_DIR when that is set, else to the test temp directory.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const auto shotPath = (dir ? std::filesystem::path(dir) : test::tempDir()) / "uidriver-episode.png";
    const gfx::Image shot = d.screenshot(shotPath);
    EXPECT_EQ(shot.pixelWidth(), 750);
    // The file is read back and decoded, so the height check proves a PNG of 1334 rows was
    // written, not just an image returned.
    std::ifstream png(shotPath, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(png), {}};
    EXPECT_EQ(gfx::Png::decode(bytes).pixelHeight(), 1334);

    // 0.99 s and then 0.01 s straddle the 1.0 s delay set in EpisodePage::save.
    d.advance(0.99);
    EXPECT_EQ(d.topScreen(), page);
    EXPECT_EQ(d.hudText(), "已保存");
    d.advance(0.01);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"漫画列表"});
    EXPECT_EQ(d.hudText(), "");
    // The pop starts at 1.0 s, but the list is top screen only once its animation ends.
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.topScreen(), list);
    EXPECT_TRUE(d.findText("第一话 初遇"));

    // The last row, and back with the bar's back button.
    std::weak_ptr<ui::ViewController> gone = page;
    page.reset();
    // Taps the fifth title by index path rather than by text.
    d.tapRow({0, 4});
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(echoText(d), "第五话 归来");
    // tapBack uses the navigation bar's back button, which must exist or the driver stops the
    // step.
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.topScreen(), list);
    EXPECT_EQ(d.stack().size(), 1u);
    EXPECT_TRUE(gone.expired());
}

// ---- gestures reach recognizers as a person's fingers would

TEST(UiDriver, GesturesGoThroughTheWindowToRecognizers) {
    // Each case makes one recognizer that writes to a log, performs one gesture on a pad, and
    // lists the lines expected after a further second.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::GestureRecognizer>(std::vector<std::string>&)> make;
        std::function<void(UiDriver&, ui::View&)> act;
        std::vector<std::string> expected;
    };
    // log(what)(out) returns a recognizer action that records only the Began and Ended states, so
    // intermediate state changes during a pan or press add no line.
    auto log = [](const char* what) {
        return [what](std::vector<std::string>& out) {
            return [&out, what](ui::GestureRecognizer& g) {
                if (g.state() == ui::GestureState::Began || g.state() == ui::GestureState::Ended) {
                    out.push_back(std::string(what) + (g.state() == ui::GestureState::Began ? " began" : " ended"));
                }
            };
        };
    };
    const Case cases[] = {
        {"tap", [&](auto& out) { return std::make_shared<ui::TapGestureRecognizer>(log("tap")(out)); },
         [](UiDriver& d, ui::View& v) { d.tap(v); }, {"tap ended"}},
        {"double tap",
         [&](auto& out) {
             auto g = std::make_shared<ui::TapGestureRecognizer>(log("double")(out));
             // Two taps are required, so the driver's doubleTap must deliver both within the
             // recognizer's limits for it to end.
             g->numberOfTapsRequired = 2;
             return g;
         },
         [](UiDriver& d, ui::View& v) { d.doubleTap(v); }, {"double ended"}},
        {"long press held long enough",
         [&](auto& out) { return std::make_shared<ui::LongPressGestureRecognizer>(log("press")(out)); },
         [](UiDriver& d, ui::View& v) { d.longPress(v, 0.6); }, {"press began", "press ended"}},
        {"long press let go early",
         [&](auto& out) { return std::make_shared<ui::LongPressGestureRecognizer>(log("press")(out)); },
         [](UiDriver& d, ui::View& v) { d.longPress(v, 0.3); }, {}},
        {"pan with its translation and speed",
         [&](auto& out) {
             // Translation and velocity are read in window coordinates (nullptr view) when the pan
             // ends.
             return std::make_shared<ui::PanGestureRecognizer>([&out](ui::GestureRecognizer& g) {
                 if (g.state() != ui::GestureState::Ended) return;
                 auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
                 const Point t = pan.translationInView(nullptr), v = pan.velocityInView(nullptr);
                 // Worked: the drag moves 120 right and 60 up in 0.3 s over 6 steps. Translation
                 // is 120,-60, and velocity at release is 120/0.3 = 400 and -60/0.3 = -200.
                 out.push_back("pan " + std::to_string(std::lround(t.x)) + "," + std::to_string(std::lround(t.y)) +
                               " at " + std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)));
             });
         },
         [](UiDriver& d, ui::View& v) {
             const Point c = d.visibleRect(v)->center();
             d.drag(c, {c.x + 120, c.y - 60}, 0.3, 6);
         },
         {"pan 120,-60 at 400,-200"}},
        {"pan released at rest",
         [&](auto& out) {
             return std::make_shared<ui::PanGestureRecognizer>([&out](ui::GestureRecognizer& g) {
                 if (g.state() != ui::GestureState::Ended) return;
                 const Point v = static_cast<ui::PanGestureRecognizer&>(g).velocityInView(nullptr);
                 out.push_back("pan at " + std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)));
             });
         },
         [](UiDriver& d, ui::View& v) {
             const Point c = d.visibleRect(v)->center();
             // Release::Still has the finger rest before lifting, so the velocity at the end is
             // 0,0 although it moved 80 points down.
             d.drag(c, {c.x, c.y + 80}, 0.3, 6, UiDriver::Release::Still);
         },
         {"pan at 0,0"}},
        {"swipe left",
         [&](auto& out) {
             auto g = std::make_shared<ui::SwipeGestureRecognizer>(log("swipe")(out));
             g->direction = ui::SwipeLeft;
             return g;
         },
         [](UiDriver& d, ui::View& v) { d.swipe(v, ui::SwipeLeft); }, {"swipe ended"}},
        {"swipe the other way",
         [&](auto& out) {
             auto g = std::make_shared<ui::SwipeGestureRecognizer>(log("swipe")(out));
             // The recognizer accepts only left swipes, so the right swipe in this case must log
             // nothing.
             g->direction = ui::SwipeLeft;
             return g;
         },
         [](UiDriver& d, ui::View& v) { d.swipe(v, ui::SwipeRight); }, {}},
        {"pinch to twice the distance",
         [&](auto& out) {
             return std::make_shared<ui::PinchGestureRecognizer>([&out](ui::GestureRecognizer& g) {
                 if (g.state() == ui::GestureState::Ended) {
                     // The scale is logged times ten and rounded. Fingers 60 apart spread to 120
                     // give scale 2, logged as x20.
                     out.push_back("pinch x" + std::to_string(std::lround(static_cast<ui::PinchGestureRecognizer&>(g).scale * 10)));
                 }
             });
         },
         [](UiDriver& d, ui::View& v) { d.pinch(d.visibleRect(v)->center(), 60, 120); }, {"pinch x20"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;  // outlives the recognizer that writes to it
        // A fresh driver and screen per case keep touches and recognizers from one case out of the
        // next.
        UiDriver d;
        auto screen = std::make_shared<ui::ViewController>();
        d.show(screen);
        auto pad = std::make_shared<ui::View>(Rect(40, 150, 295, 300));
        // Needed for the pinch's two fingers to reach the pad together.
        pad->setMultipleTouchEnabled(true);
        screen->view()->addSubview(pad);
        pad->addGestureRecognizer(c.make(out));
        c.act(d, *pad);
        // Gives any time-based recognizer a full second to finish before the log is compared.
        d.advance(1.0);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// ---- finding: what a person can see, on each screen profile

TEST(UiDriver, FindsOnlyWhatIsOnScreenForEachProfile) {
    // Each screen profile gets its own driver. The window bounds and Device::screenSize both
    // follow the profile given to it.
    for (const gfx::Size profile : {UiDriver::kSmallScreen, UiDriver::kMediumScreen, UiDriver::kLargeScreen}) {
        const std::string name = std::to_string(static_cast<int>(profile.width));
        UiDriver d(profile);
        EXPECT_EQ(d.window().bounds(), Rect(0, 0, profile.width, profile.height)) << name;
        EXPECT_EQ(ui::Device::screenSize(), profile) << name;

        auto screen = std::make_shared<ui::ViewController>();
        d.show(screen);
        auto add = [&](ui::View& parent, Rect frame, const char* text) {
            auto label = std::make_shared<ui::Label>(frame);
            label->setText(text);
            parent.addSubview(label);
            return label;
        };
        auto& root = *screen->view();
        add(root, Rect(10, 80, 100, 20), "左上");
        add(root, Rect(340, 80, 60, 20), "右边");  // past the small screen's edge
        add(root, Rect(10, 110, 100, 20), "藏起来")->setHidden(true);
        add(root, Rect(10, 140, 100, 20), "透明")->setAlpha(0);
        auto clip = std::make_shared<ui::View>(Rect(10, 200, 100, 100));
        clip->setClipsToBounds(true);
        root.addSubview(clip);
        add(*clip, Rect(10, 10, 80, 20), "框内");
        add(*clip, Rect(10, 150, 80, 20), "框外");  // cut off by the clipping box
        auto hiddenBox = std::make_shared<ui::View>(Rect(150, 200, 100, 100));
        hiddenBox->setHidden(true);
        root.addSubview(hiddenBox);
        add(*hiddenBox, Rect(0, 0, 80, 20), "盒里");
        auto button = std::make_shared<ui::Button>(ui::ButtonType::System, Rect(10, 320, 120, 44));
        button->setTitle("发布作品", ui::ControlStateNormal);
        button->setTag(42);
        root.addSubview(button);

        // Hidden, zero-alpha and clipped labels, and labels inside a hidden box, are all absent
        // from visibleTexts, which lists the rest in view order.
        std::vector<std::string> expected{"左上", "右边", "框内", "发布作品"};
        // The label starts at x 340. On a screen narrower than that it lies fully off screen and
        // is dropped, and findText finds it only when the width is over 340.
        if (profile.width < 340) expected.erase(expected.begin() + 1);
        EXPECT_EQ(d.visibleTexts(), expected) << name;
        EXPECT_EQ(d.findText("右边") != nullptr, profile.width > 340) << name;
        // Seen::Any also finds views a person could not see, such as the clipped label and the one
        // inside the hidden box.
        EXPECT_TRUE(d.findText("框外", UiDriver::Seen::Any)) << name;
        EXPECT_TRUE(d.findText("盒里", UiDriver::Seen::Any)) << name;
        // A button is found as itself, not as its title label.
        EXPECT_EQ(d.findText("发布作品"), button) << name;
        EXPECT_EQ(d.findTextContaining("发布"), button) << name;
        EXPECT_EQ(d.findTag(42), button) << name;
        // The button appears in expected but is not counted as a Label by findAll, hence one
        // fewer.
        EXPECT_EQ(d.findAll<ui::Label>().size(), expected.size() - 1) << name;
        EXPECT_EQ(d.find<ui::Button>(), button) << name;
    }
}

// ---- the screens in front: tabs, navigation, presentations, alerts, the service

TEST(UiDriver, ReadsTheScreenInFrontThroughTabsPresentationsAndAlerts) {
    test::FakeService service;
    service.replyAt("/help", test::FakeReply::text("<p>帮助</p>"));
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());  // web pages come from its origin
    UiDriver d;
    // The app's requests go to the fake service. requestedActions later reports their paths.
    d.useService(service);

    auto home = std::make_shared<ui::ViewController>();
    home->setTitle("首页");
    auto mine = std::make_shared<ui::ViewController>();
    mine->setTitle("我的");
    auto tabs = std::make_shared<ui::TabBarController>();
    auto homeNav = std::make_shared<ui::NavigationController>(home);
    homeNav->setTitle("首页");
    auto mineNav = std::make_shared<ui::NavigationController>(mine);
    mineNav->setTitle("我的");
    tabs->setViewControllers({homeNav, mineNav});
    d.show(tabs);
    // topScreen looks through the tab bar and the selected tab's navigation stack to the root
    // screen.
    EXPECT_EQ(d.topScreen(), home);

    d.tapTab("我的");
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(d.topScreen(), mine);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"我的"});

    // A help page presented over the tabs takes the front.
    auto help = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::WebView> web;
    long chosen = -1;
    mine->presentViewController(help, true);
    d.advance(ui::ViewController::kPresentDuration);
    // While help is presented, navigation() and tabs() are nullptr, because the front screen sits
    // in neither container.
    EXPECT_EQ(d.presented(), std::vector<std::shared_ptr<ui::ViewController>>{help});
    EXPECT_EQ(d.topScreen(), help);
    EXPECT_EQ(d.navigation(), nullptr);
    EXPECT_EQ(d.tabs(), nullptr);

    // An alert over it, answered by title; the page then loads from the service.
    auto alert = std::make_shared<ui::AlertView>("提示", "打开帮助页面？", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                 std::vector<std::string>{"打开"});
    // The handler receives the index of the tapped button. "打开" comes after the cancel button, so
    // chosen becomes 1.
    alert->show([&](ui::AlertView&, long index) {
        chosen = index;
        web = std::make_shared<ui::WebView>(help->view()->bounds());
        help->view()->addSubview(web);
        web->loadRequest(service.url("help"));
    });
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_TRUE(d.findText("打开帮助页面？"));
    d.tapAlertButton("打开");
    d.advance(ui::AlertView::kDismissDuration);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(d.alerts().empty());
    // Waits first for the request to reach the service, then for the web view to finish loading
    // its reply.
    d.waitForRequests(1);
    d.waitFor([&] { return web && !web->isLoading(); });
    EXPECT_EQ(d.requestedActions(), std::vector<std::string>{"/help"});
    ASSERT_TRUE(web->lastResponse());
}

// ---- rows are brought into view by dragging, as a person would

TEST(UiDriver, RowsComeIntoViewByDraggingTheTable) {
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("第" + std::to_string(i + 1) + "话");
    UiDriver d;
    auto list = std::make_shared<EpisodeList>(many);
    d.show(list);  // no navigation: offsets start at 0
    auto table = list->tableView();

    // Each scroll drags the table by that distance. 450 needs more than one stroke, yet the offset
    // still lands exactly on 200 + 450 = 650.
    d.scroll(*table, {0, 200});
    EXPECT_NEAR(table->contentOffset().y, 200, 1e-6);
    d.scroll(*table, {0, 450});  // more than one stroke
    EXPECT_NEAR(table->contentOffset().y, 650, 1e-6);
    d.scroll(*table, {0, -650});
    EXPECT_NEAR(table->contentOffset().y, 0, 1e-6);

    // tapRow first drags row 25 into view and then taps it; the row ends fully inside the screen.
    d.tapRow({0, 25});
    EXPECT_EQ(list->selected, std::vector<long>{25});
    const Rect row = table->convertRectToView(table->rectForRowAtIndexPath({0, 25}), nullptr);
    EXPECT_GE(row.minY(), 0);
    EXPECT_LE(row.maxY(), d.screenSize().height);
    // The last row reported is the tapped one: "第26话" is index 25.
    EXPECT_EQ(d.rows().back().texts, std::vector<std::string>{"第26话"});
    d.tapRow({0, 1});
    EXPECT_EQ(list->selected, (std::vector<long>{25, 1}));
    // Going back to row 1 drags the table only as far as needed, which the test expects to leave
    // the offset at 44.
    EXPECT_NEAR(table->contentOffset().y, 44, 1e-6);
}

// A grid of numbered tiles: 3 sections of 20.
struct TileGrid : ui::CollectionViewController {
    using CollectionViewController::CollectionViewController;
    // Each selected index path, in tap order.
    std::vector<ui::IndexPath> picked;
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
    long numberOfItemsInSection(ui::CollectionView&, long) override { return 20; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override {
        // With the "tile" class registered, dequeue returns a cell for every index path, so there
        // is no null check. The label tagged 7 is added once per cell and reused after that.
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("tile", ip);
        auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(7));
        if (!label) {
            label = std::make_shared<ui::Label>(Rect(0, 0, 80, 20));
            label->setTag(7);
            cell->contentView()->addSubview(label);
        }
        // Text is "section-row", so the first item reads "0-0".
        label->setText(std::to_string(ip.section) + "-" + std::to_string(ip.row));
        return cell;
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override { picked.push_back(ip); }
};

TEST(UiDriver, CollectionItemsAreReadAndTappedOnScrollingAndPagingGrids) {
    for (auto direction : {ui::CollectionViewScrollDirection::Vertical, ui::CollectionViewScrollDirection::Horizontal}) {
        // Only the horizontal grid is paged, so only there must taps leave the offset on a page
        // boundary.
        const bool paging = direction == ui::CollectionViewScrollDirection::Horizontal;
        SCOPED_TRACE(paging ? "paging" : "scrolling");
        UiDriver d;
        auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
        flow->setItemSize({100, 100});
        flow->setScrollDirection(direction);
        auto grid = std::make_shared<TileGrid>(flow);
        // Registration must come before the grid is shown, since cellForItemAtIndexPath dequeues
        // this identifier.
        grid->collectionView()->registerClass<ui::CollectionViewCell>("tile");
        grid->collectionView()->setPagingEnabled(paging);
        d.show(grid);
        auto& cv = *grid->collectionView();

        ASSERT_FALSE(d.items(cv).empty());
        EXPECT_EQ(d.items(cv).front().texts, std::vector<std::string>{"0-0"});
        struct Tap {
            long section, item;
        };
        // Items across all three sections, out of order, make the driver scroll forward and back.
        // Each tap must select exactly that item and leave its cell visible.
        for (const Tap& t : {Tap{0, 1}, Tap{2, 19}, Tap{1, 4}, Tap{0, 0}}) {
            d.tapItem(cv, t.section, t.item);
            ASSERT_FALSE(grid->picked.empty());
            EXPECT_EQ(grid->picked.back(), ui::IndexPath::forItem(t.item, t.section));
            auto cell = cv.cellForItemAtIndexPath(ui::IndexPath::forItem(t.item, t.section));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(d.isVisible(*cell));
        }
        EXPECT_EQ(grid->picked.size(), 4u) << "one selection per tap";
        if (paging) {
            // A page is 375 points wide, the default screen width.
            EXPECT_EQ(std::fmod(cv.contentOffset().x, 375), 0) << "left on a whole page";
        }
    }
}

TEST(UiDriver, PullsFireTheRefreshHeaderAndFooterOnce) {
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("第" + std::to_string(i + 1) + "话");
    UiDriver d;
    auto list = std::make_shared<EpisodeList>(many);
    d.show(list);
    auto table = list->tableView();
    int headerRuns = 0, footerRuns = 0;
    auto header = std::make_shared<ui::RefreshHeader>([&] { ++headerRuns; });
    auto footer = std::make_shared<ui::RefreshBackFooter>([&] { ++footerRuns; });
    ui::setRefreshHeader(*table, header);
    ui::setRefreshFooter(*table, footer);
    // Starting 300 points down means pullDown has to bring the table back to the top before
    // pulling past it.
    d.scroll(*table, {0, 300});

    d.pullDown(*table);
    // The pull down fires only the header, once, and the header stays refreshing until
    // endRefreshing is called.
    EXPECT_EQ(headerRuns, 1);
    EXPECT_EQ(footerRuns, 0);
    EXPECT_TRUE(header->isRefreshing());
    header->endRefreshing();
    // Lets the header's end settle before the footer is pulled.
    d.advance(1);

    d.pullUp(*table);
    EXPECT_EQ(footerRuns, 1);
    EXPECT_EQ(headerRuns, 1);
    EXPECT_TRUE(footer->isRefreshing());
}

// ---- a step that cannot be done says what is on the screen

TEST(UiDriver, FailuresNameWhatIsOnTheScreen) {
    UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto label = std::make_shared<ui::Label>(Rect(20, 100, 200, 30));
    label->setText("草稿箱");
    screen->view()->addSubview(label);
    // Returns true only if the step threw UiDriver::Stop, which the driver throws after reporting
    // why a step cannot be done. Any other exception passes through.
    auto stops = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const UiDriver::Stop&) {
            return true;
        }
        return false;
    };

    // EXPECT_NONFATAL_FAILURE checks that a nonfatal failure containing this text was reported,
    // here listing the texts that are visible.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(stops([&] { d.tap("发布"); })),
                            "no visible view with text '发布'; visible texts: '草稿箱'");
    label->setHidden(true);
    // view() separates a view that exists but is hidden from one that is not there at all.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(stops([&] { d.view("草稿箱"); })),
                            "the view with text '草稿箱' is not visible");
    label->setHidden(false);
    // Nothing has focus, since no field was tapped.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(stops([&] { d.type("字"); })), "nothing is focused to type into");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(stops([&] { d.tapBack(); })), "no navigation stack on the screen");

    // A blocking overlay takes the tap a person would aim at the label.
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen->view().get(), false);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText("加载中");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(stops([&] { d.tap("草稿箱"); })), "a ProgressHUD covers it");
}

}  // namespace uidriver_test
