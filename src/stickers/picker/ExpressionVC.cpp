/*
 * Runs the sticker picker screen: a left list of section names, a horizontal pager holding one
 * ExpDetailVC page per sticker kind, a bottom bar of kinds, and close and shop buttons.
 * viewDidLoad puts the history kind first and fetches the user's kinds, and when that call ends,
 * in success or failure, setContentOfExpression builds the pages. The controller is the delegate
 * of the pages, the left list, the pager and the bottom bar, and it routes scroll and selection
 * events between them so the left list follows the current page. Shared AppState fields carry a
 * just-downloaded kind and category to jump to, and the left row to restore when the picker shows
 * again.
 */
#include "stickers/picker/ExpressionVC.h"

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/ZpApiUtil.h"
#include "stickers/picker/PickerColors.h"
#include "stickers/picker/StickerTip.h"

// Works only while the controller is owned by a shared_ptr, because every weakly-bound callback
// and delegate setter below goes through it.
std::shared_ptr<ExpressionVC> ExpressionVC::self() {
    return std::static_pointer_cast<ExpressionVC>(shared_from_this());
}

// Every read of the kinds list goes through here, so the made flag is set on first use.
std::vector<std::shared_ptr<ExpressionKind>>& ExpressionVC::expPageArray() {
    expPageArrayMade_ = true;
    return expPageArray_;
}

void ExpressionVC::viewDidLoad() {
    expVCList_.clear();
    // Layout works in fractions of the view width: with W = 375 the left column is 75 wide and the
    // close button is 75 by 46.875.
    const double W = view()->bounds().size.width;
    const double H = view()->bounds().size.height;
    view()->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("BG.png")));

    auto closeIcon = std::make_shared<ui::ImageView>(gfx::Image::named("close_exp.png"));
    closeIcon->setFrame({10, 25, W / 18, W / 18});
    view()->addSubview(closeIcon);
    auto closeButton = std::make_shared<ui::Button>(gfx::Rect{0, 20, W / 5, W / 8});
    closeButton->setBackgroundColor(gfx::Color::clear());
    closeButton->addTarget(ui::ControlEventTouchUpInside,
                           base::weakly(self(), [](ExpressionVC& picker, ui::Control&) { picker.close(); }), "close");
    view()->addSubview(closeButton);

    auto shopPanel = std::make_shared<ui::View>(gfx::Rect{0, H - 49, W / 5, 49});
    shopPanel->setBackgroundColor(PickerColors::darkPanel());
    view()->addSubview(shopPanel);
    auto shopIcon = std::make_shared<ui::ImageView>(gfx::Image::named("market_exp.png"));
    shopIcon->setFrame({15, H - 39, 30, 30});
    view()->addSubview(shopIcon);
    auto shopButton = std::make_shared<ui::Button>(gfx::Rect{0, H - 49, W / 5, 49});
    shopButton->setBackgroundColor(gfx::Color(0.24f, 0.17f, 0.17f, 0.0f));
    shopButton->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(self(), [](ExpressionVC& picker, ui::Control&) { picker.openShop(); }),
                          "openShop");
    view()->addSubview(shopButton);

    // The left list fills the column between the close button and the 49-high shop panel; with W =
    // 375 and H = 667 it starts at y 66.875 and is 551.125 high.
    leftTableView_ = LeftTableView::initWithFrame({0, W / 8 + 20, W / 5, H - 49 - 20 - W / 8});
    leftTableView_->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("LeftView.png")));
    leftTableView_->setShowsVerticalScrollIndicator(false);
    leftTableView_->setLeftDelegate(std::weak_ptr<LeftTableViewDelegate>(self()));
    view()->addSubview(leftTableView_);
    // The pager spans the rest of the width down to the bottom edge, so the bottom bar, added
    // later above it, covers its last 49 points.
    pagerFrame_ = {W / 5, 20, W - W / 5, H - 20};
    appDelegate_ = &AppState::shared();

    // The history kind stays at index 0 and fetched kinds are appended after it, so page index i
    // always matches kinds[i].
    auto& kinds = expPageArray();
    kinds.clear();
    auto history = std::make_shared<ExpressionKind>();
    history->kind_id = kHistoryKindId;
    history->kind_name = "历史";
    history->path = "";
    history->path_r = "";
    kinds.push_back(history);
    ZpApiUtil::getMyExpressionClassSuccess(
        base::weakly(self(),
                     [](ExpressionVC& picker, std::vector<std::shared_ptr<ExpressionKind>> found) {
                         for (auto& kind : found) {
                             // Null entries from the response are dropped so that indexes stay in
                             // step with the pages built later.
                             if (kind) picker.expPageArray().push_back(std::move(kind));
                         }
                         picker.setContentOfExpression();
                         picker.bottomVC_->reloadData(picker.expPageArray());
                     }),
        base::weakly(self(), [](ExpressionVC& picker, const std::optional<base::Error>&) {
            base::Log::line("我的表情分类解析失败");
            picker.setContentOfExpression();
            picker.bottomVC_->reloadData(picker.expPageArray());
        }));

    bottomVC_ = BottomVC::initWithFrame({W / 5, H - 49, W - W / 5, 49});
    addChildViewController(bottomVC_);
    bottomVC_->setBottomDelegate(std::weak_ptr<BottomVCDelegate>(self()));
    shouldPoint_ = true;
}

// Builds one page per kind, each placed one page width to the right of the one before. expVCList_
// is only cleared in viewDidLoad, so this must run once per load.
void ExpressionVC::setContentOfExpression() {
    const double pw = pagerFrame_.size.width;
    const double ph = pagerFrame_.size.height;
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    const auto& kinds = expPageArray();
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto page = ExpDetailVC::initWithFrame({static_cast<double>(i) * pw, 0, pw, ph});
        expVCList_.push_back(page);
        addChildViewController(page);
        page->setDetailDelegate(std::weak_ptr<ExpDetailVCDelegate>(self()));
        page->setPassDelegate(std::weak_ptr<ExpDetailVCProtocol>(self()));
        page->setListDelegate(std::weak_ptr<ExpDetailVCListDelegate>(self()));
        page->setKind_id(kinds[i]->kind_id);
        pages.push_back(page);
    }
    pageExpression_ = CAPageExpression::initWithViewControllers(std::move(pages), pagerFrame_);
    // The bottom bar is made a child here as well, and its view is added after the pager's so that
    // it is drawn above the pager.
    addChildViewController(bottomVC_);
    bottomVC_->setBottomDelegate(std::weak_ptr<BottomVCDelegate>(self()));
    pageExpression_->setBottomVC(bottomVC_);
    pageExpression_->setDelegate(std::weak_ptr<CAPageExpressionDelegate>(self()));
    pageExpression_->setLeftTableView(leftTableView_);
    addChildViewController(pageExpression_);
    view()->addSubview(pageExpression_->view());
    pageExpression_->didMoveToParentViewController(this);
    view()->addSubview(bottomVC_->view());
    bottomVC_->didMoveToParentViewController(this);
}

void ExpressionVC::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    checkTip();
}

void ExpressionVC::viewDidAppear(bool) {
    // A jump to a downloaded sticker needs both ids set. If both are zero, the first appearance
    // selects page 0 now and page 1 after kFirstKindDelay. Any other case, including only one id
    // being set, restores the left row saved by viewDidDisappear.
    auto& app = *appDelegate_;
    if (app.downloadedExpCatId != 0 && app.downloadedExpKindId != 0) {
        pointExpression();
        return;
    }
    if (app.downloadedExpCatId == 0 && app.downloadedExpKindId == 0 && shouldPoint_) {
        didChangeExpDetailContentOffSet(0);
        base::RunLoop::main().after(kFirstKindDelay, base::weakly(self(), [](ExpressionVC& picker) {
                                        picker.didChangeExpDetailContentOffSet(1);
                                    }));
        shouldPoint_ = false;
        return;
    }
    leftTableView_->cellSelected(static_cast<long>(app.setExpKindId));
    app.setExpKindId = 0;
    shouldPoint_ = false;
}

void ExpressionVC::viewDidDisappear(bool) {
    shouldPoint_ = false;
    // Saves the left list's row so the next viewDidAppear can select it again.
    if (appDelegate_ && leftTableView_) appDelegate_->setExpKindId = static_cast<double>(leftTableView_->nameIndex());
}

void ExpressionVC::didChangeExpDetailContentOffSet(long index) {
    // With only the history page there is nothing to switch to.
    if (expVCList_.size() <= 1) return;
    // A page that does not exist yet (the kinds have not arrived) is not selected.
    if (index < 0 || index >= static_cast<long>(expVCList_.size())) return;
    auto& page = expVCList_[static_cast<size_t>(index)];
    const auto& names = page->passLeftName();
    // When a page has no section names yet, the left list fetches them by kind id. Otherwise it
    // shows the names the page already has.
    if (names.empty()) {
        leftTableView_->getExpressionName(expPageArray()[static_cast<size_t>(index)]->kind_id);
    } else {
        passExpNameList(names);
    }
    const auto& grid = page->mainCollectionView();
    // An unloaded grid, or one scrolled to the top, means the first section is current.
    if (!grid || grid->contentOffset().y == 0) leftTableView_->cellSelected(0);
    if (pageExpression_) pageExpression_->handleMenuItemTap(static_cast<double>(index));
}

void ExpressionVC::didMoveToPage(ui::ViewController&, long index) {
    if (index < 0 || index >= static_cast<long>(expVCList_.size())) return;
    bottomVC_->changeCollectionItemIndex(index);
    auto& page = expVCList_[static_cast<size_t>(index)];
    passExpNameList(page->passLeftName());
    const auto& grid = page->mainCollectionView();
    const double y = grid ? grid->contentOffset().y : 0;
    if (y != 0) {
        // For a scrolled grid, the page works out which section is at this offset and reports it
        // back through didChangeLeftSelect.
        page->leftIndexPoint(y);
    } else {
        leftTableView_->cellSelected(0);
    }
}

void ExpressionVC::didChangeExpScroll(long row) {
    // The current page is found by integer division: with a width of 300 and an x offset of 600 it
    // is page 2. A zero width gives page 0.
    const long width = static_cast<long>(pageWidth());
    const long offset = pageExpression_ ? static_cast<long>(pageExpression_->controllerScrollView()->contentOffset().x) : 0;
    const long current = width == 0 ? 0 : offset / width;
    // The left list's row is set first, then the current page scrolls its grid to that section.
    leftTableView_->setNameIndex(row);
    if (current >= 0 && current < static_cast<long>(expVCList_.size())) {
        expVCList_[static_cast<size_t>(current)]->didChangeContentOffSet(row);
    }
}

void ExpressionVC::didChangeLeftSelect(long section) {
    leftTableView_->setNameIndex(section);
    leftTableView_->cellSelected(section);
}

void ExpressionVC::passExpNameList(const std::vector<std::shared_ptr<ExpressionNameList>>& names) {
    if (leftTableView_) leftTableView_->reloadData(names);
}

void ExpressionVC::shouldPassExpression(const gfx::Image& image) {
    if (auto delegate = expressionDelegate_.lock()) delegate->shouldGetExpression(image);
    // The picker is dismissed even when no delegate is left to receive the image.
    dismissViewControllerAnimated(true);
}

void ExpressionVC::pointExpression() {
    if (expVCList_.empty()) return;
    auto& app = *appDelegate_;
    // Finds the page whose kind matches the downloaded kind, then scrolls the pager to it, reloads
    // its data and the left names, and keeps the bottom bar in front.
    for (size_t i = 0; i < expVCList_.size(); ++i) {
        auto page = expVCList_[i];
        if (page->kind_id != app.downloadedExpKindId) continue;
        passExpNameList(page->passLeftName());
        // The bottom bar is detached as a child only while this controller is its parent; its view
        // stays in the hierarchy.
        if (bottomVC_->parentViewController().get() == this) {
            bottomVC_->willMoveToParentViewController(nullptr);
            bottomVC_->removeFromParentViewController();
        }
        pageExpression_->controllerScrollView()->setContentOffset({static_cast<double>(i) * pageWidth(), 0});
        didChangeExpDetailContentOffSet(static_cast<long>(i));
        page->getExpressionCat(page->kind_id);
        leftTableView_->getExpressionName(page->kind_id);
        view()->bringSubviewToFront(bottomVC_->view().get());
        ZpApiUtil::getMyExpressionNameList(
            page->kind_id,
            base::weakly(self(),
                         [](ExpressionVC& picker, std::vector<std::shared_ptr<ExpressionNameList>> names) {
                             auto& state = *picker.appDelegate_;
                             long found = -1;
                             for (size_t j = 0; j < names.size(); ++j) {
                                 // The section whose category id matches the downloaded category
                                 // is looked for. If none matches, the ids are left set, so the
                                 // next viewDidAppear tries again.
                                 if (names[j] && names[j]->exp_cat_id == state.downloadedExpCatId) {
                                     found = static_cast<long>(j);
                                     break;
                                 }
                             }
                             if (found < 0) return;
                             picker.didChangeLeftSelect(found);
                             // The row is selected at once, and after kPointScrollDelay the grid
                             // is scrolled to it and it is selected again, once the page has had
                             // time to load its sections.
                             base::RunLoop::main().after(kPointScrollDelay,
                                                         base::weakly(picker.self(), [found](ExpressionVC& later) {
                                                             later.didChangeExpScroll(found);
                                                             later.didChangeLeftSelect(found);
                                                         }));
                             // The ids are cleared only after a match, so the jump happens once
                             // per download.
                             state.downloadedExpCatId = 0;
                             state.downloadedExpKindId = 0;
                         }),
            [](const std::optional<base::Error>&) { base::Log::line("表情包名字解析失败~~"); });
        shouldPoint_ = false;
        return;
    }
    // No page has the downloaded kind, so a close notification is posted instead. An empty page
    // list returns earlier without posting it.
    base::NotificationCenter::defaultCenter().post(kCloseNotification, this, nlohmann::json{{"open", "close"}});
}

void ExpressionVC::close() { dismissViewControllerAnimated(true); }

void ExpressionVC::openShop() {
    base::Log::line("进入商城");
    // An open tip overlay is removed before leaving, since the shop screen is pushed on top of
    // this view.
    if (auto shown = mask_.lock()) shown->removeFromSuperview();
    auto shop = ui::ScreenRegistry::shared().make("Main", "grExpressionRootViewController");
    auto nav = navigationController();
    if (!shop || !nav) return;
    // The shop screen is told through key-value coding that it was opened from the camera.
    ui::setValueForKey(shop.get(), "isFromCamera", true);
    nav->pushViewController(shop, true);
    nav->setNavigationBarHidden(false);
}

void ExpressionVC::checkTip() {
    // The tip is shown only when StickerTip allows it for kTipEntry, and only after kTipDelay.
    if (!StickerTip::shouldShowOnce(kTipEntry)) return;
    base::RunLoop::main().after(kTipDelay, base::weakly(self(), [](ExpressionVC& picker) { picker.showMask(); }));
}

void ExpressionVC::showMask() {
    const double H = view()->bounds().size.height;
    auto overlay = std::make_shared<ui::View>(view()->bounds());
    overlay->setBackgroundColor(gfx::Color(0, 0, 0, 0.62f));
    // The ring sits around the shop button's corner, which is 49 high, to point at it through the
    // dimmed overlay.
    auto ring = std::make_shared<ui::View>(gfx::Rect{5, H - 47, 47, 47});
    ring->setBackgroundColor(gfx::Color(0.23f, 0.17f, 0.17f, 0.7f));
    Helper::setLayerCornerRadius(ring.get(), 23);
    overlay->addSubview(ring);
    auto picture = std::make_shared<ui::ImageView>(gfx::Image::named("mask.png"));
    picture->setFrame({26, H - 149, 166, 100});
    overlay->addSubview(picture);
    // A tap anywhere takes the overlay away.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
        StickerTip::removeTappedView(recognizer);
    });
    overlay->addGestureRecognizer(tap);
    view()->addSubview(overlay);
    // Held weakly, so openShop can remove the overlay while it is shown without keeping it alive
    // afterwards.
    mask_ = overlay;
    // A second shop icon is added above the overlay, so the icon stays undimmed under the ring.
    auto shopIcon = std::make_shared<ui::ImageView>(gfx::Image::named("market_exp.png"));
    shopIcon->setFrame({15, H - 39, 30, 30});
    view()->addSubview(shopIcon);
}
