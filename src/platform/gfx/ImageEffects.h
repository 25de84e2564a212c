#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace gfx {

// Blur and the editor's named colour filters. Results are upright pictures at the source's
// scale and pixel size.
class ImageEffects {
public:
    // Frosted backdrop: a gaussian-like blur (three box passes) of `radius` points, colour
    // saturation times `saturation` (1 = unchanged), then `tint` painted over it (its alpha
    // sets how much). No picture in → no picture out.
    static Image blur(const Image& image, double radius, std::optional<Color> tint = std::nullopt,
                      double saturation = 1.0);

    // Eleven filters; all but "vignette" are per-pixel colour matrices with an offset:
    //   "mono"    grey by luminance
    //   "noir"    grey with strong contrast
    //   "sepia"   brown-toned grey
    //   "warm"    more red and yellow, less blue
    //   "cool"    more blue, less red
    //   "vivid"   saturation ×1.5
    //   "fade"    lower contrast, lifted blacks, saturation ×0.8
    //   "chrome"  saturation ×1.2 and a little contrast
    //   "instant" faded, slightly yellow, like an instant print
    //   "bright"  every channel ×1.15 plus a lift: lighter, same hue
    //   "vignette" the centre kept, the edges and corners darkened (down to 35 % at the corners)
    static const std::vector<std::string>& filterNames();
    // No picture for an unknown name.
    static Image applyFilter(const Image& image, std::string_view name);
};

}  // namespace gfx
