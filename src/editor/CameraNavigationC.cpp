#include "editor/CameraNavigationC.h"

void CameraNavigationC::viewDidLoad() {
    NavigationController::viewDidLoad();
    setNavigationBarHidden(true);
}
