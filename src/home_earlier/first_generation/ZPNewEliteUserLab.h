#pragma once
#include "platform/ui/Label.h"

namespace gfx {
class Path;
}

// The participant badge of the featured topic pictures: a dark grey 50 × 21 plate rounded at
// the top-left and bottom-right corners, the text centred on it in white. It draws itself
// entirely; the plate does not grow with the text.
class ZPNewEliteUserLab : public ui::Label {
public:
    static constexpr double kPlateWidth = 50;
    static constexpr double kPlateHeight = 21;
    static constexpr double kCornerRadius = 10;

    explicit ZPNewEliteUserLab(const gfx::Rect& frame = {});

    // The plate outline into the context's current path: only the top-left and bottom-right
    // corners are rounded.
    static void CGContextAddRoundRect(gfx::Context& context, const gfx::Rect& rect, double radius);
    // The text in white at (x, y) in the 12-point system font.
    static void drawText2(gfx::Context& context, std::string_view text, double x, double y);

    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "ZPNewEliteUserLab"; }
};
