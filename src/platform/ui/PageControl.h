#pragma once
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, the current one in its own colour. Each dot is a subview
// (a round View), rebuilt or repositioned right when the pages, the current page, the dot
// settings or the size change and not on later layout passes, so a subclass may restyle the
// dots after those changes (say, resize them) and keep its look. A tap left or right of the
// current dot moves one page and sends ValueChanged.
class PageControl : public Control {
public:
    static constexpr double kDefaultDotDiameter = 7;
    static constexpr double kDefaultDotSpacing = 9;
    static constexpr double kDefaultHeight = 37;

    explicit PageControl(const gfx::Rect& frame = {});
    ~PageControl() override;

    int numberOfPages() const { return numberOfPages_; }
    virtual void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    // Clamped to the pages.
    virtual void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    const gfx::Color& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(const gfx::Color& color);
    const gfx::Color& currentPageIndicatorTintColor() const { return currentDotColor_; }
    // May be a pattern colour (a picture for the current dot).
    void setCurrentPageIndicatorTintColor(const gfx::Color& color);
    double dotDiameter() const { return dotDiameter_; }
    void setDotDiameter(double diameter);
    // Gap between neighbouring dots.
    double dotSpacing() const { return dotSpacing_; }
    void setDotSpacing(double spacing);

    const std::vector<std::shared_ptr<View>>& dots() const { return dots_; }
    // Width of `pages` dots with their gaps; the standard height.
    gfx::Size sizeForNumberOfPages(int pages) const;

    void setFrame(const gfx::Rect& frame) override;
    void setBounds(const gfx::Rect& bounds) override;
    gfx::Size sizeThatFits(const gfx::Size& size) const override { return sizeForNumberOfPages(numberOfPages_); }
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    const char* typeName() const override { return "PageControl"; }

protected:
    // Makes one dot subview per page, coloured and placed; subclasses may restyle after it.
    virtual void updateDots();

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    gfx::Color dotColor_ = gfx::Color::withWhite(1.0f, 0.2f);
    gfx::Color currentDotColor_ = gfx::Color::white();
    double dotDiameter_ = kDefaultDotDiameter;
    double dotSpacing_ = kDefaultDotSpacing;
    std::vector<std::shared_ptr<View>> dots_;
};

}  // namespace ui
