/*
 * Tests for the sticker picker's page of packages, which lists each package as a section of
 * stickers and reports section changes to a delegate. Most tests build pages with hand-filled
 * sections and check the computed section heights, the offset scrolled to for a chosen section,
 * and which section an offset falls in. One test checks that package replies land in the section
 * of their own package even when they answer late or fail, and the last checks the history page,
 * which lists the most recent uses and reloads on each appearance.
 */
#include "PickerFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/base/Clock.h"
#include "platform/ui/ProgressHUD.h"
#include "support/TestEnv.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

// Records what a page tells the picker.
class PageWatcher : public ExpDetailVCDelegate, public ExpDetailVCProtocol {
public:
    // Keeps each reported section in the order the page reports it.
    void didChangeLeftSelect(long section) override { sections.push_back(section); }
    void shouldPassExpression(const gfx::Image& image) override { passed.push_back(image); }
    std::vector<long> sections;
    std::vector<gfx::Image> passed;
};

// Only the package and sticker ids are set; the tests here need no paths.
std::shared_ptr<ExpDetailList> pickerSticker(int64_t package, int64_t id) {
    auto s = std::make_shared<ExpDetailList>();
    s->exp_cat_id = package;
    s->exp_id = id;
    return s;
}

// A page with sections of the given sticker counts (no requests: the history kind with an
// empty history, then the sections set by hand).
std::shared_ptr<ExpDetailVC> pageWithSections(const std::vector<int>& counts, gfx::Size size) {
    // The history kind makes no requests, so the page starts from an empty history before the
    // sections are filled by hand.
    auto page = ExpDetailVC::initWithFrame({0, 0, size.width, size.height});
    page->setKind_id(LeftTableView::kHistoryKindId);
    // Loads the view so the collection view exists before the sections are filled.
    page->view();
    page->sectionNameList.clear();
    page->expImageDic.clear();
    for (size_t s = 0; s < counts.size(); ++s) {
        auto entry = std::make_shared<ExpressionNameList>();
        // Section s holds package s + 1, and its stickers are stored under the key of that package
        // id as a string.
        entry->exp_cat_id = static_cast<int64_t>(s + 1);
        entry->name = "p" + std::to_string(s);
        page->sectionNameList.push_back(entry);
        auto& stickers = page->expImageDic[std::to_string(s + 1)];
        for (int i = 0; i < counts[s]; ++i) stickers.push_back(pickerSticker(static_cast<int64_t>(s + 1), i));
    }
    // Reloads so the collection view counts the new sections.
    page->mainCollectionView()->reloadData();
    return page;
}

// On a page 300 wide, 5 stickers in the first section give 30 + 2 * 12 + 60 = 114, 4 in a later
// one 30 + 12 + 49 + 60 = 151, and an empty one 30 + 49 = 79.
TEST_F(PickerTest, SectionHeightsAreRunningRowsWithTheFirstOneShort) {
    // w = 300: a row is 60 high with 12 between rows; 30 header, 49 bottom inset.
    auto page = pageWithSections({5, 4, 0}, {300, 500});
    // The heights are computed only on this call.
    page->sectionHeight();
    EXPECT_EQ(page->sectionHeightList, (std::vector<long>{30 + 2 * 12 + 60, 30 + 12 + 49 + 60, 30 + 49}));
    EXPECT_EQ(page->mainCollectionView()->numberOfItemsInSection(0), 5);
}

// The offset for a section is the running sum of the heights before it; at the end it is limited
// so the last section is not scrolled past.
TEST_F(PickerTest, ScrollingToASection) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        long section;
        double offset;
    };
    // w 300, h 500: L = 400 - 49 = 351; heights of 1 and 8 stickers: 42/114 first, 151/223 later.
    const Case cases[] = {
        {"first section: the top", {8, 8, 8}, 0, 0},
        {"a middle section: its running sum", {8, 8, 8}, 1, 114},
        {"short last section, all taller than L", {8, 8, 1}, 2, 114 + 223 + 151 - 500 + 52 + 60},
        {"short last section, all shorter than L", {1, 1}, 1, 0},
        {"tall last section: its running sum", {1, 40}, 1, 42},
        {"no such section: stays", {8, 8}, 2, 77},
    };
    // Each case starts at offset 77 with the move from code allowed, so a section that does not
    // exist leaves 77.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = pageWithSections(c.counts, {300, 500});
        // The short-last case gives 114 + 223 + 151 - 500 + 52 + 60 = 100; with sections 42 and
        // 151 tall, less than 351 in all, it stays at 0.
        page->mainCollectionView()->setContentOffset({0, 77});
        page->shouldChangeContentOffSet = true;
        // A move to an existing section clears the flag, so later scrolling is read as the user's.
        page->didChangeContentOffSet(c.section);
        EXPECT_EQ(page->mainCollectionView()->contentOffset().y, c.offset);
        if (c.section < static_cast<long>(c.counts.size())) {
            EXPECT_FALSE(page->shouldChangeContentOffSet);
        }
    }
}

// A y below the first sum is section 0, from 114 section 1, from 337 section 2; y = 560 equals the
// last sum and reports nothing.
TEST_F(PickerTest, TheSectionAtAnOffsetFollowsTheRunningSums) {
    auto page = pageWithSections({8, 8, 8}, {300, 500});  // sums 114, 337, 560
    auto watcher = std::make_shared<PageWatcher>();
    page->setDetailDelegate(watcher);
    // Six offsets give five reports: 0 and 113 give 0, 114 and 336 give 1, 400 gives 2.
    for (double y : {0.0, 113.0, 114.0, 336.0, 400.0, 560.0}) page->leftIndexPoint(y);
    EXPECT_EQ(watcher->sections, (std::vector<long>{0, 0, 1, 1, 2}));
    // Scroll events report only after the user started dragging.
    watcher->sections.clear();
    // With the flag clear, a scroll before any drag reports nothing.
    page->shouldChangeContentOffSet = false;
    page->mainCollectionView()->setContentOffset({0, 200});
    EXPECT_TRUE(watcher->sections.empty());
    // After the drag starts, offset 201 lies between 114 and 337 and reports section 1.
    page->scrollViewWillBeginDragging(*page->mainCollectionView());
    page->mainCollectionView()->setContentOffset({0, 201});
    EXPECT_EQ(watcher->sections, std::vector<long>{1});
}

// The wheel's scroll begins as a drag does: after a move from code (a tap on a package on the
// left) the package scrolled to by the wheel is chosen on the left again.
TEST_F(PickerTest, TheWheelsScrollMovesTheChoiceOnTheLeft) {
    // The wheel test runs on a 300 x 500 screen so the page fills it.
    test::UiDriver d({300, 500});
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto page = pageWithSections({8, 8, 8}, {300, 500});  // sums 114, 337, 560
    auto watcher = std::make_shared<PageWatcher>();
    page->setDetailDelegate(watcher);
    screen->view()->addSubview(page->view());
    d.settle();
    // A move from code clears the flag, as a tap on a package on the left would.
    page->didChangeContentOffSet(0);
    ASSERT_FALSE(page->shouldChangeContentOffSet);
    // Four wheel steps of 40 scroll 160 points.
    d.wheel({150, 250}, {0, 40}, 4);
    // 160 lies past the first sum of 114, so the page reports section 1.
    EXPECT_EQ(page->mainCollectionView()->contentOffset().y, 160);
    ASSERT_FALSE(watcher->sections.empty());
    EXPECT_EQ(watcher->sections.back(), 1);
}

// Packages 12, 13 and 14 become sections 0, 1 and 2 whatever order their stickers arrive in.
TEST_F(PickerTest, PackageRepliesLandInTheirOwnSectionsAndAFailedOneStaysEmpty) {
    service.reply("show_my_expression_kind",
                  test::FakeReply::json(packagesReply({{12, "a"}, {13, "b"}, {14, "c"}})));
    auto slow = test::FakeReply::json(stickersReply(12, 3));
    // The 0.2 s delay makes package 12 answer last, yet its three stickers still fill section 0.
    slow.delay = 0.2;  // answers after the others
    service.replyWhen("show_expression_cat", "exp_cat_id", "12", slow);
    // A 500 reply for package 13 leaves section 1 empty without moving package 14 into it.
    service.replyWhen("show_expression_cat", "exp_cat_id", "13", test::FakeReply::text("down", "text/plain", 500));
    service.replyWhen("show_expression_cat", "exp_cat_id", "14", test::FakeReply::json(stickersReply(14, 6)));
    test::UiDriver d;
    auto page = ExpDetailVC::initWithFrame({0, 0, 300, 500});
    page->setKind_id(1);
    d.show(page);
    d.settle();
    ASSERT_EQ(page->sectionNameList.size(), 3u);
    EXPECT_EQ(page->stickersInSection(0).size(), 3u);
    EXPECT_EQ(page->stickersInSection(1).size(), 0u);
    EXPECT_EQ(page->stickersInSection(2).size(), 6u);
    EXPECT_EQ(page->stickersInSection(2).front()->exp_cat_id, 14);
    // Each sticker request sends the package id as a string.
    for (const auto& request : service.requests()) {
        if (request.action == "show_expression_cat") {
            EXPECT_TRUE(request.value()["exp_cat_id"].is_string());
        }
    }
}

// Forty stickers are used one second apart; the page shows the 36 latest, newest first.
TEST_F(PickerTest, TheHistoryPageShowsTheMostRecentUsesAndReloadsWhenItReappears) {
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    for (int i = 1; i <= 40; ++i) {
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = i;
        item->exp_cat_id = 5;
        item->exp_local_path = "ExpDownload/5/" + std::to_string(i) + ".png";
        db->addEntireExpCatAndItems(std::nullopt, {item});
        // Each use is recorded under package 5 and the sticker id.
        db->addExpUsedHistory({5, i, std::nullopt});
        // Advancing the clock gives each use a distinct time, so the order by recency is strict.
        test::clock().advance(1);
    }
    test::UiDriver d;
    auto page = ExpDetailVC::initWithFrame({0, 0, 300, 500});
    page->setKind_id(LeftTableView::kHistoryKindId);
    d.show(page);
    // Of 40 uses only 36 are listed, starting with sticker 40, the newest.
    ASSERT_EQ(page->stickersInSection(0).size(), 36u);
    EXPECT_EQ(page->stickersInSection(0).front()->exp_id, 40);
    EXPECT_EQ(page->stickersInSection(0).front()->path, "ExpDownload/5/40.png");
    // Using sticker 1 again makes it the newest; the list is reloaded only when viewDidAppear
    // runs.
    db->addExpUsedHistory({5, 1, std::nullopt});
    page->viewDidAppear(false);
    EXPECT_EQ(page->stickersInSection(0).front()->exp_id, 1);
}

}  // namespace
