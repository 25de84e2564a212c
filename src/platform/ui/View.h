#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace gfx {
class Context;
}

namespace ui {

class GestureRecognizer;
class Window;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};

// View animation options (the curve sits in bits 16–19, as the keyboard's curve value does).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1u << 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

// A rectangle of the screen that draws itself and takes touches. Views are shared objects:
// a superview owns its subviews, back links are weak. Geometry lives in the view's layer.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const gfx::Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // ---- geometry
    gfx::Rect frame() const;
    virtual void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return layer_->bounds(); }
    virtual void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return layer_->position(); }
    void setCenter(const gfx::Point& center);
    const gfx::AffineTransform& transform() const { return layer_->affineTransform(); }
    void setTransform(const gfx::AffineTransform& transform);

    // ---- look
    const gfx::Color& backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(const gfx::Color& color);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    const gfx::Color& tintColor() const;
    void setTintColor(const gfx::Color& color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // ---- hierarchy
    std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(size_t index1, size_t index2);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);
    // The window this view is in, or nullptr.
    Window* window() const;

    // ---- hooks
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // ---- layout
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    // Lays out this view (when marked) and then its subviews, top down.
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual gfx::Size sizeThatFits(const gfx::Size& size) const;
    void sizeToFit();
    virtual gfx::Size intrinsicContentSize() const { return {-1, -1}; }

    // ---- drawing: override draw to paint the view's own content in bounds coordinates
    virtual void draw(gfx::Context& context, const gfx::Rect& rect) {}
    void setNeedsDisplay();

    // ---- coordinates (nullptr means the window)
    gfx::Point convertPointToView(const gfx::Point& point, const View* view) const;
    gfx::Point convertPointFromView(const gfx::Point& point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // Own coordinates → the root of the tree this view is in (the window when it is in one).
    gfx::AffineTransform transformToRoot() const;

    // ---- touches
    // The deepest visible, enabled view under `point` (own coordinates), or nullptr.
    virtual std::shared_ptr<View> hitTest(const gfx::Point& point, const Event* event);
    virtual bool pointInside(const gfx::Point& point, const Event* event) const;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // A view may refuse recognizers of its ancestors (controls refuse their parents' taps).
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }

    // ---- responder chain
    Responder* nextResponder() const override;
    // Set by a view controller on its root view: touches and editing go to it next.
    void setViewDelegate(Responder* controller) { viewDelegate_ = controller; }
    Responder* viewDelegate() const { return viewDelegate_; }
    // Makes the first responder inside this view resign; true when none is left.
    bool endEditing(bool force);

    // ---- animations (the end state applies at once; completions run on the clock)
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = nullptr);
    // The old begin/commit style: changes between the two calls animate together.
    static void beginAnimations(const std::string& name);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(unsigned curve);
    static void setAnimationDidStop(std::function<void(bool finished)> didStop);
    static void commitAnimations();
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    // Stops the view animations running on this view's layer (completions get finished = false).
    void removeAllViewAnimations();

    // ---- associated objects: state that a helper attaches to any view and that must live
    // exactly as long as the view (a picture request withdrawn when the view goes away).
    // An empty object removes the key.
    void setAssociatedObject(const void* key, std::shared_ptr<void> object);
    std::shared_ptr<void> associatedObject(const void* key) const;

    // A short type name for test lookups and logs.
    virtual const char* typeName() const { return "View"; }

protected:
    void setNeedsLayoutOnly() { needsLayout_ = true; }

private:
    friend class Window;
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detach(View* view);
    void moveToWindow(Window* window);
    void resizeSubviews(const gfx::Size& oldSize);

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;  // cleared by the superview when it lets go or dies
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Window* window_ = nullptr;
    Responder* viewDelegate_ = nullptr;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    long tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool opaque_ = true;
    bool needsLayout_ = true;
    std::optional<gfx::Color> tintColor_;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> associated_;
};

// Renders `view` and its subtree into a new picture of the view's bounds size at `scale`
// (or into `pixelSize` when given: a W×W canvas drawn as 1200×1200 pixels). A picture holds
// content only (no caret or other mark of editing, see gfx::Context::isDrawingToScreen) unless
// it is `forScreen`, a picture of what the screen shows.
gfx::Image renderView(const View& view, double scale, bool opaque = false, bool forScreen = false);
gfx::Image renderViewToPixels(const View& view, int pixelWidth, int pixelHeight, bool opaque = false,
                              bool forScreen = false);

}  // namespace ui
