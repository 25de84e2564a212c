#pragma once
// Shared by PangoTextMeasurer and Context, so drawn text breaks exactly where it was
// measured to break. Only .cpp files of this module include it.
#include <pango/pangocairo.h>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/LaidOut.h"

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

// Texts up to this many bytes are given to pango as they are.
inline constexpr std::size_t kDirectLayoutBytes = 512;

// The text pango lays out for at most `maxLines` (> 0) lines at `width`, in time linear in
// what those lines hold. Pango breaks a long paragraph with a cost that grows with the square
// of the paragraph (each line shapes the rest again; a word longer than a line much worse), so
// a text over kDirectLayoutBytes is broken into lines in short windows instead: each window
// starts at a known line start, and all its lines but the last are final (a line's break
// depends only on the text from its start to just past the break). The result is the text up
// to the end of line maxLines + 1 (so pango still sees that more follows and truncates as it
// would), with a zero-width space at every break that pango made inside a word (no break
// opportunity there), so laying the result out needs no such break again and gives the same
// lines. Gives `text` itself when nothing changes, else fills and gives `storage`.
const AttributedString& pangoBoundedText(PangoContext* context, const AttributedString& text, double width,
                                         int maxLines, AttributedString& storage);

}  // namespace gfx::detail
