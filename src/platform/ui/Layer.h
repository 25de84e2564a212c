#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

namespace gfx {
class Context;
}

namespace ui {

class View;
class Layer;

// Bumped by every change that alters what a window shows; the desktop host redraws when it moved.
uint64_t displayGeneration();
void markDisplayChanged();

using AnimationValue = std::variant<std::monostate, double, gfx::Point, gfx::Size, gfx::Rect,
                                    gfx::AffineTransform, gfx::Color, gfx::Path>;

enum class TimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut, Custom };

// A layer animation: it never changes the layer's own values, it only plays on top of them for
// `duration` seconds of the clock, then reports whether it ran to its end. Removing it early
// (or replacing it under the same key) reports finished = false.
class LayerAnimation {
public:
    enum class Kind { Basic, Keyframe, Transition, Spring, Group };

    Kind kind = Kind::Basic;
    std::string keyPath;             // "transform.scale", "opacity", "path", ...
    AnimationValue fromValue, toValue, byValue;
    std::vector<AnimationValue> values;  // keyframes
    std::vector<double> keyTimes;
    std::string transitionType;      // "fade", "push", ...
    double duration = 0.25;
    double beginTime = 0;            // delay from when it is added
    double repeatCount = 0;          // 0 = once; huge = for ever
    bool autoreverses = false;
    bool removedOnCompletion = true;
    TimingFunction timing = TimingFunction::Default;
    double controlPoints[4] = {0, 0, 1, 1};  // for TimingFunction::Custom
    double damping = 0;              // spring
    std::vector<std::shared_ptr<LayerAnimation>> animations;  // group

    std::function<void()> didStart;
    std::function<void(bool finished)> didStop;

    // Seconds from being added to the natural end (infinite for endless repeats).
    double totalDuration() const;
};

// The render tree. Every view has one layer; plain layers (rules, shapes, masks) can be added
// beside the views' layers. A layer draws: shadow, background, contents, its owner's drawing,
// sublayers in order, border; clipped to its rounded bounds when masksToBounds; cut by a mask.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create() { return std::shared_ptr<Layer>(new Layer()); }
    virtual ~Layer();

    // ---- geometry: bounds in own coordinates, position of the anchor point in the superlayer
    const gfx::Rect& bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds);
    const gfx::Point& position() const { return position_; }
    void setPosition(const gfx::Point& position);
    const gfx::Point& anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const gfx::Point& anchor);
    const gfx::AffineTransform& affineTransform() const { return transform_; }
    void setAffineTransform(const gfx::AffineTransform& transform);
    // The bounding box of the transformed bounds in the superlayer.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    // Own coordinates → superlayer coordinates.
    gfx::AffineTransform transformToSuperlayer() const;

    // ---- look
    const gfx::Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const gfx::Color& color);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const gfx::Color& borderColor() const { return borderColor_; }
    void setBorderColor(const gfx::Color& color);
    const gfx::Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const gfx::Color& color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    const gfx::Size& shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const gfx::Size& offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    const std::optional<gfx::Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<gfx::Path> path);
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool on);
    double rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(double scale);
    // A picture shown stretched over the bounds (GIF frames).
    const gfx::Image& contents() const { return contents_; }
    void setContents(const gfx::Image& image);
    // A layer whose shape cuts this one (its path for a shape layer, else its filled bounds).
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    // ---- tree
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();
    // The view whose layer this is, or nullptr for a plain layer.
    View* owningView() const { return view_; }

    // ---- drawing
    void setNeedsDisplay();
    // Own drawing between contents and sublayers; a view's layer lets its view draw.
    virtual void drawInContext(gfx::Context& context);
    // Draws this layer and its subtree in the context's current coordinates (the superlayer's).
    void render(gfx::Context& context) const;
    // Draws only this layer's content in its own coordinates (no transform of its own).
    void renderContents(gfx::Context& context) const;

    // ---- animations
    void addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<LayerAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

protected:
    Layer() = default;

private:
    friend class View;
    void detachChild(const Layer* child);
    void stopAnimation(const std::string& key, bool finished);
    gfx::Path shapePath() const;

    gfx::Rect bounds_;
    gfx::Point position_;
    gfx::Point anchorPoint_{0.5, 0.5};
    gfx::AffineTransform transform_;
    gfx::Color backgroundColor_;
    double opacity_ = 1;
    bool hidden_ = false;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = gfx::RectCornerAll;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::black();
    gfx::Color shadowColor_ = gfx::Color::black();
    double shadowOpacity_ = 0;
    gfx::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<gfx::Path> shadowPath_;
    bool shouldRasterize_ = false;
    double rasterizationScale_ = 1;
    gfx::Image contents_;
    std::shared_ptr<Layer> mask_;

    std::weak_ptr<Layer> superlayer_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    View* view_ = nullptr;

    struct RunningAnimation {
        std::shared_ptr<LayerAnimation> animation;
        std::shared_ptr<void> timer;  // base::Timer, kept type-erased here
    };
    std::map<std::string, RunningAnimation> animations_;
};

// A layer that draws a path (outlines, masks, hairlines).
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

    const gfx::Path& path() const { return path_; }
    void setPath(const gfx::Path& path);
    const gfx::Color& fillColor() const { return fillColor_; }
    void setFillColor(const gfx::Color& color);
    const gfx::Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const gfx::Color& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    gfx::FillRule fillRule() const { return fillRule_; }
    void setFillRule(gfx::FillRule rule);
    const std::vector<double>& lineDashPattern() const { return dash_; }
    void setLineDashPattern(std::vector<double> dash);

    void drawInContext(gfx::Context& context) override;

protected:
    ShapeLayer() = default;

private:
    gfx::Path path_;
    gfx::Color fillColor_ = gfx::Color::black();
    gfx::Color strokeColor_;
    double lineWidth_ = 1;
    gfx::FillRule fillRule_ = gfx::FillRule::Winding;
    std::vector<double> dash_;
};

}  // namespace ui
