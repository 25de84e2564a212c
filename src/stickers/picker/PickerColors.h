#pragma once
#include "platform/gfx/Color.h"

// The picker's own colours.
struct PickerColors {
    // Highlighted names.
    static gfx::Color accent() { return gfx::Color(0.96f, 0.48f, 0.43f, 0.96f); }
    // The shop panel and the kind bar.
    static gfx::Color darkPanel() { return gfx::Color(0.07f, 0.003f, 0.003f, 0.7f); }
};
