#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

// Small frame helpers standing in for the screens' layout constraints (there is no solver).
// Each keeps a few constants and computes frames from them and the superview's bounds; a
// change of constant applies at once (inside an animation block it animates), and screens
// call apply() again from viewDidLayoutSubviews when the container's size may have changed.

// Views stacked top to bottom in a container, each with a height constant and a gap above
// it; widths fill the container between the side insets. Changing one height moves the
// views below it.
class VerticalStack {
public:
    explicit VerticalStack(std::shared_ptr<View> container, double top = 0, double left = 0, double right = 0);

    // Adds `view` (into the container when it is elsewhere) at the bottom of the stack.
    void add(const std::shared_ptr<View>& view, double height, double spacingBefore = 0);
    void setHeight(const View* view, double height);
    double height(const View* view) const;
    void setSpacingBefore(const View* view, double spacing);
    // The bottom of the last view.
    double contentHeight() const;
    void apply();

private:
    struct Entry {
        std::weak_ptr<View> view;
        double height;
        double spacing;
    };
    Entry* find(const View* view);
    const Entry* find(const View* view) const;

    std::weak_ptr<View> container_;
    double top_, left_, right_;
    std::vector<Entry> entries_;
};

// "V:[view]-c-|": the view's bottom stays `distance` above its superview's bottom. Its height
// is kept, or — with a fixed top — its top stays and the height follows. The distance is the
// replaceable constant.
class BottomPin {
public:
    BottomPin(std::shared_ptr<View> view, double distance, std::optional<double> fixedTop = std::nullopt);

    std::shared_ptr<View> view() const { return view_.lock(); }
    double distance() const { return distance_; }
    void setDistance(double distance);
    const std::optional<double>& fixedTop() const { return fixedTop_; }
    void setFixedTop(std::optional<double> top);
    void apply();

private:
    std::weak_ptr<View> view_;
    double distance_;
    std::optional<double> fixedTop_;
};

// Lets a bottom constant follow the keyboard: while it shows, the constant is the resting
// value plus the keyboard's overlap with the view's superview (its height over a full-screen
// view); when it hides, the resting value. The change runs inside an animation of the
// keyboard's duration; `onChange` (optional) hears every new value.
class KeyboardFollower {
public:
    explicit KeyboardFollower(std::shared_ptr<BottomPin> pin);
    ~KeyboardFollower();
    KeyboardFollower(const KeyboardFollower&) = delete;
    KeyboardFollower& operator=(const KeyboardFollower&) = delete;

    double restingDistance() const { return resting_; }
    void setRestingDistance(double distance);
    // The keyboard's overlap used now (0 while hidden).
    double keyboardOverlap() const { return overlap_; }
    std::function<void(double distance)> onChange;

private:
    void keyboardChanged(const base::Notification& note, bool showing);

    std::shared_ptr<BottomPin> pin_;
    double resting_;
    double overlap_ = 0;
    base::ObserverToken showToken_, hideToken_;
};

// "fill right = track left + c": `view` starts `gap` right of `leading`'s right edge (both in
// the same superview) and reaches `trailing` from the superview's right edge; its top and
// height are kept.
void fillRightOf(View& view, const View& leading, double gap, double trailing = 0);
// The view covers its superview inside `insets` and follows its size.
void pinToEdges(View& view, const gfx::Insets& insets = {});
// "V:|-top-[view(height)]" full width, following the superview's width.
void pinTop(View& view, double top, double height);
// "V:[view(height)]-bottom-|" full width, following the superview's size.
void pinBottom(View& view, double bottom, double height);

}  // namespace ui
