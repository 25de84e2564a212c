/*
 * Builds the hot page's header: a carousel of interesting posts with a like and a dislike button
 * over its lower edge. It sits above the topic table that the base class fills from tag list 1. A
 * pull-down fetches carousel posts and topics together. Judging a post shrinks the centred page
 * away while the next page takes its frame; the judgement is then sent, the post removed and the
 * carousel reloaded, with a new fetch once the list runs empty. After a table drag, a mask
 * pointing at a tab-bar item may be laid over the tab bar controller and removed on tap.
 */
#include "home_earlier/second_generation/HomeHotTableVC.h"

#include "kit/Helper.h"
#include "kit/ShowMaskRecord.h"
#include "kit/TimedTextHUD.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "service/ZpApiForHomeUtil.h"

namespace {
constexpr const char* kHotBannerPlaceholder = "interesting_vidora_banner_bg.png";
}

HomeHotTableVC::HomeHotTableVC() = default;
HomeHotTableVC::~HomeHotTableVC() = default;

std::shared_ptr<HomeHotTableVC> HomeHotTableVC::hotSelf() {
    return std::static_pointer_cast<HomeHotTableVC>(shared_from_this());
}

void HomeHotTableVC::viewDidLoad() {
    const double W = ui::Device::screenBounds().width();
    // header_view_ keeps the header alive; bannerHeaderView only watches it and is what
    // initBannerView locks. The header is set before the base setup and filled after it.
    header_view_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, W * 0.8f));
    bannerHeaderView = header_view_;
    tableView()->setTableHeaderView(header_view_);
    listInterestingVidOra.clear();
    HomeTopicTableVC::viewDidLoad();
    initBannerView();
}

void HomeHotTableVC::initBannerView() {
    const double W = ui::Device::screenBounds().width();
    auto header = bannerHeaderView.lock();
    if (!header) return;
    // With W = 375 the header is 300 tall, the carousel 281.25 tall from y = 5, and the indicator
    // centred at (187.5, 150).
    bannerPage = std::make_shared<ext::FlowCarouselView>(gfx::Rect(0, 5, W, 0.75 * W));
    bannerPage->setDataSource(std::static_pointer_cast<ext::FlowCarouselDataSource>(hotSelf()));
    bannerPage->setDelegate(std::static_pointer_cast<ext::FlowCarouselDelegate>(hotSelf()));
    bannerPage->setMinimumPageAlpha(0.55);
    bannerPage->setMinimumPageScale(0.93);
    header->addSubview(bannerPage);

    bannerRefreshFlag = std::make_shared<ui::ActivityIndicatorView>();
    bannerRefreshFlag->setFrame({W * 0.5 - 15, W * 0.4f - 15, 30, 30});
    bannerRefreshFlag->setHidesWhenStopped(true);
    bannerRefreshFlag->setColor(gfx::Color::yellow());
    header->addSubview(bannerRefreshFlag);

    // Each button is a fifth of the width wide and 72% of that tall, resting 5 above the header's
    // bottom. With W = 375 each is 75 by 54 at y = 241, dislike at x = 75 and like at x = 225.
    const float A = static_cast<float>(W) / 5;
    const float C = static_cast<float>(W) / 5 * 0.72f;
    const double y = W * 0.8f - C - 5;
    likeBtn = std::make_shared<ui::Button>();
    likeBtn->setFrame({W - 2 * A, y, A, C});
    likeBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    likeBtn->setImage(gfx::Image::named("i_like_this_vidora.png"), ui::ControlStateNormal);
    likeBtn->setImage(gfx::Image::named("i_like_this_vidora_press.png"), ui::ControlStateHighlighted);
    // Both buttons judge the carousel's centred page, not anything tied to the sender: like sends
    // type 1, dislike type 0.
    likeBtn->addTarget(ui::ControlEventTouchUpInside, base::weakly(hotSelf(), [](HomeHotTableVC& vc, ui::Control& sender) {
                           vc.likeThisVidOra(static_cast<ui::Button&>(sender));
                       }));
    dislikeBtn = std::make_shared<ui::Button>();
    dislikeBtn->setFrame({A, y, A, C});
    dislikeBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    dislikeBtn->setImage(gfx::Image::named("i_dislike_this_vidora.png"), ui::ControlStateNormal);
    dislikeBtn->setImage(gfx::Image::named("i_dislike_this_vidora_press.png"), ui::ControlStateHighlighted);
    dislikeBtn->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(hotSelf(), [](HomeHotTableVC& vc, ui::Control& sender) {
                              vc.dislikeThisVidOra(static_cast<ui::Button&>(sender));
                          }));
    header->addSubview(likeBtn);
    header->addSubview(dislikeBtn);
}

void HomeHotTableVC::refreshPullDown() {
    // mPullType is set before both fetches start; the banner and topic replies arrive
    // independently of each other.
    mPullType = 1;
    getBannerData();
    getTopicData();
}

void HomeHotTableVC::topicFetchFailed() { TimedTextHUD::show(view().get(), "加载失败，请检查网络！", 1.5); }

void HomeHotTableVC::getBannerData() {
    isBannerRefreshing = true;
    // Needs initBannerView to have built the indicator. isBannerRefreshing keeps an emptied
    // carousel from starting a second fetch.
    bannerRefreshFlag->startAnimating();
    bannerRefreshFlag->setAlpha(1);
    // Runs on success and failure alike: a one-second fade to transparent, then the spinner stops.
    // The indicator is held weakly.
    auto fadeIndicator = [](HomeHotTableVC& vc) {
        std::weak_ptr<ui::ActivityIndicatorView> flag = vc.bannerRefreshFlag;
        ui::View::animate(
            1.0,
            [flag] {
                if (auto shown = flag.lock()) shown->setAlpha(0);
            },
            [flag](bool) {
                if (auto shown = flag.lock()) shown->stopAnimating();
            });
    };
    ZpApiForHomeUtil::getInterestingVidOraTask(
        base::weakly(hotSelf(), [fadeIndicator](HomeHotTableVC& vc, std::vector<std::shared_ptr<PersonVidOraData>> posts) {
            fadeIndicator(vc);
            // A non-empty reply replaces a list of five or more and is appended to a shorter one.
            // For example, 3 held plus 4 new gives 7, while 5 held plus 4 new gives 4.
            if (!posts.empty() && vc.listInterestingVidOra.size() >= 5) vc.listInterestingVidOra.clear();
            for (auto& post : posts)
                if (post) vc.listInterestingVidOra.push_back(post);
            // The carousel reloads and isBannerRefreshing clears only when the reply carried
            // posts. An empty reply or a failure leaves the flag set.
            if (!posts.empty()) {
                vc.bannerPage->reloadData();
                vc.isBannerRefreshing = false;
            }
        }),
        base::weakly(hotSelf(), [fadeIndicator](HomeHotTableVC& vc, const std::optional<base::Error>&) { fadeIndicator(vc); }));
}

// ---- carousel

int HomeHotTableVC::numberOfPagesInFlowView(ext::FlowCarouselView&) { return static_cast<int>(listInterestingVidOra.size()); }

// Square pages three quarters of the screen width, matching the carousel frame's width.
gfx::Size HomeHotTableVC::sizeForPageInFlowView(ext::FlowCarouselView&) {
    const double W = ui::Device::screenBounds().width();
    return {0.75 * W, 0.75 * W};
}

void HomeHotTableVC::loadBannerPicture(ui::View& page, int index) {
    // A page view shrunk away by a judgement comes back at its full size.
    page.setTransform(gfx::AffineTransform::identity());
    auto* image = dynamic_cast<ui::ImageView*>(&page);
    if (!image || listInterestingVidOra.empty() || index < 0) return;
    // The carousel may pass indexes beyond the list, so they wrap: with 4 posts, index 6 shows
    // post 2.
    const auto& post = listInterestingVidOra[static_cast<size_t>(index) % listInterestingVidOra.size()];
    Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(image, post->vidOra_path.value_or(""),
                                                                    gfx::Image::named(kHotBannerPlaceholder));
}

std::shared_ptr<ui::View> HomeHotTableVC::cellForPageAtIndex(ext::FlowCarouselView& flowView, int index) {
    // A dequeued page is reused as it is; a new one is a rounded, clipped image view. Pages that
    // are not image views only get their transform reset.
    auto page = flowView.dequeueReusableCell();
    if (!page) {
        auto image = std::make_shared<ui::ImageView>();
        image->layer()->setCornerRadius(6);
        image->setClipsToBounds(true);
        page = image;
    }
    loadBannerPicture(*page, index);
    return page;
}

void HomeHotTableVC::didReloadData(ui::View& cell, int index) {
    if (listInterestingVidOra.empty()) return;
    loadBannerPicture(cell, index);
}

void HomeHotTableVC::didSelectItemAtIndex(int index, ext::FlowCarouselView&) {
    // The wrapped index picks the post. The detail screen gets its article_id as vidOra_id and
    // hides the bottom bar; nothing opens without a navigation controller.
    if (listInterestingVidOra.empty() || index < 0) return;
    const auto& post = listInterestingVidOra[static_cast<size_t>(index) % listInterestingVidOra.size()];
    auto nav = navigationController();
    auto detail = ui::ScreenRegistry::shared().make(kStoryboard, "sbZpVidOraDetailNew");
    if (!nav || !detail) return;
    ui::setValueForKey(detail.get(), "vidOra_id", int64_t{post->article_id});
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}

void HomeHotTableVC::setJudgeButtonsHidden(bool hidden) {
    auto like = likeBtn;
    auto dislike = dislikeBtn;
    // Only alpha changes, so hidden buttons stay in place. Hiding takes 0.2 s and showing 0.3 s.
    ui::View::animate(hidden ? 0.2 : 0.3, [like, dislike, hidden] {
        like->setAlpha(hidden ? 0 : 1);
        dislike->setAlpha(hidden ? 0 : 1);
    });
}

// The carousel's shadow callback drives the same fade a judgement uses.
void HomeHotTableVC::shouldHideShadowView(bool hide) { setJudgeButtonsHidden(hide); }

void HomeHotTableVC::getCurrentIV(const std::shared_ptr<ui::View>& current, const std::shared_ptr<ui::View>& next) {
    // Stores the views the carousel reports; removeBannerImage animates whichever pair was stored
    // last.
    bannerCurrentView = current;
    bannerNextView = next;
}

// ---- judgement

void HomeHotTableVC::likeThisVidOra(ui::Button&) { removeBannerImage(bannerPage->currentPageIndex(), 1); }

void HomeHotTableVC::dislikeThisVidOra(ui::Button&) { removeBannerImage(bannerPage->currentPageIndex(), 0); }

void HomeHotTableVC::removeBannerImage(int index, int type) {
    // With fewer than two posts there is no next page, so only the current page view is taken.
    // Otherwise the pair is requested from the carousel, and what getCurrentIV last stored is
    // used.
    if (listInterestingVidOra.size() < 2) {
        bannerCurrentView = bannerPage->currentPageView();
        bannerNextView = nullptr;
    } else {
        bannerPage->requestCurrentAndNextViews();
    }
    // With no current view nothing is animated and nothing is judged.
    if (!bannerCurrentView) return;
    auto current = bannerCurrentView;
    auto next = bannerNextView;
    // The transform is reset before the frame is read, so the next page takes the full-size frame
    // of the current one.
    current->setTransform(gfx::AffineTransform::identity());
    const gfx::Rect frame = current->frame();
    setJudgeButtonsHidden(true);
    ui::View::animate(
        0.4f,
        [current, next, frame] {
            current->setTransform(gfx::AffineTransform::makeScale(0.01, 0.01));
            if (next) {
                next->setFrame(frame);
                next->setAlpha(1);
            }
        },
        base::weakly(hotSelf(), [index, type](HomeHotTableVC& vc, bool finished) {
            // An interrupted animation leaves the buttons hidden and the list untouched.
            if (!finished) return;
            vc.setJudgeButtonsHidden(false);
            auto& list = vc.listInterestingVidOra;
            if (!list.empty()) {
                // A negative index picks the last post, and others wrap: with 3 posts, index 4
                // judges post 1. The judgement is sent with no reply handlers.
                const size_t i = index < 0 ? list.size() - 1 : static_cast<size_t>(index) % list.size();
                ZpApiForHomeUtil::addArticleLikeOrDislikeTask(list[i]->article_id, type, nullptr, nullptr);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(list.size() == 1 ? 0 : i));
                vc.bannerPage->reloadData();
            }
            // Only an empty list with no fetch already running asks for new posts.
            if (list.empty() && !vc.isBannerRefreshing) vc.getBannerData();
        }));
}

// ---- first-run mask

void HomeHotTableVC::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Only drags of a table view count; other scroll views reaching this delegate are ignored.
    if (!dynamic_cast<ui::TableView*>(&scrollView)) return;
    showMaskAfterDelay();
}

void HomeHotTableVC::showMaskAfterDelay() {
    // ShowMaskRecord decides from the entry under kMaskEntry; the mask follows half a second
    // later.
    if (!ShowMaskRecord::shouldShowOnce(kMaskEntry)) return;
    base::RunLoop::main().after(0.5, base::weakly(hotSelf(), [](HomeHotTableVC& vc) { vc.showMask(); }));
}

void HomeHotTableVC::showMask() {
    auto tabs = tabBarController();
    if (!tabs) return;
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width;
    const double H = screen.height;
    // Positions derive from the tab bar height t: a white disc of diameter t is centred in the
    // fourth of five tab slots. With W = 375 and t = 49, discX = 225 + 13 = 238.
    const double t = tabs->tabBar()->frame().height();
    auto mask = std::make_shared<ui::View>(gfx::Rect(0, 0, W, H));
    mask->setBackgroundColor(gfx::Color(0, 0, 0, 0.62f));
    mask->setUserInteractionEnabled(true);
    mask->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(hotSelf(), [](HomeHotTableVC& vc, ui::GestureRecognizer& r) { vc.tapRemoveMaskViewEvent(r); })));

    const double discX = W / 5 * 3 + (W / 5 - t) * 0.5;
    auto disc = std::make_shared<ui::View>(gfx::Rect(discX, H - t, t, t));
    disc->setBackgroundColor(gfx::Color::white());
    Helper::setLayerCornerRadius(disc.get(), t * 0.5);
    auto icon = std::make_shared<ui::ImageView>(gfx::Image::named("tabbar_exp"));
    icon->setFrame({t * 0.5 - 13.5, t * 0.5 - 13.5, 27, 27});
    disc->addSubview(icon);
    mask->addSubview(disc);

    // The title image is W/3 square, placed up and to the left of the disc so the two overlap by
    // 10 points each way.
    auto title = std::make_shared<ui::ImageView>(gfx::Image::named("mask_title_for_exp_mall.png"));
    title->setFrame({discX - W / 3 + 10, H - t - W / 3 + 10, W / 3, W / 3});
    mask->addSubview(title);
    // Added to the tab bar controller's view, so the dimmed layer covers the tab bar as well.
    tabs->view()->addSubview(mask);
}

void HomeHotTableVC::tapRemoveMaskViewEvent(ui::GestureRecognizer& recognizer) {
    // The recogniser belongs to the mask and is still running: the mask leaves in a later turn.
    auto* view = recognizer.view();
    if (!view) return;
    // Held weakly, so a mask already gone by the later turn is left alone.
    std::weak_ptr<ui::View> mask = view->weak_from_this();
    base::RunLoop::main().post([mask] {
        if (auto view = mask.lock()) view->removeFromSuperview();
    });
}
