/*
 * Loads a named picture so only its middle stretches: a 21 × 10 picture gets caps of 10 and 5.
 */
#include "kit/ImageCategory.h"

#include <cmath>

gfx::Image stretchableImage(std::string_view name) {
    gfx::Image image = gfx::Image::named(name);
    if (!image) return image;
    const gfx::Size size = image.size();
    return image.stretchable(std::floor(size.width / 2), std::floor(size.height / 2));
}
