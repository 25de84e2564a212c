/*
 * Builds a table of topics, one section per topic, with an optional banner carousel above it in
 * myHeaderView. viewDidLoad installs a pull-down header that starts refreshing at once.
 * headerRefreshing then asks for the banner pictures (only with isNeedHeader) and for the topics;
 * a dispatch group stops the spinner and reloads the table once both replies have been applied.
 * The banner keeps two index-parallel lists, ld_imageArray of picture texts and ld_vidOraArray of
 * records, which the carousel reads through the data-source methods. The two vote buttons post a
 * like or a no-feeling for the centre picture, animate it away and drop it from both lists; voting
 * away the only picture starts a whole new refresh.
 */
#include "home_earlier/first_generation/ZPNewEliteTVC.h"

#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/ZPEliteCells.h"
#include "model/ElitePictureAddress.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "service/ZPNewEliteUtil.h"

namespace {

// Only the tag-title row has a fixed height; the picture and description rows scale with the table
// width.
constexpr double kEliteTitleRowHeight = 25;

double eliteScreenWidth() { return ui::Device::screenSize().width; }

}  // namespace

ZPNewEliteTVC::ZPNewEliteTVC() : ui::TableViewController(ui::TableViewStyle::Plain) {}

ZPNewEliteTVC::~ZPNewEliteTVC() = default;

std::shared_ptr<ZPNewEliteTVC> ZPNewEliteTVC::self() {
    return std::static_pointer_cast<ZPNewEliteTVC>(shared_from_this());
}

// Returns true only for a known key whose value has a usable type. Example: an integer 1 sets
// param to the text "1".
bool ZPNewEliteTVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "param") {
        // The list type as text; a whole number (as --open hands "1") is taken as its digits.
        int64_t number = 0;
        if (ui::anyValue(value, number)) return param = std::to_string(number), true;
        return ui::anyValue(value, param);
    }
    if (key == "isNeedHeader") return ui::anyValue(value, isNeedHeader);
    return false;
}

void ZPNewEliteTVC::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    eliteArr.clear();
    // svModelArr and ld_vidOraArray point at one shared vector, so erasing through ld_vidOraArray
    // changes svModelArr too.
    svModelArr = std::make_shared<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>>();
    ld_vidOraArray = svModelArr;
    ld_imageArray.clear();

    auto table = tableView();
    table->setBackgroundColor(gfx::Color::fromHex(0xEFEFF4));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerClass<ZPEliteTitleTVC>(ZPEliteTitleTVC::kReuseIdentifier);
    table->registerClass<ZPEliteImgTVC>(ZPEliteImgTVC::kReuseIdentifier);
    table->registerClass<ZPEliteDescTVC>(ZPEliteDescTVC::kReuseIdentifier);

    const double W = eliteScreenWidth();
    // The band's height is the square carousel (0.75 W) plus 20 pt for the page dots; with W = 320
    // that is 240 + 20 = 260. Without isNeedHeader the band collapses to 0 pt, but it is still
    // installed as the table header.
    myHeaderView = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 0.75 * W + 20));
    myHeaderView->setClipsToBounds(true);
    if (!isNeedHeader) myHeaderView->setFrame({0, 0, W, 0});
    setupRefresh();
}

void ZPNewEliteTVC::setupRefresh() {
    auto table = tableView();
    // The header calls back through base::weakly with self(), so headerRefreshing runs only while
    // the controller exists.
    auto header = std::make_shared<ui::RefreshHeader>(
        base::weakly(self(), [](ZPNewEliteTVC& vc) { vc.headerRefreshing(); }));
    header->setTitle("下拉刷新", ui::RefreshState::Idle);
    header->setTitle("释放刷新", ui::RefreshState::Pulling);
    header->setTitle("加载中", ui::RefreshState::Refreshing);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->stateLabel()->setFont(gfx::Font::system(14));
    header->setBackgroundColor(gfx::Color::fromHex(0xEFEFF4));
    ui::setRefreshHeader(*table, header);
    // Starting at once runs the first load. voteAnimationEnded calls setupRefresh again to replace
    // the header and reload everything after the only banner picture has been voted away.
    header->beginRefreshing();
}

void ZPNewEliteTVC::headerRefreshing() {
    // Each refresh gets a fresh group. gl_group keeps only a weak handle to it; the pending
    // callbacks are what hold it.
    auto group = base::DispatchGroup::create();
    gl_group = group;
    auto table = tableView();
    // The header band is attached on the first refresh only; later refreshes rebuild its contents
    // in bannerReply.
    if (!table->tableHeaderView()) table->setTableHeaderView(myHeaderView);
    const std::weak_ptr<ZPNewEliteTVC> weak = self();
    // Each request leaves the group once its reply has been applied on the main thread.
    if (isNeedHeader) {
        group->enter();
        // Each request hops to a background queue and straight back to the main run loop before it
        // is sent. The group is left even when the controller is gone, so notify still fires.
        base::DispatchQueue::global()->async([weak, group] {
            base::RunLoop::main().post([weak, group] {
                ZPNewEliteUtil::getScrollImageByApi(
                    "list_singlepic2_to_interest", nullptr, [weak, group](ZPNewEliteUtil::Pictures pictures) {
                        if (auto vc = weak.lock()) vc->bannerReply(std::move(pictures));
                        group->leave();
                    });
            });
        });
    }
    group->enter();
    // The list type is copied now, so the request sends param as it stands at refresh time, as a
    // JSON string.
    const std::string type = param;
    base::DispatchQueue::global()->async([weak, group, type] {
        base::RunLoop::main().post([weak, group, type] {
            ZPNewEliteUtil::getNewEliteByApi("list_singlepic2_theme_with_tag", nlohmann::json(type),
                                             [weak, group](ZPNewEliteUtil::Topics topics) {
                                                 if (auto vc = weak.lock()) {
                                                     if (topics) {
                                                         vc->eliteArr = std::move(*topics);
                                                     } else {
                                                         // A failed topic request keeps the previous topics
                                                         // and shows the failure message. A failed banner
                                                         // request reports separately through bannerReply, so
                                                         // two failures show two messages.
                                                         vc->networkFailed();
                                                     }
                                                 }
                                                 group->leave();
                                             });
        });
    });
    // This runs on the main queue once every entered request has left, giving one spinner stop and
    // one table reload for the whole refresh.
    group->notify(base::DispatchQueue::mainQueue(), [weak] {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto header = ui::refreshHeader(*vc->tableView())) header->endRefreshing();
        vc->tableView()->reloadData();
    });
}

void ZPNewEliteTVC::networkFailed() {
    auto table = tableView();
    // Stops the spinner and reloads with whatever data is held. It then shows a text message that
    // removes itself after kFailureMessageDuration.
    if (auto header = ui::refreshHeader(*table)) header->endRefreshing();
    table->reloadData();
    auto hud = ui::ProgressHUD::showHUDAddedTo(table.get(), true);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText("网络访问失败");
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kFailureMessageDuration);
}

void ZPNewEliteTVC::bannerReply(std::optional<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>> pictures) {
    if (!pictures) {
        networkFailed();
        return;
    }
    // The loop walks a copy of the subview list, because removeFromSuperview changes the live
    // list. This clears the previous carousel, buttons and page control.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(myHeaderView->subviews())) sub->removeFromSuperview();
    // Replaces the shared vector instead of editing it, and points both svModelArr and
    // ld_vidOraArray at the new one.
    svModelArr = std::make_shared<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>>(std::move(*pictures));
    ld_vidOraArray = svModelArr;
    ld_imageArray.clear();
    // A record without url_real gets an empty text, which keeps index i of ld_imageArray on record
    // i of ld_vidOraArray.
    for (const auto& picture : *ld_vidOraArray) ld_imageArray.push_back(picture->url_real.value_or(""));
    ld_currentPage = 0;

    const double W = eliteScreenWidth();
    // The carousel is W wide and 0.75 W high at the top of the band, leaving the 20 pt below it
    // for the dots.
    ld_flowView = std::make_shared<ext::FlowCarouselView>(gfx::Rect(0, 0, W, 0.75 * W));
    ld_flowView->setDataSource(std::static_pointer_cast<ext::FlowCarouselDataSource>(self()));
    ld_flowView->setDelegate(std::static_pointer_cast<ext::FlowCarouselDelegate>(self()));
    ld_flowView->setMinimumPageAlpha(0.55);
    ld_flowView->setMinimumPageScale(0.93);
    ld_flowView->setDefaultImage(gfx::Image::named("placeHolderImage-article"));
    ld_flowView->setCarousel(true);
    myHeaderView->addSubview(ld_flowView);
    ld_flowView->reloadData();
    // Buttons and dots are added after the carousel, and they read the band size and the picture
    // count that were just set.
    addDoubleClickBtn();
    addPageControl();
    // Only a delegate that also implements ZPNewEliteTVCHideCoverView is told to show its cover.
    if (auto cover = std::dynamic_pointer_cast<ZPNewEliteTVCHideCoverView>(myDelegate.lock())) cover->hideCoverView(false);
}

// Example: a screen height of 480 gives 50×37, 568 gives 60×45, and 667 gives 80×67.
gfx::Size ZPNewEliteTVC::voteButtonSize(double H) {
    if (H < 500) return {50, 37};
    if (H > 500 && H < 600) return {60, 45};
    return {80, 67};
}

void ZPNewEliteTVC::addDoubleClickBtn() {
    const double W = eliteScreenWidth();
    const gfx::Size size = voteButtonSize(ui::Device::screenSize().height);
    // The buttons are centred on the band with a 0.3 W gap between them and sit 5 pt above its
    // bottom. With W = 320, a 260 pt band and 60×45 buttons, the left one spans x 52–112 and the
    // right one x 208–268, both at y 210.
    const double m = myHeaderView->bounds().width() / 2;
    const double h = myHeaderView->bounds().height();
    auto make = [&](double x, const char* image, int tag) {
        auto button = std::make_shared<ui::Button>(gfx::Rect(x, h - size.height - 5, size.width, size.height));
        button->setImage(gfx::Image::named(image), ui::ControlStateNormal);
        button->setTag(tag);
        // The tap handler reaches the controller through base::weakly and passes the button's tag,
        // kLikeTag or kNoFeelingTag.
        button->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(self(), [tag](ZPNewEliteTVC& vc, ui::Control&) { vc.clickDisappearViewWithTag(tag); }),
                          "clickDisappearViewWithTag:");
        myHeaderView->addSubview(button);
        return button;
    };
    myLeftBtn = make(m - 0.15 * W - size.width, "recommend", kLikeTag);
    myRightBtn = make(m + 0.15 * W, "unlike1", kNoFeelingTag);
}

void ZPNewEliteTVC::addPageControl() {
    const int n = static_cast<int>(ld_imageArray.size());
    const double h = myHeaderView->bounds().height();
    mySMPageControl = std::make_shared<ui::PageControl>();
    // The control is 10 pt wide per page and centred in the bottom 20 pt of the band. Example: 5
    // pages on a 320 pt band give a 50 pt wide control at x 135.
    mySMPageControl->setFrame({(myHeaderView->bounds().width() - 10.0 * n) / 2, h - 20, 10.0 * n, 20});
    mySMPageControl->setDotSpacing(3);
    mySMPageControl->setDotDiameter(5);
    mySMPageControl->setPageIndicatorTintColor(gfx::Color::lightGray());
    mySMPageControl->setCurrentPageIndicatorTintColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    mySMPageControl->setNumberOfPages(n);
    mySMPageControl->setCurrentPage(0);
    myHeaderView->addSubview(mySMPageControl);
}

// ---- carousel

int ZPNewEliteTVC::numberOfPagesInFlowView(ext::FlowCarouselView&) { return static_cast<int>(ld_imageArray.size()); }

gfx::Size ZPNewEliteTVC::sizeForPageInFlowView(ext::FlowCarouselView&) {
    // Each page is a square 0.75 W on a side, as tall as the carousel itself.
    const double side = 0.75 * eliteScreenWidth();
    return {side, side};
}

std::shared_ptr<ui::View> ZPNewEliteTVC::cellForPageAtIndex(ext::FlowCarouselView&, int index) {
    // A new image view is made for every request, and an index outside ld_imageArray gets an empty
    // view.
    auto page = std::make_shared<ui::ImageView>();
    page->setClipsToBounds(true);
    page->setContentMode(ui::ContentMode::ScaleAspectFill);
    if (index >= 0 && index < static_cast<int>(ld_imageArray.size())) didReloadData(*page, index);
    return page;
}

void ZPNewEliteTVC::didReloadData(ui::View& cell, int index) {
    auto* page = dynamic_cast<ui::ImageView*>(&cell);
    if (!page || index < 0 || index >= static_cast<int>(ld_imageArray.size())) return;
    const gfx::Image placeholder = gfx::Image::named("interesting_vidora_banner_bg.png");
    // When a picture text yields no web address, the view shows the placeholder. Any load still
    // running on this view is cancelled so it cannot replace the placeholder later.
    if (auto address = model::eliteWebAddress(ld_imageArray[static_cast<size_t>(index)])) {
        ui::setImageWithURL(*page, *address, placeholder);
    } else {
        ui::cancelCurrentImageLoad(*page);
        page->setImage(placeholder);
    }
}

void ZPNewEliteTVC::didScrollToPage(int pageIndex, ext::FlowCarouselView&) {
    // Keeps the dots on the page the carousel now shows.
    ld_currentPage = pageIndex;
    if (mySMPageControl) mySMPageControl->setCurrentPage(pageIndex);
}

void ZPNewEliteTVC::didSelectItemAtIndex(int index, ext::FlowCarouselView&) {
    if (index < 0 || index >= static_cast<int>(ld_vidOraArray->size())) return;
    const int64_t articleId = (*ld_vidOraArray)[static_cast<size_t>(index)]->article_id;
    // Opens the post of the tapped picture through the container, and does nothing if the delegate
    // is already gone.
    if (auto delegate = myDelegate.lock()) delegate->jumpVidOraDetail(articleId);
}

void ZPNewEliteTVC::shouldHideShadowView(bool hide) {
    auto left = myLeftBtn;
    auto right = myRightBtn;
    // Fading out takes 0.2 s and fading in 0.3 s. The buttons are captured by value, so the
    // animation does not need the controller.
    ui::View::animate(hide ? 0.2 : 0.3, [left, right, hide] {
        if (left) left->setAlpha(hide ? 0 : 1);
        if (right) right->setAlpha(hide ? 0 : 1);
    });
}

void ZPNewEliteTVC::getCurrentIV(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next) {
    // The carousel fills these after requestCurrentAndNextViews. clickDisappearViewWithTag clears
    // both and reads them right after asking, so a view not delivered by then stays null and is
    // not animated.
    currentCenterIV = current;
    currentNextIV = next;
}

void ZPNewEliteTVC::clickDisappearViewWithTag(int tag) {
    shouldHideShadowView(true);
    // The buttons fade out and come back after kButtonsBackDelay, whether or not a vote is sent.
    base::RunLoop::main().after(kButtonsBackDelay,
                                base::weakly(self(), [](ZPNewEliteTVC& vc) { vc.showDoubleBtnAfterClick(); }));
    // No picture (an empty banner reply): there is nothing to vote on.
    if (!ld_flowView || ld_imageArray.empty() || ld_vidOraArray->empty()) return;
    const size_t n = ld_imageArray.size();
    currentCenterIV = nullptr;
    currentNextIV = nullptr;
    // With one picture there is no next view, so only the centre view is taken.
    if (n >= 2) {
        ld_flowView->requestCurrentAndNextViews();
    } else {
        currentCenterIV = ld_flowView->currentPageView();
    }
    const int index = ld_flowView->currentPageIndex();
    // The record under the carousel's current page is the one voted on.
    if (index < 0 || static_cast<size_t>(index) >= ld_vidOraArray->size()) return;
    const auto& record = (*ld_vidOraArray)[static_cast<size_t>(index)];
    // Both votes go to the like/unlike action; the type tells them apart.
    ZPNewEliteUtil::postUnlikeBy("add_like_unlike", record->article_id, tag == kLikeTag ? 1 : 0,
                                 [](std::optional<std::string>) {});
    // The centre picture shrinks to 1% while the next one moves to the centre's x at full size.
    // With W = 320, the next view ends as a 240 pt square at that x.
    auto center = currentCenterIV;
    auto next = currentNextIV;
    const double x = center ? center->frame().x() : 0;
    const double side = 0.75 * eliteScreenWidth();
    ui::View::animate(
        kVoteAnimationDuration,
        [center, next, x, side] {
            if (center) center->setTransform(center->transform().scaled(0.01, 0.01));
            if (next) next->setFrame({x, 0, side, side});
        },
        base::weakly(self(), [](ZPNewEliteTVC& vc, bool) { vc.voteAnimationEnded(); }));
}

void ZPNewEliteTVC::voteAnimationEnded() {
    if (!ld_flowView) return;
    const size_t n = ld_imageArray.size();
    const int i = ld_flowView->currentPageIndex();
    if (n == 0 || i < 0) return;
    // The shrunk view is restored to full size before the lists change, because the carousel may
    // show that same view again.
    if (currentCenterIV) currentCenterIV->setTransform(gfx::AffineTransform());
    // Example with 3 pictures: a vote on index 0 or 1 removes that picture, and the next one
    // shifts into its place. A vote on index 2, the last, only scrolls on and keeps the picture. A
    // vote on the only picture empties both lists and starts a new refresh.
    if (static_cast<size_t>(i) + 1 < n) {
        ld_imageArray.erase(ld_imageArray.begin() + i);
        if (static_cast<size_t>(i) < ld_vidOraArray->size()) ld_vidOraArray->erase(ld_vidOraArray->begin() + i);
    } else if (n == 1) {
        ld_imageArray.pop_back();
        if (!ld_vidOraArray->empty()) ld_vidOraArray->pop_back();
        setupRefresh();
    } else {
        ld_flowView->scrollToNextPage();
    }
    ld_flowView->reloadData();
    // The dots are set to the remaining count and follow the carousel's current page.
    if (mySMPageControl) {
        mySMPageControl->setNumberOfPages(static_cast<int>(ld_imageArray.size()));
        mySMPageControl->setCurrentPage(ld_flowView->currentPageIndex());
    }
}

void ZPNewEliteTVC::showDoubleBtnAfterClick() { shouldHideShadowView(false); }

// ---- table

long ZPNewEliteTVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(eliteArr.size()); }

// A section outside eliteArr has no rows. A topic with isNeedShowTag gets a title row in front of
// its picture and description rows.
long ZPNewEliteTVC::getSectionSubviews(long section) const {
    if (section < 0 || section >= static_cast<long>(eliteArr.size())) return 0;
    return eliteArr[static_cast<size_t>(section)]->isNeedShowTag ? 3 : 2;
}

long ZPNewEliteTVC::numberOfRowsInSection(ui::TableView&, long section) { return getSectionSubviews(section); }

double ZPNewEliteTVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long rows = getSectionSubviews(indexPath.section);
    // Two-row sections skip the title, so their row 0 is the picture. Example: a table width of
    // 340 gives a 132 pt picture row and a 33 pt description row.
    const long kind = indexPath.row + (rows == 3 ? 0 : 1);  // 0 title, 1 picture, 2 description
    const double P = tableView.bounds().width() * 33 / 85;
    switch (kind) {
        case 0: return kEliteTitleRowHeight;
        case 1: return P;
        case 2: return P / 4;
        default: return 0;
    }
}

std::shared_ptr<ui::TableViewCell> ZPNewEliteTVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    // at() throws for a section outside eliteArr. The row kind is mapped the same way as in
    // heightForRowAtIndexPath.
    const auto& topic = eliteArr.at(static_cast<size_t>(indexPath.section));
    const long kind = indexPath.row + (topic->isNeedShowTag ? 0 : 1);
    std::shared_ptr<ui::TableViewCell> cell;
    if (kind == 0) {
        auto title = std::dynamic_pointer_cast<ZPEliteTitleTVC>(
            tableView.dequeueReusableCellWithIdentifier(ZPEliteTitleTVC::kReuseIdentifier, indexPath));
        title->model = topic;
        cell = title;
    } else if (kind == 1) {
        auto picture = std::dynamic_pointer_cast<ZPEliteImgTVC>(
            tableView.dequeueReusableCellWithIdentifier(ZPEliteImgTVC::kReuseIdentifier, indexPath));
        // A path takes precedence over the banner. A missing source, or a path that yields no
        // address, leaves the picture text empty.
        if (topic->path) {
            picture->ivURL = model::elitePictureAddress(*topic->path).value_or("");
        } else {
            picture->ivURL = topic->banner.value_or("");
        }
        // The participants count is shown as plain digits.
        picture->labText = std::to_string(topic->user_cnt);
        cell = picture;
    } else {
        auto description = std::dynamic_pointer_cast<ZPEliteDescTVC>(
            tableView.dequeueReusableCellWithIdentifier(ZPEliteDescTVC::kReuseIdentifier, indexPath));
        description->model = topic;
        cell = description;
    }
    // Rows show no selection highlight, though tapping one still opens its topic through
    // didSelectRowAtIndexPath.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setClipsToBounds(true);
    cell->setNeedsLayout();
    return cell;
}

void ZPNewEliteTVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(eliteArr.size())) return;
    const int32_t themeId = eliteArr[static_cast<size_t>(indexPath.section)]->theme_id;
    // A theme_id of 0 opens nothing.
    if (themeId == 0) return;
    if (auto delegate = myDelegate.lock()) delegate->jumpTopicDetail(themeId);
}
