/*
 * Draws the egg-picture frame: a pale yellow rounded box with a yellow outline around the text
 * box, then four egg pictures over its corners. The pictures are loaded once by
 * prepareCornerPictures; boxRect and cornerRects are recomputed from point() on each draw, so the
 * artwork follows every move of the text box.
 */
#include "canvas/JTextFramePicEggCornerModel.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"

std::shared_ptr<JTextFramePicEggCornerModel> JTextFramePicEggCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePicEggCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePicEggCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePicEggCornerModel::prepareCornerPictures() {
    // Loaded and flipped once: every drag step redraws only the stored copies.
    leftTopImage_ = prepareCornerPicture("left_top_egg.png");
    rightTopImage_ = prepareCornerPicture("right_top_egg.png");
    leftBottomImage_ = prepareCornerPicture("left_bottom_egg.png");
    rightBottomImage_ = prepareCornerPicture("right_bottom_egg.png");
}

void JTextFramePicEggCornerModel::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::clear()); }

gfx::Rect JTextFramePicEggCornerModel::boxRect() const {
    const JTextFramePoint& g = point();
    const double w = g.p2.x - g.p1.x, h = g.p3.y - g.p1.y;
    // Grown 2 left, 1.7 up, 5.5 right and 4.8 down: p1 (10, 20), p2.x 110 and p3.y 60 give (8,
    // 18.3, 107.5, 46.5).
    return {g.p1.x - 2, g.p1.y - 1.7, w + 7.5, h + 6.5};
}

std::array<gfx::Rect, 4> JTextFramePicEggCornerModel::cornerRects() const {
    const JTextFramePoint& g = point();
    constexpr double s = 50;
    // 50-point squares; left ones centred on p1.x - 10 and right ones on p2.x + 10, top ones
    // starting 38 above p1.y, bottom ones 20 above p3.y.
    return {{gfx::Rect(g.p1.x - 35, g.p1.y - 38, s, s),
             gfx::Rect(g.p2.x - 15, g.p1.y - 38, s, s),
             gfx::Rect(g.p1.x - 35, g.p3.y - 20, s, s),
             gfx::Rect(g.p2.x - 15, g.p3.y - 20, s, s)}};
}

void JTextFramePicEggCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    // Stroked before the fill: only the outer half of the outline shows.
    const gfx::Path box = gfx::Path::roundedRect(boxRect(), 5);
    context.setStrokeColor(gfx::Color::fromRGB255(254, 234, 126));
    context.setLineWidth(5);
    context.strokePath(box);
    context.setFillColor(gfx::Color::fromRGB255(253, 246, 192));
    context.fillPath(box);
    drawCorner(context);
}

void JTextFramePicEggCornerModel::drawCorner(gfx::Context& context) {
    const auto squares = cornerRects();
    drawCornerPicture(context, leftTopImage_, squares[0]);
    drawCornerPicture(context, rightTopImage_, squares[1]);
    drawCornerPicture(context, leftBottomImage_, squares[2]);
    drawCornerPicture(context, rightBottomImage_, squares[3]);
}
