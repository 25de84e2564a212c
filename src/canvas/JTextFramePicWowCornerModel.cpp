/*
 * Draws the wow-picture frame: a white rounded box with a thick black outline around the text box,
 * then four pictures over its corners. The pictures are loaded once by prepareCornerPictures; each
 * draw recomputes boxRect and cornerRects from point(), so the artwork moves with the text box.
 */
#include "canvas/JTextFramePicWowCornerModel.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"

std::shared_ptr<JTextFramePicWowCornerModel> JTextFramePicWowCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePicWowCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePicWowCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePicWowCornerModel::prepareCornerPictures() {
    // Loaded and flipped once: every drag step redraws only the stored copies.
    leftTopImage_ = prepareCornerPicture("left_top_wow.png");
    rightTopImage_ = prepareCornerPicture("right_top_wow.png");
    leftBottomImage_ = prepareCornerPicture("left_bottom_wow.png");
    rightBottomImage_ = prepareCornerPicture("right_bottom_wow.png");
}

void JTextFramePicWowCornerModel::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::clear()); }

gfx::Rect JTextFramePicWowCornerModel::boxRect() const {
    const JTextFramePoint& g = point();
    const double w = g.p2.x - g.p1.x, h = g.p3.y - g.p1.y;
    // Grown 4 left, 4.5 up, 0.5 right and 4.5 down: p1 (10, 20), p2.x 110 and p3.y 60 give (6,
    // 15.5, 104.5, 49).
    return {g.p1.x - 4, g.p1.y - 4.5, w + 4.5, h + 9};
}

std::array<gfx::Rect, 4> JTextFramePicWowCornerModel::cornerRects() const {
    const JTextFramePoint& g = point();
    constexpr double s = 40;
    // 40-point squares, smaller than the 50 of the cat, dog and egg styles; offsets differ per
    // corner, the right top square sitting 3 higher than the left top one.
    return {{gfx::Rect(g.p1.x - 25, g.p1.y - 30, s, s),
             gfx::Rect(g.p2.x - 19, g.p1.y - 33, s, s),
             gfx::Rect(g.p1.x - 25, g.p3.y - 15, s, s),
             gfx::Rect(g.p2.x - 23.2, g.p3.y - 15, s, s)}};
}

void JTextFramePicWowCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    // Stroked before the fill: only the outer half of the outline shows.
    const gfx::Path box = gfx::Path::roundedRect(boxRect(), 10);
    context.setStrokeColor(gfx::Color::black());
    context.setLineWidth(12);
    context.strokePath(box);
    context.setFillColor(gfx::Color::white());
    context.fillPath(box);
    drawCorner(context);
}

void JTextFramePicWowCornerModel::drawCorner(gfx::Context& context) {
    const auto squares = cornerRects();
    drawCornerPicture(context, leftTopImage_, squares[0]);
    drawCornerPicture(context, rightTopImage_, squares[1]);
    drawCornerPicture(context, leftBottomImage_, squares[2]);
    drawCornerPicture(context, rightBottomImage_, squares[3]);
}
