#pragma once
#include "platform/gfx/Image.h"

// What the sticker panel tells its owner (the earlier editor).
class JCollectionVCProtocol {
public:
    virtual ~JCollectionVCProtocol() = default;
    // True when the panel went to full height, false when it went to half.
    virtual void didShowFull(bool full) = 0;
    // The "more" button: the owner opens the package download list.
    virtual void didPressDownloadBtn() = 0;
    // The tapped sticker's picture, or no picture when it could not be read.
    virtual void shouldAddExpression(const gfx::Image& image) = 0;
};
