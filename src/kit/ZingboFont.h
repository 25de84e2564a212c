#pragma once
#include "platform/gfx/Font.h"

// The app's fonts by a small type number (the UIFont(ZingboFont) category). The app typeface
// is the font of ZingboFontViewController's label, read when a cached entry is first needed;
// the six cached fonts live for the rest of the run. Main thread.
//
//   getFont:       1 → 16 pt, 2 → 14 pt, 3 → 12 pt, 4 → 18 pt; other types the 16-pt system font
//   getFontSmall:  1 → 14 pt (its own entry); other types the 14-pt system font
//   getFontMiddle: 1 → 15 pt; other types the 15-pt system font
gfx::Font getFont(int type);
gfx::Font getFontSmall(int type);
gfx::Font getFontMiddle(int type);
