#pragma once
#include <cstddef>

namespace gfx {

// Text drawn in frames of the screen is laid out once and kept from one frame to the next,
// keyed by everything that shapes or paints it (text, fonts, colours, paragraph, box, line
// limit, the transform's scale and turn, the target's font options), not by the context drawn
// into: a long post scrolled through is laid out as far as it has shown, once. The least
// recently drawn go past the capacity (bytes estimated from the text and its lines). Only
// drawing inside a KeptPicturesScope keeps text this way; a picture made to be kept or sent
// lays out its text afresh. Thread-safe.
class KeptTextLayouts {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{16} << 20;
    static std::size_t capacity();
    // 0 keeps nothing.
    static void setCapacity(std::size_t bytes);
    static std::size_t byteSize();
    static std::size_t count();
    static void removeAll();
};

}  // namespace gfx
