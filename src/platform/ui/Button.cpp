/*
 * Implements a control that keeps a map from control-state bit sets to content (title, title
 * colour, attributed title, image, background image). It resolves the current state through a
 * fallback lookup and, on each change, copies the result into its title label and image view
 * subviews through updateContent. Layout places the image and then the title side by side inside
 * the content rect, honouring edge insets and content alignment. The background image is painted
 * in draw rather than by a subview. While the button is highlighted, pictures may be shown as
 * darkened copies, cached per field and rebuilt only when the source picture changes.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gfx/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {
namespace {

// The highlighted look of a picture: its colours at 70 %, transparency kept.
gfx::Image buttonDarkened(const gfx::Image& image) {
    // A null picture, or a failed bitmap allocation, gives the picture back unchanged.
    if (!image) return image;
    auto src = image.bitmap();
    auto bmp = gfx::Bitmap::create(src->width(), src->height());
    if (!bmp) return image;
    for (int y = 0; y < src->height(); ++y) {
        const std::uint32_t* in = src->row(y);
        std::uint32_t* out = bmp->row(y);
        for (int x = 0; x < src->width(); ++x) {
            const std::uint32_t p = in[x];
            auto dim = [](std::uint32_t c) { return static_cast<std::uint32_t>(c * 7 / 10); };
            // Each colour channel is scaled by 7/10 with integer division and the top (alpha) byte
            // is copied. For example, channel 200 becomes 140 and 101 becomes 70.
            out[x] = (p & 0xFF000000u) | (dim((p >> 16) & 0xFF) << 16) | (dim((p >> 8) & 0xFF) << 8) | dim(p & 0xFF);
        }
    }
    gfx::Image dark(std::move(bmp), image.scale(), image.orientation());
    // Keeps the scale and orientation, and the cap insets of a stretchable picture, so a darkened
    // background stretches like the original.
    return image.isStretchable() ? dark.resizable(image.capInsets()) : dark;
}

// Index into darkSource_ and darkImage_ that keeps the image's cache apart from the background
// image's.
constexpr unsigned kButtonImageField = 0;
constexpr unsigned kButtonBackgroundField = 1;

}  // namespace

Button::Button(ButtonType type, const gfx::Rect& frame) : Control(frame), type_(type) {
    // Label and image view start hidden; updateContent shows each only when it has something to
    // show. The image view is added first, so the title is drawn above it.
    setOpaque(false);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::system(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    titleLabel_->setHidden(true);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
    updateContent();
}

Button::~Button() = default;

template <typename Get>
auto Button::lookup(unsigned state, Get get) const -> decltype(get(std::declval<const StateContent&>())) {
    // An image counts as present when it is not null, an optional when it holds a value.
    auto has = [](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, gfx::Image>) return !v.isNull();
        else return v.has_value();
    };
    // Order: the state's own value; for a combined state that contains Selected, the Selected
    // value; then Normal's value, even if empty; otherwise an empty result. Example:
    // Selected|Highlighted without a title of its own takes Selected's title, else Normal's.
    if (auto it = content_.find(state); it != content_.end() && has(get(it->second))) return get(it->second);
    if ((state & ControlStateSelected) && state != ControlStateSelected) {
        if (auto it = content_.find(ControlStateSelected); it != content_.end() && has(get(it->second))) {
            return get(it->second);
        }
    }
    if (auto it = content_.find(ControlStateNormal); it != content_.end()) return get(it->second);
    return {};
}

// ---- per-state content

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title) title = gfx::AttributedString(*title).text();
    // Even a nullopt title creates the state's entry; lookup treats its empty fields as absent.
    content_[state].title = std::move(title);
    updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    return lookup(state, [](const StateContent& c) { return c.title; });
}

void Button::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
    content_[state].titleColor = std::move(color);
    updateContent();
}

std::optional<gfx::Color> Button::titleColorForState(unsigned state) const {
    return lookup(state, [](const StateContent& c) { return c.titleColor; });
}

void Button::setAttributedTitle(std::optional<gfx::AttributedString> title, unsigned state) {
    content_[state].attributedTitle = std::move(title);
    updateContent();
}

std::optional<gfx::AttributedString> Button::attributedTitleForState(unsigned state) const {
    return lookup(state, [](const StateContent& c) { return c.attributedTitle; });
}

void Button::setImage(const gfx::Image& image, unsigned state) {
    content_[state].image = image;
    updateContent();
}

gfx::Image Button::imageForState(unsigned state) const {
    return lookup(state, [](const StateContent& c) { return c.image; });
}

void Button::setBackgroundImage(const gfx::Image& image, unsigned state) {
    content_[state].backgroundImage = image;
    updateContent();
}

gfx::Image Button::backgroundImageForState(unsigned state) const {
    return lookup(state, [](const StateContent& c) { return c.backgroundImage; });
}

gfx::Color Button::currentTitleColor() const {
    // A system button dims while pressed: its title fades, whether it shows the tint colour or
    // a colour set for another state. A colour set for the pressed state itself is shown as set.
    const bool dims = type_ == ButtonType::System && isHighlighted() && isEnabled();
    auto dimmed = [](const gfx::Color& c) { return c.withAlpha(c.a * 0.2f); };
    // Example: an enabled, highlighted system button with only a normal-state red gets red from
    // the fallback. Because the highlighted state has no colour of its own, it shows that red at
    // 20 % of its alpha.
    if (auto c = titleColorForState(state())) {
        auto own = content_.find(state());
        const bool ownColour = own != content_.end() && own->second.titleColor.has_value();
        return dims && !ownColour ? dimmed(*c) : *c;
    }
    // A custom button without any title colour shows white; a system button shows grey when
    // disabled and its tint otherwise.
    if (type_ == ButtonType::Custom) return gfx::Color::white();
    if (!isEnabled()) return gfx::Color::withWhite(0.55f);
    const gfx::Color tint = tintColor();
    return dims ? dimmed(tint) : tint;
}

// ---- look

void Button::setContentEdgeInsets(const gfx::Insets& insets) {
    contentInsets_ = insets;
    // Insets only move the subviews, so only the layout is redone.
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const gfx::Insets& insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::Insets& insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on) {
    adjustsImageWhenHighlighted_ = on;
    updateContent();
}

// Each state can have its own content, so any change of state resolves it again.
void Button::stateDidChange() { updateContent(); }

gfx::Image Button::shownImage(const gfx::Image& image, unsigned field) const {
    // Darkening needs a non-null picture, the highlighted state and adjusting turned on.
    if (!image || !isHighlighted() || !adjustsImageWhenHighlighted_) return image;
    // A picture of the highlighted state's own is shown as it is.
    auto it = content_.find(state());
    if (it != content_.end()) {
        const gfx::Image& own = field == kButtonImageField ? it->second.image : it->second.backgroundImage;
        if (own) return image;
    }
    // The cache is keyed by bitmap identity plus cap insets. It is mutable because this const
    // method is also reached from draw.
    if (!darkSource_[field].sameBitmap(image) || darkSource_[field].capInsets() != image.capInsets()) {
        darkSource_[field] = image;
        darkImage_[field] = buttonDarkened(image);
    }
    return darkImage_[field];
}

void Button::updateContent() {
    // An attributed title carries its own look, so the title colour is applied only to plain
    // titles.
    if (auto attributed = currentAttributedTitle()) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(currentTitle().value_or(std::string()));
        titleLabel_->setTextColor(currentTitleColor());
    }
    // The label is hidden when its text is empty; titleSize then reports zero and layout gives the
    // image all the room.
    titleLabel_->setHidden(titleLabel_->text().empty());
    const gfx::Image image = shownImage(currentImage(), kButtonImageField);
    imageView_->setImage(image);
    imageView_->setHidden(image.isNull());
    setNeedsLayout();
    // The background is painted in draw, so a redraw is requested as well as a layout.
    setNeedsDisplay();
    markDisplayChanged();
}

// ---- layout

gfx::Rect Button::contentRectForBounds(const gfx::Rect& b) const { return b.inset(contentInsets_); }

gfx::Size Button::titleSize() const {
    if (titleLabel_->text().empty()) return {0, 0};
    // Infinite width measures the title on one unbroken line; its frame may be narrower, and the
    // label's middle truncation shortens it.
    return titleLabel_->sizeThatFits({std::numeric_limits<double>::infinity(), 0});
}

gfx::Rect Button::placeInContent(const gfx::Rect& content, bool image) const {
    const gfx::Image img = imageView_->image();
    // Uses the picture actually shown, possibly darkened, as updateContent set it.
    gfx::Size imageSize = img ? img.size() : gfx::Size{};
    const gfx::Size title = titleSize();
    // Both the image call and the title call compute the same pair geometry, so the two parts line
    // up. Only the insets used for r depend on which part is placed.
    const gfx::Rect r = content.inset(image ? imageInsets_ : titleInsets_);
    imageSize.width = std::min(imageSize.width, std::max(0.0, r.width()));
    imageSize.height = std::min(imageSize.height, std::max(0.0, r.height()));
    const auto hAlign = contentHorizontalAlignment();
    const auto vAlign = contentVerticalAlignment();
    // The title gets the width left after the image. Fill stretches a non-empty title to all of
    // that width.
    double titleW = std::min(title.width, std::max(0.0, r.width() - imageSize.width));
    if (hAlign == ContentHorizontalAlignment::Fill && title.width > 0) titleW = std::max(0.0, r.width() - imageSize.width);
    const double total = imageSize.width + titleW;
    double x0 = r.x();
    switch (hAlign) {
    // Example: r at x 0 and width 100, image 20 wide, title 30 wide: total is 50. Center puts x0
    // at 25, so the image sits at 25 and the title at 45; Right puts x0 at 50.
    case ContentHorizontalAlignment::Center: x0 = r.x() + (r.width() - total) / 2; break;
    case ContentHorizontalAlignment::Right: x0 = r.x() + r.width() - total; break;
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: break;
    }
    const double w = image ? imageSize.width : titleW;
    double h = image ? imageSize.height : std::min(title.height, std::max(0.0, r.height()));
    // Vertical Fill gives the part the full height, starting at the top; otherwise it is centred
    // unless Top or Bottom is chosen.
    if (vAlign == ContentVerticalAlignment::Fill) h = std::max(0.0, r.height());
    double y = r.y() + (r.height() - h) / 2;
    if (vAlign == ContentVerticalAlignment::Top || vAlign == ContentVerticalAlignment::Fill) y = r.y();
    if (vAlign == ContentVerticalAlignment::Bottom) y = r.y() + r.height() - h;
    const double x = image ? x0 : x0 + imageSize.width;
    return {x, y, w, h};
}

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& contentRect) const { return placeInContent(contentRect, false); }
gfx::Rect Button::imageRectForContentRect(const gfx::Rect& contentRect) const { return placeInContent(contentRect, true); }

void Button::layoutSubviews() {
    const gfx::Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// The proposed size is ignored, and title and image insets are not counted. Example: a 20 x 20
// picture and a 30.4 x 18 title with zero content insets give 51 x 20 after rounding up.
gfx::Size Button::sizeThatFits(const gfx::Size&) const {
    const gfx::Image img = imageView_->image();
    const gfx::Size i = img ? img.size() : gfx::Size{};
    const gfx::Size t = titleSize();
    return {std::ceil(i.width + t.width + contentInsets_.left + contentInsets_.right),
            std::ceil(std::max(i.height, t.height) + contentInsets_.top + contentInsets_.bottom)};
}

void Button::draw(gfx::Context& context, const gfx::Rect&) {
    // The background goes through the same highlighted darkening, in its own cache slot.
    const gfx::Image bg = shownImage(currentBackgroundImage(), kButtonBackgroundField);
    if (bg) context.drawImage(bg, backgroundRectForBounds(bounds()));
}

}  // namespace ui
