#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ui {

class View;
class Button;

enum class BarButtonItemStyle { Plain, Done };
enum class BarButtonSystemItem { Done, Cancel, FixedSpace, FlexibleSpace };

// An item of a navigation bar: a custom view shown as it is, a title or a picture shown as
// a button in the bar's tint, a system item (Cancel "取消", Done "完成"), or a space (a fixed
// space of negative width pulls its neighbour towards the edge). Title, picture and system
// items call their action when tapped.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    explicit BarButtonItem(std::shared_ptr<View> customView);
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    BarButtonItem(const gfx::Image& image, BarButtonItemStyle style, Action action);
    BarButtonItem(BarButtonSystemItem systemItem, Action action);
    ~BarButtonItem();
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const gfx::Image& image() const { return image_; }
    void setImage(const gfx::Image& image);
    BarButtonItemStyle style() const { return style_; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const;
    // Fixed spaces: the width (may be negative); custom items: 0 keeps the view's width.
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::optional<gfx::Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<gfx::Color> color);
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action (what a tap does).
    void sendAction();

    // The view a bar places for this item: the custom view, or a button made on first use
    // (nullptr for spaces).
    std::shared_ptr<View> barView();

    // ---- app-wide look of back buttons (every bar built afterwards uses it)
    // Moves back-button titles by this offset (say (0, −60): out of sight above the bar).
    static void setBackButtonTitlePositionAdjustment(const gfx::Point& offset);
    static gfx::Point backButtonTitlePositionAdjustment();

private:
    friend class NavigationBar;
    // The bar passes its tint down to the buttons it shows (an item's own tint wins).
    void applyBarTint(const gfx::Color& barTint);
    void updateButton();

    std::shared_ptr<View> customView_;
    std::shared_ptr<Button> button_;
    std::string title_;
    gfx::Image image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    double width_ = 0;
    bool enabled_ = true;
    long tag_ = 0;
    std::optional<gfx::Color> tint_;
    std::optional<gfx::Color> barTint_;
    Action action_;
};

}  // namespace ui
