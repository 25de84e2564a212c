#include "editor/JCameraVC.h"

#include "platform/base/UserDefaults.h"
#include "platform/gfx/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

JCameraVC::JCameraVC() { setHidesBottomBarWhenPushed(true); }

void JCameraVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::black());
    auto weak = std::weak_ptr<ui::ViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<JCameraVC>(weak.lock())) self->closeFlow();
        }));
}

void JCameraVC::closeFlow() {
    auto& defaults = base::UserDefaults::standard();
    defaults.setBool(kBackFromCameraKey, true);
    defaults.synchronize();
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, false);
}
