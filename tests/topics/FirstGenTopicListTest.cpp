/*
 * Runs the first-generation topic list against a fake service: each test scripts replies per
 * action, opens the list, then drives loads, pull-downs and taps and checks the requests sent, the
 * rows kept, stored defaults and the screens pushed. The fixture's SetUp gives the list and banner
 * actions empty replies and the detail a failing one, so a test scripts only what it checks.
 * openList returns only once the first page came in and the header stopped refreshing, so every
 * test starts from a settled list. Requests are read back in the order sent through requestsFor;
 * lastPage reads the page of the latest one.
 */
#include <functional>

#include "FirstGenTopicsSupport.h"

#include "kit/CycleScrollView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "topics/ZPTopicListCell.h"

namespace {

using first_gen_test::ok;
using first_gen_test::topicRow;

// Adds to the shared first-generation fixture the list under test, set by openList, and helpers
// that read the pages asked and the pushed detail.
class TopicListTest : public first_gen_test::FirstGenTest {
protected:
    void SetUp() override {
        FirstGenTest::SetUp();
        // Empty defaults let openList finish when a test scripts nothing; the replies a test sets
        // afterwards for the same action are the ones its checks expect.
        service.reply("list_singlepic2_theme_banner", ok(nlohmann::json::array()));
        service.reply("list_singlepic2_theme", ok(nlohmann::json::array()));
        // The detail keeps the topic it was handed (its own first page fails).
        service.reply("show_singlepic2_theme", test::FakeReply::json("{}", 500));
    }
    std::shared_ptr<ZPTopicListVC> openList() {
        // Made by storyboard and identifier through the registry; the cast gives null if the
        // registry returns another type, which EXPECT_TRUE reports.
        list = std::dynamic_pointer_cast<ZPTopicListVC>(ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPTopicListVC"));
        EXPECT_TRUE(list);
        d.showInNavigation(list);
        // The tests load further pages themselves.
        list->refreshFooter()->setHidden(true);
        // First the list request must go out, then the header must stop refreshing, then the
        // settle lets rows and banners lay out before the test reads them.
        waitFor("list_singlepic2_theme");
        d.waitFor([&] { return !list->refreshHeader()->isRefreshing(); });
        d.settle();
        return list;
    }
    // Returns −99 when the action has no request or its last one carries no page, a value distinct
    // from every page the list asks (−1, 0 and up).
    int64_t lastPage(const std::string& action) {
        auto requests = requestsFor(action);
        return requests.empty() ? -99 : requests.back().value().value("page", int64_t{-99});
    }
    // Null while the top screen is not a topic detail, for example still the list; tests assert it
    // before use.
    std::shared_ptr<ZPTopicDetailVC> top() { return std::dynamic_pointer_cast<ZPTopicDetailVC>(d.navigation()->topViewController()); }
    std::shared_ptr<ZPTopicListVC> list;
};

TEST_F(TopicListTest, FirstPageAsksPageZeroAndTheBannersWithoutParameters) {
    service.reply("list_singlepic2_theme", ok({topicRow(31, "每日一画"), topicRow(32, "猫咪日常")}));
    openList();
    waitFor("list_singlepic2_theme_banner");
    // The first page carries only page 0, no other field.
    EXPECT_EQ(requestsFor("list_singlepic2_theme").front().value(), (nlohmann::json{{"page", 0}}));
    EXPECT_EQ(requestsFor("list_singlepic2_theme").front().method, "GET");
    // The banner request sends no body or query text at all.
    EXPECT_FALSE(requestsFor("list_singlepic2_theme_banner").front().valueText.has_value());
    ASSERT_EQ(list->dataArray().size(), 2u);
    EXPECT_EQ(list->needEndedPageNo(), 0);
    EXPECT_TRUE(d.findText("一起来画「猫咪日常」", test::UiDriver::Seen::Any));
    // 152 is topicRow's joined_count, 120 + id 32.
    EXPECT_TRUE(d.findText("已有152人参与", test::UiDriver::Seen::Any));
}

// The list's pages and banners are read into records on the worker that received them: a page of
// many topics (a few KB) leaves the main thread no JSON to read, and a list keeps its first 1,000.
TEST_F(TopicListTest, PagesOfManyTopicsAreReadOffTheMainThread) {
    // 1,200 topics per page; both pages get this same reply, so the two pages hold the same ids.
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 1200; ++i) many.push_back({{"ID", 100 + i}});
    service.reply("list_singlepic2_theme", first_gen_test::padded(many));
    service.reply("list_singlepic2_theme_banner", first_gen_test::padded(nlohmann::json::array({topicRow(31, "每日一画")})));
    // The counter is read before the list opens: if it is unchanged at the end, neither reply was
    // read on the main thread.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    openList();
    waitFor("list_singlepic2_theme_banner");
    list->footerLoad();
    waitFor("list_singlepic2_theme", 2);
    // Each page keeps its first 1,000 of its 1,200 rows, so two pages give 2,000.
    d.waitFor([&] { return list->dataArray().size() == 2000; });
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a reply was read on the main thread";
    // Row 999 is the last kept from the first page: id 100 + 999 = 1099, which is also the highest
    // id kept and so the stored newest mark.
    EXPECT_EQ(list->dataArray()[999]->xx_id.integerValue(), 1099);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("record_max_topicid"), 1099);
}

// Before any page came in (the first one failed) the footer asks −1, which the service answers
// with its first page; then the page after the last one shown.
TEST_F(TopicListTest, TheFooterAsksThePageAfterTheLastOneAndNeverPageZero) {
    // The queued 500 answers only the first request; later ones get the standing one-topic page.
    service.queueReply("list_singlepic2_theme", test::FakeReply::json("{}", 500));
    service.reply("list_singlepic2_theme", ok(nlohmann::json::array({topicRow(31, "每日一画")})));
    openList();
    EXPECT_EQ(list->needEndedPageNo(), -1);
    // The −1 reply is taken as the first page, so the loads after it ask 1 and then 2.
    for (int64_t sent : {-1, 1, 2}) {
        SCOPED_TRACE(sent);
        const size_t before = requestsFor("list_singlepic2_theme").size();
        list->footerLoad();
        waitFor("list_singlepic2_theme", before + 1);
        // The footer must be done before the next footerLoad, or that load would start while this
        // one is still on its way.
        d.waitFor([&] { return !list->refreshFooter()->isRefreshing(); });
        d.settle();
        EXPECT_EQ(lastPage("list_singlepic2_theme"), sent);
    }
    EXPECT_EQ(list->needEndedPageNo(), 2);
}

// An empty page is asked again at the next load (it used to send page −1, which the service
// answers with its first page: those topics showed twice).
TEST_F(TopicListTest, AnEmptyFooterPageIsAskedAgainAndAPullDownShowsPageZeroOnly) {
    service.reply("list_singlepic2_theme", ok(nlohmann::json::array({topicRow(31, "每日一画")})));
    openList();
    // A one-shot page with topic 40 becomes page 1, the second row.
    service.queueReply("list_singlepic2_theme", ok(nlohmann::json::array({topicRow(40, "四十")})));
    list->footerLoad();
    d.waitFor([&] { return list->dataArray().size() == 2; });
    EXPECT_EQ(list->needEndedPageNo(), 1);
    for (size_t load : {3, 4}) {
        // Both empty replies ask page 2 again and leave the last page at 1; no row is added.
        service.queueReply("list_singlepic2_theme", ok(nlohmann::json::array()));
        list->footerLoad();
        waitFor("list_singlepic2_theme", load);
        d.settle();
        EXPECT_EQ(lastPage("list_singlepic2_theme"), 2);
        EXPECT_EQ(list->needEndedPageNo(), 1);
    }
    EXPECT_EQ(list->stateOfRefresh, 3);
    EXPECT_EQ(list->dataArray().size(), 2u);
    // The pull-down asks page 0 and gets the standing one-topic reply, which replaces the two rows
    // shown, so the table shows one row.
    list->pullDown();
    waitFor("list_singlepic2_theme", 5);
    d.waitFor([&] { return list->stateOfRefresh == 0; });
    EXPECT_EQ(lastPage("list_singlepic2_theme"), 0);
    ASSERT_EQ(list->dataArray().size(), 1u);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
}

// Both first-generation topic lists, with their replies held: a load of the next page while a
// pull-down loads asks nothing, and one on its way when a pull-down starts is dropped when it
// comes (its rows belonged to the list replaced); each page is asked once and shown once.
TEST_F(TopicListTest, OneLoadOnItsWayAtATimeAndAPullDownSupersedesALoad) {
    // One screen under test, its open, pull-down, next-page load and row count bound as functions
    // so the same sequence runs on the list and on the detail.
    struct FirstGenList {
        const char* name;
        const char* action;
        std::function<void()> open;
        std::function<void()> pullDown;
        std::function<void()> loadMore;
        std::function<size_t()> rows;
    };
    const FirstGenList lists[] = {
        {"the topic list", "list_singlepic2_theme",
         [&] {
             service.reply("list_singlepic2_theme", ok(nlohmann::json::array({topicRow(31, "每日一画")})));
             // Page 1 answers with a different topic, so a second row can only have come from page
             // 1.
             service.replyWhen("list_singlepic2_theme", "page", "1", ok(nlohmann::json::array({topicRow(40, "四十")})));
             openList();
         },
         [&] { list->pullDown(); }, [&] { list->footerLoad(); }, [&] { return list->dataArray().size(); }},
        {"the topic detail", "show_singlepic2_theme",
         [&] {
             service.reply("show_singlepic2_theme", first_gen_test::themeReply({first_gen_test::post(801)}));
             service.replyWhen("show_singlepic2_theme", "page", "1", first_gen_test::themeReply({first_gen_test::post(803)}));
             openDetail();
         },
         [&] { detail->headerRefreshing(); }, [&] { detail->footerRefreshing(); }, [&] { return detail->dataArray.size(); }},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        l.open();
        // The page of each request of the action, in order sent; −99 where a request has no page.
        auto pages = [&] {
            std::vector<int64_t> out;
            for (const auto& request : requestsFor(l.action)) out.push_back(request.value().value("page", int64_t{-99}));
            return out;
        };
        ASSERT_EQ(l.rows(), 1u);
        // With replies held, the pull-down's page 0 is the second request; the load started while
        // it is in flight must send nothing, so pages stay {0, 0} after half a second.
        service.hold(l.action);
        l.pullDown();
        d.waitFor([&] { return pages().size() == 2; });
        l.loadMore();
        d.advanceWhileInFlight(0.5);
        EXPECT_EQ(pages(), (std::vector<int64_t>{0, 0}));
        service.release(l.action);
        d.settle();
        // Only the pull-down's page 0 applies: one row.
        EXPECT_EQ(l.rows(), 1u);

        // This time the load goes out first (page 1, third request), then the pull-down (page 0,
        // fourth); on release the page-1 rows are dropped because the pull-down replaced the list.
        service.hold(l.action);
        l.loadMore();
        d.waitFor([&] { return pages().size() == 3; });
        l.pullDown();
        d.waitFor([&] { return pages().size() == 4; });
        service.release(l.action);
        d.settle();
        EXPECT_EQ(l.rows(), 1u);
        // The next load asks page 1 again and now appends it: pages {0, 0, 1, 0, 1} and two rows.
        l.loadMore();
        d.waitFor([&] { return pages().size() == 5; });
        d.settle();
        EXPECT_EQ(pages(), (std::vector<int64_t>{0, 0, 1, 0, 1}));
        EXPECT_EQ(l.rows(), 2u);
        // Clears the recorded requests so the next screen's pages() starts from its own first
        // request.
        service.clearRequests();
    }
}

// The rows' highest id is 57: with nothing stored the mark becomes 57, a stored 60 stays, a stored
// 20 rises to 57.
TEST_F(TopicListTest, TheNewestTopicMarkOnlyGrows) {
    const struct {
        std::optional<int64_t> stored;
        int64_t after;
    } cases[] = {{std::nullopt, 57}, {60, 60}, {20, 57}};
    for (const auto& c : cases) {
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey("record_max_topicid");
        // Each case starts from no stored mark, then stores one only when the case has it.
        if (c.stored) defaults.setInteger("record_max_topicid", *c.stored);
        service.reply("list_singlepic2_theme", ok({topicRow(12, "甲"), topicRow(57, "乙"), topicRow(3, "丙")}));
        openList();
        EXPECT_EQ(defaults.integerForKey("record_max_topicid"), c.after);
    }
}

// For 1 banner repeatedBanners gives three copies, for 2 it gives 1, 2, 1, 2, for 3 the list as
// is; its flag comes out true for one or two banners and false for three.
TEST_F(TopicListTest, BannersRepeatForTheCarousel) {
    auto banner = [](int id) {
        auto r = std::make_shared<Result>();
        r->theme_id = LegacyValue(int64_t{id});
        return r;
    };
    const struct {
        size_t count;
        std::vector<int> shown;
        bool onlyOne;
    } cases[] = {{1, {1, 1, 1}, true}, {2, {1, 2, 1, 2}, true}, {3, {1, 2, 3}, false}};
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<Result>> banners;
        for (size_t i = 0; i < c.count; ++i) banners.push_back(banner(static_cast<int>(i + 1)));
        // The flag starts opposite to the expected value, so the check passes only if
        // repeatedBanners writes it.
        bool onlyOne = !c.onlyOne;
        std::vector<int> shown;
        for (auto& b : ZPTopicListVC::repeatedBanners(banners, &onlyOne)) shown.push_back(static_cast<int>(b->theme_id.integerValue()));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(onlyOne, c.onlyOne);
    }
}

TEST_F(TopicListTest, ASingleBannerShowsThreeCopiesAndATapOpensItsTopic) {
    nlohmann::json banners = nlohmann::json::array();
    banners.push_back({{"id", 9}, {"theme_id", 33}, {"title", "横幅"}, {"banner_path", "pics/banner.png"}});
    service.reply("list_singlepic2_theme_banner", ok(banners));
    openList();
    d.waitFor([&] { return list->myBannerScorll() != nullptr; });
    d.settle();
    auto carousel = list->myBannerScorll();
    EXPECT_EQ(carousel->totalPageCount(), 3);
    EXPECT_TRUE(carousel->isOnlyOneData());
    // One banner does not turn by itself.
    EXPECT_FALSE(carousel->animationTimer());
    EXPECT_TRUE(carousel->myBannerTitleLab()->isHidden());
    // 320 × 311 / 800 = 124.4: the header's height at a width of 320.
    EXPECT_DOUBLE_EQ(list->myListHeaderView()->frame().height(), 320.0 * 311 / 800);
    d.tap(*carousel);
    d.advance(ui::ViewController::kPushDuration);
    d.settle();
    ASSERT_TRUE(top());
    // The detail opens the banner's theme_id 33, not its id 9.
    EXPECT_EQ(top()->themeID(), 33);
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
}

TEST_F(TopicListTest, EachBannerReplyReplacesTheCarousel) {
    nlohmann::json banners = nlohmann::json::array();
    banners.push_back({{"id", 9}, {"theme_id", 33}, {"title", "横幅"}, {"banner_path", "pics/banner.png"}});
    banners.push_back({{"id", 10}, {"theme_id", 34}, {"title", "横幅二"}, {"banner_path", "pics/banner2.png"}});
    service.reply("list_singlepic2_theme_banner", ok(banners));
    openList();
    d.waitFor([&] { return list->myBannerScorll() != nullptr; });
    auto first = list->myBannerScorll();
    list->pullDown();
    d.waitFor([&] { return list->myBannerScorll() != first; });
    size_t carousels = 0;
    for (const auto& sub : list->myListHeaderView()->subviews()) {
        if (std::dynamic_pointer_cast<CycleScrollView>(sub)) ++carousels;
    }
    EXPECT_EQ(carousels, 1u);
    // Two banners repeat as 1, 2, 1, 2: four pages, and the pull-down's banner reply replaced the
    // carousel rather than adding a second one.
    EXPECT_EQ(list->myBannerScorll()->totalPageCount(), 4);
}

TEST_F(TopicListTest, ARowIsTheSameHeightEverywhere) {
    // Both expected heights match (w − 16) × 33 / 85 + (w − 32) / 3 + 71: at 320 that is 118.02 +
    // 96 + 71 ≈ 285.02.
    EXPECT_NEAR(ZPTopicListVC::rowHeightForWidth(320), 285.0, 0.05);
    EXPECT_NEAR(ZPTopicListVC::rowHeightForWidth(375), 359 * 33.0 / 85 + 343.0 / 3 + 71, 1e-9);
}

TEST_F(TopicListTest, ATapOnARowOpensItsTopic) {
    service.reply("list_singlepic2_theme", ok({topicRow(31, "每日一画"), topicRow(32, "猫咪日常")}));
    openList();
    d.tapRow(*list->tableView(), ui::IndexPath::forRow(1, 0));
    d.advance(ui::ViewController::kPushDuration);
    d.settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->themeID(), 32);
    // The detail's own first page fails with a 500 from SetUp, so this title is the one the list's
    // row handed over.
    EXPECT_EQ(top()->mainThem()->title.stringValue(), "猫咪日常");
}

// A topic id stored under either key opens its detail once when the list opens; the key is removed
// whether or not the value reads as an id.
TEST_F(TopicListTest, StoredTopicIdsOpenTheDetailOnceAndGo) {
    const struct {
        const char* key;
        nlohmann::json stored;
        std::optional<int64_t> opened;
        bool fromTip;
    } cases[] = {{"tip_join_mark", 31, 31, true},
                 {"tip_join_mark", "abc", std::nullopt, false},
                 {"topic_push_value", "32", 32, false},
                 {"topic_push_value", "3x", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.stored.dump());
        service.reply("list_singlepic2_theme", ok(nlohmann::json::array()));
        // Stored as given: the number 31, or strings that do or do not read as whole numbers.
        base::UserDefaults::standard().setObject(c.key, c.stored);
        openList();
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey(c.key).has_value());
        if (c.opened) {
            ASSERT_TRUE(top());
            EXPECT_EQ(top()->themeID(), *c.opened);
            EXPECT_EQ(top()->isJoinFromTip, c.fromTip);
            // Back on the list: nothing opens again.
            d.tapBack();
            d.advance(ui::ViewController::kPushDuration);
            d.settle();
        }
        // Only the list remains on the stack: the stored id was not acted on a second time.
        EXPECT_EQ(d.navigation()->viewControllers().size(), 1u);
    }
}

// Row 0 has be_vote_theme 0 and row 1 has 1; only row 1's vote mark shows.
TEST_F(TopicListTest, TheVoteMarkShowsOnlyForVoteTopicsAndOpensTheVotePage) {
    service.reply("list_singlepic2_theme", ok({topicRow(31, "每日一画", 0), topicRow(32, "投票话题", 1)}));
    openList();
    auto cell = [&](long row) {
        return std::dynamic_pointer_cast<ZPTopicListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    };
    ASSERT_TRUE(cell(0));
    EXPECT_TRUE(cell(0)->voteButtonState->isHidden());
    // Scrolled to the top so row 1's cell exists on the small screen before it is read.
    list->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(1, 0), ui::TableViewScrollPosition::Top, false);
    d.settle();
    ASSERT_TRUE(cell(1));
    EXPECT_FALSE(cell(1)->voteButtonState->isHidden());
    d.tap(*cell(1)->voteButtonState);
    d.advance(ui::ViewController::kPushDuration);
    auto vote = made["ZPVoteWebViewController"];
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->input<int64_t>("themeID"), 32);
    EXPECT_EQ(vote->input<std::string>("theme_title"), "投票话题");
    // The topic's image from topicRow for id 32.
    EXPECT_EQ(vote->input<std::string>("theme_feature_img"), "http://127.0.0.1:1/pics/topic_32.png");
}

TEST_F(TopicListTest, TheCellKeepsItsInterface) {
    const auto attributes = ZPTopicListCell::joinStringAttributes();
    ASSERT_TRUE(attributes.font);
    EXPECT_EQ(attributes.font->name(), "Helvetica");
    EXPECT_DOUBLE_EQ(attributes.font->size(), 13);
    EXPECT_FALSE(attributes.color);
    EXPECT_FALSE(attributes.paragraph);
    ZPTopicListCell cell;
    // changeTags sets the same tag on the content view and on the vote button.
    cell.changeTags(7);
    EXPECT_EQ(cell.contentView()->tag(), 7);
    EXPECT_EQ(cell.voteButtonState->tag(), 7);
    // The count text is wrapped in its fixed words around the number.
    const auto text = ZPTopicListCell::joinedCountText("42");
    EXPECT_EQ(text.text(), "已有42人参与");
}

}  // namespace
