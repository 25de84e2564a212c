/*
 * Exercises the sticker panel, JCollectionVC, over a host that records every delegate call. The
 * packages are installed through the store, and the fake service gives the package list. open()
 * shows the host, makes the panel, shows it half-height over the host's view, waits for the list
 * request, settles and waits out the restore delay. Tests then tap, scroll or post notifications
 * and check the selection, the title, the page dots, frames, user defaults and what reaches the
 * host. The cases cover restoring a position, icon and sticker taps, decoding off the main thread,
 * touchpad scrolling, switching between half and full, the new-version badge and reloading from
 * the store.
 */
#include <memory>
#include <optional>
#include <vector>

#include "ShopTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "kit/JCollectionViewFlowLayoutFull.h"
#include "platform/gfx/DecodeBudget.h"
#include "stickers/shop/JCollectionBottomCell.h"
#include "stickers/shop/JCollectionCell.h"
#include "stickers/store/StickerPaths.h"
#include "stickers/shop/JCollectionVC.h"
#include "stickers/shop/JCollectionViewFlowLayout.h"

namespace {

using shop_test::installPackage;

// Stands in for the earlier editor: adopts the panel's protocol and opens it over its view.
class PanelHost : public ui::ViewController, public JCollectionVCProtocol {
public:
    // Every didShowFull call is kept in order, so a test can compare the whole sequence, including
    // the false sent when the panel opens.
    void didShowFull(bool full) override { fulls.push_back(full); }
    void didPressDownloadBtn() override { ++downloadPresses; }
    void shouldAddExpression(const gfx::Image& image) override { added.push_back(image); }
    std::vector<bool> fulls;
    int downloadPresses = 0;
    std::vector<gfx::Image> added;
};

class StickerPanelTest : public shop_test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The default reply is an empty list, so opening the panel always gets an answer; tests
        // that need a list version replace it.
        service.reply("get_exp_list", test::FakeReply::json(R"({"status":true,"version":0,"result":[]})"));
    }

    // Three packages, newest first: "cc" (2 stickers), "bb" (16), "aa" (3).
    void installThree() {
        // The packages are installed in the order aa, bb, cc, and each gets a later time. Index 0
        // is therefore cc, index 1 is bb and index 2 is aa.
        installPackage(1, "aa", 3);
        installPackage(2, "bb", 16);
        installPackage(3, "cc", 2);
    }

    std::shared_ptr<JCollectionVC> open() {
        // A new host for each open keeps its recorded calls apart from those of an earlier open in
        // the same test.
        host = std::make_shared<PanelHost>();
        driver.show(host);
        panel = std::dynamic_pointer_cast<JCollectionVC>(
            ui::ScreenRegistry::shared().make(JCollectionVC::kStoryboard, JCollectionVC::kIdentifier));
        panel->setDelegate(host);
        panel->showCollectionViewHalfInView(host->view());
        // The restore runs after the list request and a delay. Waiting, settling and then
        // advancing by kRestoreDelay makes the checks see the restored package.
        driver.waitFor([&] { return !requestsFor("get_exp_list").empty(); });
        driver.settle();
        driver.advance(JCollectionVC::kRestoreDelay);
        return panel;
    }

    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<PanelHost> host;
    std::shared_ptr<JCollectionVC> panel;
};

TEST_F(StickerPanelTest, TheLoadRestoresTheRequestedPackageOrTheLastPosition) {
    // A requested package id beats the stored position: id 1 is aa, at index 2. An unknown id or
    // an out-of-range position falls back to index 0. A position that is past the end or negative
    // stays stored as it was. A found package or an unknown id overwrites the stored position with
    // the index shown.
    struct Case {
        const char* name;
        std::optional<int64_t> package;
        std::optional<int64_t> lastIndex;
        int64_t selected;
        std::string title;
        int64_t storedAfter;  // "udLastIndex": a restore writes it as a tap does
    } cases[] = {
        {"package found", 1, 0, 2, "aa", 2},
        {"package not installed", 99, 2, 0, "cc", 0},
        {"position in range", std::nullopt, 1, 1, "bb", 1},
        {"position past the end", std::nullopt, 3, 0, "cc", 3},
        {"negative position", std::nullopt, -1, 0, "cc", -1},
    };
    installThree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = base::UserDefaults::standard();
        // Both keys are cleared for each case, so writes made by the previous case do not leak
        // into this one.
        defaults.removeObjectForKey("package");
        defaults.removeObjectForKey("udLastIndex");
        if (c.package) defaults.setInteger("package", *c.package);
        if (c.lastIndex) defaults.setInteger("udLastIndex", *c.lastIndex);
        open();
        EXPECT_EQ(panel->currentSelectedIndex(), c.selected);
        EXPECT_EQ(panel->titleLabel()->text(), c.title);
        EXPECT_FALSE(defaults.objectForKey("package")) << "the request is used once";
        EXPECT_EQ(defaults.integerForKey("udLastIndex"), c.storedAfter);
        // Hiding the panel lets the next case open a new panel from scratch.
        panel->hideCollectionView();
    }
}

TEST_F(StickerPanelTest, AnIconTapRemembersThePositionAndShowsThePackagesFirstPage) {
    installThree();
    open();
    ASSERT_EQ(panel->expressionList().size(), 3u);
    // Item 1 in the bottom bar is bb, the second-newest package.
    auto icon = panel->bottomCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(icon);
    driver.tap(*icon);
    EXPECT_EQ(panel->currentSelectedIndex(), 1);
    EXPECT_EQ(panel->titleLabel()->text(), "bb");
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("udLastIndex"), 1);
    // cc's two stickers fill a single 320-point page, so bb starts at x = 320.
    EXPECT_EQ(panel->mCollectionView()->contentOffset().x, 320) << "after the one page of cc";
    EXPECT_EQ(panel->pageControl()->numberOfPages(), 2) << "16 stickers";
    EXPECT_EQ(panel->pageControl()->currentPage(), 0);

    // A sticker hands its full picture up; a server record and an escaping path hand up none.
    auto sticker = panel->mCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 1));
    ASSERT_TRUE(sticker);
    // Section 1 is bb. Its first sticker is one of installPackage's 12×12 tiles, so the host
    // receives a 12×12 image.
    driver.tap(*sticker);
    ASSERT_EQ(host->added.size(), 1u);
    EXPECT_FALSE(host->added.back().isNull());
    EXPECT_EQ(host->added.back().size(), gfx::Size(12, 12));
    // The panel's own records are changed: item 1 is marked as a server record, and item 2's path
    // climbs out of the package folder. A tap on either must hand the host a null image.
    panel->dataArray()[1][1]->fromServer = true;
    panel->dataArray()[1][2]->path = "../../../escaped.png";
    for (long item : {1L, 2L}) {
        driver.tapItem(*panel->mCollectionView(), 1, item);
        EXPECT_TRUE(host->added.back().isNull()) << item;
    }

    // The more button reaches the host as didPressDownloadBtn.
    driver.tap(*panel->bottomMoreBtn());
    EXPECT_EQ(host->downloadPresses, 1);
}

// A package's pictures are outside input: one that points every entry at one large picture
// has them read and decoded on workers, the grid's and the bar's at their cells' size, and a
// tapped sticker at its own; nothing is decoded on the main thread.
TEST_F(StickerPanelTest, PackagePicturesAreDecodedOnWorkersAtTheCellsSize) {
    installPackage(1, "aa", 6);
    // The panel's own artwork is loaded once for the whole run, so it does not count in the
    // main-thread decode check.
    open();  // the panel's own artwork, loaded once for the run
    // The first panel is closed and settled before the pictures are swapped, so the second open is
    // the one that meets the large files.
    panel->hideCollectionView();
    driver.settle();
    test::clock().advance(1);
    // One 1024-pixel red square replaces the icon, every sticker and every thumbnail.
    const std::string big = shop_test::png(gfx::Color::red(), 1024);
    const auto images = StickerPaths::jResourcesDirectory() / "aa" / "images";
    base::FileManager::writeAtomically(images / "icon.png", big);
    for (int i = 1; i <= 6; ++i) {
        base::FileManager::writeAtomically(images / (std::to_string(i) + ".png"), big);
        base::FileManager::writeAtomically(images / (std::to_string(i) + "_t.png"), big);
    }
    // The main-thread decode counter is read before the second open; the last check requires it to
    // be unchanged.
    const auto onMain = gfx::DecodeBudget::bytesAskedOnMainThread();
    open();
    driver.settle();
    // Just covering its view's device pixels (scale 2; a square picture covers the longer
    // side), and still the picture's own colour.
    auto withinItsView = [](const ui::ImageView& view) {
        const gfx::Image& p = view.image();
        // side = ceil(max(w, h) * 2) + 1. For example, a 40×40 view allows up to 81 pixels on each
        // side.
        const double side = std::ceil(std::max(view.bounds().width(), view.bounds().height()) * 2) + 1;
        // The red check at (0, 0) stops a placeholder or empty picture from passing.
        return !p.isNull() && p.pixelWidth() <= side && p.pixelHeight() <= side && p.colorAt(0, 0) == gfx::Color::red();
    };
    size_t cells = 0;
    for (const auto& cell : panel->mCollectionView()->visibleCells()) {
        auto sticker = std::dynamic_pointer_cast<JCollectionCell>(cell);
        ASSERT_TRUE(sticker);
        EXPECT_TRUE(withinItsView(*sticker->mImageView()));
        ++cells;
    }
    // aa's six stickers are all expected as visible cells.
    EXPECT_EQ(cells, 6u);
    auto icon = std::dynamic_pointer_cast<JCollectionBottomCell>(
        panel->bottomCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(withinItsView(*icon->mImageView()));
    // A tapped sticker reaches the canvas whole.
    driver.tapItem(*panel->mCollectionView(), 0, 2);
    ASSERT_EQ(host->added.size(), 1u);
    EXPECT_EQ(host->added.back().pixelWidth(), 1024);
    EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread(), onMain);
}

// A touchpad's sideways scroll over the stickers: after its pause they settle on the next
// page, and the title, the dots and the package's icon follow, as after a swipe.
TEST_F(StickerPanelTest, ATouchpadsSidewaysScrollSettlesOnTheNextPackage) {
    installThree();
    // Position 0 is cc, so the scroll starts from the first package.
    base::UserDefaults::standard().setInteger("udLastIndex", 0);
    open();
    ASSERT_EQ(panel->titleLabel()->text(), "cc");
    auto& stickers = *panel->mCollectionView();
    // The frame is converted to window coordinates so that the wheel events land in the middle of
    // the sticker grid.
    const gfx::Rect area = stickers.superview()->convertRectToView(stickers.frame(), nullptr);
    driver.wheel({area.midX(), area.midY()}, {40, 0}, 5);  // 200 points of 320: past half a page
    // The title does not change while the wheel events only scroll; the switch waits for the
    // settle.
    EXPECT_EQ(panel->titleLabel()->text(), "cc");
    // The clock is advanced past the wheel pause and the paging animation, plus a small margin.
    driver.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(stickers.contentOffset().x, 320);
    EXPECT_EQ(panel->titleLabel()->text(), "bb");
    EXPECT_EQ(panel->currentSelectedIndex(), 1);
    EXPECT_EQ(panel->pageControl()->numberOfPages(), 2);
    // bb's 16 stickers give two dots, and the panel lands on bb's first page.
    EXPECT_EQ(panel->pageControl()->currentPage(), 0);
}

TEST_F(StickerPanelTest, HalfAndFullKeepThePackageAtTheEdge) {
    installThree();
    base::UserDefaults::standard().setInteger("udLastIndex", 1);
    open();
    auto root = panel->view();
    const double H = root->bounds().height();
    // H is the panel's height and d is the part shown at half height.
    const double d = JCollectionVC::halfHeight();
    // At half height the panel's top sits at H − d, so only its upper d points are on screen.
    EXPECT_EQ(root->frame(), gfx::Rect(0, H - d, 320, H));
    // The 50-point bottom bar sits at the foot of the visible part.
    EXPECT_EQ(panel->bottomBar()->frame().y(), d - 50);
    EXPECT_EQ(panel->arrayBtn()->imageForState(ui::ControlStateNormal).bitmap(), gfx::Image::named("JupArrayBtn").bitmap());

    // The delegate hears true at once, but touches stay off until the kShowDuration slide ends.
    driver.tap(*panel->arrayBtn());
    EXPECT_FALSE(panel->isViewHalfShown());
    EXPECT_EQ(host->fulls.back(), true);
    EXPECT_FALSE(root->isUserInteractionEnabled()) << "touches wait for the slide";
    driver.advance(JCollectionVC::kShowDuration);
    EXPECT_TRUE(root->isUserInteractionEnabled());
    EXPECT_EQ(root->frame(), gfx::Rect(0, 20, 320, H));
    // At full height the top is at 20, so the bar sits at H − 20 − 50, the bottom of the screen.
    EXPECT_EQ(panel->bottomBar()->frame().y(), H - 20 - 50);
    const auto grid = panel->mCollectionView();
    // At full height the grid pages vertically. pagesToIndex(1) counts the pages before bb, which
    // is cc's one page, so the offset is one grid height.
    EXPECT_EQ(grid->contentOffset().y, panel->flowLayoutFull()->pagesToIndex(1) * grid->frame().height());
    EXPECT_EQ(grid->contentOffset().y, grid->frame().height()) << "bb starts on the second page";
    EXPECT_EQ(panel->arrayBtn()->imageForState(ui::ControlStateNormal).bitmap(), gfx::Image::named("JdownArrayBtn").bitmap());

    driver.tap(*panel->arrayBtn());
    driver.advance(JCollectionVC::kShowDuration);
    EXPECT_TRUE(panel->isViewHalfShown());
    // The sequence is false from the opening show, then true and false from the two arrow taps.
    EXPECT_EQ(host->fulls, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(root->frame(), gfx::Rect(0, H - d, 320, H));
    // Back at half height the grid pages sideways again and keeps bb at x = 320.
    EXPECT_EQ(grid->contentOffset(), gfx::Point(320, 0));
    EXPECT_EQ(panel->pageControl()->numberOfPages(), 2);

    // The mask closes the panel.
    driver.tapAt({10, 10});
    EXPECT_FALSE(root->superview());
    EXPECT_TRUE(panel->maskView()->isHidden());
}

TEST_F(StickerPanelTest, TheBadgeShowsOnAnyNewListVersionAndStoresItAtOnce) {
    // The badge shows whenever the served version differs from the stored one, including a drop (5
    // → 2) or no stored value, and the stored value is overwritten at once. A text version shows
    // the badge and stores 0. A reply that is not an object leaves both the badge and the stored
    // value alone.
    struct Case {
        const char* name;
        std::optional<int64_t> stored;
        std::string reply;
        bool shown;
        int64_t after;
    } cases[] = {
        {"first version", std::nullopt, R"({"version":3,"result":[]})", true, 3},
        {"went down", 5, R"({"version":2,"result":[]})", true, 2},
        {"same", 3, R"({"version":3,"result":[]})", false, 3},
        {"text version", 3, R"({"version":"abc","result":[]})", true, 0},
        {"not a dictionary", 3, R"([1,2])", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("get_exp_list", test::FakeReply::json(c.reply));
        // open() waits for a get_exp_list request, so the old requests are cleared to make it wait
        // for this case's request.
        service.clearRequests();
        base::UserDefaults::standard().removeObjectForKey("udLastVersion");
        if (c.stored) base::UserDefaults::standard().setInteger("udLastVersion", *c.stored);
        open();
        EXPECT_EQ(!panel->hasNewImageView()->isHidden(), c.shown);
        EXPECT_EQ(base::UserDefaults::standard().integerForKey("udLastVersion"), c.after);
        panel->hideCollectionView();
    }
}

TEST_F(StickerPanelTest, TheRefreshNotificationReloadsFromTheStore) {
    installPackage(1, "aa", 3);
    open();
    EXPECT_EQ(panel->expressionList().size(), 1u);
    installPackage(2, "bb", 4);
    // The reload happens inside post: the count is checked without turning the run loop.
    base::NotificationCenter::defaultCenter().post("shouldRefreshExpressionPackage");
    EXPECT_EQ(panel->expressionList().size(), 2u);
    // bb was installed last, so its four stickers come first.
    EXPECT_EQ(panel->dataArray().front().size(), 4u) << "newest first";

    // An empty store: no sections, no icons, no pages.
    JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    for (auto id : {1, 2}) {
        auto package = std::make_shared<JExpressionPackage>();
        package->packageID = id;
        JExpressionPackageFetcher::deleteExpressionPackage(package,
                                                           JCoreDataManager::sharedManager()->defaultManagedObjectContext());
    }
    // The refresh is followed by the restore delay, so the checks see the state after the empty
    // reload.
    panel->refresh();
    driver.advance(JCollectionVC::kRestoreDelay);
    EXPECT_TRUE(panel->expressionList().empty());
    EXPECT_EQ(panel->mCollectionView()->numberOfSections(), 0);
    EXPECT_EQ(panel->pageControl()->numberOfPages(), 0);
}

}  // namespace
