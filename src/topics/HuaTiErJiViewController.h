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
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "posts/ThemeDetailCellHost.h"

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
// new posts with the post row actions (ThemeDetailCellHost, posts in section 1). Its top bar's
// share button opens the topic menu (TopicMoreVC); the create button opens the multi-picture
// publish flow (a press of 0.8 s the text-only form), the "创作" control the camera flow.
class HuaTiErJiViewController : public ThemeDetailCellHost,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::GestureRecognizerDelegate,
                                public ui::KeyValueCoding {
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
    const std::vector<std::shared_ptr<VidoraAndShareData>>& arrayHotSource() const { return arrayHotSource_; }
    const std::vector<std::shared_ptr<VidoraAndShareData>>& arrayNewSource() const { return arrayNewSource_; }
    bool isOnlyText() const { return isOnlyText_; }
    const std::shared_ptr<ui::Button>& btnChuangZuo() const { return btnChuangZuo_; }
    // The page the next pull of each list asks for.
    int64_t iPageHot() const { return pagingHot_.page(); }
    int64_t iPageNew() const { return pagingNew_.page(); }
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
    // The create button: the multi-picture flow, or the login screen.
    void btnEventCreate();
    // Its long press: the text-only form, or the login screen.
    void longPressCreate();
    // The camera flow with this topic, or the login screen (the "创作" control).
    void btnEventChuangZuo();
    // The publish form in picture mode without pictures, or the login screen.
    void btnEventShareHuaTi();
    void selectHot();
    void selectNew();
    void footerRereshing();
    // Rebuilds the shown list from its source by the report filter.
    void filterData();
    void refreshNoticefacation();
    // The senior administrator's menu entries.
    void addTopicAdmin();
    void deleteTopicAdmin();
    // The only administrator's picture, the rotating pictures, the recruiting picture.
    void tapAuthorAction();
    using ThemeDetailCellHost::tapAuthorAction;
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
    // A post row is known by its post's number within the list shown (最热 or 最新): a reload
    // keeps the post read in place; the other list keeps the row's number.
    std::string identityForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        const auto& shown = shownList();
        if (indexPath.section != 1 || indexPath.row >= static_cast<long>(shown.size())) return {};
        return std::to_string(iSelected_) + "/" + std::to_string(shown[static_cast<size_t>(indexPath.row)]->article_id);
    }
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The post rows' host: the shown list in section 1; the topic button does nothing here (the
    // page is that topic); a senior administrator's menu also appoints or removes topic
    // administrators.
    ui::TableView* postTable() override { return tabView_.get(); }
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override;
    std::vector<std::shared_ptr<VidoraAndShareData>>* loadedPosts() override;
    long postSection() const override { return 1; }
    void rebuildAfterLocalReport() override;
    void topicDetailBtnAction(PicAndNumButton&) override {}
    void moreBtnAction(PicAndNumButton& sender) override;
    bool getLoginState() override { return currentUser != nullptr; }
    // The entries of a post's menu for the viewer as of the last appearance.
    std::vector<std::shared_ptr<ActionItemData>> topicMenuItemsFor(const VidoraAndShareData& post) const;

private:
    std::shared_ptr<HuaTiErJiViewController> self();
    void requestHeader();
    // Page 0 of a list, superseding whatever that list was loading.
    void refreshList(bool hot);
    // The next page of a list; nothing while a page of it or its first page is on its way.
    void requestNextPage(bool hot);
    ui::ListPaging& pagingOf(bool hot) { return hot ? pagingHot_ : pagingNew_; }
    std::vector<std::shared_ptr<VidoraAndShareData>>& sourceOf(bool hot) { return hot ? arrayHotSource_ : arrayNewSource_; }
    void headerArrived(const std::shared_ptr<ThemeHeaderDetial>& header);
    void showTabColours(ui::Button& hot, ui::Button& fresh, ui::View& hotMarker, ui::View& newMarker) const;
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar);
    const std::vector<std::shared_ptr<VidoraAndShareData>>& shownList() const;
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& root);
    void changeTopicAdmin(bool add);

    std::shared_ptr<HuaTiShouYeCellData> huaTiData_;
    std::shared_ptr<ThemeHeaderDetial> headData_;
    std::shared_ptr<TopicAdmins> adminArray_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayHot_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayNew_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayHotSource_;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayNewSource_;
    bool isOnlyText_ = false;
    std::shared_ptr<ui::Button> btnChuangZuo_;
    // Each list pages on its own: one request of it on its way at a time, the refresh notice
    // superseding what it was loading.
    ui::ListPaging pagingHot_;
    ui::ListPaging pagingNew_;
    int64_t iSelected_ = 1;
    bool bFlagInit_ = false;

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
