#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AdminTopicData.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ThemeHeaderDetial.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "posts/ThemeDetailCellDelegate.h"

namespace ui {
class Button;
class ImageView;
class Label;
class RefreshBackFooter;
}  // namespace ui
class TopicMoreVC;

// The header picture view of a topic page: the topic's picture and the post count over it.
// The picture's four edge distances are kept as constants, as the file's constraints have them.
class HuaTiErJiTableViewHead : public ui::ViewController {
public:
    HuaTiErJiTableViewHead();

    std::shared_ptr<ui::ImageView> imgBackgroud;
    std::shared_ptr<ui::Label> labCount;
    double conLeadingImg = 0;
    double conTrailingimg = 0;
    double conTopImg = 0;
    double conBottomImg = 0;

    // Puts the picture at its edge distances inside the view.
    void applyConstraints();
    void viewDidLoad() override;
    const char* typeName() const override { return "HuaTiErJiTableViewHead"; }
};

// The page of one topic ("Main" / "HuaTiErJiViewController"; named inputs "huaTiData", a
// HuaTiShouYeCellData by value, and "strID", the topic id as text): the topic's square picture
// with its post count, the description row with the administrators, and the topic's hot and
// new posts. Its top bar's share button opens the topic menu (TopicMoreVC); the create button
// opens the camera flow with this topic.
class HuaTiErJiViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::GestureRecognizerDelegate,
                                public ui::KeyValueCoding,
                                public ThemeDetailCellDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "HuaTiErJiViewController";
    static constexpr long kOverlayTag = 1111;

    HuaTiErJiViewController();
    ~HuaTiErJiViewController() override;

    void setHuaTiData(const HuaTiShouYeCellData& topic);
    const std::shared_ptr<HuaTiShouYeCellData>& huaTiData() const { return huaTiData_; }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    const std::shared_ptr<ThemeHeaderDetial>& headData() const { return headData_; }
    const TopicAdmins& adminArray() const { return *adminArray_; }
    const std::vector<std::shared_ptr<VidoraAndShareData>>& arrayHot() const { return arrayHot_; }
    const std::vector<std::shared_ptr<VidoraAndShareData>>& arrayNew() const { return arrayNew_; }
    int64_t iPageHot() const { return iPageHot_; }
    int64_t iPageNew() const { return iPageNew_; }
    int64_t iSelected() const { return iSelected_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }
    const std::shared_ptr<ui::View>& viewTopNavigation() const { return viewTopNavigation_; }
    const std::shared_ptr<ui::Label>& labNavigtionTitle() const { return labNavigtionTitle_; }
    const std::shared_ptr<ui::Button>& btnReturn() const { return btnReturn_; }
    const std::shared_ptr<ui::Button>& btnShare() const { return btnShare_; }
    const std::shared_ptr<ui::Button>& btnRoot() const { return btnRoot_; }
    const std::shared_ptr<ui::View>& viewHotNew() const { return viewHotNew_; }
    const std::shared_ptr<ui::View>& otherView() const { return otherView_; }
    const std::shared_ptr<ui::ImageView>& triangleImageView() const { return triangleImageView_; }
    const std::shared_ptr<TopicMoreVC>& topicMoreVC() const { return topicMoreVC_; }
    const std::shared_ptr<HuaTiErJiTableViewHead>& headViewFixed() const { return headViewFixed_; }
    const std::shared_ptr<HuaTiErJiTableViewHead>& headViewScroll() const { return headViewScroll_; }

    // Controls.
    void btnEventReturn();
    void btnEventShare();
    void hiddenTopicMore();
    void btnEventChuangZuo();
    void selectHot();
    void selectNew();
    void footerRereshing();
    // The only administrator's picture, the rotating pictures, the recruiting picture.
    void tapAuthorAction();
    void showAdminList();
    void zhaomuH5();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    const char* typeName() const override { return "HuaTiErJiViewController"; }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    // The post row's actions come with the topic page's post actions; until then they do nothing.
    void tapAuthorAction(TapAuthor& tap) override;
    void topicDetailBtnAction(PicAndNumButton& sender) override;
    void moreBtnAction(PicAndNumButton& sender) override;
    void likeBtnAction(PicAndNumButton& sender) override;
    void unLikeBtnAction(PicAndNumButton& sender) override;
    void commentTopicDetail(PicAndNumButton& sender) override;
    void shareBtnAction(PicAndNumButton& sender) override;
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override;
    bool getLoginState() override { return currentUser_ != nullptr; }

private:
    std::shared_ptr<HuaTiErJiViewController> self();
    void requestHeader();
    void requestList(bool hot);
    void headerArrived(const std::shared_ptr<ThemeHeaderDetial>& header);
    void showTabColours(ui::Button& hot, ui::Button& fresh, ui::View& hotMarker, ui::View& newMarker) const;
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar);
    const std::vector<std::shared_ptr<VidoraAndShareData>>& shownList() const;

    std::shared_ptr<HuaTiShouYeCellData> huaTiData_;
    std::shared_ptr<ThemeHeaderDetial> headData_;
    std::shared_ptr<TopicAdmins> adminArray_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayHot_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayNew_;
    int64_t iPageHot_ = 0;
    int64_t iPageNew_ = 0;
    int64_t iSelected_ = 1;
    bool bFlagInit_ = false;
    std::shared_ptr<ZpUser> currentUser_;
    int64_t currentUserId_ = 0;

    std::shared_ptr<ui::TableView> tabView_;
    std::shared_ptr<ui::View> viewTopNavigation_;
    std::shared_ptr<ui::Label> labNavigtionTitle_;
    std::shared_ptr<ui::Button> btnReturn_;
    std::shared_ptr<ui::Button> btnShare_;
    std::shared_ptr<ui::View> viewHotNew_;
    std::shared_ptr<ui::Button> btnLeftHot_;
    std::shared_ptr<ui::Button> btnRightNew_;
    std::shared_ptr<ui::Label> labLeft_;
    std::shared_ptr<ui::Label> labRight_;
    std::shared_ptr<ui::Button> btnRoot_;
    std::shared_ptr<ui::View> otherView_;
    std::shared_ptr<ui::ImageView> triangleImageView_;
    std::shared_ptr<TopicMoreVC> topicMoreVC_;
    std::shared_ptr<HuaTiErJiTableViewHead> headViewFixed_;
    std::shared_ptr<HuaTiErJiTableViewHead> headViewScroll_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    double descriptionHeight_ = 0;
    base::ObserverToken refreshObserver_;
};
