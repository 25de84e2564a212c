/*
 * Builds the sticker shop screen. On load it asks the service for the kinds, makes one list page
 * per kind and shows the pages in a page menu below the navigation bar. kindsReplied sets each
 * page's contract before the page's view loads, and buildPageMenu then sizes the items, adopts the
 * pages as children and makes the menu. The menu reaches each page's view through a weak getter. A
 * failed kinds request logs and shows a delayed notice. Appearing styles the navigation bar, and
 * disappearing hides it.
 */
#include "stickers/shop/GRExpressionRootViewController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ext/PageMenu.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "service/HttpHandler.h"
#include "stickers/shop/GRExpressionPageBase.h"
#include "stickers/shop/GRExpressionTableViewController.h"
#include "stickers/shop/GRLatestExpressionTableViewControllerWithBanner.h"
#include "kit/TimedTextHUD.h"

namespace {

const gfx::Color kShopCoral = gfx::Color::fromRGB255(247, 114, 110);

}  // namespace

GRExpressionRootViewController::GRExpressionRootViewController() = default;

GRExpressionRootViewController::~GRExpressionRootViewController() = default;

void GRExpressionRootViewController::viewDidLoad() {
    // The page list starts empty; kindsReplied fills it.
    viewControllerArray.clear();
    setTitle("贴纸");
    view()->setBackgroundColor(gfx::Color::white());
    if (isFromCamera) {
        if (auto nav = navigationController()) {
            if (auto top = nav->topViewController()) {
                // The screen on top of the stack when this view loads gets a back item titled with
                // a single space, so the back button shows no word.
                top->navigationItem().setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(" ", ui::BarButtonItemStyle::Plain, nullptr));
            }
        }
    }
    auto self = std::static_pointer_cast<GRExpressionRootViewController>(shared_from_this());
    // Callbacks hold the root weakly, so a reply after it is gone does nothing.
    HttpHandler::getExpressionKindSuccess<std::optional<std::vector<GRDataParser::Kind>>>(
        &GRDataParser::kindsOfReply,
        base::weakly(self, [](GRExpressionRootViewController& root, std::optional<std::vector<GRDataParser::Kind>> kinds) {
            root.kindsReplied(std::move(kinds));
        }),
        base::weakly(self, [](GRExpressionRootViewController& root, const std::optional<base::Error>&) {
            root.kindsFailed();
        }));
}

void GRExpressionRootViewController::kindsReplied(std::optional<std::vector<GRDataParser::Kind>> kinds) {
    // An unparsed reply, or one arriving once a menu exists, builds nothing, so a second reply
    // never adds a second menu.
    if (!kinds || pageMenu_) return;
    auto& registry = ui::ScreenRegistry::shared();
    for (auto& kind : *kinds) {
        const int64_t kindId = kind.kindId;
        // Example: kind -2 gets the banner page, and kind 7 or any other id gets a plain page.
        const std::string identifier = kindId == -2 ? GRLatestExpressionTableViewControllerWithBanner::kIdentifier
                                                    : GRExpressionTableViewController::kIdentifier;
        auto page = std::dynamic_pointer_cast<GRExpressionPageBase>(
            registry.make(GRExpressionPageBase::kStoryboard, identifier));
        // A kind whose screen cannot be made as a page gets no tab.
        if (!page) continue;
        page->setTitle(kind.kindName.value_or(""));
        page->kindID = kindId;
        page->viewType = 1;
        // The navigation controller at reply time is stored weakly in the page.
        page->naviCrtl = navigationController();
        page->isFromCamera = isFromCamera;
        viewControllerArray.push_back(page);
    }
    // The menu is built even when no page was made.
    buildPageMenu();
}

void GRExpressionRootViewController::buildPageMenu() {
    ext::PageMenuOptions options;
    options.menuBackground = gfx::Color::white();
    options.pageBackground = gfx::Color::white();
    options.indicatorColor = kShopCoral;
    options.indicatorHeight = 1.5;
    options.hairlineColor = gfx::Color::fromRGB255(200, 199, 204);
    options.itemFont = gfx::Font::named("HelveticaNeue", 14);
    options.menuHeight = 40;
    options.itemWidth = 50;
    options.centerItems = true;
    options.selectedTitleColor = kShopCoral;
    options.unselectedTitleColor = gfx::Color::black();
    options.pagesKeepTheirHeight = true;
    // Items are 50 wide, or as wide as the widest kind name: a four-character name in 14 points
    // was cut in the middle ("打…定").
    ui::Label measure;
    measure.setFont(options.itemFont);
    for (const auto& page : viewControllerArray) {
        measure.setText(page->title());
        // Example: items start 50 wide, and a title measuring 55.3 makes every item 56 wide.
        options.itemWidth = std::max(options.itemWidth, std::ceil(measure.sizeThatFits({0, 0}).width));
    }
    std::vector<ext::PageMenuPage> pages;
    for (const auto& page : viewControllerArray) {
        // Pages become children before the menu exists and are told of their parent only after the
        // menu is in the view.
        addChildViewController(page);
        std::weak_ptr<ui::ViewController> weakPage = page;
        // The getter holds the page weakly and yields no view once the page is gone.
        pages.push_back({page->title(), nullptr, [weakPage]() -> std::shared_ptr<ui::View> {
                             auto screen = weakPage.lock();
                             return screen ? screen->view() : nullptr;
                         }});
    }
    const gfx::Rect b = view()->bounds();
    // Example: in a view 667 high, the menu starts 64 down and is 603 high.
    pageMenu_ = std::make_shared<ext::PageMenu>(gfx::Rect(0, kMenuTop, b.width(), b.height() - kMenuTop),
                                                std::move(pages), options);
    view()->addSubview(pageMenu_);
    for (const auto& page : viewControllerArray) page->didMoveToParentViewController(this);
}

void GRExpressionRootViewController::kindsFailed() {
    base::Log::line("list_expression_kind failed");
    // The notice waits 1.5 s and then stays 1.5 s. It is skipped if the root is gone by then.
    base::RunLoop::main().after(kFailureDelay,
                                base::weakly(std::static_pointer_cast<GRExpressionRootViewController>(shared_from_this()),
                                             [](GRExpressionRootViewController& root) {
                                                 TimedTextHUD::show(root.view().get(), GRExpressionPageBase::kLoadFailedText,
                                                                    kFailureDelay);
                                             }));
}

void GRExpressionRootViewController::viewWillAppear(bool) {
    auto nav = navigationController();
    // Without a navigation controller, neither the bar nor the tab bar is touched.
    if (!nav) return;
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    bar->setTintColor(gfx::Color::white());
    bar->setTitleTextAttributes({gfx::Color::white(), std::nullopt});
    bar->setBarTintColor(kShopCoral);
    nav->setNavigationBarHidden(false);
    if (isFromCamera) {
        // The tab bar is hidden only when the shop was opened from camera.
        if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    }
}

void GRExpressionRootViewController::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}
