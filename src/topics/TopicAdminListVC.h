#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/AdminTopicData.h"
#include "model/ThemeAdminData.h"
#include "model/ThemeHeaderDetial.h"
#include "model/ZpUser.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// One administrator row (interface file "AdminCell", reuse id "adminCellId"): avatar,
// nickname, rank badge, the remove button and the follow button.
class AdminCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "adminCellId";
    AdminCell();

    std::shared_ptr<ui::ImageView> adminImage;
    std::shared_ptr<ui::Label> adminName;
    std::shared_ptr<ui::ImageView> adminGuanLi;
    std::shared_ptr<ui::Button> deleteAdminBtn;
    std::shared_ptr<ui::Button> friendsBtn;
    // The constant of the nickname's width constraint (0 as the file lays it out).
    double adminNameWidth = 0;

    const std::shared_ptr<AdminTopicData>& data() const { return data_; }
    // The entry; the follow button takes its look.
    void setData(std::shared_ptr<AdminTopicData> data);
    // "已关注" #BFBFBF when followed, else "关注" in coral.
    void setFollowLook(bool followed);

    void layoutSubviews() override;
    const char* typeName() const override { return "AdminCell"; }

private:
    std::shared_ptr<AdminTopicData> data_;
};

// "话题管理员": the administrators of one topic, under a header with the topic's picture, name
// and description; a follow button per row, and for a senior administrator a "取消" button on
// every other administrator's row. Named inputs: "themeId" (text) and "headerData" (a
// std::shared_ptr<ThemeHeaderDetial>).
class TopicAdminListVC : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::KeyValueCoding {
public:
    static constexpr double kRowHeight = 80;
    static constexpr double kNoticeSeconds = 1.5;

    TopicAdminListVC();

    std::string themeId;
    std::shared_ptr<ThemeHeaderDetial> headerData;

    const std::vector<std::shared_ptr<AdminTopicData>>& adminArray() const { return adminArray_; }
    const std::shared_ptr<ThemeAdminData>& themeData() const { return themeData_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    uint64_t descripHeight() const { return descripHeight_; }
    const std::shared_ptr<ZpUser>& currentUser() const { return currentUser_; }

    bool setValueForKey(const std::string& key, const std::any& value) override;

    // Row buttons.
    void guanZhu(ui::Button& sender);
    void deleteTopicAdmin(ui::Button& sender);
    void addTopicAdmin(ui::Button& sender);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    const char* typeName() const override { return "TopicAdminListVC"; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<TopicAdminListVC> self();
    // The description's text height at the screen width − 120.
    double measureDescription() const;
    std::shared_ptr<AdminTopicData> entryAt(long index) const;
    void notice(const std::string& text);
    void removeEntry(const std::shared_ptr<AdminTopicData>& entry);

    std::shared_ptr<ui::TableView> tableView_;
    std::vector<std::shared_ptr<AdminTopicData>> adminArray_;
    std::shared_ptr<ThemeAdminData> themeData_;
    uint64_t descripHeight_ = 80;
    std::shared_ptr<ZpUser> currentUser_;
};
