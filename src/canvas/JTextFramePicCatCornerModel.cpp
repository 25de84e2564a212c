/*
 * Draws the cat-picture frame: a grey rounded box with a thick black outline around the text box,
 * a dark grey bar along its bottom edge and four cat pictures over its corners.
 * prepareCornerPictures fills the four image fields through the base class's prepareCornerPicture,
 * and drawCorner places them in the squares from cornerRects. boxRect and cornerRects are
 * recomputed from point() on every draw, so the artwork follows each move of the text box.
 */
#include "canvas/JTextFramePicCatCornerModel.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"

std::shared_ptr<JTextFramePicCatCornerModel> JTextFramePicCatCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePicCatCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePicCatCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePicCatCornerModel::prepareCornerPictures() {
    // Loaded and flipped once: every drag step redraws only the stored copies.
    leftTopImage_ = prepareCornerPicture("left_top_cat.png");
    rightTopImage_ = prepareCornerPicture("right_top_cat.png");
    leftBottomImage_ = prepareCornerPicture("left_bottom_cat.png");
    rightBottomImage_ = prepareCornerPicture("right_bottom_cat.png");
}

void JTextFramePicCatCornerModel::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::clear()); }

gfx::Rect JTextFramePicCatCornerModel::boxRect() const {
    const JTextFramePoint& g = point();
    const double w = g.p2.x - g.p1.x, h = g.p3.y - g.p1.y;
    // Text box widened by 2.2 and shortened by 3, shifted 1 left and 2.5 down: p1 (10, 20), p2.x
    // 110 and p3.y 60 give (9, 22.5, 102.2, 37).
    return {g.p1.x - 1, g.p1.y + 2.5, w + 2.2, h - 3};
}

std::array<gfx::Rect, 4> JTextFramePicCatCornerModel::cornerRects() const {
    const JTextFramePoint& g = point();
    constexpr double s = 50;
    // 50-point squares centred on the box's left and right edges; top squares reach 40 above p1.y,
    // bottom ones start 10 above p3.y.
    return {{gfx::Rect(g.p1.x - 25, g.p1.y - 40, s, s),
             gfx::Rect(g.p2.x - 25, g.p1.y - 40, s, s),
             gfx::Rect(g.p1.x - 25, g.p3.y - 10, s, s),
             gfx::Rect(g.p2.x - 25, g.p3.y - 10, s, s)}};
}

void JTextFramePicCatCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    // Stroked before the fill: only the outer half of the outline shows.
    const gfx::Path box = gfx::Path::roundedRect(boxRect(), 8);
    context.setStrokeColor(gfx::Color::black());
    context.setLineWidth(11.3);
    context.strokePath(box);
    context.setFillColor(gfx::Color::fromRGB255(204, 204, 204));
    context.fillPath(box);
    // Always 100 points long, whatever the width of the box.
    const JTextFramePoint& g = point();
    context.beginPath();
    context.moveTo(g.p1.x + 15, g.p3.y + 2.1);
    context.addLineTo(g.p1.x + 115, g.p3.y + 2.1);
    context.setStrokeColor(gfx::Color::fromRGB255(70, 70, 70));
    context.setLineWidth(5.7);
    context.strokePath();
    drawCorner(context);
}

void JTextFramePicCatCornerModel::drawCorner(gfx::Context& context) {
    const auto squares = cornerRects();
    drawCornerPicture(context, leftTopImage_, squares[0]);
    drawCornerPicture(context, rightTopImage_, squares[1]);
    drawCornerPicture(context, leftBottomImage_, squares[2]);
    drawCornerPicture(context, rightBottomImage_, squares[3]);
}
