/*
 * Two capture views. CapturePreviewView shows the preview picture of a weakly held capture session
 * and reads it again on setSession, previewViewFrameChanged or refresh. CaptureFocusView is a
 * clear overlay whose tap recognizer, set up only by create, moves the outer and inner target
 * images to the tapped point. Each focusAtPoint makes the targets shrink to normal size over 0.2
 * seconds. It also schedules a hide after kShowSeconds, which takes effect only if no newer call
 * has happened since.
 */
#include "platform/ext/CaptureViews.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ext {

// ---- CapturePreviewView

CapturePreviewView::CapturePreviewView(const gfx::Rect& frame) : ui::ImageView(frame) {
    setContentMode(ui::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
}

void CapturePreviewView::setSession(std::weak_ptr<media::CaptureSession> session) {
    session_ = std::move(session);
    // Reads the picture at once, so a session set after construction shows without waiting for a
    // frame change.
    refresh();
}

void CapturePreviewView::previewViewFrameChanged() {
    refresh();
    setNeedsLayout();
}

void CapturePreviewView::refresh() {
    // With no session set, or a session already destroyed, the view shows an empty image rather
    // than keeping the session alive.
    auto s = session_.lock();
    setImage(s ? s->previewImage() : gfx::Image());
}

// ---- CaptureFocusView

CaptureFocusView::CaptureFocusView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight | ui::FlexibleLeftMargin | ui::FlexibleRightMargin |
                        ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
    // Both targets start hidden at the origin; only focusAtPoint moves them and shows them.
    outside_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, kOuterSide, kOuterSide));
    inside_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, kInnerSide, kInnerSide));
    outside_->setHidden(true);
    inside_->setHidden(true);
    addSubview(outside_);
    addSubview(inside_);
}

std::shared_ptr<CaptureFocusView> CaptureFocusView::create(const gfx::Rect& frame) {
    auto view = std::make_shared<CaptureFocusView>(frame);
    // The view owns the recognizer through tap_, so the callback holds the view weakly; a strong
    // capture would make a cycle and the view would never be freed.
    std::weak_ptr<CaptureFocusView> weak = view;
    view->tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        // Only a finished tap moves the targets; other gesture states are ignored.
        if (g.state() != ui::GestureState::Ended) return;
        auto self = weak.lock();
        if (self) self->focusAtPoint(g.locationInView(self.get()));
    });
    view->addGestureRecognizer(view->tap_);
    return view;
}

void CaptureFocusView::setOutsideFocusTargetImage(const gfx::Image& image) { outside_->setImage(image); }

void CaptureFocusView::setInsideFocusTargetImage(const gfx::Image& image) { inside_->setImage(image); }

void CaptureFocusView::focusAtPoint(gfx::Point point) {
    lastPoint_ = point;
    // The delayed hide compares this number. For taps at 0.0 s and 0.6 s, the first hide at 1.0 s
    // is skipped and the targets stay until 1.6 s.
    const unsigned generation = ++generation_;
    for (const auto& target : {outside_, inside_}) {
        // Stops any shrink still running from an earlier tap before starting again at scale 1.4.
        target->removeAllViewAnimations();
        target->setCenter(point);
        target->setHidden(false);
        target->setAlpha(1);
        target->setTransform(gfx::AffineTransform::makeScale(1.4, 1.4));
    }
    auto outside = outside_, inside = inside_;
    ui::View::animate(0.2, [outside, inside] {
        outside->setTransform(gfx::AffineTransform::identity());
        inside->setTransform(gfx::AffineTransform::identity());
    });
    std::weak_ptr<ui::View> weak = weak_from_this();
    base::RunLoop::main().after(kShowSeconds, [weak, generation] {
        // The cast is valid because weak_from_this was taken on this CaptureFocusView.
        auto self = std::static_pointer_cast<CaptureFocusView>(weak.lock());
        if (!self || self->generation_ != generation) return;
        self->outside_->setHidden(true);
        self->inside_->setHidden(true);
    });
}

}  // namespace ext
