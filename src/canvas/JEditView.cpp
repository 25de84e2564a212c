#include "canvas/JEditView.h"

#include <cmath>

#include "canvas/JEditViewProtocol.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "platform/base/Log.h"

namespace {
// Moves closer than this to the touch-down point are taken for a shaky tap.
constexpr double kEditViewMoveSlop = 5.0;
}  // namespace

JEditView::JEditView(const gfx::Rect& frame) : View(frame) {}

JEditView::~JEditView() = default;

void JEditView::addLayer(const std::shared_ptr<ui::View>& layer) {
    // The new layer was chosen outside the text being typed: that editing ends.
    endEditing(true);
    addSubview(layer);
    stag_ += 1;
    layer->setTag(static_cast<long>(stag_));
    layersEdited();
}

void JEditView::addExpression(const gfx::Image& image) {
    if (!image) {
        base::Log::line("canvas: no sticker picture, no layer added");
        return;
    }
    clearAllEditMode();
    auto sticker = std::make_shared<JExpressionView>();
    sticker->setExpressionImage(image);
    sticker->setCenter(bounds().center());
    addLayer(sticker);
}

int64_t JEditView::getExpressionsCount() const {
    int64_t count = 0;
    for (const auto& sub : subviews()) {
        if (dynamic_cast<const JExpressionView*>(sub.get())) ++count;
    }
    return count;
}

void JEditView::addTextFrame(int64_t mode) {
    clearAllEditMode();
    auto frame = JTextFrameView::customTextFrameViewWithMode(mode);
    if (!frame) return;
    frame->setFrame(bounds());
    addLayer(frame);
}

void JEditView::clearAllEditMode() {
    // A copy: a layer may leave while it is told.
    const auto layers = subviews();
    for (const auto& sub : layers) {
        if (auto* layer = dynamic_cast<JEditViewProtocol*>(sub.get())) layer->showEditMode(false);
    }
}

void JEditView::clearAll() { removeAllSubviews(); }

void JEditView::checkLatch(gfx::Point point) {
    currentLatchedTag_ = 0;
    const auto layers = subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // A hidden layer (a text frame waiting the second before it is removed) is not on
        // the screen any more and must not take the touch from the layer below it.
        if ((*it)->isHidden()) continue;
        auto* layer = dynamic_cast<JEditViewProtocol*>(it->get());
        if (!layer) continue;
        if (layer->isLatchAtLocation(point)) {
            currentLatchedTag_ = (*it)->tag();
            return;
        }
    }
}

double JEditView::distanceBetweenPoints(gfx::Point a, gfx::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

void JEditView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    if (touches.empty()) return;
    const gfx::Point p = touches.front()->locationInView(this);
    touchBeginPoint_ = p;
    leftSlop_ = false;
    // A bubble being edited takes the touches on its text itself: this one is outside the
    // text, so the editing ends (whichever layer the latch search reaches).
    endEditing(true);
    clearAllEditMode();
    checkLatch(p);
}

void JEditView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    if (currentLatchedTag_ == 0 || touches.empty()) return;
    const gfx::Point p = touches.front()->locationInView(this);
    // Until the touch first leaves the circle around where it went down it is a shaky tap;
    // after that every move counts, also one back inside the circle.
    if (!leftSlop_ && distanceBetweenPoints(touchBeginPoint_, p) <= kEditViewMoveSlop) return;
    leftSlop_ = true;
    auto layer = viewWithTag(static_cast<long>(currentLatchedTag_));
    if (auto* latched = dynamic_cast<JEditViewProtocol*>(layer.get())) latched->latchMovedAtLocation(p);
}

void JEditView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    if (currentLatchedTag_ == 0 || touches.empty()) return;
    const gfx::Point p = touches.front()->locationInView(this);
    auto layer = viewWithTag(static_cast<long>(currentLatchedTag_));
    if (auto* latched = dynamic_cast<JEditViewProtocol*>(layer.get())) latched->latchEndedAtLocation(p);
    currentLatchedTag_ = 0;
    layersEdited();
}
