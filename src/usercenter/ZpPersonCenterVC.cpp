/*
 * Titles the mine tab at construction and whites its view on load.
 */
#include "usercenter/ZpPersonCenterVC.h"

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

ZpPersonCenterVC::ZpPersonCenterVC() { setTitle("我的"); }

void ZpPersonCenterVC::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }
