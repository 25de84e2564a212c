#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comics/ListArticleInfo.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/ListPaging.h"

struct ZPBanner;
class CycleScrollView;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// What the grid asks of its container (the comics screen).
class ZPCollectionViewControllerProtocol {
public:
    virtual ~ZPCollectionViewControllerProtocol() = default;
    // A card tapped: the card and the grid's whole list (the same list object it shows).
    virtual void jumpArticleWithListArticleInfo(const std::shared_ptr<ListArticleInfo>& info,
                                                const std::shared_ptr<ListArticleItems>& arr) = 0;
    virtual void jumpArticleWithBanner(const std::shared_ptr<ZPBanner>& banner) = 0;
};

// One card: picture, title, author with avatar and gender, time and read count.
class ZPCollectionViewCell : public ui::CollectionViewCell {
public:
    explicit ZPCollectionViewCell(const gfx::Rect& frame = {});
    ~ZPCollectionViewCell() override;

    std::shared_ptr<ui::ImageView> featureImage;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::ImageView> authorImage;
    std::shared_ptr<ui::Label> authorName;
    std::shared_ptr<ui::ImageView> genderIcon;
    std::shared_ptr<ui::Label> dateTime;
    std::shared_ptr<ui::ImageView> readIcon;
    std::shared_ptr<ui::Label> readCount;

    // Fills the outlets from a card; `now` is the wall time the relative time counts from.
    void show(const ListArticleInfo& info, double now);
    void layoutSubviews() override;
    const char* typeName() const override { return "ZPCollectionViewCell"; }
};

// The grid's header: holds the banner carousel.
class ZPSupplimentryView : public ui::CollectionReusableView {
public:
    explicit ZPSupplimentryView(const gfx::Rect& frame = {});
    ~ZPSupplimentryView() override;
    std::shared_ptr<ui::View> myHeaderView;
    void layoutSubviews() override;
    const char* typeName() const override { return "ZPSupplimentryView"; }
};

// The newest single comics ("NewestVC"): a two-column grid of cards under a carousel of
// featured comics, refreshed by a pull at the top and paged on at the bottom. Taps go to the
// container, which opens the single-comic reader.
//
// Paging (ui::ListPaging, which alone keeps the page number): one page request on its way at a
// time (a pull at the bottom while one loads asks nothing); a refresh supersedes a page still
// loading, whose cards are dropped; the page number moves on only past a page that brought
// cards, so an empty page, a failed one or one whose "result" is no list is asked again at the
// next pull. A refresh keeps the cards shown until its first page is applied: one that fails
// (or whose "result" is no list) leaves them, and the page after them is still the next; with
// none shown the next pull asks page 0. Cards without a comic id are left out.
class ZPCollectionViewController : public ui::CollectionViewController {
public:
    static constexpr const char* kIdentifier = "NewestVC";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kHeaderIdentifier = "MyHeader";
    static constexpr double kBannerHeight = 140;

    ZPCollectionViewController();
    ~ZPCollectionViewController() override;

    std::weak_ptr<ZPCollectionViewControllerProtocol> myDelegate;
    std::shared_ptr<ListArticleItems> listArticleItems = std::make_shared<ListArticleItems>();
    std::vector<std::shared_ptr<ZPBanner>> bannerArr;
    std::shared_ptr<CycleScrollView> myBannerScorll;

    // Starts the pull-down refresh (from page 0); nothing while it already runs.
    void clickRefresh();
    // Asks for one page; `afterfinished` runs once when the reply has been handled (on main,
    // with the whole list), also when it brought no card or failed, so the controls end.
    void loadData(int64_t page, std::function<void(const ListArticleItems&)> afterfinished);
    // Pops the navigation stack after 0.6 s.
    void clickList();

    // Card size for a screen `screenWidth` wide: two columns.
    static gfx::Size itemSize(double screenWidth);
    // The card's time text for a "yyyy-MM-dd HH:mm:ss" text at wall time `now`; empty when
    // the text is missing or malformed.
    static std::string relativeTime(const std::string& datetime, double now);
    // "male_icon", "female_icon" or "gender_icon" by the gender text.
    static const char* genderIconName(const std::string& gender);

    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                 const std::string& kind,
                                                                                 const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "ZPCollectionViewController"; }

private:
    std::shared_ptr<ZPCollectionViewController> self();
    void refresh();
    void loadMore();
    // Asks for a page; `done` gets its cards on main, or nothing when it failed (nothing
    // answered, or a "result" that is no list).
    void requestPage(int64_t page, std::function<void(std::shared_ptr<ListArticleItems>)> done);
    void pageCame(const ui::ListPaging::Ticket& ticket, const std::shared_ptr<ListArticleItems>& cards);
    void loadBanners();
    void showBanners(std::vector<std::shared_ptr<ZPBanner>> banners);

    ui::ListPaging paging_;
};
