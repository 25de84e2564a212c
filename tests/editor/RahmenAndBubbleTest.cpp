/*
 * Checks two camera panels, the CameraRahmenVC picker and the CameraTextDialogVC bubble picker,
 * against a PanelHost that records each delegate call as a string. The sizing test builds both
 * panels at several strip heights and expects the same cell side and top/bottom inset from each.
 * The other tests show a host, place a panel in it, tap items with the UI driver and compare the
 * host's recorded calls. Each interaction test then calls finish and expects a closing call. One
 * test points image resources at an empty folder to show that a missing icon does not change what
 * a tap sends.
 */
#include "EditorTestSupport.h"
#include "canvas/CameraTextDialogCell.h"
#include "platform/ui/Layer.h"

namespace {

using editor_test::PanelHost;

TEST(FramePicker, EntrySizeFollowsTheStripHeight) {
    struct Case {
        double height, side, inset;
    };
    // The expected values fit side = max(100, 0.6 × height) and inset = (height − side) / 2: 300
    // gives 180 and 60, 170 gives 102 and 34, 120 gives the floor of 100 and an inset of 10.
    for (const Case& c : {Case{120, 100, 10}, Case{300, 180, 60}, Case{500.0 / 3, 100, 100.0 / 3},
                          Case{166, 100, 33}, Case{170, 102, 34}}) {
        auto frames = CameraRahmenVC::initWithFrame({0, 0, 375, c.height}, {}, 0);
        EXPECT_NEAR(frames->rahmenCellSize().width, c.side, 1e-9) << c.height;
        EXPECT_NEAR(frames->rahmenCellSize().height, c.side, 1e-9) << c.height;
        EXPECT_NEAR(frames->collectionTopBottomInset(), c.inset, 1e-9) << c.height;
        auto bubbles = CameraTextDialogVC::initWithFrame({0, 0, 375, c.height});
        EXPECT_NEAR(bubbles->textDialogCellSize().width, c.side, 1e-9) << c.height;
        EXPECT_NEAR(bubbles->collectionTopBottomInset(), c.inset, 1e-9) << c.height;
    }
}

// Fixture owning the UI driver and the shown PanelHost; showHost must run before place, since
// place hands panels to that host.
class PanelTest : public ::testing::Test {
protected:
    // Settles layout, then advances 0.3 s so the panel's appearance animation has run before a
    // test reads positions or alpha.
    void place(const std::shared_ptr<ui::ViewController>& panel) {
        host->place(panel);
        d.settle();
        d.advance(0.3);
    }
    std::shared_ptr<PanelHost> showHost() {
        host = std::make_shared<PanelHost>();
        d.show(host);
        return host;
    }
    test::UiDriver d;
    std::shared_ptr<PanelHost> host;
};

TEST_F(PanelTest, FramePickerMarksTheGivenEntryAndSendsNames) {
    showHost();
    const gfx::Image thumb = editor_test::solid(150, gfx::Color::fromRGB255(10, 200, 10));
    // Entry 2 is passed in as the marked one, and thumb becomes the picture of entry 0.
    auto picker = CameraRahmenVC::initWithFrame({0, 467, 375, 150}, thumb, 2);
    picker->setDelegate(std::static_pointer_cast<CameraRahmenDelegate>(host));
    place(picker);
    auto& strip = *picker->rahmenCollectionView();
    // After the slide-in the strip sits 150 points up, the panel's own height.
    EXPECT_EQ(strip.transform(), gfx::AffineTransform::makeTranslation(0, -150));
    ASSERT_EQ(picker->listRahmen().size(), 13u);
    EXPECT_EQ(picker->listRahmen()[3], "frame_11");
    EXPECT_EQ(picker->listRahmenThumb()[3], "frame_icon_11.jpg");
    for (const auto& item : d.items(strip)) {
        auto cell = std::dynamic_pointer_cast<CameraRahmenCell>(item.cell);
        ASSERT_TRUE(cell);
        // Only the marked entry carries the 3-point border; every other cell has none.
        EXPECT_EQ(cell->layer()->borderWidth(), item.indexPath.item() == 2 ? 3.0 : 0.0) << item.indexPath.item();
        if (item.indexPath.item() == 0) {
            EXPECT_EQ(cell->rahmenThumbImage()->image().pixelARGB(5, 5), thumb.pixelARGB(5, 5));
        }
        if (item.indexPath.item() == 1) {
            // Entry 1's icon is loaded from the resource folder, unlike entry 0's, which is the
            // given thumb.
            EXPECT_TRUE(cell->rahmenThumbImage()->image()) << "frame_icon_16.png is a resource";
        }
    }

    struct Tap {
        long item;
        std::vector<std::string> calls;
    };
    // Only a change of mark reaches the delegate: re-tapping the marked item 2 sends nothing, item
    // 3 sends its name, item 0 sends "origin", and a second tap on 0 is silent. The mark follows
    // every tap.
    for (const Tap& t : {Tap{2, {}}, Tap{3, {"frame 3 frame_11"}}, Tap{0, {"frame 0 origin"}}, Tap{0, {}}}) {
        host->calls.clear();
        d.tapItem(strip, 0, t.item);
        EXPECT_EQ(host->calls, t.calls) << t.item;
        EXPECT_EQ(picker->selectedRahmenIndex().item(), t.item);
    }
    // finish reports to the delegate and, once 0.25 s have passed, leaves the host with no child
    // panels.
    picker->finish();
    d.advance(0.25);
    EXPECT_EQ(host->calls, std::vector<std::string>{"frame finish"});
    EXPECT_TRUE(host->childViewControllers().empty());
}

TEST_F(PanelTest, TheSlideInRunsOnTheFirstAppearanceOnly) {
    showHost();
    auto picker = CameraRahmenVC::initWithFrame({0, 467, 375, 150}, {}, 0);
    place(picker);
    EXPECT_FALSE(picker->firstFlag());
    // place already ran the first appearance; a second viewDidAppear must not replay the slide-in,
    // so the hand-set alpha of 0.5 survives.
    picker->view()->setAlpha(0.5);
    picker->viewDidAppear(false);  // as after a pushed screen is closed
    d.advance(0.3);
    EXPECT_EQ(picker->view()->alpha(), 0.5);
}

TEST_F(PanelTest, BubblePickerSendsTheStyleOfEachIcon) {
    showHost();
    auto picker = CameraTextDialogVC::initWithFrame({0, 467, 375, 120});
    picker->setDelegate(std::static_pointer_cast<CameraTextDialogDelegate>(host));
    place(picker);
    auto& strip = *picker->textDialogCollectionView();
    ASSERT_EQ(picker->listTextDialog().size(), 8u);
    EXPECT_EQ(picker->listTextDialog()[0], "jedit_none_textIcon.png");
    // Style sent for each item in order, e.g. item 0 sends "bubble 2" and item 7 sends "bubble 3".
    const std::vector<int> styles = {2, 5, 6, 7, 8, 1, 4, 3};
    for (long item = 0; item < 8; ++item) {
        host->calls.clear();
        d.settle();
        d.tapItem(strip, 0, item);
        EXPECT_EQ(host->calls, std::vector<std::string>{"bubble " + std::to_string(styles[item])}) << item;
    }
    // Nothing is marked: every tap sends again.
    host->calls.clear();
    for (int i = 0; i < 3; ++i) d.tapItem(strip, 0, 7);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"bubble 3", "bubble 3", "bubble 3"}));
    auto cells = d.items(strip);
    ASSERT_FALSE(cells.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<CameraTextDialogCell>(cells.front().cell));
    picker->finish();
    d.advance(0.25);
    EXPECT_EQ(host->calls.back(), "bubble finish");
}

TEST_F(PanelTest, AMissingIconStillSendsItsStyle) {
    const auto root = gfx::Image::resourcesRoot();
    // The empty temporary folder plus a cleared named-image cache make every icon lookup fail for
    // this test; both are put back at the end so later tests find their pictures.
    gfx::Image::setResourcesRoot(test::tempDir());
    gfx::Image::clearNamedCache();
    showHost();
    auto picker = CameraTextDialogVC::initWithFrame({0, 467, 375, 120});
    picker->setDelegate(std::static_pointer_cast<CameraTextDialogDelegate>(host));
    place(picker);
    auto cells = d.items(*picker->textDialogCollectionView());
    ASSERT_FALSE(cells.empty());
    // The cell exists but its image is empty, and the tap below still sends item 0's style.
    EXPECT_FALSE(std::dynamic_pointer_cast<CameraTextDialogCell>(cells.front().cell)->textDialogThumbImage()->image());
    d.tapItem(*picker->textDialogCollectionView(), 0, 0);
    EXPECT_EQ(host->calls, std::vector<std::string>{"bubble 2"});
    gfx::Image::setResourcesRoot(root);
    gfx::Image::clearNamedCache();
}

}  // namespace
