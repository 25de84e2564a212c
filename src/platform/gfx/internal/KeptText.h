#pragma once
// Laid-out text kept between draws: by a context for itself, and by the process for frames of
// the screen (KeptTextLayouts). Only .cpp files of this module include it.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/internal/PangoText.h"

namespace gfx::detail {

// A text as drawn in one box: laid out from its top as far as drawing has needed so far.
struct KeptTextLayout {
    std::string key;
    bool started = false;
    AttributedString text;  // as pango lays it out (pangoBoundedText of the laid-out part)
    PangoBlocks blocks;
    int maxLines = 0;      // lines shown (0: every line laid out)
    bool fitted = false;   // the lines that fit the box are known (and maxLines says so)
    double laidOutTo = 0;  // points below the top down to which blocks are laid out
    // Points below the top down to which `text` is laid out as the whole text would be (a tall
    // text is cut below what has shown); infinite: all of it.
    double boundedTo = std::numeric_limits<double>::infinity();
};

// Estimated heap bytes of a kept layout: pango keeps some 50 bytes a character and 350 a line.
std::size_t keptTextBytes(const KeptTextLayout& layout);

// Runs `draw` with the process's kept layout for `key` (a fresh one when there is none) and the
// pango context kept for the transform's scale and turn and the target's font options of `cr`,
// under the store's lock; afterwards the layout is counted again and the least recently drawn
// others go past the capacity.
void withKeptTextLayout(cairo_t* cr, std::string key,
                        const std::function<void(PangoContext* context, KeptTextLayout& layout)>& draw);

// What the kept pango contexts are told apart by: the transform's scale and turn (not its
// move), and the target's font options.
std::string keptTextResolution(cairo_t* cr);

}  // namespace gfx::detail
