/*
 * Draws the dog-picture frame: an orange rectangle with a dark brown 2-point outline around the
 * text box, then four pictures over its corners. prepareCornerPictures loads the pictures once
 * into the four image fields; draw recomputes boxRect and cornerRects from point() each time, so
 * the artwork follows the text box.
 */
#include "canvas/JTextFramePicDogCornerModel.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"

std::shared_ptr<JTextFramePicDogCornerModel> JTextFramePicDogCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePicDogCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePicDogCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePicDogCornerModel::prepareCornerPictures() {
    // Loaded and flipped once: every drag step redraws only the stored copies.
    dogImage_ = prepareCornerPicture("left_top.png");
    rightTopImage_ = prepareCornerPicture("right_top.png");
    leftBottomImage_ = prepareCornerPicture("left_bottom.png");
    rightBottomImage_ = prepareCornerPicture("right_bottom.png");
}

void JTextFramePicDogCornerModel::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::clear()); }

gfx::Rect JTextFramePicDogCornerModel::boxRect() const {
    const JTextFramePoint& g = point();
    const double w = g.p2.x - g.p1.x, h = g.p3.y - g.p1.y;
    // Grown on every side but the right: 1.5 left, 5.5 up, 2.5 down, right edge on p2.x; p1 (10,
    // 20), p2.x 110 and p3.y 60 give (8.5, 14.5, 101.5, 48).
    return {g.p1.x - 1.5, g.p1.y - 5.5, w + 1.5, h + 8};
}

std::array<gfx::Rect, 4> JTextFramePicDogCornerModel::cornerRects() const {
    const JTextFramePoint& g = point();
    constexpr double s = 50;
    // Left squares are centred on p1.x, right ones on p2.x + 10; top squares start 32 above p1.y,
    // bottom ones 15 above p3.y.
    return {{gfx::Rect(g.p1.x - 25, g.p1.y - 32, s, s),
             gfx::Rect(g.p2.x - 15, g.p1.y - 32, s, s),
             gfx::Rect(g.p1.x - 25, g.p3.y - 15, s, s),
             gfx::Rect(g.p2.x - 15, g.p3.y - 15, s, s)}};
}

void JTextFramePicDogCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    // Filled, then stroked in one pass: the whole 2-point outline shows.
    context.beginPath();
    context.addRect(boxRect());
    context.setFillColor(gfx::Color::fromRGB255(245, 183, 92));
    context.setStrokeColor(gfx::Color::fromRGB255(78, 17, 10));
    context.setLineWidth(2);
    context.drawPath(gfx::DrawMode::FillStroke);
    drawCorner(context);
}

void JTextFramePicDogCornerModel::drawCorner(gfx::Context& context) {
    const auto squares = cornerRects();
    drawCornerPicture(context, dogImage_, squares[0]);
    drawCornerPicture(context, rightTopImage_, squares[1]);
    drawCornerPicture(context, leftBottomImage_, squares[2]);
    drawCornerPicture(context, rightBottomImage_, squares[3]);
}
