/*
 * Draws the octagonal bubble: draw builds the tail path with the base class's addTail and fills it
 * white, then drawCorner paints the white band, the yellow face with its brown outline and short
 * brown ticks near the cut corners. Both octagons are recomputed from point() on each draw, their
 * vertices listed clockwise from the top-left corner's top edge. The two helpers only add or
 * stroke paths; colours and line width come from whatever the context holds when they are called.
 */
#include "canvas/JTextFramePicCornerModel.h"

#include "platform/gfx/Context.h"

namespace {

void cutCornerAddPolygon(gfx::Context& context, const std::array<gfx::Point, 8>& vertices) {
    context.beginPath();
    context.moveTo(vertices[0].x, vertices[0].y);
    for (size_t i = 1; i < vertices.size(); ++i) context.addLineTo(vertices[i].x, vertices[i].y);
    context.closePath();
}

// Strokes at once, with the context's current stroke colour and width.
void cutCornerStrokeLine(gfx::Context& context, gfx::Point from, gfx::Point to) {
    context.beginPath();
    context.moveTo(from.x, from.y);
    context.addLineTo(to.x, to.y);
    context.strokePath();
}

}  // namespace

std::shared_ptr<JTextFramePicCornerModel> JTextFramePicCornerModel::generateTextFrame() {
    auto frame = std::make_shared<JTextFramePicCornerModel>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFramePicCornerModel::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFramePicCornerModel::styleTextView() { mTextView()->setBackgroundColor(gfx::Color::clear()); }

std::array<gfx::Point, 8> JTextFramePicCornerModel::bandVertices() const {
    const JTextFramePoint& g = point();
    return {{{g.p1.x, g.p1.y - 10},
             {g.p2.x, g.p2.y - 10},
             {g.p2.x + 10, g.p2.y},
             {g.p4.x + 10, g.p4.y},
             {g.p4.x, g.p4.y + 10},
             {g.p3.x, g.p3.y + 10},
             {g.p3.x - 10, g.p3.y},
             {g.p1.x - 10, g.p1.y}}};
}

std::array<gfx::Point, 8> JTextFramePicCornerModel::faceVertices() const {
    const JTextFramePoint& g = point();
    return {{{g.p1.x + 4, g.p1.y - 2},
             {g.p2.x - 4, g.p2.y - 2},
             {g.p2.x + 2, g.p2.y + 4},
             {g.p4.x + 2, g.p4.y - 4},
             {g.p4.x - 4, g.p4.y + 2},
             {g.p3.x + 4, g.p3.y + 2},
             {g.p3.x - 2, g.p3.y - 4},
             {g.p1.x - 2, g.p1.y + 4}}};
}

void JTextFramePicCornerModel::draw(gfx::Context& context, const gfx::Rect&) {
    // Tail first, so the band and face drawn after it cover its base at the box centre;
    // half-length 12 gives a 24-point base.
    addTail(context, 12);
    context.setFillColor(gfx::Color::white());
    context.fillPath();
    drawCorner(context);
}

void JTextFramePicCornerModel::drawCorner(gfx::Context& context) {
    const gfx::Color brown = gfx::Color::fromRGB255(106, 74, 41);
    cutCornerAddPolygon(context, bandVertices());
    context.setFillColor(gfx::Color::white());
    context.fillPath();

    cutCornerAddPolygon(context, faceVertices());
    context.setFillColor(gfx::Color::fromRGB255(253, 255, 148));
    context.setStrokeColor(brown);
    context.setLineWidth(2);
    context.drawPath(gfx::DrawMode::FillStroke);

    const JTextFramePoint& g = point();
    // cutCornerStrokeLine sets no colour or width, so these settings apply to all six strokes.
    context.setStrokeColor(brown);
    context.setLineWidth(2);
    cutCornerStrokeLine(context, {g.p1.x + 8, g.p1.y + 2}, {g.p1.x + 2, g.p1.y + 8});
    cutCornerStrokeLine(context, {g.p2.x - 8, g.p2.y + 2}, {g.p2.x - 2, g.p2.y + 8});
    // Each bottom corner gets a tick and a 1-point dash beside it; the top corners get only the
    // tick.
    cutCornerStrokeLine(context, {g.p4.x - 3, g.p4.y - 7}, {g.p4.x - 8, g.p4.y - 2});
    cutCornerStrokeLine(context, {g.p4.x - 2, g.p4.y - 8}, {g.p4.x - 1, g.p4.y - 9});
    cutCornerStrokeLine(context, {g.p3.x + 7, g.p3.y - 3}, {g.p3.x + 2, g.p3.y - 8});
    cutCornerStrokeLine(context, {g.p3.x + 8, g.p3.y - 2}, {g.p3.x + 9, g.p3.y - 1});
}
