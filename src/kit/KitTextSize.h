#pragma once
#include <limits>
#include <string_view>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextMeasurer.h"

namespace kit_text {

// The rectangle `text` fills in the named font when wrapped at `width` (unbounded height,
// line-fragment origin, the font's leading); the text is measured as plain text.
inline gfx::Rect getTextOfMultiLineSize(std::string_view text, std::string_view fontName, double fontSize,
                                        double width) {
    const gfx::Size size =
        gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::named(fontName, fontSize), width);
    return gfx::Rect(0, 0, size.width, size.height);
}

}  // namespace kit_text
