#pragma once
#include <cstdint>

namespace gfx {

// What a decoded picture is for decides how many pixels it may have. Decoders read the size
// from the header and refuse more before allocating anything (docs/architecture.md, "Drawing
// and text", has the reasons for each number).
enum class PictureUse {
    Shown,         // from the service, a web page or a package, shown on a phone-sized screen: 16 MP
    Splash,        // the start-up picture, shown once over the whole screen: 8 MP
    LibraryPhoto,  // the user's own photo (library, camera, album) for the crop, the editors, a post: 50 MP
};
std::int64_t maxPixelsFor(PictureUse use);

// Why a decode gave no picture.
enum class DecodeError {
    None,
    NotAPicture,  // unreadable, cut short, or more work than its bytes allow
    TooLarge,     // more pixels than its use allows, or more memory than the decode budget holds
};

}  // namespace gfx
