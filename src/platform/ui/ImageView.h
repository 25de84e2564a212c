#pragma once
#include <memory>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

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
    // The picture shown now: the running animation's frame, else the highlighted one when
    // highlighted and present, else the image.
    const gfx::Image& displayedImage() const;

    // ---- frame animation: the pictures in turn, all of them once per animationDuration
    // (0: 1/30 s each), animationRepeatCount times (0: for ever), on the clock.
    const std::vector<gfx::Image>& animationImages() const { return animationImages_; }
    // No pictures stops a running animation.
    void setAnimationImages(std::vector<gfx::Image> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    // Starts from the first picture; does nothing without pictures.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return static_cast<bool>(animationTimer_); }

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
    std::vector<gfx::Image> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    size_t animationFrame_ = 0;
    int animationCycles_ = 0;
    std::shared_ptr<base::Timer> animationTimer_;
};

}  // namespace ui
