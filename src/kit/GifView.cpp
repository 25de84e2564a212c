#include "kit/GifView.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Gif.h"
#include "platform/ui/Layer.h"

GifView::GifView(const gfx::Rect& frame, std::span<const std::uint8_t> data) : ui::View(frame) {
    if (auto decoded = gfx::GifAnimation::decode(data)) {
        gif_ = std::make_unique<gfx::GifAnimation>(std::move(*decoded));
        count_ = static_cast<uint64_t>(gif_->frameCount());
    }
    // The timer belongs to the view and reaches it through its own weak pointer.
    timer_ = base::Timer::scheduled(kFrameInterval, true, [this](base::Timer&) {
        auto self = std::static_pointer_cast<GifView>(weak_from_this().lock());
        if (self) self->play();
    });
    play();
}

GifView::GifView(const gfx::Rect& frame, std::string_view data)
    : GifView(frame, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())) {}

GifView::~GifView() {
    stopTimer();
    base::Log::line("dealloc");
}

void GifView::play() {
    // No frames (no picture at all): nothing to show, and nothing to count modulo.
    if (count_ == 0 || !gif_) return;
    index_ = (index_ + 1) % count_;
    layer()->setContents(gif_->frame(static_cast<int>(index_)));
}

void GifView::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void GifView::removeFromSuperview() {
    base::Log::line("removeFromSuperview");
    stopTimer();
    ui::View::removeFromSuperview();
}

void GifView::willMoveToSuperview(ui::View* newSuperview) {
    if (!newSuperview) stopTimer();
}
