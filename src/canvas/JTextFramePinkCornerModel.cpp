/*
 * Draws the coral frame: a white rounded rectangle with a 10-point coral outline along the text
 * view's frame, then a filled coral tail from the box centre to the tip. The rounded path comes
 * from CGContextAddRoundRect and the tail path from the base class's addTail.
 */
#include "canvas/JTextFramePinkCornerModel.h"

#include "platform/gfx/Context.h"

std::shared_ptr<JTextFramePinkCornerModel> JTextFramePinkCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePinkCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePinkCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePinkCornerModel::styleTextView() { mTextView()->layer()->setCornerRadius(10); }

void JTextFramePinkCornerModel::CGContextAddRoundRect(gfx::Context& context, const gfx::Rect& rect, double radius) {
    // Edges pass through gfx::floatRound; the path starts on the left edge, runs through the four
    // corner arcs from top left to bottom left, and closePath adds the left edge back to the
    // start.
    const double x = gfx::floatRound(rect.x()), y = gfx::floatRound(rect.y());
    const double right = gfx::floatRound(rect.x() + rect.width());
    const double bottom = gfx::floatRound(rect.y() + rect.height());
    const double r = radius;
    context.moveTo(x, y + r);
    context.addArcToPoint(x, y, x + r, y, r);
    context.addArcToPoint(right, y, right, y + r, r);
    context.addArcToPoint(right, bottom, right - r, bottom, r);
    context.addArcToPoint(x, bottom, x, bottom - r, r);
    context.closePath();
}

void JTextFramePinkCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Color coral = gfx::Color::fromRGB255(236, 104, 76);
    context.save();
    context.beginPath();
    CGContextAddRoundRect(context, mTextView()->frame(), 10);
    context.setLineWidth(10);
    context.setStrokeColor(coral);
    context.setFillColor(gfx::Color::white());
    context.drawPath(gfx::DrawMode::FillStroke);
    context.restore();
    // Half-length 10 gives a 20-point base; drawn after the box, so the tail lies over its white
    // fill.
    addTail(context, 10);
    context.setLineWidth(1);
    context.setStrokeColor(coral);
    context.setFillColor(coral);
    context.drawPath(gfx::DrawMode::FillStroke);
}
