/*
 * Declares the more-menu row cell and the menu controller, which serves as its own table's data
 * source and delegate and as a gesture-recogniser delegate. The host fills the public state
 * (share_user_id, isFriend, iActi, article_id, currentUser) and calls the setters for the post,
 * the order and the follow flag. titles_ and conHeight are what the table shows and how tall it
 * is. The post is held only weakly, so shareData() returns null once nothing else owns the post.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

class ZpUser;
struct VidoraAndShareData;

namespace ui {
class Label;
}

// A row of the more menu: one label.
class VidOraXiangQingMoreTableViewCell : public ui::TableViewCell {
public:
    // Also the constructor's default argument, so a cell built without arguments is registered
    // under the identifier used to dequeue it.
    static constexpr const char* kReuseIdentifier = "VidOraXiangQingMoreTableViewCell";
    explicit VidOraXiangQingMoreTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    std::shared_ptr<ui::Label> labContent;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraXiangQingMoreTableViewCell"; }
};

// The "more" menu over a post detail (post mode) or a contest work (work mode, iActi 12): its
// rows follow the viewer, the author and the follow, black-list and order state. The chosen
// row goes to the host through blkFun, except work mode's single recommend row, which the
// menu sends itself.
class VidOraXiangQingMoreViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kInterfaceFile = "VidOraXiangQingMoreViewController";
    static constexpr long kBackgroundTag = 100;
    static constexpr int64_t kWorkMode = 12;
    static constexpr double kRowHeight = 44;

    VidOraXiangQingMoreViewController();
    ~VidOraXiangQingMoreViewController() override;

    std::function<void(long row)> blkFun;
    std::function<void()> blkTap;
    std::shared_ptr<ui::TableView> tabView;
    // Starts at five rows of kRowHeight: 5 × 44 = 220 points.
    double conHeight = 5 * kRowHeight;
    int64_t share_user_id = 0;
    int64_t isFriend = 0;
    int64_t iActi = 0;
    int64_t article_id = 0;
    bool bGuanZhu = false;
    std::shared_ptr<ZpUser> currentUser;

    // Stored through the weak shareData_, so the menu never becomes an owner of the post.
    void setShareData(const std::shared_ptr<VidoraAndShareData>& post);
    // Locks the weak pointer; null when no other owner keeps the post alive.
    std::shared_ptr<VidoraAndShareData> shareData() const { return shareData_.lock(); }
    void setIACS(int64_t order);
    int64_t iACS() const { return iACS_; }
    void setBGuanZhu(bool on);
    const std::vector<std::string>& titles() const { return titles_; }

    void tapEvent();
    void recommendArticle();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void applyPostRule();
    void applyWorkRule();
    // Takes the row titles and a height in one call, so titles_ and conHeight are replaced
    // together.
    void setTitles(std::vector<std::string> titles, double height);
    std::string rowText(long row);

    std::vector<std::string> titles_;
    // Weak, so closing the post screen can free the post even while the menu is still up.
    std::weak_ptr<VidoraAndShareData> shareData_;
    int64_t iACS_ = 0;
    std::shared_ptr<ui::View> background_;
};
