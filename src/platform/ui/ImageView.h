#pragma once
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows a picture placed by the view's content mode: stretched (scale to fill), fitted or
// filled keeping its aspect (fill spills over the bounds unless clipsToBounds), or at its
// own size at the centre, an edge or a corner. Stretchable pictures keep their caps.
class ImageView : public View {
public:
    explicit ImageView(const gfx::Rect& frame = {});
    // Sized to the picture.
    explicit ImageView(const gfx::Image& image, const gfx::Image& highlightedImage = {});
    ~ImageView() override;

    const gfx::Image& image() const { return image_; }
    virtual void setImage(const gfx::Image& image);
    const gfx::Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const gfx::Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The picture shown now: the highlighted one when highlighted and present.
    const gfx::Image& displayedImage() const;

    // Where the shown picture lands in `bounds` for `mode`.
    static gfx::Rect imageRect(const gfx::Size& imageSize, const gfx::Rect& bounds, ContentMode mode);

    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    gfx::Size intrinsicContentSize() const override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "ImageView"; }

private:
    gfx::Image image_;
    gfx::Image highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
