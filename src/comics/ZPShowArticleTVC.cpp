/*
 * Shows one comic as the only row of a table, with author details in the table header, a
 * next-comic button in the footer and a floating bar of back, like and share buttons. Keys set
 * through setValueForKey before viewDidLoad decide which comic loads first. A list plus a
 * position, currentArticleNoInDataArr, lets pull-down, pull-up and the next button fetch
 * neighbouring comics through ZPNetUtil; each fetch ends in a slide-out and slide-in transition.
 * Likes check the sign-in state first, then post the change and show a short alert. Share fills
 * the sharing service's data for each platform and adds the cover image once it downloads.
 */
#include "comics/ZPShowArticleTVC.h"

#include "kit/ShareSheet.h"
#include "kit/TimedTextHUD.h"
#include <nlohmann/json.hpp>

#include "comics/ComicIds.h"
#include "comics/ZPCartoonGroupDetailCell.h"
#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/ZPArticle.h"
#include "model/ZPBanner.h"
#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "service/ZPNetUtil.h"

namespace {

constexpr const char* kSingleComicShareText =
    "1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！";
// Header height: its lowest item, the title, ends at 136 + 24 = 160.
constexpr double kSingleComicHeaderHeight = 168;
constexpr double kSingleComicFooterHeight = 64;

}  // namespace

ZPShowArticleTVC::ZPShowArticleTVC() = default;

ZPShowArticleTVC::~ZPShowArticleTVC() = default;

// Needs the screen to be owned by a shared_ptr already. shared_from_this throws std::bad_weak_ptr
// otherwise.
std::shared_ptr<ZPShowArticleTVC> ZPShowArticleTVC::self() {
    return std::static_pointer_cast<ZPShowArticleTVC>(shared_from_this());
}

// Receives the values that prepareForSegue sets by key. It returns false for any other key.
bool ZPShowArticleTVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "banner") return ui::anyValue(value, banner);
    if (key == "single_push_string") return ui::anyValue(value, single_push_string);
    if (key == "listArticleInfo") return ui::anyValue(value, listArticleInfo);
    if (key == "inputArrOfArticle") return ui::anyValue(value, inputArrOfArticle);
    return false;
}

// Returns null when there is no list or the position is outside it. With three entries, both -1
// and 3 give null, so callers can test a neighbour without a separate range check.
std::shared_ptr<ListArticleInfo> ZPShowArticleTVC::entryAt(int32_t position) const {
    if (!inputArrOfArticle || position < 0 || position >= static_cast<int32_t>(inputArrOfArticle->size())) return nullptr;
    return (*inputArrOfArticle)[static_cast<size_t>(position)];
}

// ---- life cycle

void ZPShowArticleTVC::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->registerClass<ZPCartoonGroupDetailCell>(ZPCartoonGroupDetailCell::kSimpleIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(gfx::Color::white());
    buildHeaderAndFooter();
    createFuncView();
    // Closures below hold the screen weakly, so the gesture, the refresh controls and the buttons
    // do not keep it alive.
    auto weak = std::weak_ptr<ZPShowArticleTVC>(self());
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->swipeFromRtoL();
    });
    // A rightward swipe goes back through clickBack.
    swipe->direction = ui::SwipeRight;
    view()->addGestureRecognizer(swipe);

    // Pulling down the top of the table asks for the previous comic in the list.
    auto header = std::make_shared<ui::RefreshHeader>([weak] {
        if (auto vc = weak.lock()) vc->loadPreviousArticle();
    });
    header->setTitle("下拉进入上一篇...", ui::RefreshState::Idle);
    header->setTitle("放开进入上一篇...", ui::RefreshState::Pulling);
    header->setTitle("跳转中...", ui::RefreshState::Refreshing);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(*table, header);
    // The automatic footer asks for the next comic when the reader scrolls to the end. Its idle
    // and refreshing titles are kept out of sight.
    auto footer = std::make_shared<ui::RefreshAutoFooter>([weak] {
        if (auto vc = weak.lock()) vc->loadNextArticle();
    });
    footer->setTitle("", ui::RefreshState::Idle);
    footer->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer);
    setAutomaticallyAdjustsScrollViewInsets(false);
    screenWidth = static_cast<float>(view()->bounds().width());

    // The starting position is found by pointer identity: shared_ptr == compares the objects held,
    // not their content. If the entry is not found, the position stays 0.
    if (listArticleInfo) {
        articleId_ = listArticleInfo->article_id;
        currentArticleNoInDataArr = 0;
        if (inputArrOfArticle) {
            for (size_t i = 0; i < inputArrOfArticle->size(); ++i) {
                if ((*inputArrOfArticle)[i] == listArticleInfo) {
                    currentArticleNoInDataArr = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    } else if (banner) {
        articleId_ = base::stringf("%d", banner->article_id);
        // A banner comic is not part of any list. -100 fails both move guards, so no pull or
        // button press leaves it, and fillHeader shows the no-next title.
        currentArticleNoInDataArr = -100;
    } else if (!single_push_string.empty()) {
        articleId_ = single_push_string;
    }
    const auto id = comics::decimalId(articleId_);
    if (!id) {
        // No comic can come for this id: as when the service has none.
        base::RunLoop::main().post(base::weakly(self(), [](ZPShowArticleTVC& vc) { vc.showFirstArticle(nullptr); }));
        return;
    }
    ZPNetUtil::getArticleByApiName("show_article", *id, screenWidth,
                                   base::weakly(self(), [](ZPShowArticleTVC& vc, std::shared_ptr<ZPArticle> first) {
                                       vc.showFirstArticle(first);
                                   }));
}

void ZPShowArticleTVC::showFirstArticle(const std::shared_ptr<ZPArticle>& first) {
    if (!first) {
        // A comic that cannot load closes the reader.
        if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
        return;
    }
    article = first;
    // Keeps the id the comic was fetched with. Likes and shares read it from here.
    article->myArticleID = articleId_;
    tableView()->reloadData();
    // Avatar styling is applied each time a first comic arrives, after the table has reloaded with
    // it.
    myAuthorImage->layer()->setCornerRadius(10);
    myAuthorImage->setClipsToBounds(true);
    myNextArticleButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    fillHeader();
}

void ZPShowArticleTVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The reader fills the screen while shown. viewWillDisappear gives the bars back, and the two
    // analytics page views pair up with it.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    ext::Analytics::shared()->beginLogPageView(kPageName);
    ext::Analytics2::shared()->trackPageBegin(kPageName);
}

void ZPShowArticleTVC::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    ext::Analytics::shared()->endLogPageView(kPageName);
    ext::Analytics2::shared()->trackPageEnd(kPageName);
}

// ---- header, footer, bar

void ZPShowArticleTVC::buildHeaderAndFooter() {
    const double w = view()->bounds().width();
    auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kSingleComicHeaderHeight});
    header->setBackgroundColor(gfx::Color::white());
    // Header layout: the avatar at 92, the name and gender icon on the same line, the time and
    // read count at 112, the title at 136.
    myAuthorImage = std::make_shared<ui::ImageView>(gfx::Rect{16, 92, 36, 36});
    myAuthorImage->setBackgroundColor(gfx::Color::withWhite(0.9f));
    myAuthorName = std::make_shared<ui::Label>(gfx::Rect{60, 92, w - 180, 18});
    myAuthorName->setFont(gfx::Font::system(14));
    myAuthorName->setTextColor(gfx::Color::withWhite(0.25f));
    myAuthorSex = std::make_shared<ui::ImageView>(gfx::Rect{w - 116, 94, 14, 14});
    myArticleTime = std::make_shared<ui::Label>(gfx::Rect{60, 112, w - 180, 16});
    myArticleTime->setFont(gfx::Font::system(12));
    myArticleTime->setTextColor(gfx::Color::withWhite(0.6f));
    myArticleReadedTime = std::make_shared<ui::Label>(gfx::Rect{w - 116, 112, 100, 16});
    myArticleReadedTime->setFont(gfx::Font::system(12));
    myArticleReadedTime->setTextColor(gfx::Color::withWhite(0.6f));
    myArticleReadedTime->setTextAlignment(gfx::TextAlignment::Right);
    myArticleTitle = std::make_shared<ui::Label>(gfx::Rect{16, 136, w - 32, 24});
    myArticleTitle->setFont(gfx::Font::boldSystem(18));
    myArticleTitle->setTextColor(gfx::Color::withWhite(0.15f));
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             myAuthorImage, myAuthorName, myAuthorSex, myArticleTime, myArticleReadedTime, myArticleTitle}) {
        header->addSubview(v);
    }
    tableView()->setTableHeaderView(header);

    auto footer = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kSingleComicFooterHeight});
    footer->setBackgroundColor(gfx::Color::white());
    // The 44-high button sits 10 below the top of the 64-high footer.
    myNextArticleButton = std::make_shared<ui::Button>(gfx::Rect{16, 10, w - 32, 44});
    myNextArticleButton->setBackgroundColor(gfx::Color::withWhite(0.95f));
    myNextArticleButton->layer()->setCornerRadius(4);
    myNextArticleButton->setTitleColor(gfx::Color::withWhite(0.3f), ui::ControlStateNormal);
    myNextArticleButton->titleLabel()->setFont(gfx::Font::system(15));
    auto weak = std::weak_ptr<ZPShowArticleTVC>(self());
    myNextArticleButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickNextArticleBtn();
    }, "clickNextArticleBtn:");
    footer->addSubview(myNextArticleButton);
    tableView()->setTableFooterView(footer);
}

void ZPShowArticleTVC::createFuncView() {
    const double w = view()->bounds().width() - 32;
    funcView = std::make_shared<ui::View>(gfx::Rect{16, 16, w, 64});
    auto weak = std::weak_ptr<ZPShowArticleTVC>(self());
    // The 66-square back button draws its image in the top-left 44 square, because the insets take
    // 22 off the bottom and right, so the touch area is wider than the picture.
    auto back = std::make_shared<ui::Button>(gfx::Rect{0, 0, 66, 66});
    back->setImage(gfx::Image::named("btn-back"), ui::ControlStateNormal);
    back->setImageEdgeInsets({0, 0, 22, 22});
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickBack();
    }, "clickBack:");
    // For a 375 screen w is 343, so this button spans 299 to 365 and reaches 22 past the bar's own
    // width.
    loveBtn = std::make_shared<ui::Button>(gfx::Rect{w - 44, 0, 66, 66});
    loveBtn->setImage(gfx::Image::named("btn-love"), ui::ControlStateNormal);
    loveBtn->setImageEdgeInsets({0, 0, 22, 22});
    loveBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickLove();
    }, "clickLove:");
    auto share = std::make_shared<ui::Button>(gfx::Rect{w - 96, 0, 44, 64});
    share->setImage(gfx::Image::named("btn-share"), ui::ControlStateNormal);
    share->setImageEdgeInsets({0, 0, 20, 0});
    share->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickShare();
    }, "clickShare:");
    funcView->addSubview(back);
    funcView->addSubview(loveBtn);
    funcView->addSubview(share);
    // The resting centre, from before any scroll. scrollViewDidScroll offsets it.
    funcViewOldCenter = funcView->center();
    view()->addSubview(funcView);
}

void ZPShowArticleTVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!funcView) return;
    // Moving by the scroll offset keeps the bar at one place on screen while the table scrolls.
    // With offset 200 the centre is 200 lower in content terms. Bringing the bar to the front
    // keeps it above the reused cells.
    funcView->setCenter({funcViewOldCenter.x, funcViewOldCenter.y + scrollView.contentOffset().y});
    scrollView.bringSubviewToFront(funcView.get());
}

void ZPShowArticleTVC::setLoveButton(bool loved) {
    loveBtn->setImage(gfx::Image::named(loved ? "myLoveClicked" : "btn-love"), ui::ControlStateNormal);
}

void ZPShowArticleTVC::fillHeader() {
    if (!article) return;
    // The like state comes from each comic as it is shown, so a move also resets the button.
    isUserClickedLove = article->liked;
    setLoveButton(isUserClickedLove);
    // Only genders 1 and 2 set an icon. Any other value leaves the image unchanged.
    if (article->author_gender == 1) myAuthorSex->setImage(gfx::Image::named("sex_male"));
    if (article->author_gender == 2) myAuthorSex->setImage(gfx::Image::named("sex_female"));
    ui::setImageWithURL(*myAuthorImage, ServiceAddress::baseAddress() + article->author_image.value_or(""));
    myArticleTime->setText(ZPCartoonGroupDetailCell::timeText(article->datetime.value_or(""), base::Date::now()));
    myArticleTitle->setText(article->title.value_or(""));
    myAuthorName->setText(article->author.value_or(""));
    // The icon follows the name's fitted width, capped at the label width. A name 50 wide puts it
    // at 60 + 50 + 4 = 114.
    myAuthorSex->setFrame({60 + std::min(myAuthorName->sizeThatFits({400, 18}).width, myAuthorName->bounds().width()) + 4,
                           94, 14, 14});
    myArticleReadedTime->setText(base::stringf("%ld次阅读", static_cast<long>(article->read_count)));
    const auto next = entryAt(currentArticleNoInDataArr + 1);
    // A negative position, or the end of the list, gives the no-next title. Otherwise the title
    // names the next entry.
    if (currentArticleNoInDataArr < 0 || !next) {
        myNextArticleButton->setTitle(std::string("  没有下一篇咯~"), ui::ControlStateNormal);
    } else {
        myNextArticleButton->setTitle("  下一篇:" + next->article_title, ui::ControlStateNormal);
    }
}

// ---- table

long ZPShowArticleTVC::numberOfRowsInSection(ui::TableView&, long) { return article ? 1 : 0; }

std::shared_ptr<ui::TableViewCell> ZPShowArticleTVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZPCartoonGroupDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(ZPCartoonGroupDetailCell::kSimpleIdentifier, indexPath));
    cell->article = article;
    cell->isShowSimpleArticle = true;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setNeedsLayout();
    return cell;
}

double ZPShowArticleTVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // The row height is the comic's own height plus the cell's fixed extra height. With no comic
    // the table shows no row.
    return article ? article->heightOfArticle + ZPCartoonGroupDetailCell::kSimpleExtraHeight : 0;
}

// ---- moves

void ZPShowArticleTVC::endControls() {
    auto table = tableView();
    // Every path that ends a move calls this, so a pull that moves nowhere does not leave a
    // control spinning.
    if (auto header = ui::refreshHeader(*table)) header->endRefreshing();
    if (auto footer = ui::refreshFooter(*table)) footer->endRefreshing();
}

void ZPShowArticleTVC::loadPreviousArticle() {
    // A move needs a previous entry and no fetch already running. moving_ keeps two pulls from
    // loading over each other.
    if (currentArticleNoInDataArr <= 0 || !entryAt(currentArticleNoInDataArr - 1) || moving_) {
        endControls();
        return;
    }
    moveTo(currentArticleNoInDataArr - 1, true);
}

void ZPShowArticleTVC::loadNextArticle() {
    // Blocks the -100 banner position and the end of the list. In a list of three at position 2,
    // entryAt(3) is null, so the pull just stops.
    if (currentArticleNoInDataArr <= -2 || !entryAt(currentArticleNoInDataArr + 1) || moving_) {
        endControls();
        return;
    }
    moveTo(currentArticleNoInDataArr + 1, false);
}

void ZPShowArticleTVC::clickNextArticleBtn() { loadNextArticle(); }

void ZPShowArticleTVC::moveTo(int32_t position, bool down) {
    // Both callers have checked that this entry exists.
    const std::string idText = entryAt(position)->article_id;
    const auto id = comics::decimalId(idText);
    if (!id) {
        endControls();
        return;
    }
    // Cleared in both the success and the failure callback, so the guard never stays up after an
    // answer.
    moving_ = true;
    ZPNetUtil::getArticleByApiName(
        "show_article", *id, screenWidth,
        base::weakly(self(), [idText, position, down](ZPShowArticleTVC& vc, std::shared_ptr<ZPArticle> next) {
            vc.moving_ = false;
            vc.endControls();
            // A move that brings no comic stays on the comic shown.
            if (!next) return;
            vc.article = next;
            vc.article->myArticleID = idText;
            // State changes only when a comic arrives, so a failed move keeps position, comic and
            // header together.
            vc.currentArticleNoInDataArr = position;
            vc.transition(down);
        }),
        base::weakly(self(), [](ZPShowArticleTVC& vc, const base::Error&) {
            vc.moving_ = false;
            vc.endControls();
        }));
}

void ZPShowArticleTVC::transition(bool down) {
    auto table = tableView();
    const gfx::Rect home = table->frame();
    // A previous comic (down) slides the old one 300 down. A next comic slides it 300 up.
    const double shift = down ? 300 : -300;
    auto weak = std::weak_ptr<ZPShowArticleTVC>(self());
    ui::View::animate(
        kTransitionOut,
        [table, home, shift] {
            table->setFrame({home.x(), home.y() + shift, home.width(), home.height()});
            table->setAlpha(0);
        },
        [weak, home, down](bool) {
            auto vc = weak.lock();
            if (!vc) return;
            auto t = vc->tableView();
            t->reloadData();
            // Only a next comic starts at the top. A previous one keeps the reloaded offset.
            if (!down) t->setContentOffset({0, -t->contentInset().top});
            // The new comic waits one table height away, on the side it will come from. With home
            // y 0 and height 667, a previous comic starts at -667 and slides down into place.
            t->setFrame({home.x(), home.y() + (down ? -home.height() : home.height()), home.width(), home.height()});
            base::RunLoop::main().after(kTransitionPause, [weak, home] {
                auto later = weak.lock();
                if (!later) return;
                // The header is refreshed while the table is still hidden, just before it slides
                // back in.
                later->fillHeader();
                auto tv = later->tableView();
                ui::View::animate(kTransitionIn, [tv, home] {
                    tv->setFrame(home);
                    tv->setAlpha(1);
                });
            });
        });
}

// ---- actions

void ZPShowArticleTVC::clickBack() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void ZPShowArticleTVC::swipeFromRtoL() { clickBack(); }

void ZPShowArticleTVC::clickLove() {
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // A stored sign-in goes straight to the like. Otherwise the service is asked first.
    if (AppState::shared().myPersonLoginInfo) {
        likeStep();
        return;
    }
    net::Request request = net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "check_login");
    net::sendReadingJson(
        net::HttpClient::shared(), std::move(request), "check_login",
        [weak = std::weak_ptr<ZPShowArticleTVC>(self())](net::Response response, net::JsonReply reply) -> std::function<void()> {
            // Read here, on the worker: the screen gets the answer alone.
            std::optional<std::string> failed;
            // The network error comes first, then the service's refusal. Either message marks the
            // request as failed.
            if (response.error || reply.refused) failed = (response.error ? response.error : reply.refused)->message;
            // An empty reply without an error counts as result 0, which leads on to the like.
            const int64_t result = !failed && reply ? base::integerValue(*reply.value, "result") : 0;
            return [weak, failed, result] {
                if (auto vc = weak.lock()) vc->checkLoginAnswered(failed, result);
            };
        });
}

void ZPShowArticleTVC::checkLoginAnswered(const std::optional<std::string>& failed, int64_t result) {
    if (failed) {
        base::Log::line("请求失败 " + *failed);
        ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
        showNetworkFailure();
        return;
    }
    // Result -1 is the only answer that opens sign-in. Every other value goes on to the like.
    if (result == -1) {
        // Signed out at the service: the user signs in again (no device identifier ever goes
        // out as a login token).
        base::Log::line("用户未登录，正在重新登录");
        ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
        auto login = ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC");
        if (auto nav = navigationController(); nav && login) nav->pushViewController(login, true);
        return;
    }
    likeStep();
}

void ZPShowArticleTVC::likeStep() {
    // The id comes from the comic shown, and the HUD closes when there is none.
    const auto id = article ? comics::decimalId(article->myArticleID) : std::nullopt;
    if (!id) {
        ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
        return;
    }
    const bool wasLoved = isUserClickedLove;
    // The button changes at once, before the answer. An error reverts it below.
    isUserClickedLove = !wasLoved;
    setLoveButton(isUserClickedLove);
    const std::string action = wasLoved ? "remove_like" : "add_like";
    const std::string message = wasLoved ? "取消点赞" : "点赞成功";
    net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), action,
                                             base::jsonStringUTF8(nlohmann::json{{"article_id", *id}}));
    net::sendAccepting2xx(
        net::HttpClient::shared(), std::move(request),
        base::weakly(self(), [wasLoved, message](ZPShowArticleTVC& vc, net::Response response) {
            ui::ProgressHUD::hideAllHUDsForView(vc.view().get(), true);
            // Only a transport error reverts the like. Any response that arrives counts as done
            // and shows the message.
            if (response.error) {
                // Nothing reached the service: the like shows what it was, and the reader says why.
                base::Log::line("请求失败 " + response.error->message);
                vc.isUserClickedLove = wasLoved;
                vc.setLoveButton(wasLoved);
                vc.showNetworkFailure();
                return;
            }
            vc.alertView = std::make_shared<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>{}, "");
            vc.alertView->show();
            // The alert closes after 0.8 seconds without a button press.
            base::RunLoop::main().after(0.8, base::weakly(vc.self(), [](ZPShowArticleTVC& later) {
                if (later.alertView) later.alertView->dismissWithClickedButtonIndex(0, false);
            }));
        }));
}

void ZPShowArticleTVC::showNetworkFailure() {
    // What a failed request says everywhere: the common network text, 1.5 s over the reader.
    TimedTextHUD::show(view().get(), kNetworkFailureText, 1.5);
}

void ZPShowArticleTVC::clickShare() {
    // The comic on screen is shared, also after a move.
    const auto entry = entryAt(currentArticleNoInDataArr);
    // Uses the fetched comic's id, so a share after a move links to the comic shown. It falls back
    // to the opening id when that is empty.
    std::string idText = article ? article->myArticleID.value_or("") : articleId_;
    if (idText.empty()) idText = articleId_;
    std::string title = entry ? entry->article_title : "";
    // The list title is kept only when the entry matches the shown id and has a title. Otherwise
    // the comic's own title is used. For a banner comic at -100 there is no entry, so the title
    // always comes from the comic.
    if (article && (title.empty() || !entry || entry->article_id != idText)) title = article->title.value_or(title);
    const std::string link = ServiceAddress::rootAddress() + "/webApp/forward.html?id=" + idText;
    auto sharing = ext::Sharing::shared();
    ext::ShareSheetRequest request = kit::shareSheetRequest("icon.png", {ext::kShareWechatSession, ext::kShareSina, ext::kShareQzone, ext::kShareWechatTimeline});
    sharing->presentSnsIconSheetView(view().get(), request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageWeb);
    // These three platforms share one link, title and text. Sina instead gets a single text with
    // the link embedded.
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kSingleComicShareText);
    }
    data.setText(ext::kShareSina, base::stringf("#Zingbo漫画#%s我刚刚看了《%s》%s@Zingbo漫画APP", kSingleComicShareText,
                                                title.c_str(), link.c_str()));
    // A cover is added only when the list entry is the comic shown and has an image address.
    if (!entry || entry->article_id != idText || !entry->feature_img_url) return;
    const std::string cover = *entry->feature_img_url;
    if (!net::Url::parse(cover)) return;  // http and https only
    // The picture arrives after the sheet is already open. It is written to the shared data for
    // all four platforms, and an empty picture changes nothing.
    net::fetchDecodedPicture(net::HttpClient::shared(), cover, [](const gfx::Image& picture) {
        if (!picture) return;
        auto& later = ext::Sharing::shared()->data();
        for (const char* platform :
             {ext::kShareWechatSession, ext::kShareSina, ext::kShareQzone, ext::kShareWechatTimeline}) {
            later.setImage(platform, picture);
        }
    });
}
