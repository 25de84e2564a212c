/*
 * Decides whether a package needs an update by comparing the version number stored in user
 * defaults with its jVersion, and scales pictures to a fixed size.
 */
#include "stickers/store/ZPCameraUtil.h"

#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"

bool ZPCameraUtil::checkNeedUpdate(const std::shared_ptr<JExpressionPackage>& package) {
    if (!package) return false;
    const int64_t stored = base::UserDefaults::standard().integerForKey(expressionPackageVersionKey(package->packageID));
    const int64_t latest = jVersionIntegerValue(package->jVersion);
    base::Log::linef("旧:%d - 新:%d", static_cast<int>(stored), static_cast<int>(latest));
    // A stored 2 against a latest 3 needs an update; equal values do not.
    const bool needed = stored < latest;
    if (needed) base::Log::line("需要跟新表情包");
    return needed;
}

gfx::Image ZPCameraUtil::imageWithImage(const gfx::Image& image, gfx::Size size) {
    if (image.isNull()) return {};
    return image.scaledToSize(size, 1.0);
}
