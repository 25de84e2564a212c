/*
 * Checks the pieces of an entry's detail screen. WorkDetailData::fromDetailResult reads a detail
 * reply. MyWorkTableViewDataSource builds its sections in the layout chosen by setIACS and sets
 * the score title per activity state. Comment rows are sized, coloured by UTF-16 unit and reused,
 * and the startPointView star panel shows scores and posts "pingfen" notifications.
 * activities::entryRows turns a whole reply into rows for updateDataSoureBegin, while
 * posts::commentRows feeds later pages to updateDataSoureAgain. NoHost stands in as the data
 * source's parent screen and records the name of each callback it receives.
 */
#include <cstdio>

#include "ActivitiesTestSupport.h"
#include "activities/EntryRecords.h"
#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "activities/MyWorkTableViewHost.h"
#include "activities/startPointView.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "platform/ext/StarRatingView.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingLabel.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"

namespace {

using activities_test::categories;
using activities_test::comment;

// A host whose callbacks only record their own names, so a data source can have a parent without a
// real screen.
class NoHost : public MyWorkTableViewHost {
public:
    std::vector<std::string> calls;
    void tapAuthorAction(TapAuthor&) override { calls.push_back("tapAuthorAction"); }
    void showPicOfAllScreen(PicDetailAllOfScreenTap&) override { calls.push_back("showPicOfAllScreen"); }
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer&) override { calls.push_back("tapCellMiddleView"); }
    void btnEventPrize(VidOraXiangQingUIButton&) override { calls.push_back("btnEventPrize"); }
};

// Wraps a result in the success envelope that activities::entryRows reads.
nlohmann::json reply(nlohmann::json result) { return {{"status", true}, {"result", std::move(result)}}; }

class EntryRowsTest : public activities_test::ActivitiesTest {};

// ---- the builder

TEST_F(EntryRowsTest, EntryPicturesAreReadNestedFirstThenFlat) {
    const nlohmann::json pic = {{"path", "http://x/p.jpg"}, {"path_t", "http://x/t.jpg"}, {"oversize", 1}};
    struct Case {
        const char* name;
        nlohmann::json article;
        int64_t fileCount;
        size_t pictures;
        std::string description;
    } cases[] = {
        {"nested", {{"article", {{"file_count", 2}, {"pic_list", {pic, pic}}, {"description", "里"}}}}, 2, 2, "里"},
        {"flat", {{"file_count", 1}, {"pic_list", {pic}}, {"description", "外"}}, 1, 1, "外"},
        {"both: nested wins", {{"file_count", 1}, {"pic_list", {pic}}, {"article", {{"file_count", 3}, {"pic_list", {pic, pic, pic}}}}}, 3, 3, ""},
        {"pic_list not a list", {{"article", {{"file_count", 1}, {"pic_list", "x"}}}}, 1, 0, ""},
    };
    // Keys inside a nested "article" win over flat keys beside it. A pic_list that is not an array
    // gives no pictures, and a missing description reads as "" through value_or.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto work = WorkDetailData::fromDetailResult({{"article", c.article}}, 2);
        EXPECT_EQ(work->file_count, c.fileCount);
        EXPECT_EQ(work->picList.size(), c.pictures);
        EXPECT_EQ(work->description_art.value_or(""), c.description);
    }
}

// Only the case with a nonempty featured object gives ifShowShen "0" and ifComment true. An empty
// featured object, a featured array, or a reply with nothing but a non-list hd_info all give "1"
// and false.
TEST_F(EntryRowsTest, FeaturedAndLatestFlagsFromTheReply) {
    struct Case {
        const char* name;
        nlohmann::json result;
        std::string ifShowShen;
        bool ifComment;
    } cases[] = {
        {"empty featured", {{"comment", nlohmann::json::object()}, {"last_comment", nlohmann::json::array()}}, "1", false},
        {"featured", {{"comment", {{"comment_id", 3}}}, {"last_comment", {comment(1, 2, "a", "b")}}}, "0", true},
        {"featured as a list", {{"comment", nlohmann::json::array({1})}, {"last_comment", "no"}}, "1", false},
        {"hd_info not a list", {{"hd_info", "x"}}, "1", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto work = WorkDetailData::fromDetailResult(c.result, 1);
        EXPECT_EQ(work->ifShowShen.value_or(""), c.ifShowShen);
        EXPECT_EQ(work->ifComment, c.ifComment);
    }
}

// ---- the data source

TEST_F(EntryRowsTest, SectionsPerLayout) {
    // Comment 12 is both hot and latest, which shows how the default layout drops duplicates.
    const nlohmann::json result = {
        {"article", {{"article_id", 7}}},
        {"hot_comment", {comment(11, 1, "甲", "热"), comment(12, 2, "乙", "热")}},
        {"last_comment", {comment(12, 2, "乙", "热"), comment(13, 3, "丙", "新")}},
        {"comment_count", 9}};
    MyWorkTableViewDataSource ds;
    // Layout 0 has article, hot and latest sections. A latest comment already among the hot ones
    // is dropped, so only 13 is left in the latest section.
    ds.setIACS(0);
    ds.updateDataSoureBegin(activities::entryRows(reply(result)));
    using S = MyWorkTableViewDataSource::Section;
    EXPECT_EQ(ds.array0, (std::vector<S>{S::Article, S::ReDian, S::Nomal}));
    ASSERT_EQ(ds.arrayNomal.size(), 1u);  // 12 is among the hot ones
    EXPECT_EQ(ds.arrayNomal[0]->iCommentA_ID, 13);
    // comment_count is kept as text.
    EXPECT_EQ(ds.strCountComment, "9");
    // getData is addressed as {section, row}: section 0 holds the work and section 2 the latest
    // comments.
    EXPECT_EQ(ds.getData({0, 0}).work->article_id, 7);
    EXPECT_EQ(ds.getData({2, 0}).comment->iCommentA_ID, 13);

    // Layout 1 has only the article and a list section. It does no dedupe, so both latest comments
    // stay, and each is marked type 3.
    ds.setIACS(1);
    ds.updateDataSoureBegin(activities::entryRows(reply(result)));
    EXPECT_EQ(ds.array1, (std::vector<S>{S::Article, S::List}));
    EXPECT_EQ(ds.arrayList.size(), 2u);  // the latest-only layout keeps every latest comment
    for (auto& c : ds.arrayList) EXPECT_EQ(c->type, 3);

    // Empty lists are skipped; a later page's first latest comments open their section.
    ds.setIACS(0);
    // An empty last_comment makes no section.
    ds.updateDataSoureBegin(activities::entryRows(reply({{"article", {{"article_id", 7}}}, {"last_comment", nlohmann::json::array()}})));
    EXPECT_EQ(ds.array0, (std::vector<S>{S::Article}));
    // A later page that brings the first latest comments adds their section after the article.
    ds.updateDataSoureAgain(posts::commentRows({{"last_comment", {comment(20, 1, "丁", "晚来")}}}));
    EXPECT_EQ(ds.array0, (std::vector<S>{S::Article, S::Nomal}));
}

// Each case sets status and comeFrom before loading, because the article cell's score title is
// worked out when the cell is made. Statuses 1 and 2, or comeFrom "myWork", give "7" for their
// scores; status 0 gives "0".
TEST_F(EntryRowsTest, ScoreTitleByActivityState) {
    struct Case {
        const char* name;
        int64_t status;
        std::optional<std::string> from;
        nlohmann::json info;
        std::string title;
    } cases[] = {
        {"finished: averages", 2, std::nullopt, categories({{3, 14, 1}, {2, 7, 1}, {0, 5, 1}}), "7"},
        {"running: own scores", 1, std::nullopt, categories({{3, 14, 1}, {2, 7, 2}, {0, 5, 4}}), "7"},
        {"own entries: averages", 1, std::string("myWork"), categories({{4, 18, 5}, {0, 0, 5}, {3, 10, 5}}), "7"},
        {"other state", 0, std::nullopt, categories({{3, 14, 1}, {2, 7, 1}, {0, 5, 1}}), "0"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        MyWorkTableViewDataSource ds;
        ds.setWork_status(c.status);
        ds.setComeFrom(c.from);
        ds.updateDataSoureBegin(activities::entryRows(reply({{"article", {{"article_id", 7}}}, {"hd_info", c.info}})));
        ui::TableView table({0, 0, 375, 600});
        // Row {0,0} is the article cell, and moreBtn carries the score title.
        auto cell = std::dynamic_pointer_cast<MyWorkTableViewCell>(ds.cellForRowAtIndexPath(table, {0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->moreBtn->titleForState(ui::ControlStateNormal).value_or(""), c.title);
    }
}

// Each call gets the same cell instance back from the registered factory, so rows 0, 1, 0 reuse
// one cell. After that it must carry exactly one reply recogniser, holding the last row drawn, and
// a single prize action. Piling up recognisers or targets on reuse would fire a tap more than
// once.
TEST_F(EntryRowsTest, AReusedCommentRowKeepsOneReplyRecogniser) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<NoHost>();
    MyWorkTableViewDataSource ds;
    ds.setPParentVC(host);
    ds.setIACS(1);
    ds.updateDataSoureBegin(activities::entryRows(reply({{"article", {{"article_id", 7}}}, {"last_comment", {comment(1, 2, "甲", "一"), comment(2, 3, "乙", "二")}}})));
    ui::TableView table({0, 0, 375, 600});
    auto row = std::make_shared<MyWorkCommentTableViewCell>();
    table.registerNib([row] { return row; }, "MyWorkCommentTableViewCell");
    // Section 1 is the list section of layout 1; i % 2 gives rows 0, 1, 0.
    for (int i = 0; i < 3; ++i) ds.cellForRowAtIndexPath(table, {1, i % 2});
    size_t carriers = 0;
    for (auto& g : row->viewMiddle->gestureRecognizers()) {
        if (auto tap = dynamic_cast<VidOraXiangQingUITapGestureRecognizer*>(g.get())) {
            ++carriers;
            EXPECT_EQ(tap->indexPath.row, 0);
        }
    }
    EXPECT_EQ(carriers, 1u);
    // The prize button keeps its row in indexPaht, spelt that way on the button type.
    EXPECT_EQ(row->btnPrize->indexPaht.row, 0);
    EXPECT_EQ(row->btnPrize->actionsForControlEvents(ui::ControlEventTouchUpInside),
              std::vector<std::string>{"btnEventPrize:"});
}

// ---- the comment row

TEST_F(EntryRowsTest, CommentRowHeights) {
    // The expected heights drop the fraction of the sums in the case comments: 53 + 16.8 + 9 =
    // 78.8 gives 78, and 23 + 83 + 16.8 + 9 = 131.8 gives 131 for a featured row that answers a
    // comment.
    useFixedMetrics();
    test::UiDriver d(test::UiDriver::kMediumScreen);
    // "哈哈" in 14 pt is one line 16.8 high with the fixed metrics.
    struct Case {
        const char* name;
        int type;
        int64_t answered;
        double height;
        bool replyShown;
    } cases[] = {
        {"plain", 3, 0, 78, false},            // 53 + 16.8 + 9
        {"answering", 3, 55, 108, true},       // 83 + 16.8 + 9
        {"featured", 1, 0, 101, false},        // 23 + 53 + 16.8 + 9
        {"featured answering", 1, 55, 131, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<VidOraXiangQingCellData>();
        data->strCommentAContent = "哈哈";
        data->strNameB = "小明";
        data->strCommentBContent = "原话";
        data->iCommentB_ID = c.answered;
        data->type = c.type;
        auto cell = std::make_shared<MyWorkCommentTableViewCell>();
        cell->setData(data);
        EXPECT_EQ(cell->frame().height(), c.height);
        // The quoted reply view shows only when iCommentB_ID is nonzero, and the featured avatar
        // only for type 1.
        EXPECT_EQ(cell->viewMiddle->isHidden(), !c.replyShown);
        EXPECT_EQ(cell->imgShenTouXiang->isHidden(), c.type != 1);
    }
}

// Attribute ranges count UTF-16 units. The emoji takes units 0 and 1 and the name 2 and 3, so the
// colon is unit 4 and the quoted text starts at 5. Counting by code points would colour one unit
// too early.
TEST_F(EntryRowsTest, TheAnsweredNameAndColonAreColouredInUtf16Units) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto data = std::make_shared<VidOraXiangQingCellData>();
    data->strCommentAContent = "好";
    data->strNameB = "😀小明";  // the emoji is two units
    data->strCommentBContent = "原话";
    data->iCommentB_ID = 9;
    auto cell = std::make_shared<MyWorkCommentTableViewCell>();
    cell->setData(data);
    const auto& text = cell->labUserB->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "😀小明:原话");
    EXPECT_EQ(text->colorAt(4), gfx::Color::fromHex(0x898989));  // the colon
    EXPECT_EQ(text->colorAt(5), gfx::Color::fromHex(0xB5B5B6));

    // A comment and a quoted one of 1 MiB each: a fill makes what the row's labels lay out.
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "原话原话 words ";
    data->strCommentAContent = huge;
    data->strCommentBContent = huge;
    data->bOpen = true;
    // Two 1 MiB texts with the row opened must grow attributed-string memory by less than 256 KiB.
    // The label must still start with the name, colon and quoted text, and the row must still lay
    // out taller than 1000 points.
    const auto taken = gfx::AttributedString::bytesTaken();
    cell->setData(data);
    EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 256u << 10);
    ASSERT_TRUE(cell->labUserB->attributedText());
    EXPECT_TRUE(cell->labUserB->attributedText()->text().starts_with("😀小明:原话原话 words"));
    EXPECT_GT(cell->frame().height(), 1000);
}

// ---- the star panel

TEST_F(EntryRowsTest, StarPanelShowsAveragesOrOwnScores) {
    // With workClose and ifShowScore the panel shows averages. Two categories still give three
    // rows, the third reading "0".
    test::UiDriver d(test::UiDriver::kMediumScreen);
    WorkDetailData work;
    work.hd_info = std::make_shared<nlohmann::json>(categories({{4, 14, 4}, {0, 9, 2}}));
    auto averages = std::make_shared<startPointView>(gfx::Rect{0, 0, 375, 150});
    averages->workClose = true;
    averages->ifShowScore = true;
    averages->makeStarWith(work);
    ASSERT_EQ(averages->valueArr.size(), 3u);  // a missing third category is an empty row
    EXPECT_EQ(averages->valueArr[0]->text(), "3");
    EXPECT_EQ(averages->starArr[0]->value(), 3);
    EXPECT_EQ(averages->valueArr[1]->text(), "0");
    EXPECT_EQ(averages->starArr[1]->value(), 0);
    EXPECT_EQ(averages->valueArr[2]->text(), "0");

    // By default the panel shows the user's own scores and hides each value label.
    auto own = std::make_shared<startPointView>(gfx::Rect{0, 0, 375, 150});
    own->makeStarWith(work);
    EXPECT_EQ(own->valueArr[0]->text(), "4");
    EXPECT_EQ(own->starArr[0]->value(), 4);
    EXPECT_TRUE(own->valueArr[0]->isHidden());
}

// setValue followed by sendActionsForControlEvents acts like a user drag. Each change posts
// "pingfen" with the category key, the value as text and the star's tag, and it updates the value
// label.
TEST_F(EntryRowsTest, StarChangesPostTheScore) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    WorkDetailData work;
    work.hd_info = std::make_shared<nlohmann::json>(categories({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}));
    auto panel = std::make_shared<startPointView>(gfx::Rect{0, 0, 375, 150});
    panel->makeStarWith(work);
    // Clearing first keeps any notifications from makeStarWith out of the count.
    d.clearNotifications();
    panel->starArr[1]->setValue(5);
    panel->starArr[1]->sendActionsForControlEvents(ui::ControlEventValueChanged);
    panel->starArr[1]->setValue(0);
    panel->starArr[1]->sendActionsForControlEvents(ui::ControlEventValueChanged);
    std::vector<nlohmann::json> posted;
    for (auto& n : d.notifications()) {
        if (n.name == "pingfen") posted.push_back(n.userInfo());
    }
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], (nlohmann::json{{"key", "1"}, {"value", "5"}, {"tag", 1}}));
    EXPECT_EQ(posted[1]["value"], "0");
    EXPECT_EQ(panel->valueArr[1]->text(), "0");
}

// With ifStopPin set, a tap leaves the star at its loaded value 2 and posts no "pingfen". The
// panel is put on a shown screen so the tap lands on the star's real position.
TEST_F(EntryRowsTest, DisabledStarsPostNothing) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    WorkDetailData work;
    work.hd_info = std::make_shared<nlohmann::json>(categories({{1, 1, 2}, {1, 1, 2}, {1, 1, 2}}));
    auto host = std::make_shared<ui::ViewController>();
    d.show(host);
    auto panel = std::make_shared<startPointView>(gfx::Rect{0, 100, 375, 150});
    panel->ifStopPin = true;
    host->view()->addSubview(panel);
    panel->makeStarWith(work);
    d.clearNotifications();
    d.tap(*panel->starArr[0]);
    EXPECT_EQ(panel->starArr[0]->value(), 2);
    for (auto& name : d.notificationNames()) EXPECT_NE(name, "pingfen");
}

}  // namespace
