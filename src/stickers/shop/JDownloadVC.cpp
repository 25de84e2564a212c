/*
 * Lists the downloadable sticker packages under a tappable banner. viewDidLoad builds the table, a
 * header with an image and an invisible tap control over it, and the bar's title and back button.
 * Each appearance re-requests the banner and the list; the replies fill bannerInfo_ and dataArray_
 * and reload the table. A row's look comes from the package's saved installed flag, its version
 * check and the network manager's download state. Update and delete first ask in an alert:
 * didPressDownloadBtn stores the package, and willDismissWithButtonIndex acts on it by the alert's
 * tag.
 */
#include "stickers/shop/JDownloadVC.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "service/JNetworkManager.h"
#include "service/ZPMarkUtil.h"
#include "stickers/shop/JDownloadDetailVC.h"
#include "stickers/shop/PackageDownload.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/ZPCameraUtil.h"

namespace {

// Posted to the default notification center each time removePackage clears a package.
constexpr const char* kDownloadRefreshName = "shouldRefreshExpressionPackage";

}  // namespace

JDownloadVC::JDownloadVC() = default;

JDownloadVC::~JDownloadVC() = default;

// Only these two exact widths are scaled: 375 gives floor(182 / 1.1) = floor(165.45) = 165, 320
// gives floor(182 / 1.29) = floor(141.09) = 141, and any other width gives 182.
double JDownloadVC::headerHeightForWidth(double width) {
    double s = 1.0;
    if (width == 375) s = 1.1;
    if (width == 320) s = 1.29;
    return std::floor(182 / s);
}

void JDownloadVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    // Taken as JDownloadVC so the table can use it as data source and delegate, and so the
    // weakly-wrapped handlers below skip the call once the screen is gone.
    auto self = std::dynamic_pointer_cast<JDownloadVC>(shared_from_this());
    mTableView_ = std::make_shared<ui::TableView>(root->bounds());
    mTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mTableView_->registerClass<JDownloadCell>(kCellIdentifier);
    mTableView_->setDataSource(self);
    mTableView_->setDelegate(self);
    mTableView_->setTableFooterView(std::make_shared<ui::View>());
    root->addSubview(mTableView_);

    const double width = mTableView_->bounds().width();
    // The width follows the table, but the height follows the screen width through
    // headerHeightForWidth.
    headerView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width, headerHeightForWidth(ui::Device::screenBounds().width())));
    headerImageView_ = std::make_shared<ui::ImageView>(headerView_->bounds());
    // The banner fills the header whole: drawn to fill its proportions it lost both ends of a
    // wider picture (a row of stickers ran out at the right).
    headerImageView_->setContentMode(ui::ContentMode::ScaleToFill);
    headerImageView_->setClipsToBounds(true);
    headerImageView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    headerView_->addSubview(headerImageView_);
    // Added after the image view, so it sits on top and takes every tap on the banner.
    auto catcher = std::make_shared<ui::Control>(headerView_->bounds());
    catcher->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    catcher->addTarget(ui::ControlEventTouchUpInside,
                       base::weakly(self, [](JDownloadVC& screen, ui::Control&) { screen.headerViewTouched(); }),
                       "headerViewTouched:");
    headerView_->addSubview(catcher);

    navigationItem().setTitle("贴纸");
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "返回", ui::BarButtonItemStyle::Plain,
        base::weakly(self, [](JDownloadVC& screen, ui::BarButtonItem&) { screen.backBtnPressed(); })));
}

void JDownloadVC::viewDidLayoutSubviews() {
    if (headerView_) {
        // Keeps the header as wide as the table after each layout pass; its height still comes
        // from the screen width.
        headerView_->setFrame({0, 0, mTableView_->bounds().width(), headerHeightForWidth(ui::Device::screenBounds().width())});
    }
}

void JDownloadVC::viewWillAppear(bool animated) {
    // The editor that pushes the list hides the bar as it appears; the list needs its title and
    // its back button.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Both requests run on every appearance, so returning from a pushed detail shows fresh rows
    // and banner.
    fetchBanner();
    fetchList();
}

void JDownloadVC::fetchBanner() {
    // The header is removed before the request and only comes back with a usable banner, so any
    // failed reply leaves the table without a header.
    mTableView_->setTableHeaderView(nullptr);
    JNetworkManager::sharedManager()->fetchBannerFromServer(
        base::weakly(std::static_pointer_cast<JDownloadVC>(shared_from_this()),
                     [](JDownloadVC& screen, JNetworkManager::BannerFetched banner) {
                         if (!banner.isObject) {
                             base::Log::line("fetchBannerFromServer error dic");
                             return;
                         }
                         if (!banner.first) {
                             base::Log::line("fetchBannerFromServer error array");
                             return;
                         }
                         // Only the first banner is kept; headerViewTouched later reads its
                         // "exp_cat_id".
                         screen.bannerInfo_ = std::make_unique<nlohmann::json>(std::move(*banner.first));
                         // The frame is set again because the table's width may have changed since
                         // viewDidLoad.
                         screen.headerView_->setFrame({0, 0, screen.mTableView_->bounds().width(),
                                                       headerHeightForWidth(ui::Device::screenBounds().width())});
                         screen.mTableView_->setTableHeaderView(screen.headerView_);
                         // The path is joined to the service's base address; a missing or
                         // non-string path leaves the image as it was.
                         const auto& path = base::valueForKey(*screen.bannerInfo_, "banner_path");
                         if (path.is_string()) {
                             ui::setImageWithURL(*screen.headerImageView_,
                                                 ServiceAddress::baseAddress() + path.get<std::string>());
                         }
                         screen.mTableView_->reloadData();
                     }));
}

void JDownloadVC::fetchList() {
    JNetworkManager::sharedManager()->fetchExpressionListFromServer(
        base::weakly(std::static_pointer_cast<JDownloadVC>(shared_from_this()),
                     [](JDownloadVC& screen, std::optional<JNetworkManager::PackageList> list) {
                         // On either failure dataArray_ keeps its previous rows.
                         if (!list) {
                             base::Log::line("fetchExpressionListFromServer error dic");
                             return;
                         }
                         if (!list->packages) {
                             base::Log::line("fetchExpressionListFromServer error array");
                             return;
                         }
                         // The list's packages are built in the temporary context; removePackage
                         // deletes through the default one.
                         auto context = JCoreDataManager::sharedManager()->tempManagedObjectContext();
                         screen.dataArray_ =
                             JExpressionPackageFetcher::expressionPackagesWithList(std::move(*list->packages), context);
                         screen.mTableView_->reloadData();
                     }));
}

// ---- rows

long JDownloadVC::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(dataArray_.size());
}

double JDownloadVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return JDownloadCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> JDownloadVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<JDownloadCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    if (!cell) cell = std::make_shared<JDownloadCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // An index past dataArray_ gets back a cell with nothing of a package set on it.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray_.size()) return cell;
    const auto& package = dataArray_[static_cast<size_t>(indexPath.row)];
    // Makes the row's button call didPressDownloadBtn on this screen.
    cell->setDelegate(std::dynamic_pointer_cast<JDownloadCellProtocol>(shared_from_this()));
    cell->setPackage(package);
    // The installed flag is read per package id; an update is offered only when the package is
    // installed and the version check says it is needed.
    const bool installed = base::UserDefaults::standard().boolForKey(expressionPackageDownloadKey(package->packageID));
    cell->setDownNeedUpdate(installed && ZPCameraUtil::checkNeedUpdate(package));
    cell->setAlreadyDownloaded(installed);
    auto manager = JNetworkManager::sharedManager();
    cell->setIsDownloading(manager->isDownloadingPackage(package->packageID));
    // A row made again while its package downloads shows how far it got.
    cell->setProgress(manager->isDownloadingPackage(package->packageID)
                          ? manager->downloadProgress(package->packageID).value_or(0)
                          : 0);
    return cell;
}

void JDownloadVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray_.size()) return;
    // A row tap shows the loading overlay while the check-in state is fetched.
    openDetail(dataArray_[static_cast<size_t>(indexPath.row)]->packageID, true);
}

void JDownloadVC::headerViewTouched() {
    // Before any banner reply has arrived, a tap on the header does nothing.
    if (!bannerInfo_) return;
    // A banner tap passes no overlay, so nothing shows while the state loads.
    openDetail(base::integerValue(*bannerInfo_, "exp_cat_id"), false);
}

void JDownloadVC::openDetail(int64_t packageID, bool withOverlay) {
    auto root = view();
    if (withOverlay) ui::ProgressHUD::showHUDAddedTo(root.get(), true);
    // Held weakly so a reply that arrives after the screen is gone pushes nothing.
    auto weak = std::weak_ptr<JDownloadVC>(std::static_pointer_cast<JDownloadVC>(shared_from_this()));
    ZPMarkUtil::getReadyShowMarkStateWithApi(
        "", packageID,
        [weak, packageID, withOverlay](const std::shared_ptr<ZPUserMarkState>& state) {
            auto screen = weak.lock();
            if (!screen) return;
            auto detail = ui::ScreenRegistry::shared().make(JDownloadDetailVC::kStoryboard, JDownloadDetailVC::kIdentifier);
            // The inputs are set only if the registry made a JDownloadDetailVC; the push still
            // happens for any non-null screen.
            if (auto inputs = std::dynamic_pointer_cast<JDownloadDetailVC>(detail)) {
                inputs->setInputMarkState(state);
                inputs->setPackageID(packageID);
            }
            if (withOverlay) ui::ProgressHUD::hideHUDForView(screen->view().get(), true);
            if (auto nav = screen->navigationController(); nav && detail) nav->pushViewController(detail, true);
        },
        // No state (a failure or "status" 0): the overlay goes and the screen stays usable.
        [weak, withOverlay] {
            if (auto screen = weak.lock(); screen && withOverlay) {
                ui::ProgressHUD::hideHUDForView(screen->view().get(), true);
            }
        });
}

// ---- the row's button

void JDownloadVC::didPressDownloadBtn(JDownloadCell& cell) {
    auto package = cell.package();
    if (!package) return;
    // Both members get the same package whatever the button does; the alert's tag later picks
    // which one is used.
    deletePackage_ = package;
    updatePackage_ = package;
    switch (cell.buttonAction()) {
        case JDownloadCell::ButtonAction::Update:
            updateCell_ = std::static_pointer_cast<JDownloadCell>(cell.shared_from_this());
            showAlert("是否更新", kUpdateAlertTag);
            break;
        case JDownloadCell::ButtonAction::Delete:
            showAlert("是否要删除", kDeleteAlertTag);
            break;
        case JDownloadCell::ButtonAction::Detail:
            base::Log::line("跳转到打卡详情");
            openDetail(package->packageID, true);
            break;
        case JDownloadCell::ButtonAction::Download:
            download(package, true);
            break;
        case JDownloadCell::ButtonAction::None:
            break;
    }
}

void JDownloadVC::showAlert(const char* message, long tag) {
    auto alert = std::make_shared<ui::AlertView>("", message, std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                                 "否", std::vector<std::string>{"是"});
    alert->setTag(tag);
    alert->show();
}

void JDownloadVC::download(const std::shared_ptr<JExpressionPackage>& package, bool remember) {
    // A package that is not downloadable is ignored without showing the overlay.
    if (!JDownloadCell::isDownloadable(*package)) return;
    auto root = view();
    ui::ProgressHUD::showHUDAddedTo(root.get(), true);
    auto weak = std::weak_ptr<JDownloadVC>(std::static_pointer_cast<JDownloadVC>(shared_from_this()));
    const int64_t id = package->packageID;
    // Row downloads pass remember = true; an update passes false, so it never changes the saved
    // "package" entry.
    package_download::start(
        package,
        [weak, id, remember] {
            // Only a package that was installed is the one the sticker panel opens next.
            if (remember && base::UserDefaults::standard().boolForKey(expressionPackageDownloadKey(id))) {
                base::UserDefaults::standard().setInteger("package", id);
                base::UserDefaults::standard().synchronize();
            }
            auto screen = weak.lock();
            if (!screen) return;
            ui::ProgressHUD::hideHUDForView(screen->view().get(), true);
            screen->mTableView_->reloadData();
        },
        [weak, id](float fraction) {
            if (auto screen = weak.lock()) screen->showProgress(id, fraction);
        });
    // The count is posted right after the download starts, without waiting for its result.
    package_download::postDownloadCount(id, "每次下载请求 ");
    // Reloading right away lets the row pick up the manager's downloading state and show its fill.
    mTableView_->reloadData();
}

void JDownloadVC::showProgress(int64_t packageID, float fraction) {
    // The row that shows the package now (rows are reused while the list reloads).
    for (const auto& visible : mTableView_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<JDownloadCell>(visible);
        if (cell && cell->package() && cell->package()->packageID == packageID) cell->setProgress(fraction);
    }
}

void JDownloadVC::removePackage(const std::shared_ptr<JExpressionPackage>& package) {
    auto& defaults = base::UserDefaults::standard();
    // The installed flag is cleared before the stored package is deleted and before the
    // notification is posted, so anything refreshing on the notification already reads it as not
    // installed.
    defaults.setBool(expressionPackageDownloadKey(package->packageID), false);
    defaults.synchronize();
    JExpressionPackageFetcher::deleteExpressionPackage(package, JCoreDataManager::sharedManager()->defaultManagedObjectContext());
    base::NotificationCenter::defaultCenter().post(kDownloadRefreshName);
}

void JDownloadVC::willDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only button index 1 acts; any other index leaves the stored packages as they are.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kDeleteAlertTag && deletePackage_) {
        removePackage(deletePackage_);
        mTableView_->reloadData();
    } else if (alertView.tag() == kUpdateAlertTag && updatePackage_) {
        // Copied first because removePackage and download go on while the member could be replaced
        // by another button press.
        auto package = updatePackage_;
        removePackage(package);
        // The new version is written before the download (a failed update can then be
        // downloaded, but is no longer offered as an update).
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(expressionPackageVersionKey(package->packageID), jVersionIntegerValue(package->jVersion));
        defaults.synchronize();
        // Downloaded without remember, so the saved "package" entry stays as it was.
        download(package, false);
    }
}

void JDownloadVC::backBtnPressed() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}
