/*
 * Tests the canvas's layer view: how many stickers it takes, how it tags layers, and how it routes
 * a touch to one layer. RecordingLayer stands in for a layer. It answers every latch query with a
 * fixed yes or no. It logs each query to a list the fixture owns, so a test can check the order
 * layers were asked in. The LayerView fixture adds these layers above any already present and
 * gives each a tag, so tests can tell which one latched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/JEditViewProtocol.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "support/TestEnv.h"
#include "canvas/CanvasFixture.h"

namespace canvas_test {
namespace {

using gfx::Point;
using gfx::Rect;

// A layer that claims or declines every point and writes down what it is sent.
struct RecordingLayer : ui::View, JEditViewProtocol {
    // log points into the fixture's own vector, so the fixture must outlive every layer built with
    // it.
    RecordingLayer(std::string name, bool claims, std::vector<std::string>* log)
        : View(Rect(0, 0, 375, 375)), name(std::move(name)), claims(claims), log(log) {}
    bool isLatchAtLocation(Point p) override {
        log->push_back(name + " asked");
        return claims;
    }
    void latchMovedAtLocation(Point p) override { moves.push_back(p); }
    void latchEndedAtLocation(Point p) override { ends.push_back(p); }
    void showEditMode(bool show) override { editModes.push_back(show); }

    std::string name;
    bool claims;
    std::vector<std::string>* log;
    std::vector<Point> moves, ends;
    std::vector<bool> editModes;
};

struct LayerView : CanvasScreen {
    std::vector<std::string> log;
    // Each call adds the layer on top of the earlier ones, so later layers are asked first.
    std::shared_ptr<RecordingLayer> add(const std::string& name, bool claims, long tag) {
        auto layer = std::make_shared<RecordingLayer>(name, claims, &log);
        layers().addSubview(layer);
        layer->setTag(tag);
        return layer;
    }
};

// Three text frames plus eleven stickers give 14 layers. The twelfth sticker is refused and a text
// HUD appears, while text frames keep being accepted.
TEST_F(LayerView, ElevenStickersAtMostTextFramesUncounted) {
    for (int mode = 1; mode <= 3; ++mode) canvas->addTextDialog(mode);
    for (int i = 0; i < 10; ++i) canvas->addExpression(picture(100, 100));
    EXPECT_EQ(layers().getExpressionsCount(), 10);
    canvas->addExpression(picture(100, 100));
    EXPECT_EQ(layers().getExpressionsCount(), 11);
    EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(canvas.get()).empty());

    canvas->addExpression(picture(100, 100));
    EXPECT_EQ(layers().getExpressionsCount(), 11);
    // 3 text frames + 11 stickers = 14: the refused sticker added no layer.
    EXPECT_EQ(layers().subviews().size(), 14u);
    auto hud = ui::ProgressHUD::HUDForView(canvas.get());
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Text);
    EXPECT_EQ(hud->labelText(), "不能再添加了");
    EXPECT_EQ(hud->labelFont(), gfx::Font::system(14));
    // Text frames are not limited.
    canvas->addTextDialog(4);
    EXPECT_EQ(layers().subviews().size(), 15u);

    // At 0.9 s the HUD is still up. At 1.4 s it has hidden at 1.0 s and finished its fade, and it
    // is removed from the canvas.
    advance(0.9);
    EXPECT_TRUE(hud->isShown());
    advance(0.5);  // hidden at 1.0 s, gone after its fade
    EXPECT_FALSE(hud->isShown());
    EXPECT_EQ(hud->superview(), nullptr);
}

// Text modes 0, 9 and -1 and an image that failed to load add no layer. Only the sticker, the mode
// 1 frame and the last sticker get tags, 1 to 3.
TEST_F(LayerView, TagsCountOnAndSurviveClearing) {
    canvas->setPictureImage(picture(10, 10));
    canvas->setRahmenImage(picture(10, 10, gfx::Color::red()));
    canvas->addExpression(picture(100, 100));
    canvas->addTextDialog(1);
    for (int bad : {0, 9, -1}) canvas->addTextDialog(bad);
    canvas->addExpression(gfx::Image());  // a sticker picture that did not load
    canvas->addExpression(picture(100, 100));
    std::vector<long> tags;
    for (const auto& layer : layers().subviews()) tags.push_back(layer->tag());
    EXPECT_EQ(tags, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(layers().stag(), 3);

    canvas->clearAll();
    EXPECT_TRUE(layers().subviews().empty());
    // clearAll empties the layers and the frame picture but keeps the photo.
    EXPECT_TRUE(canvas->rahmenImageView()->image().isNull());
    EXPECT_FALSE(canvas->backPictureImageView()->image().isNull());
    canvas->addTextDialog(8);
    // Tags keep counting after clearing: the next layer is 4, not 1.
    EXPECT_EQ(top()->tag(), 4);
}

// Asking runs top down and stops at the first layer that claims. Upper declines, middle claims,
// bottom is never asked, and the plain label is skipped because it has no latch calls.
TEST_F(LayerView, TheTopmostClaimantLatchesAndLayersBelowAreNotAsked) {
    auto bottom = add("bottom", true, 101);
    auto middle = add("middle", true, 102);
    auto upper = add("upper", false, 103);
    auto plain = std::make_shared<ui::Label>(Rect(0, 0, 375, 375));  // answers nothing
    layers().addSubview(plain);

    down({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"upper asked", "middle asked"}));
    EXPECT_EQ(layers().currentLatchedTag(), 102);
    // Every layer left edit mode first; the one that latched shows its own handles itself.
    for (const auto& layer : {bottom, middle, upper}) EXPECT_EQ(layer->editModes, std::vector<bool>{false});
    up({100, 100});
    EXPECT_EQ(middle->ends, (std::vector<Point>{Point{100, 100}}));
    EXPECT_TRUE(bottom->ends.empty());
    // Releasing ends the latch, so the current tag goes back to 0.
    EXPECT_EQ(layers().currentLatchedTag(), 0);

    // Down on nothing: every move and the end go nowhere.
    middle->claims = false;
    bottom->claims = false;
    // With no claimant, this drag reaches nobody: middle keeps only its earlier end.
    drag({100, 100}, {200, 200});
    EXPECT_TRUE(middle->moves.empty());
    EXPECT_EQ(middle->ends.size(), 1u);

    canvas->clearAll();
    EXPECT_TRUE(layers().subviews().empty());
}

// A move exactly 5 away, such as (3, 4) from (100, 100), is held back. (6, 0) is 6 away and is
// forwarded, and every move after that is forwarded even inside the circle.
TEST_F(LayerView, MovesWithinFivePointsOfTheTouchDownAreNotForwarded) {
    auto layer = add("layer", true, 7);
    down({100, 100});
    move({103, 104});  // exactly 5 away
    move({96, 97});
    EXPECT_TRUE(layer->moves.empty());
    move({106, 100});
    move({101, 100});  // back inside the circle: forwarded too
    EXPECT_EQ(layer->moves, (std::vector<Point>{{106, 100}, {101, 100}}));
    up({101, 100});
    EXPECT_EQ(layer->ends, (std::vector<Point>{Point{101, 100}}));

    // A tap is a latch followed by an end.
    tap({50, 50});
    EXPECT_EQ(layer->ends.size(), 2u);
    EXPECT_EQ(layer->moves.size(), 2u);
}

// A cancel keeps the latch and sends no end. Only the next touch down, finding no claimant, resets
// it to 0.
TEST_F(LayerView, ACancelledTouchLeavesTheLatchUntilTheNextTouchDown) {
    auto layer = add("layer", true, 5);
    down({100, 100});
    window->touchCancelled();
    EXPECT_EQ(layers().currentLatchedTag(), 5);
    EXPECT_TRUE(layer->ends.empty());
    layer->claims = false;
    down({10, 10});
    EXPECT_EQ(layers().currentLatchedTag(), 0);
}

TEST_F(LayerView, ALayerThatRemovedItselfReceivesNothingMore) {
    auto layer = add("layer", true, 9);
    down({100, 100});
    layer->removeFromSuperview();
    move({200, 200});
    up({200, 200});
    EXPECT_TRUE(layer->moves.empty());
    EXPECT_TRUE(layer->ends.empty());
}

// The photo, frame picture and layer view each fill the 375-point canvas, and a new sticker is
// centred at half of 375.
TEST_F(LayerView, CanvasStacksPhotoFrameAndLayersOverItsWholeArea) {
    const auto& subs = canvas->subviews();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0], canvas->backPictureImageView());
    EXPECT_EQ(subs[1], canvas->rahmenImageView());
    EXPECT_EQ(subs[2], canvas->jEditView());
    for (const auto& sub : subs) EXPECT_EQ(sub->frame(), Rect(0, 0, 375, 375));
    canvas->addExpression(picture(100, 100));
    EXPECT_EQ(topSticker()->center(), (Point{187.5, 187.5}));
}

}  // namespace
}  // namespace canvas_test
