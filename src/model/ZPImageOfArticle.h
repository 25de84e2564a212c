#pragma once
#include <optional>
#include <string>

// One block of a comic body: a picture (imageURL, width, height) or a text.
struct ZPImageOfArticle {
    std::optional<std::string> imageURL;
    float width = 0;
    float height = 0;
    std::optional<std::string> text;
    float finalHeight = 0;  // the block's height at the width it is shown at
};
