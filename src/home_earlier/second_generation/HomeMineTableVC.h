#pragma once
#include <memory>

#include "home_earlier/second_generation/HomeVidOraFeedTableVC.h"
#include "platform/base/NotificationCenter.h"

namespace ui {
class ImageView;
}

// The earlier mine feed ("Main" / "homeMineTableVC", page 1 of Home1stContainerVC): the posts of
// "list_my_article" page by page, as post sections without cards, follow button or topic tag.
// It follows the sign-in state at every appearance (signed out: no header or footer, a list
// emptied by a sign-out), shows "noHaveWork.png" while it has no post, and loads page 0 again
// at the next appearance when "homeMineNotification" asks with "fromFlag" "needReload".
class HomeMineTableVC : public HomeVidOraFeedTableVC {
public:
    static constexpr const char* kIdentifier = "homeMineTableVC";
    static constexpr const char* kNotification = "homeMineNotification";

    HomeMineTableVC();
    ~HomeMineTableVC() override;

    bool isNeedReloadDataFromOtherView = false;
    std::shared_ptr<ui::ImageView> backImage;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void receiveMessage(const base::Notification& notification);
    void getListVidOra(const PageRequest& request) override;

    const char* typeName() const override { return "HomeMineTableVC"; }

private:
    std::shared_ptr<HomeMineTableVC> mineSelf();
    base::ObserverToken observer_;
};
