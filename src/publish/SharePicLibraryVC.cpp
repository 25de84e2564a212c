#include "publish/SharePicLibraryVC.h"

#include "platform/gfx/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

SharePicLibraryVC::SharePicLibraryVC() = default;

void SharePicLibraryVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    auto weak = std::weak_ptr<ui::ViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<SharePicLibraryVC>(weak.lock())) self->cancel();
        }));
}

void SharePicLibraryVC::cancel() {
    if (bShowInRoot) {
        dismissViewControllerAnimated(true);
    } else if (auto nav = navigationController()) {
        nav->popViewControllerIfOnStack(this, true);
    }
}
