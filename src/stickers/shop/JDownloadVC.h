#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPUserMarkState.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "stickers/shop/JDownloadCell.h"
#include "stickers/store/JExpressionPackage.h"

namespace ui {
class ImageView;
}

// The zip sticker packages the service offers: a banner over one row per package, each with
// a button for its state (download, check-in detail, update, delete) and a progress fill
// while it downloads. Made from "cameraTool"/"JDownloadVC" and pushed by the earlier editor.
class JDownloadVC : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public JDownloadCellProtocol,
                    public ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JDownloadVC";
    static constexpr const char* kCellIdentifier = "JDownloadCell";
    static constexpr long kDeleteAlertTag = 1;
    static constexpr long kUpdateAlertTag = 2;

    JDownloadVC();
    ~JDownloadVC() override;

    // The banner's height on a screen `width` wide: floor(182 / s), s by the width.
    static double headerHeightForWidth(double width);

    void backBtnPressed();
    void headerViewTouched();

    const std::shared_ptr<ui::TableView>& mTableView() const { return mTableView_; }
    const std::vector<std::shared_ptr<JExpressionPackage>>& dataArray() const { return dataArray_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    // The first banner of the last banner reply, or nothing.
    const nlohmann::json* bannerInfo() const { return bannerInfo_.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didPressDownloadBtn(JDownloadCell& cell) override;
    void willDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    const char* typeName() const override { return "JDownloadVC"; }

private:
    void fetchBanner();
    void fetchList();
    // Waits for the package's check-in state, then pushes the detail (the overlay goes
    // either way).
    void openDetail(int64_t packageID, bool withOverlay);
    void download(const std::shared_ptr<JExpressionPackage>& package, bool remember);
    void showProgress(int64_t packageID, float fraction);
    void showAlert(const char* message, long tag);
    void removePackage(const std::shared_ptr<JExpressionPackage>& package);

    std::shared_ptr<ui::TableView> mTableView_;
    std::vector<std::shared_ptr<JExpressionPackage>> dataArray_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::ImageView> headerImageView_;
    std::unique_ptr<nlohmann::json> bannerInfo_;
    std::shared_ptr<JExpressionPackage> deletePackage_;
    std::shared_ptr<JExpressionPackage> updatePackage_;
    std::weak_ptr<JDownloadCell> updateCell_;
};
