#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

struct ZPBanner;
class CycleScrollView;

namespace comics {

// The carousel of the comic lists: one picture view per banner (`frame`'s size), the banners'
// titles, a 3 s turn, taps reported with the page index. Each picture loads from the service
// base address followed by the banner's `featured_image`.
std::shared_ptr<CycleScrollView> makeBannerCarousel(const gfx::Rect& frame,
                                                    const std::vector<std::shared_ptr<ZPBanner>>& banners,
                                                    bool isOnlyOneData, std::function<void(int64_t)> tap);

// The service base address followed by a picture path a reply gives relative to it.
std::string joinedPictureAddress(const std::string& path);

}  // namespace comics
