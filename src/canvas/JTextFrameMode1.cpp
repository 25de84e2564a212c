/*
 * The style 1 bubble. generateTextFrame makes it at the creation size, and initWithFrame runs the
 * common setup and then setUpTextFrame. styleTextView, measuringFont and draw override
 * JTextFrameView's virtual members to give the white text view, the measuring face and the
 * drawing.
 */
#include "canvas/JTextFrameMode1.h"

#include "platform/gfx/Context.h"

std::shared_ptr<JTextFrameMode1> JTextFrameMode1::generateTextFrame() {
    auto frame = std::make_shared<JTextFrameMode1>();
    // Construction has two steps: make_shared builds it, and initWithFrame then sets it up.
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFrameMode1::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFrameMode1::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::white()); }

gfx::Font JTextFrameMode1::measuringFont() const { return gfx::Font::named("HYHeiLiZhiTiJ", kTextFontSize); }

void JTextFrameMode1::draw(gfx::Context& context, const gfx::Rect&) {
    // Half of the 6-point outline lies under the white text view: 3 points of black show.
    context.beginPath();
    context.addRect(textFremeRect());
    context.setLineWidth(6);
    context.setStrokeColor(gfx::Color::black());
    context.setFillColor(gfx::Color::white());
    context.drawPath(gfx::DrawMode::FillStroke);
    // The tail gets its own fill and stroke pass with a 3-point outline; it is drawn after the
    // box, so it lies over the box's outline.
    addTail(context, 12);
    context.setLineWidth(3);
    context.setStrokeColor(gfx::Color::black());
    context.setFillColor(gfx::Color::white());
    context.drawPath(gfx::DrawMode::FillStroke);
}
