#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace ui {

struct TabBarItem;
class ImageView;
class TabBarController;

// The bar at the bottom of a tab bar controller (49 points): one item control per tab
// screen, showing its picture (the selected picture when selected; both in their own
// colours, never tinted) and its title (the tint colour when selected, grey otherwise).
// Views the app adds to the bar stay above the items (a button over the centre item, a red
// dot); the items are refreshed on every layout pass of the bar.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    static constexpr double kTitleFontSize = 10;

    explicit TabBar(const gfx::Rect& frame = {});
    ~TabBar() override;

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // Background colour (clear: the standard light grey).
    const gfx::Color& barTintColor() const { return barTint_; }
    void setBarTintColor(const gfx::Color& color);
    const gfx::Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const gfx::Image& image);
    // nullopt: the standard hairline above the bar; an empty picture: no line.
    const std::optional<gfx::Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<gfx::Image> image);

    // The tab screens' items (live), and the selected one (nullptr when none).
    std::vector<TabBarItem*> items() const;
    TabBarItem* selectedItem() const;
    // One control per item, at the bottom of the bar's subviews; a tap selects the tab.
    const std::vector<std::shared_ptr<Control>>& itemViews();

    // In a tab bar controller, hiding asks for the bar to be hidden while the screen shown now
    // is shown (see TabBarController); showing withdraws every such request.
    void setHidden(bool hidden) override;

    void layoutSubviews() override;
    const char* typeName() const override { return "TabBar"; }

private:
    friend class TabBarController;
    void refreshItems();
    void updateBackground();

    std::weak_ptr<TabBarController> controller_;
    bool translucent_ = true;
    gfx::Color barTint_;
    gfx::Image backgroundImage_;
    std::optional<gfx::Image> shadowImage_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> shadowView_;
    std::vector<std::shared_ptr<Control>> itemViews_;
};

}  // namespace ui
