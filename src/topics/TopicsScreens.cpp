#include "topics/TopicsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "topics/HuaTiShouYeViewController.h"
#include "topics/SearchHuaTiFromShareViewController.h"
#include "topics/ZPEnterJoinTopicVC.h"

namespace topics {

void registerTopicsScreens() {
    ui::ScreenRegistry::shared().registerScreen(HuaTiShouYeViewController::kStoryboard,
                                                HuaTiShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiShouYeViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(SearchHuaTiFromShareViewController::kStoryboard,
                                                SearchHuaTiFromShareViewController::kIdentifier,
                                                [] { return std::make_shared<SearchHuaTiFromShareViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(ZPEnterJoinTopicVC::kStoryboard, ZPEnterJoinTopicVC::kIdentifier,
                                                [] { return std::make_shared<ZPEnterJoinTopicVC>(); });
}

}  // namespace topics
