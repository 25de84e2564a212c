/*
 * Shows one sticker package: a header with picture, name, description, action button, download
 * progress and check-in panel, above a grid of the package's previews. The opener first sets
 * packageID, butTag, the topic fields and the check-in state by key. Each viewWillAppear fetches
 * the previews, and previewsReplied stores the reply's JSON and stickers, then reloads on the main
 * run loop. The header is rebuilt from that JSON on every dequeue, and the gradient bar is made
 * once the screen has appeared and a header exists. The button deletes an outdated install, opens
 * the join screen, or starts the download, whose progress callback moves the header's fill.
 */
#include "stickers/shop/JDownloadDetailVC.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/JNetworkManager.h"
#include "stickers/shop/JCollectionCell.h"
#include "stickers/shop/JCollectionDetailHeaderView.h"
#include "stickers/shop/PackageDownload.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/ZPCameraUtil.h"

namespace {

constexpr const char* kDetailCellId = "JCollectionCell";

// For example, 181 / 1.1 floors to 164 on a 375-wide screen, 181 / 1.29 floors to 140 on a
// 320-wide screen, and any other width keeps 181.
double detailWidthScale(double width) {
    if (width == 375) return 1.1;
    if (width == 320) return 1.29;
    return 1.0;
}

}  // namespace

JDownloadDetailVC::JDownloadDetailVC() = default;

JDownloadDetailVC::~JDownloadDetailVC() = default;

// Unknown keys return false. Known keys return whatever ui::anyValue reports for the stored value.
bool JDownloadDetailVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "packageID") return ui::anyValue(value, packageID_);
    if (key == "butTag") return ui::anyValue(value, butTag_);
    if (key == "topic_theme_id") return ui::anyValue(value, topic_theme_id_);
    if (key == "topic_title") return ui::anyValue(value, topic_title_);
    if (key == "inputMarkState") return ui::anyValue(value, inputMarkState_);
    return false;
}

// ---- rules

JDownloadDetailVC::MarkShow JDownloadDetailVC::markShow(const ZPUserMarkState& s) {
    const char* congratulation = "(恭喜您打卡完成咯!赶紧下载限量版表情包试用吧!)";
    const char* received = "(恭喜您已获得限量版表情包哦!创作分享给朋友吧!)";
    // The rules vary by activity type. Under types 1 and −1 the panel shows, and the button shows
    // only for status 1 or 2 (under −1 also with join 1). Under any other type the panel hides,
    // the button shows and the sentence is empty.
    if (s.act_type == 1) {
        if (s.join != 1) return {"(尚未参加活动!连续打卡后即可领取精美限量贴纸!)", true, false};
        if (s.status == 0) {
            if (s.continue_1 == 1) return {"(连续打卡,完成打卡进度后即可领取精美限量贴纸!)", true, false};
            // For example, with need 7, used 3 and remaining 2, the sum of 5 falls short of 7 and
            // picks this sentence. With remaining 4, the sum reaches 7 and falls through to the
            // sentence after it.
            if (s.remain_times + s.user_times < s.need_times) {
                return {"(连续打卡,完成打卡进度后即可领取精美限量贴纸！)", true, false};
            }
            return {"(亲,您中断了打卡,请保持每天打卡哦!)", true, false};
        }
        if (s.status == 1) return {congratulation, true, true};
        if (s.status == 2) return {received, true, true};
        return {"", true, false};
    }
    if (s.act_type == -1) {
        if (s.status == 0 && s.join == 0) return {"(亲!很遗憾,当前打卡活动已结束!)", true, false};
        if (s.status == 0 && s.join == 1) return {"(亲!很遗憾,您没有在活动时间内完成打卡!)", true, false};
        if (s.status == 1 && s.join == 1) return {congratulation, true, true};
        if (s.status == 2 && s.join == 1) return {received, true, true};
        return {"", true, false};
    }
    return {"", false, true};
}

// The branches follow markShow's. States where only the sentence shows add 12 points, states that
// also show the button add 33, unmatched states add nothing, and any other activity type adds only
// the text lines.
double JDownloadDetailVC::markExtraHeight(const ZPUserMarkState& s, int lines) {
    const double text = JCollectionDetailHeaderView::kLineHeight * lines;
    if (s.act_type == 1) {
        if (s.join != 1 || s.status == 0) return text + 12;
        if (s.status == 1 || s.status == 2) return text + 33;
        return 0;
    }
    if (s.act_type == -1) {
        if (s.status == 0 && (s.join == 0 || s.join == 1)) return text + 12;
        if ((s.status == 1 || s.status == 2) && s.join == 1) return text + 33;
        return 0;
    }
    return text;
}

// A package that is not installed always gets the big download picture, whatever its type.
const char* JDownloadDetailVC::buttonPicture(int64_t type, bool installed, bool needsUpdate) {
    if (!installed) return "JdownloadBtnBig";
    if (needsUpdate) return "face_update_bbcc";
    return type != 0 ? "face_detail_bcc" : "face_detail";
}

int JDownloadDetailVC::descriptionLines(const std::string& description, double screenWidth) {
    // A width of 0 or NaN yields 0 lines before any division.
    if (!(screenWidth > 0)) return 0;
    const double width = gfx::TextMeasurer::current()->singleLineSize(description, gfx::Font::system(14)).width;
    // For example, a 500-point line on a 375-point screen gives ceil(1.33) = 2 lines, and any
    // longer text is still capped at 2. An empty description measures 0 and gives 0 lines.
    const float lines = std::ceil(static_cast<float>(width / screenWidth));
    if (!std::isfinite(lines) || lines <= 0) return 0;
    return static_cast<int>(std::min(lines, 2.0f));
}

double JDownloadDetailVC::headerHeight(const ZPUserMarkState& state, const std::string& description,
                                       double screenWidth) {
    // For example, a 375-wide screen with one line of text, type 1 and join 0 gives 164 + 107 +
    // (line height + 12).
    return std::floor(181 / detailWidthScale(screenWidth)) + 107 +
           markExtraHeight(state, descriptionLines(description, screenWidth));
}

double JDownloadDetailVC::itemSideForWidth(double width) {
    // Five items fit to a row: 16 points of section inset plus four 6-point gaps make the 40
    // subtracted. For example, 375 gives floor(335 / 5) = 67.
    return std::floor((static_cast<float>(width) - 24.0f - 16.0f) / 5.0f);
}

ZPUserMarkState JDownloadDetailVC::markState() const {
    // With no state given, a default-constructed state drives the rules.
    return inputMarkState_ ? *inputMarkState_ : ZPUserMarkState{};
}

bool JDownloadDetailVC::installed() const {
    // Without a package record this is false. Otherwise it reads the per-package flag that
    // downloadBtnPressed clears.
    return package_ && base::UserDefaults::standard().boolForKey(expressionPackageDownloadKey(package_->packageID));
}

// ---- life cycle

void JDownloadDetailVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    mTitleLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 0, 200, 44));
    mTitleLabel_->setText("");
    mTitleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    navigationItem().setTitleView(mTitleLabel_);

    // Items are sized from the screen width, not from the view, to match the header's
    // measurements.
    const double side = itemSideForWidth(ui::Device::screenBounds().width());
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setItemSize({side, side});
    layout->setSectionInset({8, 8, 8, 8});
    layout->setMinimumInteritemSpacing(6);
    layout->setMinimumLineSpacing(6);
    mCollectionView_ = std::make_shared<ui::CollectionView>(root->bounds(), layout);
    mCollectionView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mCollectionView_->setBackgroundColor(gfx::Color::white());
    mCollectionView_->registerClass<JCollectionCell>(kDetailCellId);
    mCollectionView_->registerClassForSupplementaryView<JCollectionDetailHeaderView>(
        ui::CollectionElementKindSectionHeader, JCollectionDetailHeaderView::kIdentifier);
    // The controller must be owned by a shared_ptr for shared_from_this to work. It serves as both
    // the grid's data source and its delegate.
    auto self = std::dynamic_pointer_cast<JDownloadDetailVC>(shared_from_this());
    mCollectionView_->setDataSource(self);
    mCollectionView_->setDelegate(self);
    root->addSubview(mCollectionView_);

    // The cancel item holds the screen weakly, so it does nothing once the screen is gone.
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::BarButtonSystemItem::Cancel, base::weakly(self, [](JDownloadDetailVC& screen, ui::BarButtonItem&) {
            screen.backBtn();
        })));
}

void JDownloadDetailVC::viewWillAppear(bool animated) {
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    // Opened from the editor's package list or a topic page: the bar carries its cancel item.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // The grid stays hidden until a usable reply arrives, and this fetch is repeated on every
    // appearance.
    mCollectionView_->setHidden(true);
    JNetworkManager::sharedManager()->fetchExpression(
        packageID_, base::weakly(std::static_pointer_cast<JDownloadDetailVC>(shared_from_this()),
                                 [](JDownloadDetailVC& screen, std::optional<JNetworkManager::PackagePreview> preview) {
                                     screen.previewsReplied(std::move(preview));
                                 }));
}

void JDownloadDetailVC::previewsReplied(std::optional<JNetworkManager::PackagePreview> preview) {
    // On a missing reply or result, the grid stays hidden and the earlier data is kept.
    if (!preview || !preview->result) {
        base::Log::line("fetchExpression error result dic");
        return;
    }
    result_ = std::make_unique<nlohmann::json>(std::move(*preview->result));
    if (preview->previews) {
        auto context = JCoreDataManager::sharedManager()->tempManagedObjectContext();
        // The package is looked up in the temporary context and may be null. The branch below
        // handles that case.
        package_ = JExpressionPackageFetcher::expressionPackageWithPackageID(packageID_, context);
        std::vector<std::shared_ptr<JExpression>> stickers;
        for (auto& item : *preview->previews) {
            std::shared_ptr<JExpression> sticker;
            if (package_) {
                sticker = JExpressionFetcher::expressionWithPreview(std::move(item), package_, context);
            } else {
                // No record of the package to own them: the previews show all the same.
                sticker = std::make_shared<JExpression>();
                sticker->expressionID = item.id;
                sticker->expressionDescription = std::move(item.description);
                sticker->pathThumb = std::move(item.pathThumb);
                sticker->orderIndex = item.orderIndex;
                sticker->fromServer = true;
            }
            // A preview the fetcher could not turn into a sticker is dropped.
            if (sticker) stickers.push_back(sticker);
        }
        // The sticker list is replaced only when the reply carried previews, so a reply without
        // them keeps the old grid.
        dataArray_ = stickers;
        if (package_) package_->expressions = std::move(stickers);
    }
    // UI changes run on the main run loop. The weak capture skips them if the screen has been
    // released by then.
    base::RunLoop::main().post(base::weakly(std::static_pointer_cast<JDownloadDetailVC>(shared_from_this()),
                                            [](JDownloadDetailVC& screen) {
                                                screen.mCollectionView_->setHidden(false);
                                                const std::string name = screen.package_ ? screen.package_->name : "";
                                                screen.mTitleLabel_->setText(name);
                                                screen.setTitle(name);
                                                screen.mCollectionView_->reloadData();
                                            }));
}

void JDownloadDetailVC::viewDidAppear(bool) {
    // The flag lets a header dequeued after this point build the bar itself.
    appeared_ = true;
    makeMarkProgress();
}

// The gradient bar of the check-in panel: one bar, made afresh at every appearance.
void JDownloadDetailVC::makeMarkProgress() {
    auto header = header_.lock();
    // With no header yet, nothing is built here, and viewForSupplementaryElementOfKind builds the
    // bar once a header appears.
    if (!header) return;
    // The previous bar is removed first, so only one bar sits in the track.
    if (myProgress_) myProgress_->removeFromSuperview();
    header->myProgressView->layer()->setCornerRadius(5);
    header->myProgressView->setClipsToBounds(true);
    myProgress_ = std::make_shared<ext::GradientProgressView>(
        gfx::Rect(0, 0, header->myProgressView->bounds().width(), 10));
    myProgress_->setColors(gfx::Color::fromRGB255(135, 169, 255), gfx::Color::fromRGB255(71, 255, 175));
    myProgress_->setVertical(false);
    myProgress_->setBorderWidth(0);
    myProgress_->setEmptyAlpha(0.85);
    myProgress_->setAnimationDuration(1.2);
    myProgress_->setAutoresizingMask(ui::FlexibleWidth);
    const ZPUserMarkState state = markState();
    // For example, 3 of 7 check-ins give about 0.43, shown with a 1.2-second animation.
    const float fraction = static_cast<float>(state.user_times) / static_cast<float>(state.need_times);
    myProgress_->setProgress(fraction, true);
    header->myProgressView->addSubview(myProgress_);
}

// ---- grid

long JDownloadDetailVC::numberOfItemsInSection(ui::CollectionView&, long) {
    // The count ignores the section, so every section gets the full list.
    return static_cast<long>(dataArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> JDownloadDetailVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                  const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<JCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kDetailCellId, indexPath));
    // A dequeued cell that is not a JCollectionCell yields no cell.
    if (!cell) return nullptr;
    cell->clearColor();
    const auto item = static_cast<size_t>(indexPath.item());
    // An index past the list leaves the cell cleared, with no expression set.
    if (item < dataArray_.size()) cell->setExpression(dataArray_[item]);
    return cell;
}

gfx::Size JDownloadDetailVC::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, long) {
    const double width = ui::Device::screenBounds().width();
    // Before the reply, the description is empty, so the header counts no text lines.
    const std::string description = result_ ? base::stringValue(base::valueForKey(*result_, "description")) : "";
    return {width, headerHeight(markState(), description, width)};
}

std::shared_ptr<ui::CollectionReusableView> JDownloadDetailVC::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<JCollectionDetailHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, JCollectionDetailHeaderView::kIdentifier, indexPath));
    if (!header) return nullptr;
    fillHeader(*header);
    // Only the latest header is kept, weakly, for makeMarkProgress and the download progress
    // callback.
    header_ = header;
    // The bar is rebuilt when it is missing or sits in another header's track, as after header
    // reuse.
    if (appeared_ && (!myProgress_ || myProgress_->superview().get() != header->myProgressView.get())) {
        makeMarkProgress();
    }
    return header;
}

void JDownloadDetailVC::fillHeader(JCollectionDetailHeaderView& header) {
    const double screenWidth = ui::Device::screenBounds().width();
    // Before any reply, an empty object stands in, so every lookup finds nothing and the texts
    // come out empty.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& result = result_ ? *result_ : empty;
    header.container->layer()->setCornerRadius(5);
    header.container->layer()->setBorderWidth(1);
    header.container->layer()->setBorderColor(gfx::Color::lightGray());
    const auto& mainPath = base::valueForKey(result, "main_path");
    if (mainPath.is_string()) {
        ui::setImageWithURL(*header.mainImageView, ServiceAddress::baseAddress() + mainPath.get<std::string>());
    }
    header.nameLabel->setText(base::stringValue(base::valueForKey(result, "name")));
    const std::string description = base::stringValue(base::valueForKey(result, "description"));
    header.descriptionLabel->setText(description);
    // This is the same formula headerHeight uses, so the measured height and the laid-out picture
    // agree.
    header.pictureHeight = std::floor(181 / detailWidthScale(screenWidth));
    // Layout gets at least one line, although headerHeight counts 0 lines for an empty
    // description.
    header.descriptionLines = std::max(1, descriptionLines(description, screenWidth));

    // The button.
    const ZPUserMarkState state = markState();
    const bool K = installed();
    const bool U = K && ZPCameraUtil::checkNeedUpdate(package_);
    header.myDownloadBtn->setImage(gfx::Image::named(buttonPicture(state.type, K, U)), ui::ControlStateNormal);
    if (K && U) isNeedUpdate_ = true;
    // A typed package that is installed and current shows the detail picture but takes no touches.
    header.myDownloadBtn->setUserInteractionEnabled(!(state.type != 0 && K && !U));
    // Old targets are removed first, so a reused header does not run the action twice per press.
    header.myDownloadBtn->removeAllTargets();
    header.myDownloadBtn->addTarget(
        ui::ControlEventTouchUpInside,
        base::weakly(std::static_pointer_cast<JDownloadDetailVC>(shared_from_this()),
                     [](JDownloadDetailVC& screen, ui::Control&) { screen.downloadBtnPressed(); }),
        "downloadBtnPressed:");

    // The progress track and fill, shown while the package downloads.
    progressLength_ = JCollectionDetailHeaderView::kProgressTrackWidth;
    // The bars' corners are rounded once per screen, which is why later headers only get the
    // width.
    if (!fillMade_) {
        fillMade_ = true;
        header.myProgress1->layer()->setCornerRadius(1);
        header.myProgress2->layer()->setCornerRadius(1);
    }
    // The header receives the last fill width, so a header made in the middle of a download
    // continues from it.
    header.fillConstant = fillConstant_;
    // The bars show only while the network manager reports this package downloading, and the
    // reload after a download starts brings them up.
    const bool downloading = JNetworkManager::sharedManager()->isDownloadingPackage(packageID_);
    header.myProgress1->setHidden(!downloading);
    header.myProgress2->setHidden(!downloading);

    // The check-in panel and its sentence.
    const MarkShow show = markShow(state);
    header.myMarkStateView->setHidden(!show.panelShown);
    header.myMarkTipLab->setText(show.sentence);
    header.myDownloadBtn->setHidden(!show.buttonShown);
    // The label shows used over needed, for example "3/7".
    header.myMarkStateLab->setText(std::to_string(state.user_times) + "/" + std::to_string(state.need_times));
    header.setNeedsLayout();
}

// ---- actions

std::shared_ptr<ui::ViewController> JDownloadDetailVC::makeJoinScreen(bool withPackage) {
    // Returns null when the registry cannot make the join screen. The topic-detail screen and
    // topic fields are passed along by key.
    auto& registry = ui::ScreenRegistry::shared();
    auto join = registry.make(kTopicStoryboard, kJoinIdentifier);
    if (!join) return nullptr;
    ui::setValueForKey(join.get(), "topicDetailVC", registry.make(kTopicStoryboard, kTopicDetailIdentifier));
    ui::setValueForKey(join.get(), "topic_theme_id", topic_theme_id_);
    ui::setValueForKey(join.get(), "topic_title", topic_title_);
    if (withPackage) ui::setValueForKey(join.get(), "packageId", packageID_);
    return join;
}

void JDownloadDetailVC::downloadBtnPressed() {
    const bool K = installed();
    // installed() being true guarantees a package here. The old version is deleted and its flag
    // cleared, and listeners are told to refresh, so the next press finds the package not
    // installed and downloads it.
    if (K && isNeedUpdate_) {
        // The old version goes now; the next press downloads the new one.
        auto& defaults = base::UserDefaults::standard();
        defaults.setBool(expressionPackageDownloadKey(package_->packageID), false);
        defaults.synchronize();
        JExpressionPackageFetcher::deleteExpressionPackage(package_,
                                                           JCoreDataManager::sharedManager()->defaultManagedObjectContext());
        base::NotificationCenter::defaultCenter().post("shouldRefreshExpressionPackage");
        isNeedUpdate_ = false;
        return;
    }
    if (K) {
        // An installed, current package leads to the join screen carrying this package's ID, and
        // butTag is reset.
        auto join = makeJoinScreen(true);
        butTag_ = 0;
        if (auto nav = navigationController(); nav && join) nav->pushViewController(join, true);
        return;
    }
    // A download needs a package record with an archive path. Otherwise the press does nothing.
    if (!package_ || package_->packagePath.empty()) return;
    auto root = view();
    ui::ProgressHUD::showHUDAddedTo(root.get(), true);
    auto weak = std::weak_ptr<JDownloadDetailVC>(std::static_pointer_cast<JDownloadDetailVC>(shared_from_this()));
    // Both callbacks hold the screen weakly. Completion reloads the grid so the header shows the
    // new state, then hides the spinner.
    package_download::start(
        package_,
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->mCollectionView_->reloadData();
            ui::ProgressHUD::hideHUDForView(screen->view().get(), true);
        },
        [weak](float fraction) {
            auto screen = weak.lock();
            if (!screen) return;
            // For example, with a 100-point track, 0.425 gives ceil(42.5) = 43 points, never more
            // than the track.
            const float filled = std::ceil(fraction * static_cast<float>(screen->progressLength_));
            screen->fillConstant_ = std::min(static_cast<double>(filled), screen->progressLength_);
            if (auto header = screen->header_.lock()) {
                header->fillConstant = screen->fillConstant_;
                header->setNeedsLayout();
            }
        });
    package_download::postDownloadCount(packageID_, "下载表情的后台请求 ");
    // The reload rebuilds the header so it picks up the downloading state and shows the track.
    mCollectionView_->reloadData();
}

void JDownloadDetailVC::backBtn() {
    auto nav = navigationController();
    // For tags 10 and 11 this screen is popped without animation and replaced by the join screen,
    // without a package ID.
    if (butTag_ == 10 || butTag_ == 11) {
        auto join = makeJoinScreen(false);
        butTag_ = 0;
        if (!nav) return;
        nav->popViewControllerIfOnStack(this, false);
        if (join) nav->pushViewController(join, true);
        return;
    }
    if (nav) nav->popViewControllerIfOnStack(this, true);
}

void JDownloadDetailVC::backBtnPressed() {
    auto nav = navigationController();
    // Unlike backBtn, this pushes the join screen on top of this screen without popping it first.
    if (butTag_ == 10 || butTag_ == 11) {
        auto join = makeJoinScreen(false);
        butTag_ = 0;
        if (nav && join) nav->pushViewController(join, true);
        return;
    }
    if (nav) nav->popViewControllerIfOnStack(this, true);
}
