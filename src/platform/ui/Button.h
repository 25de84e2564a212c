#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class Label;
class ImageView;

enum class ButtonType { Custom, System };

// A control showing an image and a title side by side (image first), over an optional
// background image. Titles, title colours, attributed titles, images and background images
// are set per control state; a state without its own value falls back to the selected one
// (for selected + highlighted) and then to the normal one. Edge insets move the content, the
// title and the image inside the bounds, content alignment places the pair.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom, const gfx::Rect& frame = {});
    explicit Button(const gfx::Rect& frame) : Button(ButtonType::Custom, frame) {}
    ~Button() override;

    ButtonType buttonType() const { return type_; }

    // ---- per-state content (nullopt / an empty picture removes the state's own value)
    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<gfx::Color> color, unsigned state);
    std::optional<gfx::Color> titleColorForState(unsigned state) const;
    void setAttributedTitle(std::optional<gfx::AttributedString> title, unsigned state);
    std::optional<gfx::AttributedString> attributedTitleForState(unsigned state) const;
    void setImage(const gfx::Image& image, unsigned state);
    gfx::Image imageForState(unsigned state) const;
    void setBackgroundImage(const gfx::Image& image, unsigned state);
    gfx::Image backgroundImageForState(unsigned state) const;

    // ---- what the current state shows
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    gfx::Color currentTitleColor() const;
    std::optional<gfx::AttributedString> currentAttributedTitle() const { return attributedTitleForState(state()); }
    gfx::Image currentImage() const { return imageForState(state()); }
    gfx::Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // ---- parts (the title label's font, line-break mode... are set on it directly)
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    const gfx::Insets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const gfx::Insets& insets);
    const gfx::Insets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const gfx::Insets& insets);
    const gfx::Insets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const gfx::Insets& insets);
    // Darkens the image and background image while highlighted when the highlighted state
    // has none of its own.
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);

    // ---- layout (overridable, the platform's names)
    virtual gfx::Rect backgroundRectForBounds(const gfx::Rect& bounds) const { return bounds; }
    virtual gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    virtual gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;

    void layoutSubviews() override;
    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    gfx::Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "Button"; }

protected:
    void stateDidChange() override;

private:
    struct StateContent {
        std::optional<std::string> title;
        std::optional<gfx::Color> titleColor;
        std::optional<gfx::AttributedString> attributedTitle;
        gfx::Image image;
        gfx::Image backgroundImage;
    };
    template <typename Get>
    auto lookup(unsigned state, Get get) const -> decltype(get(std::declval<const StateContent&>()));
    // Copies the current state's content into the title label and image view.
    void updateContent();
    gfx::Image shownImage(const gfx::Image& image, unsigned field) const;
    gfx::Size titleSize() const;
    gfx::Rect placeInContent(const gfx::Rect& contentRect, bool image) const;

    ButtonType type_;
    std::map<unsigned, StateContent> content_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::Insets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    // Darkened copies for the highlighted look, by source picture.
    mutable gfx::Image darkSource_[2], darkImage_[2];
};

}  // namespace ui
