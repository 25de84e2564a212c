#include "home/JingXuanShouYeViewController.h"

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

JingXuanShouYeViewController::JingXuanShouYeViewController() { setTitle("精选"); }

void JingXuanShouYeViewController::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }
