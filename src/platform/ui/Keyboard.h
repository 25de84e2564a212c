#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/gfx/Geometry.h"

namespace base {
class Timer;
}

namespace ui {

class Responder;

// The on-screen keyboard as the app sees it: no keys are drawn here (the desktop host and
// tests type through the text inputs), but the keyboard "appears" when a text input becomes
// first responder and "goes" when it resigns, with the platform's notifications on
// base::NotificationCenter:
//   will-show / will-hide at once, did-show / did-hide when the 0.25 s slide is over (on the
//   clock). userInfo: begin and end frames {"x","y","w","h"} in screen points, duration 0.25,
//   curve 7; the end frame also travels as a gfx::Rect attachment.
// Moving focus from one text input to another (or changing the height while shown) posts
// will-show / did-show again, never a hide in between.
class Keyboard {
public:
    static constexpr const char* WillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* FrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* FrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* AnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* AnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;
    static constexpr double kDefaultHeight = 216;

    static Keyboard& shared();

    double height() const { return height_; }
    void setHeight(double height);
    const gfx::Size& screenSize() const { return screenSize_; }
    void setScreenSize(const gfx::Size& size) { screenSize_ = size; }

    bool isVisible() const { return input_ != nullptr; }
    // The text input the keyboard types into, or nullptr.
    Responder* activeInput() const { return input_; }
    // Where the keyboard is (shown) or would slide in from (below the screen).
    gfx::Rect shownFrame() const;
    gfx::Rect hiddenFrame() const;

    // ---- called by text inputs
    void inputDidBegin(Responder* input);
    void inputDidEnd(Responder* input);
    // A text input going away while focused: forget it without notifications.
    void inputDestroyed(Responder* input);
    // While one lives, a resigning input does not hide the keyboard at once: the next one
    // may take it over. When the last one ends and no input took over, the hide is posted.
    class FocusChange {
    public:
        FocusChange();
        ~FocusChange();
        FocusChange(const FocusChange&) = delete;
        FocusChange& operator=(const FocusChange&) = delete;
    };

    // Reads a frame ({"x","y","w","h"}) from a notification's userInfo.
    static gfx::Rect frameFromUserInfo(const nlohmann::json& userInfo, const char* key);

    // Hidden, default height and screen, nothing pending (between test cases).
    void reset();

private:
    Keyboard() = default;
    void postShow(const gfx::Rect& begin);
    void postHide();
    void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end);
    void postLater(const char* name, const gfx::Rect& begin, const gfx::Rect& end);

    double height_ = kDefaultHeight;
    gfx::Size screenSize_{375, 667};
    Responder* input_ = nullptr;
    int focusChanges_ = 0;
    bool hidePending_ = false;
    std::shared_ptr<base::Timer> didTimer_;
};

}  // namespace ui
