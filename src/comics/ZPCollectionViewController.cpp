/*
 * Builds the newest-comics grid: a two-column collection of cards under a header that holds a
 * banner carousel, with pull-to-refresh at the top and auto-loading at the bottom. A pull gets a
 * ticket from paging_, requestPage sends the "list_article" request and keeps only cards with a
 * comic id, and pageCame reports the count back to paging_ before replacing or extending
 * listArticleItems, ending the control that asked and reloading. Banners are asked again on each
 * refresh and reach the header only through viewForSupplementaryElementOfKind after a reload.
 * listArticleItems is one object for the controller's life, shared with the delegate on taps and
 * with a segue's destination.
 */
#include "comics/ZPCollectionViewController.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "comics/ComicBanners.h"
#include "comics/ComicIds.h"
#include "kit/CycleScrollView.h"
#include "model/ReplyList.h"
#include "model/ServiceAddress.h"
#include "model/ZPBanner.h"
#include "platform/base/Date.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "service/ZPNetUtil.h"

namespace {

std::shared_ptr<ui::CollectionViewFlowLayout> newestGridLayout(double screenWidth) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    const gfx::Size item = ZPCollectionViewController::itemSize(screenWidth);
    layout->setItemSize(item);
    // Two cards and three gaps share the width: 7 at each edge, 8 between.
    const double side = (screenWidth - 2 * item.width - 8) / 2;
    layout->setSectionInset({8, side, 8, side});
    layout->setMinimumInteritemSpacing(8);
    layout->setMinimumLineSpacing(8);
    // The header is the full screen width and kBannerHeight tall, the same frame showBanners gives
    // the carousel.
    layout->setHeaderReferenceSize({screenWidth, ZPCollectionViewController::kBannerHeight});
    return layout;
}

std::string newestGridNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

}  // namespace

// ---- card

ZPCollectionViewCell::ZPCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    auto content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    // The rounded corners show only because the content view clips its subviews.
    content->layer()->setCornerRadius(4);
    content->setClipsToBounds(true);
    featureImage = std::make_shared<ui::ImageView>();
    featureImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    featureImage->setClipsToBounds(true);
    featureImage->setBackgroundColor(gfx::Color::withWhite(0.93f));
    title = std::make_shared<ui::Label>();
    title->setFont(gfx::Font::system(14));
    title->setTextColor(gfx::Color::withWhite(0.2f));
    authorImage = std::make_shared<ui::ImageView>();
    // With the 20 × 20 frame layoutSubviews gives it, a radius of 10 makes the avatar a circle.
    authorImage->layer()->setCornerRadius(10);
    authorImage->setClipsToBounds(true);
    authorImage->setBackgroundColor(gfx::Color::withWhite(0.9f));
    authorName = std::make_shared<ui::Label>();
    authorName->setFont(gfx::Font::system(12));
    authorName->setTextColor(gfx::Color::withWhite(0.4f));
    genderIcon = std::make_shared<ui::ImageView>();
    dateTime = std::make_shared<ui::Label>();
    dateTime->setFont(gfx::Font::system(11));
    dateTime->setTextColor(gfx::Color::withWhite(0.6f));
    readIcon = std::make_shared<ui::ImageView>();
    readIcon->setImage(gfx::Image::named("read_icon"));
    readCount = std::make_shared<ui::Label>();
    readCount->setFont(gfx::Font::system(11));
    readCount->setTextColor(gfx::Color::withWhite(0.6f));
    readCount->setTextAlignment(gfx::TextAlignment::Right);
    // All eight outlets go into the content view, so its corner clipping applies to them; their
    // frames are set only in layoutSubviews.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             featureImage, title, authorImage, authorName, genderIcon, dateTime, readIcon, readCount}) {
        content->addSubview(v);
    }
}

ZPCollectionViewCell::~ZPCollectionViewCell() = default;

void ZPCollectionViewCell::show(const ListArticleInfo& info, double now) {
    const gfx::Image placeholder = gfx::Image::named("placeHolderImage-article");
    // A card without a picture address shows the placeholder; the view's current load is cancelled
    // first, so a load begun for the card this reused cell showed before is not left to finish
    // over it.
    if (info.feature_img_url) {
        ui::setImageWithURL(*featureImage, *info.feature_img_url, placeholder);
    } else {
        ui::cancelCurrentImageLoad(*featureImage);
        featureImage->setImage(placeholder);
    }
    ui::setImageWithURL(*authorImage, info.author_img_url);
    authorName->setText(info.author_name);
    title->setText(info.article_title);
    readCount->setText(info.read_count);
    genderIcon->setImage(gfx::Image::named(ZPCollectionViewController::genderIconName(info.author_gender)));
    // The time is worked out at each display from `now`, which cellForItemAtIndexPath takes afresh
    // for every cell, so a reused or reloaded cell shows it current.
    dateTime->setText(ZPCollectionViewController::relativeTime(info.datetime, now));
    // The name's width decides where the gender icon goes, so layout has to run again for the new
    // text.
    setNeedsLayout();
}

void ZPCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    contentView()->setFrame({0, 0, w, h});
    // The picture takes what the three text lines leave.
    const double pictureHeight = h - 74;
    featureImage->setFrame({0, 0, w, pictureHeight});
    title->setFrame({6, pictureHeight + 6, w - 12, 18});
    authorImage->setFrame({6, pictureHeight + 28, 20, 20});
    // The name is as wide as its text but at most w − 60, about 116 on a 176-point card, and the
    // gender icon follows 4 points after it.
    const double nameWidth = std::min(authorName->sizeThatFits({w - 60, 16}).width, w - 60);
    authorName->setFrame({30, pictureHeight + 30, nameWidth, 16});
    genderIcon->setFrame({30 + nameWidth + 4, pictureHeight + 32, 12, 12});
    dateTime->setFrame({6, h - 20, w / 2, 14});
    readCount->setFrame({w / 2, h - 20, w / 2 - 6, 14});
    // The count is right-aligned and ends at w − 6, so its text starts at w − 6 − countWidth; the
    // icon sits 16 points before that, leaving a 3-point gap. The cap on countWidth keeps the icon
    // from going further left than w/2 − 2.
    const double countWidth = std::min(readCount->sizeThatFits({w / 2, 14}).width, w / 2 - 20);
    readIcon->setFrame({w - 6 - countWidth - 16, h - 19, 13, 12});
}

// ---- header

ZPSupplimentryView::ZPSupplimentryView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
    // The inner view fills the header and is where the carousel is put; layoutSubviews keeps it
    // matching the bounds.
    myHeaderView = std::make_shared<ui::View>(gfx::Rect{0, 0, frame.width(), frame.height()});
    myHeaderView->setBackgroundColor(gfx::Color::withWhite(0.93f));
    addSubview(myHeaderView);
}

ZPSupplimentryView::~ZPSupplimentryView() = default;

void ZPSupplimentryView::layoutSubviews() {
    ui::CollectionReusableView::layoutSubviews();
    myHeaderView->setFrame(bounds());
}

// ---- grid

ZPCollectionViewController::ZPCollectionViewController()
    : ui::CollectionViewController(newestGridLayout(ui::Device::screenSize().width)) {}

ZPCollectionViewController::~ZPCollectionViewController() = default;

// The controller must already be owned by a shared_ptr; the closures in viewDidLoad, clickList and
// showBanners take weak pointers from it, so a closed controller is not kept alive by them.
std::shared_ptr<ZPCollectionViewController> ZPCollectionViewController::self() {
    return std::static_pointer_cast<ZPCollectionViewController>(shared_from_this());
}

// The width is half the screen less 11 points, worked in float: a 375-point screen gives 176.5 ×
// about 289, the height fixed at 1.6375838518 times the width.
gfx::Size ZPCollectionViewController::itemSize(double screenWidth) {
    const float width = static_cast<float>(screenWidth / 2 - 11);
    return {width, static_cast<double>(width * 1.6375838518f)};
}

// Minutes from the date to `now` pick the unit: under 5 is "刚刚" (also any date in the future, as
// its minutes are negative), up to and including 60 counts minutes, under 24 hours counts hours,
// and past that days. A date 90 minutes old gives 1.5 hours, printed "2小时前".
std::string ZPCollectionViewController::relativeTime(const std::string& datetime, double now) {
    base::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    const auto date = formatter.dateFromString(datetime);
    if (!date) return "";
    const double minutes = (now - *date) / 60;
    if (minutes < 5) return "刚刚";
    if (minutes <= 60) return newestGridNumber(minutes) + "分钟前";
    const double hours = minutes / 60;
    if (hours < 24) return newestGridNumber(hours) + "小时前";
    return newestGridNumber(hours / 24) + "天前发布";
}

const char* ZPCollectionViewController::genderIconName(const std::string& gender) {
    // The text goes through base::integerValue as a JSON string; 1 and 2 pick the gendered icons,
    // any other result the neutral one.
    switch (base::integerValue(nlohmann::json(gender))) {
        case 1: return "male_icon";
        case 2: return "female_icon";
        default: return "gender_icon";
    }
}

void ZPCollectionViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    auto v = view();
    const gfx::Rect frame = v->frame();
    // The top-left corner stays and the height loses the status bar and 73 more points.
    v->setFrame({0, 0, frame.width(), frame.height() - ui::Device::kStatusBarHeight - 64 - 9});
    v->setBackgroundColor(gfx::Color::withWhite(0.95f));
    auto grid = collectionView();
    // Both identifiers must be registered before the first reload, since cellForItemAtIndexPath
    // and viewForSupplementaryElementOfKind dequeue by them.
    grid->registerClass<ZPCollectionViewCell>(kCellIdentifier);
    grid->registerClassForSupplementaryView<ZPSupplimentryView>(ui::CollectionElementKindSectionHeader,
                                                                kHeaderIdentifier);
    // Every closure here holds the controller weakly and does nothing once it is gone.
    auto weak = std::weak_ptr<ZPCollectionViewController>(self());
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto nav = vc->navigationController()) nav->popViewControllerAnimated(true);
    });
    swipe->direction = ui::SwipeRight;
    v->addGestureRecognizer(swipe);

    // The header's action is refresh, which always sends a request; the footer's is loadMore,
    // which asks only when paging_ hands it a ticket.
    auto header = std::make_shared<ui::RefreshHeader>([weak] {
        if (auto vc = weak.lock()) vc->refresh();
    });
    header->setTitle("下拉刷新", ui::RefreshState::Idle);
    header->setTitle("释放刷新", ui::RefreshState::Pulling);
    header->setTitle("加载中", ui::RefreshState::Refreshing);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(*grid, header);
    auto footer = std::make_shared<ui::RefreshAutoFooter>([weak] {
        if (auto vc = weak.lock()) vc->loadMore();
    });
    footer->setTitle("", ui::RefreshState::Idle);
    footer->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*grid, footer);
    // Emptied, not replaced: the list object is the one handed to the delegate and to segues.
    listArticleItems->clear();
}

void ZPCollectionViewController::clickRefresh() {
    // The header runs the refresh; a refresh already running is not started again.
    if (auto header = ui::refreshHeader(*collectionView())) header->beginRefreshing();
}

// The pop waits 0.6 s on the main run loop and is skipped if the controller is gone by then.
void ZPCollectionViewController::clickList() {
    auto weak = std::weak_ptr<ZPCollectionViewController>(self());
    base::RunLoop::main().after(0.6, [weak] {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto nav = vc->navigationController()) nav->popViewControllerAnimated(true);
    });
}

void ZPCollectionViewController::refresh() {
    // The cards shown stay until the first page's reply is applied: a refresh that fails keeps
    // them, and the next pull-up still asks the page after them.
    const auto ticket = paging_.refresh();
    // The ticket goes with the request so pageCame can tell whether this reply is still the
    // current one.
    requestPage(ticket.page, base::weakly(self(), [ticket](ZPCollectionViewController& vc, std::shared_ptr<ListArticleItems> cards) {
                    vc.pageCame(ticket, cards);
                }));
    loadBanners();
}

void ZPCollectionViewController::loadMore() {
    const auto ticket = paging_.nextPage();
    if (!ticket) {
        // A refresh or a page is on its way: this pull asks nothing.
        if (!paging_.isLoadingMore()) {
            if (auto footer = ui::refreshFooter(*collectionView())) footer->endRefreshing();
        }
        return;
    }
    requestPage(ticket->page, base::weakly(self(), [ticket = *ticket](ZPCollectionViewController& vc, std::shared_ptr<ListArticleItems> cards) {
                    vc.pageCame(ticket, cards);
                }));
}

void ZPCollectionViewController::pageCame(const ui::ListPaging::Ticket& ticket, const std::shared_ptr<ListArticleItems>& cards) {
    // A reply with cards goes to arrived with its count, which lets paging_ move past it only when
    // the count is above zero; a null reply goes to failed. Either returns false when a later
    // refresh has superseded this ticket, and then nothing is applied or reloaded.
    const bool current = cards ? paging_.arrived(ticket, cards->size()) : paging_.failed(ticket);
    if (current && cards) {
        // A first page replaces the cards in the very list the reader may be walking.
        if (ticket.refresh) listArticleItems->clear();
        // A refresh of 10 cards over 30 shown leaves 10; a further page of 10 then makes 20. The
        // entries are moved out of the reply's vector.
        for (auto& card : *cards) listArticleItems->push_back(std::move(card));
    }
    // The control that asked ends, whatever came (unless a request of its own kind runs now);
    // the grid shows the list.
    auto grid = collectionView();
    // A superseded refresh or page still ends its own control, provided no request of that kind is
    // running now.
    if (ticket.refresh) {
        if (!paging_.isRefreshing()) {
            if (auto header = ui::refreshHeader(*grid)) header->endRefreshing();
        }
    } else if (!paging_.isLoadingMore()) {
        if (auto footer = ui::refreshFooter(*grid)) footer->endRefreshing();
    }
    if (current) grid->reloadData();
}

void ZPCollectionViewController::loadData(int64_t page, std::function<void(const ListArticleItems&)> afterfinished) {
    // Bypasses paging_: whatever cards come are appended without a ticket, so the page number
    // paging_ keeps does not move and a running refresh does not discard them.
    requestPage(page, base::weakly(self(), [afterfinished = std::move(afterfinished)](ZPCollectionViewController& vc,
                                                                                          std::shared_ptr<ListArticleItems> cards) {
                    if (cards) {
                        for (auto& card : *cards) vc.listArticleItems->push_back(std::move(card));
                    }
                    // Once per reply, whatever it brought.
                    if (afterfinished) afterfinished(*vc.listArticleItems);
                }));
}

void ZPCollectionViewController::requestPage(int64_t page, std::function<void(std::shared_ptr<ListArticleItems>)> done) {
    // ordered_json keeps the keys in the order page, type, category when dumped into the request.
    nlohmann::ordered_json value;
    value["page"] = page;
    value["type"] = nlohmann::json::array({2});
    value["category"] = nlohmann::json::array({76});
    net::Request request =
        net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "list_article", value.dump());
    // Read on a worker, its list capped as every reply's is, and its entries made there.
    net::sendReadingJson(
        net::HttpClient::shared(), std::move(request), "list_article",
        [done = std::move(done)](net::Response response, net::JsonReply read) -> std::function<void()> {
            // Nothing answered, or an answer whose cards are no list (not JSON, no "result",
            // "result" of another kind): a failed page, first or further, never an empty one.
            const bool failed =
                response.error || read.refused || !read.value || !base::isList(base::valueForKey(*read.value, "result"));
            // An empty "result" list is not a failure: done gets an empty list, which pageCame
            // reports as a page with no cards.
            auto entries = std::make_shared<ListArticleItems>();
            if (!failed) {
                model::forEachListElement(base::valueForKey(*read.value, "result"), [&](const nlohmann::json& element) {
                    // A card without a comic id opens nothing: it is no card.
                    auto card = ListArticleInfo::fromReply(element);
                    // Only cards whose article_id comics::decimalId accepts are kept, so a page
                    // may come back shorter than the reply, even empty.
                    if (comics::decimalId(card->article_id)) entries->push_back(std::move(card));
                });
            }
            // The entries are built before this closure; it only logs a failure and hands done
            // either the cards or null.
            return [done, failed, entries] {
                if (failed) base::Log::line("请求失败");
                if (done) done(failed ? nullptr : entries);
            };
        });
}

void ZPCollectionViewController::loadBanners() {
    // A null reply leaves bannerArr and the carousel as they were.
    ZPNetUtil::getBannerByApiNameAndParams("list_featured_article", 1,
                                           base::weakly(self(), [](ZPCollectionViewController& vc, ZPNetUtil::Banners banners) {
                                               if (!banners) return;  // the carousel shown stays
                                               vc.showBanners(std::move(*banners));
                                           }));
}

void ZPCollectionViewController::showBanners(std::vector<std::shared_ptr<ZPBanner>> banners) {
    // A new carousel replaces the old one on every load; it enters the header only when the reload
    // below dequeues it.
    bannerArr = std::move(banners);
    const double width = view()->bounds().width();
    auto weak = std::weak_ptr<ZPCollectionViewController>(self());
    myBannerScorll = comics::makeBannerCarousel({0, 0, width, kBannerHeight}, bannerArr, false, [weak](int64_t i) {
        auto vc = weak.lock();
        // The index is checked against bannerArr at tap time, since bannerArr may have been
        // replaced since the carousel was built.
        if (!vc || i < 0 || i >= static_cast<int64_t>(vc->bannerArr.size())) return;
        if (auto delegate = vc->myDelegate.lock()) delegate->jumpArticleWithBanner(vc->bannerArr[static_cast<size_t>(i)]);
    });
    collectionView()->reloadData();
}

// ---- collection

long ZPCollectionViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(listArticleItems->size());
}

std::shared_ptr<ui::CollectionViewCell> ZPCollectionViewController::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                         const ui::IndexPath& indexPath) {
    // The cast relies on kCellIdentifier being registered for ZPCollectionViewCell; the index
    // check leaves the cell unfilled if the list has shrunk.
    auto cell = std::static_pointer_cast<ZPCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const size_t item = static_cast<size_t>(indexPath.row);
    if (cell && item < listArticleItems->size()) cell->show(*(*listArticleItems)[item], base::Date::now());
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> ZPCollectionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<ZPSupplimentryView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    if (!header) return nullptr;
    // Only the current carousel stays in the header.
    for (auto& old : std::vector<std::shared_ptr<ui::View>>(header->myHeaderView->subviews())) {
        if (old != myBannerScorll) old->removeFromSuperview();
    }
    // Nothing is added before the first banners arrive.
    if (myBannerScorll && myBannerScorll->superview() != header->myHeaderView) {
        header->myHeaderView->addSubview(myBannerScorll);
    }
    return header;
}

void ZPCollectionViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const size_t item = static_cast<size_t>(indexPath.row);
    if (item >= listArticleItems->size()) return;
    // The delegate gets the shared list itself, so later refreshes and pages change what it holds.
    if (auto delegate = myDelegate.lock()) delegate->jumpArticleWithListArticleInfo((*listArticleItems)[item], listArticleItems);
}

void ZPCollectionViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    auto* destination = segue.destinationViewController().get();
    // The sender's type picks what is passed: a card with the whole list, or a banner; any other
    // sender sets nothing.
    if (const auto* card = std::any_cast<std::shared_ptr<ListArticleInfo>>(&sender)) {
        ui::setValueForKey(destination, "listArticleInfo", std::any{*card});
        ui::setValueForKey(destination, "inputArrOfArticle", std::any{listArticleItems});
    } else if (const auto* banner = std::any_cast<std::shared_ptr<ZPBanner>>(&sender)) {
        ui::setValueForKey(destination, "banner", std::any{*banner});
    }
}
