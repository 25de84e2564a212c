/*
 * On load, it styles its bar through ZPMyNavigationC::styleBar, the helper the tab controllers
 * share.
 */
#include "app/HomeCameraNavigationC.h"

#include "app/ZPMyNavigationC.h"

void HomeCameraNavigationC::viewDidLoad() { ZPMyNavigationC::styleBar(*this); }
