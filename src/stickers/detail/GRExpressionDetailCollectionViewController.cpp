/*
 * Shows one sticker package: a header with banner, texts, a strip and a state button above a grid
 * of round sticker thumbnails. viewDidLoad requests the package, and takeDetailReply stores its
 * category and fills expListArray. fillHeader runs on every header dequeue and picks the button
 * title and action from actNumber and the flags isExpPackDownloaded and
 * shouldLoadDownloadProgress. "Download all" goes through downExpressions and downloadImageArray,
 * which save files and rows and update the strip's progress. Tapping a sticker uses the stored
 * file, or first downloads that one sticker; then useSticker posts it as a notification and closes
 * the screen.
 */
#include "stickers/detail/GRExpressionDetailCollectionViewController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "model/AppState.h"
#include "model/GRDataParser.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/gfx/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/HttpHandler.h"
#include "service/ZPApiForDownloadExpUtil.h"
#include "stickers/detail/GRExpDetailCollectionReusableView.h"
#include "stickers/picker/StickerTip.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "kit/TimedTextHUD.h"

namespace {

// One coral shade is shared by the state button, the strip labels and the status line in the
// check-in states.
const gfx::Color kDetailCoral = gfx::Color::fromRGB255(247, 114, 110);

std::shared_ptr<ui::CollectionViewFlowLayout> detailLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(8);
    layout->setSectionInset({8, 8, 8, 8});
    return layout;
}

// Every action the state button had before goes with its old title.
void removeButtonAction(ui::Button& button) { button.removeAllTargets(); }

// A gradient bar of the strip, as the check-in and the download show it.
// The bar sits 5 points after its label, so a long count never runs under it.
std::shared_ptr<ext::GradientProgressView> detailProgressBar(double labelWidth, double stripHeight, double screenWidth) {
    // The bar is centred in the strip: for a 24-point strip, y = (24 - 5.62) / 2 = 9.19. Its width
    // is 0.4 of the screen width, the same share the header reserves for it.
    auto bar = std::make_shared<ext::GradientProgressView>(
        gfx::Rect{labelWidth + 5, (stripHeight - 5.62) / 2, 0.4 * screenWidth, 5.62});
    bar->setColors(gfx::Color::fromRGB255(135, 169, 255), gfx::Color::fromRGB255(71, 255, 175));
    bar->setBorderWidth(0);
    bar->setEmptyAlpha(0.85);
    // A radius of half the 5.62-point height rounds both ends fully.
    Helper::setLayerCornerRadius(bar.get(), 2.81);
    return bar;
}

std::shared_ptr<ui::Label> detailStripLabel(double width, double stripHeight) {
    // The 14-point label is centred vertically: (24 - 14) / 2 = 5 in a 24-point strip.
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, (stripHeight - 14) / 2, width, 14});
    label->setTextColor(kDetailCoral);
    label->setFont(gfx::Font::system(14));
    return label;
}

// A progress label as wide as its design (116 or 145 pt), or as its widest text when that
// is longer (counts of three digits), so the count always shows whole before the bar.
std::shared_ptr<ui::Label> detailProgressLabel(double designWidth, const std::string& widest, double stripHeight) {
    auto label = detailStripLabel(designWidth, stripHeight);
    label->setText(widest);
    // The widest text is measured with an unconstrained size and rounded up. The text is cleared
    // afterwards, so the caller sets the real text itself.
    const double needed = std::ceil(label->sizeThatFits({0, 0}).width);
    label->setText("");
    if (needed > designWidth) label->setFrame({0, (stripHeight - 14) / 2, needed, 14});
    return label;
}

// An empty list counts as saved; a null item or any missing file counts as not saved.
bool everyItemSaved(const ZPApiForDownloadExpUtil::Stickers& items) {
    for (const auto& item : items) {
        if (!item || !StickerTip::isSavedPath(item->exp_local_path) || !StickerTip::isSavedPath(item->exp_local_path_t)) {
            return false;
        }
    }
    return true;
}

}  // namespace

GRExpressionDetailCollectionViewController::GRExpressionDetailCollectionViewController()
    : ui::CollectionViewController(detailLayout()) {}

std::shared_ptr<GRExpressionDetailCollectionViewController> GRExpressionDetailCollectionViewController::self() {
    // Weak bindings and keep-alive captures across this screen depend on it, so the screen must
    // already be held by a shared_ptr when this is called.
    return std::static_pointer_cast<GRExpressionDetailCollectionViewController>(shared_from_this());
}

std::shared_ptr<ExpressionDataBaseHelper> GRExpressionDetailCollectionViewController::expDBHelper() {
    // The helper is created lazily on first use, and that creation also sets up its table.
    if (!expDBHelper_) expDBHelper_ = ExpressionDataBaseHelper::initWithCreateTable();
    return expDBHelper_;
}

bool GRExpressionDetailCollectionViewController::setValueForKey(const std::string& key, const std::any& value) {
    // Returns whether anyValue accepted the value; an unknown key reports false.
    if (key == "expPackID") return ui::anyValue(value, expPackID);
    if (key == "fromFlag") return ui::anyValue(value, fromFlag);
    return false;
}

double GRExpressionDetailCollectionViewController::screenWidth() const {
    // Before the view is loaded the width is 0, so header sizes computed then use a negative
    // banner height: heightFor(0, false) is 154 - 140/31, about 149.5.
    return isViewLoaded() ? const_cast<GRExpressionDetailCollectionViewController*>(this)->view()->bounds().size.width
                          : 0;
}

void GRExpressionDetailCollectionViewController::viewDidLoad() {
    if (auto nav = navigationController()) {
        auto& bar = *nav->navigationBar();
        bar.setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
        bar.setTintColor(gfx::Color::white());
        bar.setTitleTextAttributes({gfx::Color::white(), std::nullopt});
        // The screen below gives this one a back button without a title.
        if (auto top = nav->topViewController(); top && top.get() != this) {
            top->navigationItem().setBackBarButtonItem(
                std::make_shared<ui::BarButtonItem>(" ", ui::BarButtonItemStyle::Plain, nullptr));
        }
    }
    view()->setBackgroundColor(gfx::Color::white());
    collectionView()->setBackgroundColor(gfx::Color::white());
    collectionView()->registerClass<ui::CollectionViewCell>(kCellIdentifier);
    collectionView()->registerClassForSupplementaryView<GRExpDetailCollectionReusableView>(
        ui::CollectionElementKindSectionHeader, kHeaderIdentifier);
    // These flags and the list are reset on every load, so the punch progress can be drawn once
    // more for this view.
    shouldLoadPunchProgress = true;
    isFirst = true;
    expListArray.clear();

    bigButton_ = std::make_shared<ui::Button>();
    bigButton_->setBackgroundColor(kDetailCoral);
    bigButton_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    bigButton_->titleLabel()->setFont(gfx::Font::system(14));
    descLabel_ = std::make_shared<ui::Label>();
    descLabel_->setFont(gfx::Font::system(12));
    descLabel_->setTextColor(gfx::Color::lightGray());
    descLabel_->setTextAlignment(gfx::TextAlignment::Center);
    descLabel_->setText("下载全部贴纸，永久使用免流量哦！");

    // Both callbacks are weakly bound, so a screen that has been released gets neither the page
    // nor the failure hint.
    HttpHandler::getExpressionDetailWithExpPackageID<GRDataParser::DetailPage>(
        expPackID, &GRDataParser::detailPageOfReply,
        base::weakly(self(), [](GRExpressionDetailCollectionViewController& screen, GRDataParser::DetailPage page) {
            screen.takeDetailReply(std::move(page));
        }),
        base::weakly(self(), [](GRExpressionDetailCollectionViewController& screen, const std::optional<base::Error>&) {
            base::Log::line("表情包详情请求失败");
            // The failure hint waits 1.5 seconds, which matches the time the first-appearance
            // spinner stays up.
            base::RunLoop::main().after(1.5, base::weakly(screen.self(), [](GRExpressionDetailCollectionViewController& s) {
                                            s.showHint(kNetworkFailure, 1.5);
                                        }));
        }));
}

void GRExpressionDetailCollectionViewController::takeDetailReply(GRDataParser::DetailPage page) {
    // Without details, the title and stored category stay as they were, but the stickers are still
    // processed.
    if (auto details = page.details) {
        expDetails = details;
        ExpCatInfo info;
        info.exp_cat_id = details->expPackID;
        info.exp_kind_id = details->kindID;
        info.exp_cat_name = details->expPackName;
        info.exp_cat_desc = details->descriptionString;
        info.exp_cat_icon_path = details->bannerPath;
        expCatInfo_ = info;
        expDBHelper()->addSingleExpCat(info);
        setTitle(details->expPackName.value_or(""));
    }
    if (!page.stickers) return;
    // Stored rows are looked up by the expPackID this screen was given, not by the ID in the
    // reply.
    const auto stored = expDBHelper()->queryAllExpItemsByCatId(expPackID);
    std::vector<std::shared_ptr<ExpressionDetailListItem>> items = std::move(*page.stickers);
    // The package counts as stored only when every listed sticker has a row with a saved file.
    bool all = !items.empty();
    for (const auto& item : items) {
        bool found = false;
        for (const auto& row : stored) {
            if (row && row->exp_id == item->expID && StickerTip::isSavedPath(row->exp_local_path)) {
                found = true;
                break;
            }
        }
        all = all && found;
    }
    // Items are appended; viewDidLoad emptied the list before the request.
    for (auto& item : items) expListArray.push_back(std::move(item));
    isExpPackDownloaded = all;
    collectionView()->reloadData();
    // The one-time tip is scheduled only when there is at least one sticker to point at.
    if (!expListArray.empty()) showMaskAfterDelay();
}

void GRExpressionDetailCollectionViewController::viewWillAppear(bool animated) {
    ui::CollectionViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    // The spinner shows only on the first appearance and hides after 1.5 seconds, whatever state
    // the request is in.
    if (!isFirst) return;
    isFirst = false;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setMode(ui::ProgressHUDMode::Indeterminate);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.5);
}

gfx::Size GRExpressionDetailCollectionViewController::getHeadViewSize() const {
    const double w = screenWidth();
    const int64_t kind = expDetails ? expDetails->actNumber : 0;
    // The tall header is used for check-in kinds 1 and 2, and for kind 0 while a download strip is
    // waiting to be added. Kind 3 always uses the short header.
    const bool strip = kind == 1 || kind == 2 || (kind == 0 && shouldLoadDownloadProgress);
    return {w, GRExpDetailCollectionReusableView::heightFor(w, strip)};
}

long GRExpressionDetailCollectionViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(expListArray.size());
}

gfx::Size GRExpressionDetailCollectionViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                            ui::CollectionViewLayout&,
                                                                            const ui::IndexPath&) {
    return {itemSide(), itemSide()};
}

gfx::Size GRExpressionDetailCollectionViewController::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                     ui::CollectionViewLayout&, long) {
    return getHeadViewSize();
}

std::shared_ptr<ui::CollectionViewCell> GRExpressionDetailCollectionViewController::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
    const double s = itemSide();
    // The thumbnail is found by tag. A new cell gets its white circle and inset image view once,
    // and a reused cell keeps them.
    auto imageView = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kThumbnailTag));
    if (!imageView) {
        auto circle = std::make_shared<ui::View>(gfx::Rect{0, 0, s, s});
        circle->setBackgroundColor(gfx::Color::white());
        Helper::setLayerCornerRadius(circle.get(), s / 2);
        circle->layer()->setBorderColor(gfx::Color::lightGray());
        circle->layer()->setBorderWidth(0.5);
        cell->contentView()->addSubview(circle);
        imageView = std::make_shared<ui::ImageView>(gfx::Rect{0.05 * s, 0.05 * s, 0.9 * s, 0.9 * s});
        imageView->setTag(kThumbnailTag);
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        cell->contentView()->addSubview(imageView);
    }
    const auto i = static_cast<size_t>(indexPath.item());
    // An index beyond the list gives a null item, which loads an empty URL and shows the
    // placeholder image.
    const auto& item = i < expListArray.size() ? expListArray[i] : nullptr;
    ui::setImageWithURL(*imageView, item ? item->expPathString.value_or("") : "", gfx::Image::named("gr_void"));
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> GRExpressionDetailCollectionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<GRExpDetailCollectionReusableView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    // The header is refilled on every dequeue, so state changes show after a reload.
    if (header) fillHeader(*header);
    return header;
}

void GRExpressionDetailCollectionViewController::setButton(const char* title,
                                                           void (GRExpressionDetailCollectionViewController::*action)()) {
    // Old targets are removed first so a tap runs only the action that goes with the current
    // title. The screen is bound weakly and the action is called through a member pointer.
    removeButtonAction(*bigButton_);
    bigButton_->setTitle(std::string(title), ui::ControlStateNormal);
    bigButton_->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(self(), [action](GRExpressionDetailCollectionViewController& screen, ui::Control&) {
                              (screen.*action)();
                          }));
}

void GRExpressionDetailCollectionViewController::fillHeader(GRExpDetailCollectionReusableView& header) {
    const double W = screenWidth();
    // The header is resized to the screen width and the computed height, then laid out, so the
    // strip and button-area frames read below are current.
    header.setFrame({header.frame().origin.x, header.frame().origin.y, W, getHeadViewSize().height});
    header.layoutIfNeeded();
    Helper::setLayerCornerRadius(bigButton_.get(), 3);
    auto& area = *header.buttonFrame();
    // The shared button and hint label are moved into this header's area whenever they sit
    // elsewhere, so a different header instance takes them over.
    if (bigButton_->superview().get() != &area) {
        area.addSubview(bigButton_);
        area.addSubview(descLabel_);
    }
    const double h = area.frame().size.height;
    // The button is 138 by 26 and centred horizontally; subtracting 30 leaves room for the hint
    // below it. In a 58-point area, y = (58 - 56) / 2 = 1, and the hint sits 10 points under the
    // button.
    bigButton_->setFrame({(W - 138) / 2, (h - 26 - 30) / 2, 138, 26});
    const gfx::Rect b = bigButton_->frame();
    descLabel_->setFrame({b.midX() - 100, b.maxY() + 20 - 10, 200, 20});

    // With no stickers, the method returns before the texts and the button's title and action are
    // set.
    if (expListArray.empty()) return;
    auto& banner = *header.bigImageView();
    if (expDetails) {
        ui::setImageWithURL(banner, expDetails->bannerPath.value_or(""));
        Helper::setLayerCornerRadius(&banner, 5);
        header.title()->setText(expDetails->expPackName.value_or(""));
        header.status()->setText(expDetails->tipString.value_or(""));
        header.descLabel()->setText(expDetails->descriptionString.value_or(""));
    }
    auto& strip = *header.headerBlankView();
    const double stripHeight = strip.frame().size.height;
    const int64_t kind = expDetails ? expDetails->actNumber : 0;
    // actNumber picks the state: 1 asks the user to join the check-in, 2 shows check-in progress,
    // 0 and 3 are download states, and any other value changes nothing.
    switch (kind) {
        case 1: {
            header.status()->setTextColor(kDetailCoral);
            if (!joinLabel_) {
                joinLabel_ = detailStripLabel(strip.frame().size.width, stripHeight);
                joinLabel_->setFont(gfx::Font::system(12));
                joinLabel_->setTextAlignment(gfx::TextAlignment::Center);
                joinLabel_->setText("你尚未参加打卡活动，快来参与吧");
            }
            // The join label is created once and added only if it is not already in this strip.
            if (joinLabel_->superview().get() != &strip) strip.addSubview(joinLabel_);
            setButton("这就去打卡", &GRExpressionDetailCollectionViewController::goPunch);
            break;
        }
        case 2: {
            header.status()->setTextColor(kDetailCoral);
            const int32_t done = expDetails->userRemainDays;
            const int32_t days = expDetails->days;
            // The progress is drawn once per load and only when both counts are positive, which
            // also keeps days from being zero. For example, 3 of 7 shows "3/7" and animates the
            // bar to 0.43 over one second.
            if (shouldLoadPunchProgress && done >= 1 && days >= 1) {
                shouldLoadPunchProgress = false;
                const std::string text = "当前打卡进度:" + std::to_string(done) + "/" + std::to_string(days);
                progressLabel_ = detailProgressLabel(116, text, stripHeight);
                progressLabel_->setText(text);
                progressView_ = detailProgressBar(progressLabel_->frame().size.width, stripHeight, W);
                progressView_->setAnimationDuration(1.0);
                progressView_->setProgress(static_cast<double>(done) / days, true);
                strip.addSubview(progressLabel_);
                strip.addSubview(progressView_);
            }
            setButton("这就去打卡", &GRExpressionDetailCollectionViewController::goPunch);
            break;
        }
        case 0:
        case 3: {
            header.status()->setTextColor(gfx::Color::lightGray());
            // A downloaded package wins, then a pending download strip, and otherwise the button
            // offers the full download.
            if (isExpPackDownloaded) {
                setButton("已下载", &GRExpressionDetailCollectionViewController::showAlreadyDownloadedHint);
            } else if (shouldLoadDownloadProgress) {
                if (!progressLabel_) {
                    const std::string total = std::to_string(expListArray.size());
                    // The label is sized for its longest text, total over total; for 12 stickers
                    // that is "12/12". The download callback writes the live counts into it later.
                    progressLabel_ = detailProgressLabel(145, "当前下载进度：" + total + "/" + total, stripHeight);
                    progressView_ = detailProgressBar(progressLabel_->frame().size.width, stripHeight, W);
                }
                strip.addSubview(progressLabel_);
                strip.addSubview(progressView_);
                // Clearing the flag stops later fills from adding the strip again, and the button
                // now only shows a hint.
                shouldLoadDownloadProgress = false;
                setButton("下载中", &GRExpressionDetailCollectionViewController::showDownloadingHint);
            } else {
                setButton("全部下载", &GRExpressionDetailCollectionViewController::downExpressions);
            }
            break;
        }
        default:
            break;
    }
}

void GRExpressionDetailCollectionViewController::showHint(const std::string& text, double seconds) {
    TimedTextHUD::show(view().get(), text, seconds, 14);
}

void GRExpressionDetailCollectionViewController::showDownloadingHint() { showHint("正在下载表情", 1.0); }

void GRExpressionDetailCollectionViewController::showAlreadyDownloadedHint() { showHint("请点击贴纸进行创作", 1.0); }

void GRExpressionDetailCollectionViewController::pushLogin() {
    // The login screen comes from the registry; without it or a navigation controller nothing
    // happens.
    auto login = ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC");
    auto nav = navigationController();
    if (!login || !nav) return;
    login->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(login, true);
}

void GRExpressionDetailCollectionViewController::downExpressions() {
    // The reply only says the service is there: nothing of it is read.
    HttpHandler::getExpressionDetailWithExpPackageID<bool>(
        expPackID, [](const nlohmann::json*) { return true; },
        base::weakly(self(), [](GRExpressionDetailCollectionViewController& screen, bool) {
            // A signed-out user is sent to log in and nothing is downloaded.
            if (!ZpUser::currentZpUser()) {
                screen.pushLogin();
                return;
            }
            // The flag must be set before the section reloads, because getHeadViewSize and
            // fillHeader read it to grow the header and add the strip.
            screen.shouldLoadDownloadProgress = true;
            screen.downloadImageArray();
            screen.collectionView()->reloadSections({0});
        }),
        base::weakly(self(), [](GRExpressionDetailCollectionViewController& screen, const std::optional<base::Error>&) {
            // Clearing the flag keeps the header short and the button on its download action.
            screen.shouldLoadDownloadProgress = false;
            screen.showHint(kNetworkFailure, 1.0);
        }));
}

void GRExpressionDetailCollectionViewController::downloadImageArray() {
    // An empty list starts nothing, so the progress callback never runs.
    if (expListArray.empty()) return;
    ZPApiForDownloadExpUtil::Stickers items;
    for (const auto& listed : expListArray) {
        // Each listed sticker becomes a record with the HD picture as exp_path and the thumbnail
        // as exp_path_t.
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = listed->expID;
        item->exp_cat_id = expPackID;
        item->exp_path = listed->expPathHD;
        item->exp_path_t = listed->expPathString;
        items.push_back(std::move(item));
    }
    // The screen stays alive until the download has been stored, even when the user has left.
    auto keep = self();
    ZPApiForDownloadExpUtil::downloadExpImage(
        items,
        [keep, items](size_t done, size_t total) {
            auto& screen = *keep;
            if (screen.progressLabel_) {
                screen.progressLabel_->setText("当前下载进度：" + std::to_string(done) + "/" + std::to_string(total));
            }
            if (screen.progressView_ && total > 0) {
                screen.progressView_->setProgress(static_cast<double>(done) / static_cast<double>(total), true);
            }
            if (total == 0 || done / total != 1) return;
            // Only a package whose every picture was saved counts as downloaded.
            if (everyItemSaved(items)) {
                screen.isExpPackDownloaded = true;
                screen.setButton("已下载", &GRExpressionDetailCollectionViewController::showAlreadyDownloadedHint);
            } else {
                screen.setButton("全部下载", &GRExpressionDetailCollectionViewController::downExpressions);
            }
        },
        [keep](const ZPApiForDownloadExpUtil::Stickers& done) {
            auto& screen = *keep;
            ZPApiForDownloadExpUtil::Stickers saved;
            for (const auto& item : done) {
                if (item && StickerTip::isSavedPath(item->exp_local_path) && StickerTip::isSavedPath(item->exp_local_path_t)) {
                    saved.push_back(item);
                }
            }
            if (!saved.empty()) screen.expDBHelper()->addEntireExpCatAndItems(std::nullopt, saved);
            if (saved.size() != done.size()) {
                screen.showHint(kNetworkFailure, 1.0);
                return;
            }
            if (screen.expDetails) {
                auto& app = AppState::shared();
                // The package's kind and ID are recorded in the shared app state once every item
                // was saved.
                app.downloadedExpKindId = screen.expDetails->kindID;
                app.downloadedExpCatId = screen.expDetails->expPackID;
            }
            // The hint comes 0.3 seconds later and is weakly bound, unlike the kept-alive screen
            // above.
            base::RunLoop::main().after(0.3, base::weakly(screen.self(), [](GRExpressionDetailCollectionViewController& s) {
                                            s.showAlreadyDownloadedHint();
                                        }));
        });
}

void GRExpressionDetailCollectionViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                         const ui::IndexPath& indexPath) {
    const auto i = static_cast<size_t>(indexPath.item());
    // An index outside the list or a null entry is ignored.
    if (i >= expListArray.size() || !expListArray[i]) return;
    const auto listed = expListArray[i];
    auto stored = expDBHelper()->queryExpItemByCatId(expPackID, listed->expID);
    // A stored sticker is used directly only if its HD path matches the current listing and its
    // file is saved. Otherwise the sticker is downloaded again behind a spinner.
    if (stored && stored->exp_path == listed->expPathHD && StickerTip::isSavedPath(stored->exp_local_path)) {
        useSticker(stored);
        return;
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setMode(ui::ProgressHUDMode::Indeterminate);
    hud->setRemoveFromSuperViewOnHide(true);
    // Only a weak reference is kept, so the spinner can be hidden later if it still exists.
    hud_ = hud;
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_id = listed->expID;
    item->exp_cat_id = expPackID;
    item->exp_path = listed->expPathHD;
    item->exp_path_t = listed->expPathString;
    auto keep = self();
    // A single-item download passes no progress callback.
    ZPApiForDownloadExpUtil::downloadExpImage({item}, nullptr, [keep](const ZPApiForDownloadExpUtil::Stickers& done) {
        auto& screen = *keep;
        if (done.empty() || !everyItemSaved(done)) {
            // Nothing is stored for a picture that could not be saved; the user is told.
            if (auto shown = screen.hud_.lock()) shown->hide(true);
            screen.showHint(kNetworkFailure, 1.0);
            return;
        }
        screen.expDBHelper()->addEntireExpCatAndItems(std::nullopt, done);
        // The list holds the one requested sticker, so front() is that sticker.
        screen.useSticker(done.front());
    });
}

void GRExpressionDetailCollectionViewController::useSticker(const std::shared_ptr<ExpItemsInfo>& stored) {
    ExpHistoryInfo use;
    use.exp_cat_id = stored->exp_cat_id;
    use.exp_id = stored->exp_id;
    // The use is recorded in the history before the picture is loaded.
    expDBHelper()->addExpUsedHistory(use);
    // The stored file is decoded on a worker; the screen stays until its picture is posted.
    StickerTip::loadStoredPicture(stored->exp_local_path, [keep = self()](const gfx::Image& picture) {
        auto& screen = *keep;
        std::any attachment;
        // An empty picture leaves the attachment empty, but the notification is still posted.
        if (picture) attachment = picture;
        base::NotificationCenter::defaultCenter().post(kStickerNotification, nullptr, nlohmann::json::object(),
                                                       std::move(attachment));
        if (screen.presentingViewController()) {
            screen.dismissViewControllerAnimated(true);
        } else if (auto shown = screen.hud_.lock()) {
            // Not in a presented stack: there is nothing to close, so the spinner goes now.
            shown->hide(true);
        }
    });
}

void GRExpressionDetailCollectionViewController::goPunch() {
    auto nav = navigationController();
    // With fromFlag 1 this screen only pops back; otherwise the theme screen is pushed with
    // fromFlag 1.
    if (fromFlag == 1) {
        if (nav) nav->popViewControllerAnimated(true);
        return;
    }
    // A positive themeId is required, along with the details and a navigation controller.
    if (!expDetails || expDetails->themeId <= 0 || !nav) return;
    auto theme = ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC");
    if (!theme) return;
    ui::setValueForKey(theme.get(), "theme_id", int64_t{expDetails->themeId});
    ui::setValueForKey(theme.get(), "fromFlag", int64_t{1});
    theme->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(theme, true);
}

// A signed-out user is sent to log in first. The container must exist in the registry; the
// navigation controller is reused, or made with a hidden bar, and holds only the container.
void GRExpressionDetailCollectionViewController::showCamera() {
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    auto& registry = ui::ScreenRegistry::shared();
    auto container = registry.lastTopLevelObject<ui::ViewController>("CameraContainerVC");
    if (!container) return;
    auto nav = registry.lastTopLevelObject<ui::NavigationController>("CameraNavigationC");
    if (!nav) {
        nav = std::make_shared<ui::NavigationController>();
        nav->setNavigationBarHidden(true);
    }
    nav->setViewControllers({container});
    presentViewController(nav, true);
}

void GRExpressionDetailCollectionViewController::showMaskAfterDelay() {
    // The tip is shown at most once, as StickerTip decides for this key, half a second after the
    // stickers arrive.
    if (!StickerTip::shouldShowOnce(kTipEntry)) return;
    base::RunLoop::main().after(0.5, base::weakly(self(), [](GRExpressionDetailCollectionViewController& screen) {
                                    screen.showMask();
                                }));
}

void GRExpressionDetailCollectionViewController::showMask() {
    auto tabs = tabBarController();
    if (!tabs || expListArray.empty()) return;
    const double W = screenWidth();
    const double s = itemSide();
    // The overlay lies on the tab bar controller's view, so the circle's y adds the header height,
    // 64 points and the 8-point section inset, placing it over the first cell.
    const double y0 = getHeadViewSize().height + 64 + 8;
    auto host = tabs->view();
    auto overlay = std::make_shared<ui::View>(host->bounds());
    // A tap anywhere on the dimmed overlay removes it through StickerTip.
    overlay->setBackgroundColor(gfx::Color(0, 0, 0, 0.62f));
    overlay->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [](ui::GestureRecognizer& recognizer) { StickerTip::removeTappedView(recognizer); }));
    auto circle = std::make_shared<ui::View>(gfx::Rect{8, y0, s, s});
    circle->setBackgroundColor(gfx::Color::white());
    Helper::setLayerCornerRadius(circle.get(), s / 2);
    circle->layer()->setBorderColor(gfx::Color::lightGray());
    circle->layer()->setBorderWidth(0.5);
    overlay->addSubview(circle);
    auto thumbnail = std::make_shared<ui::ImageView>(gfx::Rect{0.05 * s, 0.05 * s, 0.9 * s, 0.9 * s});
    thumbnail->setContentMode(ui::ContentMode::ScaleAspectFit);
    ui::setImageWithURL(*thumbnail, expListArray.front()->expPathString.value_or(""));
    circle->addSubview(thumbnail);
    // The title image keeps a 55:33 aspect at half the screen width: at W = 320, t = 96. Its
    // bottom edge sits 10 points below the circle's top, to the circle's right.
    const double t = (W / 2) * 33 / 55;
    auto title = std::make_shared<ui::ImageView>(gfx::Image::named("mask_title_for_exp_detail.png"));
    title->setFrame({s + 8, y0 - t + 10, W / 2, t});
    overlay->addSubview(title);
    host->addSubview(overlay);
    // The overlay is kept in mask_ after it has been added to the tab bar view.
    mask_ = overlay;
}
