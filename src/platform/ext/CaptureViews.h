#pragma once
#include <memory>

#include "platform/gfx/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace ui {
class TapGestureRecognizer;
}

namespace ext {

// The capture component's live preview: shows what the session's camera sees (its
// previewImage), filling the view (aspect fill, clipped). The stand-in camera's picture only
// changes when the session starts or stops, when a still is taken or when the view's frame
// changes, so the view refreshes on those (previewViewFrameChanged, refresh).
class CapturePreviewView : public ui::ImageView {
public:
    explicit CapturePreviewView(const gfx::Rect& frame = {});

    void setSession(std::weak_ptr<media::CaptureSession> session);
    std::shared_ptr<media::CaptureSession> session() const { return session_.lock(); }
    // The recorder's "preview frame changed": lays the picture out for the new frame.
    void previewViewFrameChanged();
    // Reads the session's picture again (black while it is not running).
    void refresh();
    const char* typeName() const override { return "CapturePreviewView"; }

private:
    std::weak_ptr<media::CaptureSession> session_;
};

// The tap-to-focus overlay: a tap shows the outer and inner target pictures centred on the
// tapped point; they shrink into place and fade after kShowSeconds. The overlay itself is
// clear and resizes with its superview.
class CaptureFocusView : public ui::View {
public:
    static constexpr double kOuterSide = 74;
    static constexpr double kInnerSide = 36;
    static constexpr double kShowSeconds = 1.0;

    explicit CaptureFocusView(const gfx::Rect& frame = {});
    static std::shared_ptr<CaptureFocusView> create(const gfx::Rect& frame);

    void setOutsideFocusTargetImage(const gfx::Image& image);
    void setInsideFocusTargetImage(const gfx::Image& image);
    void attachSession(std::weak_ptr<media::CaptureSession> session) { session_ = std::move(session); }
    // Shows the targets at `point` (own coordinates), as a tap does.
    void focusAtPoint(gfx::Point point);

    const std::shared_ptr<ui::ImageView>& outsideTarget() const { return outside_; }
    const std::shared_ptr<ui::ImageView>& insideTarget() const { return inside_; }
    const gfx::Point& lastFocusPoint() const { return lastPoint_; }
    const char* typeName() const override { return "CaptureFocusView"; }

private:
    std::weak_ptr<media::CaptureSession> session_;
    std::shared_ptr<ui::ImageView> outside_;
    std::shared_ptr<ui::ImageView> inside_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    gfx::Point lastPoint_;
    unsigned generation_ = 0;
};

}  // namespace ext
