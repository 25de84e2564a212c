#include "publish/PublishKit.h"

#include <any>
#include <cstdint>

#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace publish {

void showResultAlert(const std::string& title, const std::string& message, long tag,
                     std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::move(delegate), "我知道啦");
    alert->setTag(tag);
    alert->show();
}

void showProgress(ui::View& view) {
    ui::ProgressHUD::showHUDAddedTo(&view, true);
}

void hideProgress(ui::View& view) {
    ui::ProgressHUD::hideHUDForView(&view, true);
}

void pushTopicChooser(ui::ViewController& form, const std::shared_ptr<HuaTiShouYeCellData>& topic) {
    auto chooser = ui::ScreenRegistry::shared().make("Main", "SearchHuaTiFromShareViewController");
    auto nav = form.navigationController();
    if (!chooser || !nav) {
        base::Log::line("topic chooser unavailable");
        return;
    }
    ui::setValueForKey(chooser.get(), "delegate", std::any(form.shared_from_this()));
    ui::setValueForKey(chooser.get(), "dataAleadyTheme", std::any(topic));
    ui::setValueForKey(chooser.get(), "pageType", std::any(int64_t{topic && topic->hasTopic() ? 2 : 3}));
    nav->pushViewController(chooser, true);
}

std::string trimmedDescription(const std::string& text) { return base::trimWhitespace(text); }

}  // namespace publish
