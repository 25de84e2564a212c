#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

namespace base {
struct Notification;
}  // namespace base
class ZPVidOraVCProtocol;
class HUDDelegate;

// Placeholder page: its feed is being written. Containers rely on this surface only.
class ZPMinePageVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPMinePageVC";

    // The container that holds the page (navigation and overlays); held weakly.
    std::weak_ptr<ZPVidOraVCProtocol> delegate;
    std::weak_ptr<HUDDelegate> hud;

    // Empties the list and loads the first page again.
    virtual void clickRefresh() {}
    // The comment box follows the keyboard; the container subscribes the page while on screen.
    virtual void keyboardWillShow(const base::Notification&) {}
    virtual void keyboardWillHide(const base::Notification&) {}
};
