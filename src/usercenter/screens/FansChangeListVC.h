#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

struct FansListCountData;
namespace ui {
class ImageView;
class Label;
class RefreshHeader;
class RefreshAutoFooter;
class TableView;
}  // namespace ui

// A new-fan row: avatar, name, gender, the notice text and a follow-back icon in a tappable
// container.
class FansListCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "fansListCell";
    static constexpr double kHeight = 64;

    explicit FansListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          const std::string& reuseIdentifier = kIdentifier);
    ~FansListCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "FansListCell"; }

    std::shared_ptr<ui::ImageView> personImageView;
    std::shared_ptr<ui::Label> personName;
    std::shared_ptr<ui::ImageView> sexImageView;
    std::shared_ptr<ui::Label> reason;
    std::shared_ptr<ui::ImageView> relationImageView;
    std::shared_ptr<ui::View> imageViewBig;
};

// The tap on a new-fan row's icon: the fan, the icon view and the row's flag when it was filled.
class UITapGestureRecognizerNewFans : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t user_id = 0;
    std::shared_ptr<ui::ImageView> relationImage;
    bool status = false;
    const char* typeName() const override { return "UITapGestureRecognizerNewFans"; }
};

// The new fans list ("Main" / "fansChangeVC", "新的粉丝"), pushed by the message centre: the
// notices of users who began to follow the signed-in user, paged by message id (one page on its
// way at a time; a pull-down supersedes what was loading), each with a follow-back icon. Its back
// button makes the message centre refresh.
class FansChangeListVC : public ui::TableViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "fansChangeVC";

    FansChangeListVC();
    ~FansChangeListVC() override;

    std::vector<std::shared_ptr<FansListCountData>> fansList;
    int64_t message_id = 0;
    int64_t currentUserId = 0;
    int64_t mPullType = 1;
    bool isFirst = true;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Asks the page after `messageId` (0: the newest) for `ticket`.
    void getListFromNet(int64_t messageId, const ui::ListPaging::Ticket& ticket);
    void refreshPullDown();
    void refreshPullUp();
    void relationShipEvent(UITapGestureRecognizerNewFans& recognizer);
    void btnEventReturn();
    void setExtraCellLineHidden(ui::TableView& tableView);

    const char* typeName() const override { return "FansChangeListVC"; }

private:
    std::shared_ptr<FansChangeListVC> self();
    // The control that started `ticket` stops.
    void stopRefreshControl(const ui::ListPaging::Ticket& ticket);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    // Tickets for one request at a time and a pull-down's precedence; the cursor is message_id.
    ui::ListPaging paging_;
};
