#pragma once

// Puts the kit's interface files into ui::ScreenRegistry::shared(): the cell "ShareOtherCell"
// and the font-carrier screen "ZingboFontViewController". Called once at start-up with the
// other areas' registrations (and by tests that need them).
void registerKitInterfaceFiles();
