#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate, Text, CustomView };

// The progress and text overlay: a rounded dark box in the middle of the view it covers,
// with a spinner (or a custom view, or nothing) above a one-line label and a wrapping detail
// label. It covers its superview's whole bounds and, while shown, takes every touch that
// falls on it (unless blocksTouches is off). Mode and texts may change while it is shown, so a
// running spinner turns into a result message in place. Timing is on the clock: the show and
// hide fades take 0.3 s, hide(animated, afterDelay) and the grace time count from the call.
//
// hide() with removeFromSuperViewOnHide takes it out of its view; a later show() puts it back
// on that view (when the view still lives), so "hide at once, change the text, show again"
// shows the text.
class ProgressHUD : public View {
public:
    using Completion = std::function<void()>;
    static constexpr double kAnimationDuration = 0.3;

    explicit ProgressHUD(const gfx::Rect& frame = {});
    // Sized to cover `view` (not added to it).
    explicit ProgressHUD(View* view);
    ~ProgressHUD() override;

    // A new overlay added on top of `view` and shown, removed from it when hidden. With no
    // view nothing is shown: the overlay comes back detached (setting it up is harmless).
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
    // Hides (and removes) the topmost overlay of `view` that is still shown or waiting for its
    // grace time; false when there is none. Overlays already fading out are skipped, so two
    // quick calls take down two overlays.
    static bool hideHUDForView(View* view, bool animated);
    // Hides and removes every overlay of `view`; returns how many there were.
    static size_t hideAllHUDsForView(View* view, bool animated);
    // The topmost overlay directly on `view`, or nullptr.
    static std::shared_ptr<ProgressHUD> HUDForView(View* view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(View* view);

    // ---- showing and hiding
    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds on the clock (unless the overlay has gone by then).
    void hide(bool animated, double afterDelay);
    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeFromSuperViewOnHide_ = remove; }
    // With a grace time, show() makes the overlay appear only that many seconds later, and
    // not at all when it is hidden before.
    double graceTime() const { return graceTime_; }
    void setGraceTime(double seconds) { graceTime_ = seconds; }
    bool blocksTouches() const { return isUserInteractionEnabled(); }
    void setBlocksTouches(bool blocks) { setUserInteractionEnabled(blocks); }
    // Runs once, when the overlay has hidden (after the fade).
    void setCompletionBlock(Completion completion) { completion_ = std::move(completion); }

    // ---- content
    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    const gfx::Font& labelFont() const;
    void setLabelFont(const gfx::Font& font);
    const gfx::Font& detailsLabelFont() const;
    void setDetailsLabelFont(const gfx::Font& font);
    void setLabelColor(const gfx::Color& color);
    void setDetailsLabelColor(const gfx::Color& color);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);

    // ---- placement of the box: centred, moved by the offsets; margin around its content
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    double margin() const { return margin_; }
    void setMargin(double margin);

    // ---- test probe
    enum class State { Hidden, WaitingForGrace, Shown, Hiding };
    State state() const { return state_; }
    bool isShown() const { return state_ == State::Shown; }
    // The view it covers (or was last on, while it is out of the tree after a hide).
    std::shared_ptr<View> hostView() const;
    // Every overlay shown now, in the order they were first shown.
    static std::vector<std::shared_ptr<ProgressHUD>> shownHUDs();
    const std::shared_ptr<View>& bezel() const { return bezel_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
    const std::shared_ptr<ActivityIndicatorView>& indicator() const { return indicator_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    const char* typeName() const override { return "ProgressHUD"; }

private:
    void reveal(bool animated);
    void done();
    void updateIndicator();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    State state_ = State::Hidden;
    std::string labelText_, detailsText_;
    double xOffset_ = 0, yOffset_ = 0, margin_ = 20;
    double graceTime_ = 0;
    bool removeFromSuperViewOnHide_ = false;
    bool removingSelf_ = false;
    bool removedByHide_ = false;
    bool registered_ = false;
    Completion completion_;
    std::weak_ptr<View> host_;
    std::shared_ptr<base::Timer> graceTimer_, fadeTimer_;

    std::shared_ptr<View> bezel_;
    std::shared_ptr<ActivityIndicatorView> indicator_;
    std::shared_ptr<View> customView_;
    std::shared_ptr<Label> label_, detailsLabel_;
};

}  // namespace ui
