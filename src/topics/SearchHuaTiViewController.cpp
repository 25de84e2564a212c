#include "topics/SearchHuaTiViewController.h"

#include "platform/gfx/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

SearchHuaTiViewController::SearchHuaTiViewController() { setTitle("搜索话题"); }

void SearchHuaTiViewController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}
