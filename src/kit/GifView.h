#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/ui/View.h"

namespace base {
class Timer;
}
namespace gfx {
class GifAnimation;
}

// Plays an animated GIF in its layer, one frame every 0.2 s whatever delays the picture
// stores, looping for ever, from creation until it is removed from its superview. Data that
// is no picture, or a picture without frames, shows nothing. The frame timer holds the view
// weakly, so a view that goes away any other way stops too.
class GifView : public ui::View {
public:
    static constexpr double kFrameInterval = 0.2;

    // initWithFrame:data: — starts playing at once.
    GifView(const gfx::Rect& frame, std::span<const std::uint8_t> data);
    GifView(const gfx::Rect& frame, std::string_view data);
    ~GifView() override;

    uint64_t index() const { return index_; }
    uint64_t count() const { return count_; }
    const std::shared_ptr<base::Timer>& timer() const { return timer_; }

    // Shows the next frame.
    void play();
    // Stops the frame timer for good, then leaves the superview.
    void removeFromSuperview();
    // Removal through a plain view pointer stops the timer the same way.
    void willMoveToSuperview(ui::View* newSuperview) override;

    const char* typeName() const override { return "GifView"; }

private:
    void stopTimer();

    std::unique_ptr<gfx::GifAnimation> gif_;
    uint64_t index_ = 0;
    uint64_t count_ = 0;
    std::shared_ptr<base::Timer> timer_;
};
