/*
 * Checks the camera editors' two text-style choosers: the strip of style icons
 * (EditDialogViewController) and the four-button panel (JTextChooseVC). Neither chooser adds
 * frames itself. Each reports the choice to a delegate, and the test hosts here turn that choice
 * into frames on a canvas or on a bare layer view. frameStyles reads back the style numbers of the
 * text frames in layer order, bottom to top, which shows both what was chosen and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas/CameraTextDialogCell.h"
#include "canvas/CanvasFixture.h"
#include "canvas/CanvasScreens.h"
#include "canvas/EditDialogViewController.h"
#include "canvas/JTextChooseVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace canvas_test {
namespace {

using gfx::Rect;

// Layers that are not text frames, such as stickers, are skipped.
std::vector<int64_t> frameStyles(JEditView& layers) {
    std::vector<int64_t> styles;
    for (const auto& layer : layers.subviews())
        if (auto frame = std::dynamic_pointer_cast<JTextFrameView>(layer)) styles.push_back(frame->styleNumber());
    return styles;
}

// The multi-picture editor's side of the strip: every chosen style goes onto its canvas.
struct StripHost : EditDialogViewControllerDelegate {
    std::shared_ptr<VidOraEditView> canvas;
    int finished = 0;
    void CameraDidSelectedTextDialog(int64_t style) override { canvas->addTextDialog(style); }
    void CameraTextDialogVCFinish() override { ++finished; }
};

// The first-generation editor's side of the chooser, on a bare layer view.
struct ChooserHost : JTextChooseVCProtocol {
    // Each click adds one frame; the style numbers by button are none 2, normal 1, pink corner 3
    // and picture corner 4.
    std::shared_ptr<JEditView> layers = std::make_shared<JEditView>(Rect(0, 0, 375, 375));
    void clickNoneModelText() override { layers->addTextFrame(2); }
    void clickNormalModelText() override { layers->addTextFrame(1); }
    void clickPinkCornerModelText() override { layers->addTextFrame(3); }
    void clickPicCornerModelText() override { layers->addTextFrame(4); }
};

struct Choosers : CanvasScreen {
    std::shared_ptr<EditDialogViewController> strip(double height) {
        auto picker = EditDialogViewController::initWithFrame({0, 0, 375, height});
        // The view is placed at y 400 in the window, so strip point (x, y) is window point (x, y +
        // 400). Running the loop lets the collection view lay out its cells.
        picker->view()->setFrame({0, 400, 375, height});
        window->addSubview(picker->view());
        base::RunLoop::main().runUntilIdle();
        return picker;
    }
};

TEST(StripGeometry, IconSizeAndInsetFollowTheStripHeight) {
    const struct {
        double height, inset, side;
    } cases[] = {
        {120, 10, 100},
        {150, 25, 100},
        {200, 40, 120},  // 0.2 taken at single precision: about
        {500, 100, 300},
    };
    // The icon is square, 0.6 of the strip height but at least 100, and the inset centres it. At
    // 150 high, 0.6 gives 90, which is raised to 100, so the inset is (150 - 100) / 2 = 25. At 200
    // high the icon is 120 and the inset 40; at 500 high they are 300 and 100.
    for (const auto& c : cases) {
        auto picker = EditDialogViewController::initWithFrame({0, 0, 375, c.height});
        EXPECT_NEAR(picker->collectionTopBottomInset(), c.inset, 1e-5) << c.height;
        EXPECT_NEAR(picker->textDialogCellSize().width, c.side, 1e-5) << c.height;
        EXPECT_EQ(picker->textDialogCellSize().width, picker->textDialogCellSize().height);
    }
}

TEST_F(Choosers, StripItemsChooseTheirStylesOnTheHostsCanvas) {
    auto host = std::make_shared<StripHost>();
    host->canvas = canvas;
    auto picker = strip(120);
    picker->setDelegate(host);
    auto& collection = *picker->textDialogCollectionView();
    EXPECT_EQ(collection.frame(), Rect(0, 0, 375, 120));
    EXPECT_EQ(collection.numberOfItemsInSection(0), 8);
    EXPECT_EQ(picker->listTextDialog(), EditDialogViewController::textDialogIcons());

    // Index 8 is one past the last of the eight items; the eight expected styles show that it adds
    // no frame.
    for (long item = 0; item <= 8; ++item) {
        picker->didSelectItemAtIndexPath(collection, ui::IndexPath::forItem(item, 0));
    }
    EXPECT_EQ(frameStyles(layers()), (std::vector<int64_t>{2, 5, 6, 7, 8, 1, 4, 3}));
    // Selecting a style does not finish the strip, so the host's finish count stays 0.
    EXPECT_EQ(host->finished, 0);

    // Through the glass: the first icon sits at (10, 10) of the strip, 100 x 100.
    canvas->clearAll();
    auto cell = std::dynamic_pointer_cast<CameraTextDialogCell>(collection.cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The window is laid out first so that the cell's frame is final before it is read.
    ui::Window::layoutAll();
    EXPECT_EQ(cell->frame(), Rect(10, 10, 100, 100));
    EXPECT_EQ(cell->reuseIdentifier(), "cameraCellId");
    EXPECT_EQ(cell->textDialogThumbImage()->frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(cell->textDialogThumbImage()->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(cell->textDialogThumbImage()->clipsToBounds());
    EXPECT_TRUE(cell->textDialogThumbImage()->image().sameBitmap(gfx::Image::named("jedit_none_textIcon.png")));
    // (60, 460) is strip point (60, 60), the middle of the first icon. (170, 460) falls on the
    // second icon, whose style is 5.
    window->touchBegan({60, 460});
    window->touchEnded({60, 460});
    for (int i = 0; i < 3; ++i) {  // the same icon again: one more frame each time, on top
        window->touchBegan({170, 460});
        window->touchEnded({170, 460});
    }
    EXPECT_EQ(frameStyles(layers()), (std::vector<int64_t>{2, 5, 5, 5}));
}

TEST_F(Choosers, EachChooserButtonSendsItsOwnOperation) {
    // Registers the canvas screen factories so that the registry can build the chooser from its
    // storyboard and identifier.
    canvas::registerCanvasScreens();
    auto made = ui::ScreenRegistry::shared().make("cameraTool", "sbTextChooseVC");
    auto chooser = std::dynamic_pointer_cast<JTextChooseVC>(made);
    ASSERT_TRUE(chooser);
    auto host = std::make_shared<ChooserHost>();
    chooser->setMyDelegate(host);
    // The panel takes up the window's bottom 150 points.
    chooser->view()->setFrame({0, 667 - 150, 375, 150});
    window->addSubview(chooser->view());
    base::RunLoop::main().runUntilIdle();

    for (const auto& button : {chooser->clickNoneModel(), chooser->clickNormalModel(), chooser->pinkCornerBtn(),
                               chooser->picCornerBtn()}) {
        // Each button's centre is converted to window coordinates, so the touch goes through hit
        // testing as a finger's would.
        const gfx::Point at = button->convertPointToView(button->bounds().center(), nullptr);
        window->touchBegan(at);
        window->touchEnded(at);
    }
    EXPECT_EQ(frameStyles(*host->layers), (std::vector<int64_t>{2, 1, 3, 4}));

    // The two rule lines along the panel's top and bottom edges.
    std::vector<Rect> rules;
    for (const auto& layer : chooser->myShowTextView()->layer()->sublayers()) {
        // Keeps only bare layers that back no view and have a 0.5 border: the rule lines.
        if (layer->owningView() || layer->borderWidth() != 0.5) continue;
        EXPECT_EQ(layer->borderColor(), gfx::Color::lightGray());
        rules.push_back(layer->frame());
    }
    // Both rules stick out one point on each side (x -1, width 377). One sits just above the panel
    // and the other just below its 150-point height.
    EXPECT_EQ(rules, (std::vector<Rect>{Rect(-1, -1, 377, 1), Rect(-1, 150, 377, 1)}));
}

}  // namespace
}  // namespace canvas_test
