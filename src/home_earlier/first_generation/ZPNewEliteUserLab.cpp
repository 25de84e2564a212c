/*
 * Fills a fixed 50 × 21 plate path in dark grey, then draws the label's text in white over it,
 * centred across the plate's width. The label's frame plays no part in where either is drawn.
 */
#include "home_earlier/first_generation/ZPNewEliteUserLab.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"

ZPNewEliteUserLab::ZPNewEliteUserLab(const gfx::Rect& frame) : ui::Label(frame) {}

void ZPNewEliteUserLab::CGContextAddRoundRect(gfx::Context& context, const gfx::Rect& rect, double radius) {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    context.moveTo(x, y + radius);
    context.addArcToPoint(x, y, x + radius, y, radius);
    context.addLineTo(x + w, y);
    context.addArcToPoint(x + w, y + h, x + w - radius, y + h, radius);
    context.addLineTo(x, y + h);
    context.closePath();
}

void ZPNewEliteUserLab::drawText2(gfx::Context& context, std::string_view text, double x, double y) {
    context.drawText(text, gfx::Point(x, y), gfx::Font::system(12), gfx::Color::white());
}

void ZPNewEliteUserLab::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Color darkGray = gfx::Color::withWhite(1.0f / 3.0f);
    context.setFillColor(darkGray);
    context.setStrokeColor(darkGray);
    // The plate is always drawn at the label's origin with the constant size. A taller or wider
    // frame leaves the rest uncovered, and longer text runs past the plate.
    CGContextAddRoundRect(context, gfx::Rect(0, 0, kPlateWidth, kPlateHeight), kCornerRadius);
    context.drawPath(gfx::DrawMode::FillStroke);
    context.setFillColor(gfx::Color::white());
    // The width is measured with the same 12-point system font that drawText2 uses, so the
    // centring matches what is drawn. The 1e9 limit keeps the width from being bounded.
    const double textWidth =
        gfx::TextMeasurer::current()->boundingSize(text(), gfx::Font::system(12), 1e9, 1).width;
    // Centring example: text 30 points wide gives x = (50 − 30) / 2 = 10. Text wider than 50 gives
    // a negative x and overhangs on both sides. The 3-point top offset is fixed.
    drawText2(context, text(), (kPlateWidth - textWidth) / 2, 3);
}
