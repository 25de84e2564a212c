#include "topics/TopicsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "topics/HuaTiErJiTableViewCell.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/HuaTiShouYeViewController.h"
#include "topics/TopicAdminListVC.h"
#include "topics/TopicMoreVC.h"
#include "topics/SearchHuaTiFromShareViewController.h"
#include "topics/ZpThemeDetailSecVC.h"

namespace topics {

void registerTopicsScreens() {
    ui::ScreenRegistry::shared().registerScreen(HuaTiShouYeViewController::kStoryboard,
                                                HuaTiShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiShouYeViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(SearchHuaTiFromShareViewController::kStoryboard,
                                                SearchHuaTiFromShareViewController::kIdentifier,
                                                [] { return std::make_shared<SearchHuaTiFromShareViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(HuaTiErJiViewController::kStoryboard, HuaTiErJiViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiErJiViewController>(); });
    ui::ScreenRegistry::shared().registerScreen("Main", "TopicAdminListVC", [] { return std::make_shared<TopicAdminListVC>(); });
    ui::ScreenRegistry::shared().registerInterfaceView(HuaTiShouYeTableViewCell::kInterfaceFile,
                                                       [] { return std::make_shared<HuaTiShouYeTableViewCell>(); });
    ui::ScreenRegistry::shared().registerInterfaceView(HuaTiErJiTableViewCell::kInterfaceFile,
                                                       [] { return std::make_shared<HuaTiErJiTableViewCell>(); });
    ui::ScreenRegistry::shared().registerInterfaceView("AdminCell", [] { return std::make_shared<AdminCell>(); });
    ui::ScreenRegistry::shared().registerInterfaceView("TopicMoreCell", [] { return std::make_shared<TopicMoreCell>(); });
    ui::ScreenRegistry::shared().registerScreen(ZpThemeDetailSecVC::kStoryboard, ZpThemeDetailSecVC::kIdentifier,
                                                [] { return std::make_shared<ZpThemeDetailSecVC>(); });
}

}  // namespace topics
