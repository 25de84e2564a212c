#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace ui {

class Button;
class ImageView;
class Label;
class NavigationController;

// The bar at the top of a navigation stack (44 points, below the 20-point status bar; its
// background also fills the status bar's strip). It shows the top screen's navigation item:
// the title view (or a label with the title), the left items or else a back button titled
// after the screen below (its backBarButtonItem's title, else its title, else "返回"), and
// the right items. The back button pops the stack.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    // Between the screen's edge and the first item, and between two items.
    static double edgeMargin(double barWidth) { return barWidth >= 414 ? 20 : 16; }
    static constexpr double kItemSpacing = 8;

    struct TitleTextAttributes {
        std::optional<gfx::Color> foregroundColor;
        std::optional<gfx::Font> font;
    };

    explicit NavigationBar(const gfx::Rect& frame = {});
    ~NavigationBar() override;

    // Translucent bars let the top screen's view extend under them (see NavigationController).
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // The bar's background colour (may be a pattern); clear means the standard light grey.
    const gfx::Color& barTintColor() const { return barTint_; }
    void setBarTintColor(const gfx::Color& color);
    // Stretched over the bar and the status bar's strip.
    const gfx::Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const gfx::Image& image);
    // nullopt: the standard hairline under the bar; an empty picture: no line; else the
    // picture.
    const std::optional<gfx::Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<gfx::Image> image);
    const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(const TitleTextAttributes& attributes);
    // Hiding the bar gives its room to the top screen at once.
    void setHidden(bool hidden) override;

    // App-wide: back buttons show only their arrow, never a title (one flag, set once).
    static void setBackButtonsShowOnlyArrow(bool on);
    static bool backButtonsShowOnlyArrow();

    // ---- what the bar shows now
    // The top screen's title view, or the title label.
    std::shared_ptr<View> titleView() const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    // nullptr when no back button shows.
    std::shared_ptr<Button> backButton() const;
    const std::vector<std::shared_ptr<View>>& leftViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightViews() const { return rightViews_; }
    // Rebuilds the contents from the navigation stack (the bar tint is read here too).
    void reloadItems();

    void layoutSubviews() override;
    const char* typeName() const override { return "NavigationBar"; }

private:
    friend class NavigationController;
    struct Placed {
        std::shared_ptr<View> view;  // nullptr for a space
        double space = 0;
    };
    void updateBackground();
    void layoutItems();
    void controllerRelayout();

    std::weak_ptr<NavigationController> controller_;
    bool translucent_ = true;
    bool translucentSet_ = false;
    gfx::Color barTint_;
    gfx::Image backgroundImage_;
    std::optional<gfx::Image> shadowImage_;
    TitleTextAttributes titleAttributes_;

    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> shadowView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<View> customTitleView_;
    bool showsBack_ = false;
    std::vector<Placed> left_, right_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
};

}  // namespace ui
