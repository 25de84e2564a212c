/*
 * Puts pictures fetched by address on image views and button states. bind is the path every setter
 * takes: it withdraws the slot's earlier request, shows a memory-cache hit or the placeholder at
 * once, then starts a load whose callback holds the view weakly and applies the picture and runs
 * the completion only if its sequence number is still the slot's latest. Each view's requests live
 * in an Operations object attached to the view, so they are withdrawn when the view lets it go.
 * The public functions differ only in the slot, whether the picture fills the view, and how it is
 * applied.
 */
#include "platform/ui/WebImage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace ui {
namespace webimage_detail {

// Slots of one view: the image view's picture, or a button's image / background per state.
using Slot = std::pair<int, unsigned>;
// The first half of a Slot; the second is the button state, always 0 for an image view.
constexpr int kImageSlot = 0;
constexpr int kBackgroundSlot = 1;

// The requests a view has running, attached to the view: when the view goes away they are
// withdrawn with it.
struct Operations {
    // Per slot: the request's sequence number and its token. A replaced request's callback finds
    // another number (or no entry) and does nothing.
    std::map<Slot, std::pair<uint64_t, net::ImageLoadToken>> running;
    uint64_t nextSeq = 1;

    // Runs when the view drops this object, withdrawing every request still running.
    ~Operations() {
        for (auto& [slot, entry] : running) entry.second.cancel();
    }
    // The entry is erased before the token is cancelled, so a callback reached during the cancel
    // finds no entry for the slot and returns.
    void cancel(const Slot& slot) {
        auto it = running.find(slot);
        if (it == running.end()) return;
        auto token = std::move(it->second.second);
        running.erase(it);
        token.cancel();
    }
};

// Only this variable's address matters: it is the associated-object key.
const char gOperationsKey = 0;

// With create false this returns nullptr for a view that never bound a picture, so callbacks and
// cancels never attach state.
std::shared_ptr<Operations> operationsOf(View& view, bool create) {
    auto ops = std::static_pointer_cast<Operations>(view.associatedObject(&gOperationsKey));
    if (!ops && create) {
        ops = std::make_shared<Operations>();
        view.setAssociatedObject(&gOperationsKey, ops);
    }
    return ops;
}

using ApplyFn = std::function<void(View& view, const gfx::Image& image, net::ImageSource source)>;

// The device pixels a view's picture is shown over: the view's own when the picture is drawn
// to fill it (stretched, fitted or filled); else, or before the view has a size, the screen's.
// A list's cells thus keep pictures of their cells' size, not the pictures' own.
gfx::PixelSize coverFor(const View& view, bool fills) {
    // Example at scale 2: a 100.3-point width gives ceil(200.6) = 201 pixels, while 100 points
    // gives 200, because the 1e-6 keeps an exact product from rounding up. The result is clamped
    // to 1..kMaxImageSide.
    gfx::Size size = view.bounds().size;
    // The negated comparison also sends NaN sizes to the screen's size.
    if (!fills || !(size.width >= 1 && size.height >= 1)) size = Device::screenSize();
    const double scale = Device::screenScale();
    auto pixels = [scale](double points) {
        return static_cast<int>(std::clamp(std::ceil(points * scale - 1e-6), 1.0, static_cast<double>(gfx::kMaxImageSide)));
    };
    return {pixels(size.width), pixels(size.height)};
}

bool drawnToFill(ContentMode mode) {
    return mode == ContentMode::ScaleToFill || mode == ContentMode::ScaleAspectFit ||
           mode == ContentMode::ScaleAspectFill || mode == ContentMode::Redraw;
}

void bind(View& view, Slot slot, std::string_view url, const gfx::Image& placeholder, net::ImageOptions options,
          bool fills, const ApplyFn& apply, WebImageCompletion completion) {
    auto ops = operationsOf(view, true);
    // Withdrawn first, so the earlier request can never overwrite what this one shows.
    ops->cancel(slot);

    auto& loader = net::ImageLoader::shared();
    const std::string key(url);
    // A cover given in the options is kept as is.
    if (options.cover.isEmpty()) options.cover = coverFor(view, fills);
    const gfx::Image hit = loader.imageFromMemory(key, options);
    // The placeholder is applied even when empty, clearing a reused view's old picture.
    if (hit) apply(view, hit, net::ImageSource::Memory);
    else apply(view, placeholder, net::ImageSource::None);

    // Without shared ownership no weak reference can be made, so no load starts.
    std::weak_ptr<View> weak = view.weak_from_this();
    if (weak.expired()) {
        base::Log::line("web image: the view is not owned by a shared pointer; only the placeholder is shown");
        return;
    }
    const uint64_t seq = ops->nextSeq++;
    // applied records a memory hit, already shown, so the fetched picture is not applied again;
    // the completion still runs.
    auto token = loader.load(
        key, options,
        [weak, slot, seq, applied = !hit.isNull(), apply, completion = std::move(completion)](
            const gfx::Image& image, const std::optional<net::ImageError>& error, net::ImageSource source) {
            auto strong = weak.lock();
            if (!strong) return;
            auto current = operationsOf(*strong, false);
            if (!current) return;
            auto it = current->running.find(slot);
            if (it == current->running.end() || it->second.first != seq) return;
            // Erased before apply and completion, so a bind they start does not cancel this
            // delivering request.
            current->running.erase(it);
            // A failed load brings no image and leaves the placeholder.
            if (image && !applied) apply(*strong, image, source);
            if (completion) completion(image, error, source);
        });
    ops->running[slot] = {seq, std::move(token)};
}

void fadeIn(View& view) {
    auto fade = std::make_shared<LayerAnimation>();
    fade->kind = LayerAnimation::Kind::Transition;
    fade->transitionType = "fade";
    fade->duration = kWebImageFadeDuration;
    view.layer()->addAnimation(fade, kWebImageFadeKey);
}

}  // namespace webimage_detail

namespace wid = webimage_detail;

// Gives the same cover that setImageWithURL computes for this view.
gfx::PixelSize pictureCoverFor(const ImageView& view) { return wid::coverFor(view, wid::drawnToFill(view.contentMode())); }

void setImageWithURL(ImageView& view, std::string_view url, const gfx::Image& placeholder, net::ImageOptions options,
                     WebImageCompletion completion, WebImageTransition transition) {
    wid::bind(
        view, {wid::kImageSlot, 0}, url, placeholder, options, wid::drawnToFill(view.contentMode()),
        [transition](View& target, const gfx::Image& image, net::ImageSource source) {
            static_cast<ImageView&>(target).setImage(image);
            // Pictures from the memory cache or disk are set without animation.
            if (source == net::ImageSource::Network && transition == WebImageTransition::Fade) wid::fadeIn(target);
        },
        std::move(completion));
}

void cancelCurrentImageLoad(ImageView& view) {
    // A view with no Operations has nothing to cancel, and none is created.
    if (auto ops = wid::operationsOf(view, false)) ops->cancel({wid::kImageSlot, 0});
}

void setImageWithURL(Button& button, std::string_view url, unsigned state, const gfx::Image& placeholder,
                     net::ImageOptions options, WebImageCompletion completion) {
    // A button's image is drawn at its own size.
    wid::bind(
        button, {wid::kImageSlot, state}, url, placeholder, options, false,
        [state](View& target, const gfx::Image& image, net::ImageSource) {
            static_cast<Button&>(target).setImage(image, state);
        },
        std::move(completion));
}

void setBackgroundImageWithURL(Button& button, std::string_view url, unsigned state, const gfx::Image& placeholder,
                               net::ImageOptions options, WebImageCompletion completion) {
    // Its background fills it.
    wid::bind(
        button, {wid::kBackgroundSlot, state}, url, placeholder, options, true,
        [state](View& target, const gfx::Image& image, net::ImageSource) {
            static_cast<Button&>(target).setBackgroundImage(image, state);
        },
        std::move(completion));
}

void cancelImageLoad(Button& button, unsigned state) {
    if (auto ops = wid::operationsOf(button, false)) ops->cancel({wid::kImageSlot, state});
}

void cancelBackgroundImageLoad(Button& button, unsigned state) {
    if (auto ops = wid::operationsOf(button, false)) ops->cancel({wid::kBackgroundSlot, state});
}

}  // namespace ui
