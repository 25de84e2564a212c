/*
 * Builds the comic lists' banner carousel: one aspect-filling, clipped picture view per banner,
 * paired index for index with a title. The views live in a shared vector captured by the
 * carousel's page and count callbacks, so both callbacks answer from the same list. Picture
 * loading starts only after the carousel is wired up.
 */
#include "comics/ComicBanners.h"

#include "kit/CycleScrollView.h"
#include "model/ServiceAddress.h"
#include "model/ZPBanner.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"

namespace comics {

// A plain concatenation with no separator added, so `path` must fit directly after the base
// address.
std::string joinedPictureAddress(const std::string& path) { return ServiceAddress::baseAddress() + path; }

std::shared_ptr<CycleScrollView> makeBannerCarousel(const gfx::Rect& frame,
                                                    const std::vector<std::shared_ptr<ZPBanner>>& banners,
                                                    bool isOnlyOneData, std::function<void(int64_t)> tap) {
    auto pictures = std::make_shared<std::vector<std::shared_ptr<ui::View>>>();
    std::vector<std::string> titles;
    for (const auto& banner : banners) {
        auto picture = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, frame.width(), frame.height()});
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        pictures->push_back(picture);
        // A null banner or a missing title gives an empty title, keeping titles aligned with
        // picture views.
        titles.push_back(banner && banner->title ? *banner->title : "");
    }
    auto carousel = std::make_shared<CycleScrollView>(frame, 3.0, titles, isOnlyOneData);
    carousel->scrollView()->setScrollsToTop(false);
    carousel->setFetchContentViewAtIndex([pictures](int64_t i) -> std::shared_ptr<ui::View> {
        // Indexes outside 0 to size − 1 get no view rather than an out-of-range access.
        if (i < 0 || i >= static_cast<int64_t>(pictures->size())) return nullptr;
        return (*pictures)[static_cast<size_t>(i)];
    });
    carousel->setTotalPagesCount([pictures] { return static_cast<int64_t>(pictures->size()); });
    carousel->setTapActionBlock(std::move(tap));
    for (size_t i = 0; i < banners.size(); ++i) {
        // A null banner keeps its blank picture view and its page.
        if (!banners[i]) continue;
        auto& picture = static_cast<ui::ImageView&>(*(*pictures)[i]);
        // A missing featured_image loads from the base address alone.
        ui::setImageWithURL(picture, joinedPictureAddress(banners[i]->featured_image.value_or("")));
    }
    return carousel;
}

}  // namespace comics
