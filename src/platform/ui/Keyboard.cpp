/*
 * Simulates the keyboard's show and hide as notification pairs driven by text inputs gaining and
 * losing focus. input_ alone decides visibility. Each change posts a will notification at once and
 * schedules the did one after the slide through one replaceable timer. FocusChange guards count
 * focus moves so that a resign inside one defers the hide until the last guard ends.
 */
#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/UiState.h"

namespace ui {
namespace {

nlohmann::json keyboardFrameJson(const gfx::Rect& r) {
    return nlohmann::json{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

}  // namespace

Keyboard& Keyboard::shared() {
    static Keyboard* keyboard = new Keyboard();  // main thread only, lives for the process
    ensureUiResetHook();
    return *keyboard;
}

gfx::Rect Keyboard::shownFrame() const {
    // The shown frame sits on the screen's bottom edge: with the default 375x667 screen and height
    // 216, it is at y 451.
    return {0, screenSize_.height - height_, screenSize_.width, height_};
}

gfx::Rect Keyboard::hiddenFrame() const { return {0, screenSize_.height, screenSize_.width, height_}; }

void Keyboard::setHeight(double height) {
    // Negative or unchanged heights are ignored. While the keyboard is shown, a change posts
    // will-show again from the old frame to the new one.
    if (height < 0 || height == height_) return;
    const gfx::Rect before = shownFrame();
    height_ = height;
    if (isVisible()) postShow(before);
}

void Keyboard::post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
    nlohmann::json info{{FrameBeginUserInfoKey, keyboardFrameJson(begin)},
                        {FrameEndUserInfoKey, keyboardFrameJson(end)},
                        {AnimationDurationUserInfoKey, kAnimationDuration},
                        {AnimationCurveUserInfoKey, kAnimationCurve}};
    base::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info), end);
}

void Keyboard::postLater(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
    // Only one did notification is ever pending: a show soon after a hide cancels the pending
    // did-hide, so the last change wins.
    if (didTimer_) didTimer_->invalidate();
    didTimer_ = base::RunLoop::main().after(kAnimationDuration, [this, name, begin, end] {
        didTimer_.reset();
        post(name, begin, end);
    });
}

void Keyboard::postShow(const gfx::Rect& begin) {
    const gfx::Rect end = shownFrame();
    post(WillShowNotification, begin, end);
    postLater(DidShowNotification, begin, end);
}

void Keyboard::postHide() {
    const gfx::Rect begin = shownFrame();
    const gfx::Rect end = hiddenFrame();
    post(WillHideNotification, begin, end);
    postLater(DidHideNotification, begin, end);
}

void Keyboard::inputDidBegin(Responder* input) {
    if (!input) return;
    // A deferred hide counts as visible, so focus moving between inputs slides from the shown
    // frame rather than from below the screen.
    const bool wasVisible = isVisible() || hidePending_;
    hidePending_ = false;
    input_ = input;
    postShow(wasVisible ? shownFrame() : hiddenFrame());
}

void Keyboard::inputDidEnd(Responder* input) {
    if (!input || input != input_) return;
    input_ = nullptr;
    if (focusChanges_ > 0) {
        hidePending_ = true;
        return;
    }
    postHide();
}

void Keyboard::inputDestroyed(Responder* input) {
    if (input && input == input_) input_ = nullptr;
}

Keyboard::FocusChange::FocusChange() { ++shared().focusChanges_; }

Keyboard::FocusChange::~FocusChange() {
    Keyboard& k = shared();
    // Only the last guard acts, and only when a hide was deferred and no input took the keyboard
    // in the meantime.
    if (--k.focusChanges_ > 0 || !k.hidePending_) return;
    k.hidePending_ = false;
    if (!k.isVisible()) k.postHide();
}

gfx::Rect Keyboard::frameFromUserInfo(const nlohmann::json& info, const char* key) {
    if (!info.is_object() || !info.contains(key)) return {};
    const auto& f = info[key];
    auto num = [&](const char* k) { return f.contains(k) && f[k].is_number() ? f[k].get<double>() : 0.0; };
    return {num("x"), num("y"), num("w"), num("h")};
}

void Keyboard::reset() {
    if (didTimer_) didTimer_->invalidate();
    didTimer_.reset();
    height_ = kDefaultHeight;
    screenSize_ = {375, 667};
    input_ = nullptr;
    focusChanges_ = 0;
    hidePending_ = false;
}

}  // namespace ui
