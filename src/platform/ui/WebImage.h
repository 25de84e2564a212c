#pragma once
#include <string_view>

#include "platform/gfx/Image.h"
#include "platform/net/ImageLoader.h"

namespace ui {

class Button;
class ImageView;

// Pictures from addresses on views, through net::ImageLoader::shared().
//
// At once the view shows the picture from the memory cache, or else the placeholder (which
// may be no picture: the old picture must not stay on a reused cell). Later a fetched picture
// replaces it; a failure leaves the placeholder. Each view (and each button state) keeps only
// its latest request: a new one withdraws the earlier one, and a view that goes away
// withdraws its own, so no picture ever lands on the wrong view. The picture is put on the
// view through a callback that holds the view weakly. An image view fades a picture in over
// 0.3 s (a "fade" transition under the layer key "sdWebAnimation") only when it came from the
// network, never from a cache. `completion` (may be empty) runs in a later turn, after the
// picture is shown, unless the request was withdrawn. The view must be owned by a
// std::shared_ptr (every view is).
//
// A picture is kept at the size it is shown (ImageOptions::cover, unless the options give one):
// an image view that stretches, fits or fills it, and a button's background, cover the view's
// device pixels (its size when bound, times the screen scale); an image view showing a picture at
// its own size, a view without a size yet and a button's image cover the screen's.
using WebImageCompletion = net::ImageLoader::Completion;

inline constexpr const char* kWebImageFadeKey = "sdWebAnimation";
inline constexpr double kWebImageFadeDuration = 0.3;

// How an image view takes a fetched picture: faded in (network pictures only, as above), or
// plainly at once (a screen that animates the picture itself, a list that swaps pictures often).
enum class WebImageTransition { Fade, None };

// The device pixels an image view's picture is kept at: the view's own when it draws the
// picture to fill it (stretched, fitted or filled), else, or before it has a size, the screen's.
gfx::PixelSize pictureCoverFor(const ImageView& view);

void setImageWithURL(ImageView& view, std::string_view url, const gfx::Image& placeholder = {},
                     net::ImageOptions options = {}, WebImageCompletion completion = {},
                     WebImageTransition transition = WebImageTransition::Fade);
void cancelCurrentImageLoad(ImageView& view);

// The button's image (or background image) for `state`.
void setImageWithURL(Button& button, std::string_view url, unsigned state, const gfx::Image& placeholder = {},
                     net::ImageOptions options = {}, WebImageCompletion completion = {});
void setBackgroundImageWithURL(Button& button, std::string_view url, unsigned state,
                               const gfx::Image& placeholder = {}, net::ImageOptions options = {},
                               WebImageCompletion completion = {});
void cancelImageLoad(Button& button, unsigned state);
void cancelBackgroundImageLoad(Button& button, unsigned state);

}  // namespace ui
