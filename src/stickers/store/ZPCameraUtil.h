#pragma once
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "stickers/store/JExpressionPackage.h"

class ZPCameraUtil {
public:
    // True when the version stored under the package's "%d_version" key (0 when absent) is
    // lower than the integer value of its jVersion.
    static bool checkNeedUpdate(const std::shared_ptr<JExpressionPackage>& package);

    // The picture drawn stretched into a new bitmap of exactly `size` points at scale 1, with
    // alpha kept. No picture in, no picture out.
    static gfx::Image imageWithImage(const gfx::Image& image, gfx::Size size);
};
