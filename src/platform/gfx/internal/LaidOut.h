#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gfx/AttributedString.h"

namespace gfx::detail {

// Adds to TextMeasurer::laidOutBytes(): every measurer and the drawing context call it with the
// bytes of each text they lay out.
void countLaidOutBytes(std::size_t bytes);

// What laidOutPart leaves out of a text, in its bytes: everything from `keptBytes` on ("…"
// stands there when `ellipsis`), and the ranges `dropped` before it (runs of marks), in order.
struct LaidOutCut {
    std::size_t keptBytes = 0;
    bool ellipsis = false;
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
};
LaidOutCut laidOutCut(const AttributedString& text);
// The laid-out part that `cut` (the text's laidOutCut) leaves: `text` itself when nothing is left
// out, else `storage`, filled.
const AttributedString& laidOutPart(const AttributedString& text, const LaidOutCut& cut, AttributedString& storage);

// Whether a character belongs to the one before it rather than starting one of its own: a
// combining mark, a format character (joiners among them) or an unassigned code point.
bool extendsCharacter(char32_t c);

// Lines of text handed to the renderer by every context in this process so far: drawing a
// tall text costs the lines that show, counted rather than timed.
void countShownTextLines(std::size_t lines);
std::uint64_t shownTextLines();

// Pango layouts configured (measuring, line-break windows, drawing) in this process so far:
// each has its own cost beside the bytes it lays out.
void countPangoLayout();
std::uint64_t pangoLayoutsMade();

}  // namespace gfx::detail
