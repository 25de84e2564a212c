#pragma once
// Shared by PangoTextMeasurer and Context, so drawn text breaks exactly where it was
// measured to break. Only .cpp files of this module include it.
#include <pango/pangocairo.h>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextMeasurer.h"

namespace gfx::detail {

// Unhinted metrics, unrounded glyph positions and Chinese as the language for fallback
// choices: measurements then scale exactly with the drawing transform.
void preparePangoContext(PangoContext* context);

// Caller frees with pango_font_description_free.
PangoFontDescription* pangoFontDescription(const Font& font);

// Text, attributes and paragraph settings. `width` infinite → no wrapping. `maxLines` > 0
// with a truncating mode ellipsizes the last line (pango then stops at maxLines).
// `withColors` adds colour attributes (drawing only).
void configurePangoLayout(PangoLayout* layout, const AttributedString& text, double width, int maxLines,
                          bool withColors);

// Size and line count of a configured layout, keeping only the first maxLines lines (0: all).
TextMetrics pangoLayoutMetrics(PangoLayout* layout, int maxLines);

}  // namespace gfx::detail
