#pragma once
#include <string>
#include <string_view>

// The one-time hints: the user default "showMask" holds one entry per hint with the version
// ("<short version>.<build>") it was last shown for. Each writer keeps the other entries.
class ShowMaskRecord {
public:
    // True when `entry` differs from the running version; the entry then takes it and the
    // defaults are written at once, so the caller shows its hint once per version and build.
    static bool shouldShowOnce(std::string_view entry);
    // "<short version>.<build>" of the running application.
    static std::string versionText();
};
