/*
 * Hides the navigation bar when the view loads, and lets a keyed input replace the whole screen
 * stack.
 */
#include "editor/CameraNavigationC.h"

void CameraNavigationC::viewDidLoad() {
    NavigationController::viewDidLoad();
    setNavigationBarHidden(true);
}

bool CameraNavigationC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "rootViewController") return false;
    std::shared_ptr<ui::ViewController> root;
    // A value of another type, or a null pointer, is refused and the current stack is left as it
    // was.
    if (!ui::anyValue(value, root) || !root) return false;
    setViewControllers({root});
    return true;
}
