#pragma once
#include <memory>
#include <string>

// A screen that shows progress and result texts for a screen it hosts (the earlier feed
// container, the my-works host). Every operation is optional: a receiver derives from
// `HUDDelegate` and from the small interface of each operation it answers, and a sender calls
// only what the receiver answers (tried with dynamic_cast by the helpers below). It lives in
// the kit so posts, the earlier feeds and the activities screens reach it without a cycle.
class HUDDelegate {
public:
    virtual ~HUDDelegate() = default;
};

class HUDDelegateShowHUD {
public:
    virtual ~HUDDelegateShowHUD() = default;
    virtual void showHUD() = 0;
};

class HUDDelegateHideHUD {
public:
    virtual ~HUDDelegateHideHUD() = default;
    virtual void hideHUD() = 0;
};

class HUDDelegateShowHUDwithMessage {
public:
    virtual ~HUDDelegateShowHUDwithMessage() = default;
    virtual void showHUDwithMessage(const std::string& message) = 0;
};

class HUDDelegateShowHUDwithMessageOffset {
public:
    virtual ~HUDDelegateShowHUDwithMessageOffset() = default;
    virtual void showHUDwithMessage(const std::string& message, double xOffset, double yOffset) = 0;
};

namespace hud_delegate {

// Each returns whether the receiver answered the operation (nothing happens otherwise).
inline bool showHUD(const std::shared_ptr<HUDDelegate>& delegate) {
    auto receiver = std::dynamic_pointer_cast<HUDDelegateShowHUD>(delegate);
    if (receiver) receiver->showHUD();
    return receiver != nullptr;
}
inline bool hideHUD(const std::shared_ptr<HUDDelegate>& delegate) {
    auto receiver = std::dynamic_pointer_cast<HUDDelegateHideHUD>(delegate);
    if (receiver) receiver->hideHUD();
    return receiver != nullptr;
}
inline bool showHUDwithMessage(const std::shared_ptr<HUDDelegate>& delegate, const std::string& message) {
    auto receiver = std::dynamic_pointer_cast<HUDDelegateShowHUDwithMessage>(delegate);
    if (receiver) receiver->showHUDwithMessage(message);
    return receiver != nullptr;
}
inline bool showHUDwithMessage(const std::shared_ptr<HUDDelegate>& delegate, const std::string& message, double xOffset,
                               double yOffset) {
    auto receiver = std::dynamic_pointer_cast<HUDDelegateShowHUDwithMessageOffset>(delegate);
    if (receiver) receiver->showHUDwithMessage(message, xOffset, yOffset);
    return receiver != nullptr;
}

}  // namespace hud_delegate
