#pragma once
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;

// The top of a view tree on the screen. Windows are stacked by level; the key window hosts
// sheets and overlays and takes the keyboard. Touches enter here (from the desktop host or a
// test) in window coordinates.
class Window : public View {
public:
    explicit Window(const gfx::Rect& frame = {});
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static Window* keyWindow();
    // Visible windows, lowest level first (later-shown windows above earlier ones of a level).
    static std::vector<Window*> windows();
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // ---- the root screen: its view fills the window, below anything else added to it
    // (splash pictures, overlays). Replacing it makes the old one disappear and the new one
    // appear; the window owns it. A window that is destroyed ends its screens' appearance
    // without calling them.
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // ---- touches (window coordinates); id tells fingers apart
    void touchBegan(const gfx::Point& location, uint64_t id = 1);
    void touchMoved(const gfx::Point& location, uint64_t id = 1);
    void touchEnded(const gfx::Point& location, uint64_t id = 1);
    void touchCancelled(uint64_t id = 1);
    // Fingers that change together (a pinch's two), delivered in one pass.
    using FingerLocations = std::vector<std::pair<uint64_t, gfx::Point>>;
    void touchesMoved(const FingerLocations& fingers);
    void touchesEnded(const FingerLocations& fingers);
    void touchesCancelled(const std::vector<uint64_t>& ids);
    // A two-finger gesture made with the pointer: the fingers begin together, hit-tested at
    // `anchor`, and reach only gesture recognizers (see Touch::pointerGesture). They move and
    // end through touchesMoved / touchesEnded.
    void pointerGestureBegan(const gfx::Point& anchor, const FingerLocations& fingers);
    TouchSet activeTouches() const;
    // The topmost visible window that takes a touch at `location` (screen = window coordinates).
    static Window* windowForTouchAt(const gfx::Point& location);

    // Lays out every visible window (the run loop does this at the end of each turn).
    static void layoutAll();
    // A picture of the window and everything on it, at `scale` pixels per point.
    gfx::Image snapshot(double scale) const;

    const char* typeName() const override { return "Window"; }

private:
    // Where a touch began and whether it strayed too far for a tap.
    struct TapTrack {
        gfx::Point start;
        bool strayed = false;
        bool alone = true;  // no other finger was down meanwhile
    };
    // The last tap of the current series.
    struct TapSeries {
        double end = 0;
        gfx::Point first;
        int count = 0;
    };

    void send(TouchPhase phase, const FingerLocations& fingers, const gfx::Point* anchor = nullptr);
    void noteTap(Touch& touch, TouchPhase phase);

    double level_ = 0;
    uint64_t order_ = 0;
    bool visible_ = false;
    std::map<uint64_t, std::shared_ptr<Touch>> touches_;
    std::map<uint64_t, TapTrack> tapTracks_;
    std::optional<TapSeries> tapSeries_;
    std::shared_ptr<ViewController> root_;
};

// Renders every visible window, lowest first, into one screen picture.
gfx::Image snapshotScreen(const gfx::Size& screenSize, double scale);

}  // namespace ui
