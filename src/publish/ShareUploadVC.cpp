#include "publish/ShareUploadVC.h"

#include "platform/gfx/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

ShareUploadVC::ShareUploadVC() = default;

void ShareUploadVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    auto weak = std::weak_ptr<ui::ViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
        }));
}
