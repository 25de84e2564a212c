/*
 * Tests for the post detail screen's table sections: how a reply's comments are split into
 * featured, hot, latest and plain-list sections, how later pages append, how comment text is
 * folded to one or four lines, and how a comment object becomes a row record. A `DetailHost` view
 * controller owns a `VidOraXiangQingTableViewDataSource`, forwards the table's height and header
 * queries to it, and records the row actions the cells send back. Each UI test shows the host
 * through `test::UiDriver`, hands a parsed page to the source, reloads the table and settles
 * before inspecting rows, headers or a screenshot.
 */
#include <cstdlib>
#include <filesystem>

#include "PostsTestSupport.h"
#include "support/TestEnv.h"
#include "platform/base/FileManager.h"
#include "platform/gfx/Image.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "model/VidoraAndShareData.h"
#include "posts/CommentRecords.h"
#include "posts/VidOraXiangQingHost.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTableViewDataSource.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"

namespace {

using nlohmann::json;
using Section = VidOraXiangQingTableViewDataSource::Section;
using Segments = ext::EmojiSegments;

// Builds one comment whose user id is always 100 plus the comment id, so comment 22 belongs to
// user 122; the row tap test relies on this.
json commentObject(int64_t id, const std::string& text = "好") {
    return {{"comment_id", id}, {"user_id", 100 + id}, {"nickname", "用户" + std::to_string(id)}, {"content", text}};
}

json commentList(std::vector<int64_t> ids) {
    json list = json::array();
    for (auto id : ids) list.push_back(commentObject(id));
    return list;
}

// Builds a detail reply for article 5 with `comment_count` 25; the featured comment is added only
// when an id is given, so `std::nullopt` leaves the key out entirely while 0 still adds a comment
// with id 0.
json detailReply(std::optional<int64_t> featured, std::vector<int64_t> hot, std::vector<int64_t> latest) {
    json result{{"article", {{"article_id", 5}, {"user_id", 8}, {"nickname", "画手"}, {"type", 6},
                             {"article", {{"description", "旅行"}, {"file_count", 0}}}}},
                {"hot_comment", commentList(hot)},
                {"last_comment", commentList(latest)},
                {"comment_count", 25}};
    if (featured) result["comment"] = commentObject(*featured);
    return {{"status", true}, {"result", result}};
}

// A reply's page as the request set hands it over (made off the main thread in the app).
posts::PostDetailPage detailPageOf(const json& reply) { return posts::postDetailPage(reply, VidoraAndShareData::signedInUserId()); }

// Collects the comment ids of a section's records in order, so sections can be compared as plain
// id lists.
std::vector<int64_t> ids(const std::vector<std::shared_ptr<VidOraXiangQingCellData>>& list) {
    std::vector<int64_t> out;
    for (auto& r : list) out.push_back(r->iCommentA_ID);
    return out;
}

// The detail screen as the sections see it: it shows them and records the row actions.
class DetailHost : public ui::ViewController, public ui::TableViewDelegate, public VidOraXiangQingHost {
public:
    // Created with the host, so `viewDidLoad` can wire the table to it before any page is loaded.
    std::shared_ptr<VidOraXiangQingTableViewDataSource> source = std::make_shared<VidOraXiangQingTableViewDataSource>();
    std::shared_ptr<ui::TableView> table;
    std::vector<std::string> calls;

    // `shared_from_this` needs the host to already be owned by a `shared_ptr`, which is why every
    // test makes it with `std::make_shared` before showing it.
    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        table->setDataSource(source);
        auto self = std::dynamic_pointer_cast<DetailHost>(shared_from_this());
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        // The source keeps the host as a weak reference (see `TheHostIsHeldWeakly`), so cells can
        // report taps to it without keeping the screen alive.
        source->setPParentVC(std::static_pointer_cast<VidOraXiangQingHost>(self));
        view()->addSubview(table);
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        return source->heightForRowAtIndexPath(t, ip);
    }
    double heightForHeaderInSection(ui::TableView& t, long s) override { return source->heightForHeaderInSection(t, s); }
    double heightForFooterInSection(ui::TableView& t, long s) override { return source->heightForFooterInSection(t, s); }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& t, long s) override {
        return source->viewForHeaderInSection(t, s);
    }

    // Each recorded action names the section and row that the tapped control carries, so a reused
    // cell that still held an old index path would show up in `calls`.
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) override {
        calls.push_back("middle " + std::to_string(tap.indexPath.section) + "," + std::to_string(tap.indexPath.row));
    }
    void btnEventPrize(VidOraXiangQingUIButton& b) override {
        calls.push_back("prize " + std::to_string(b.indexPaht.section) + "," + std::to_string(b.indexPaht.row));
    }
    void tapAuthorAction(TapAuthor& tap) override { calls.push_back("author " + std::to_string(tap.user_id)); }
    void topicDetailBtnAction(PicAndNumButton&) override {}
    void moreBtnAction(PicAndNumButton&) override {}
    void likeBtnAction(PicAndNumButton&) override {}
    void unLikeBtnAction(PicAndNumButton&) override {}
    void commentTopicDetail(PicAndNumButton&) override { calls.push_back("comment"); }
    void shareBtnAction(PicAndNumButton&) override {}
    void showPicOfAllScreen(PicDetailAllOfScreenTap&) override {}
};

class DetailSectionsTest : public posts_test::PostsTest {};

// In order 0 the latest list drops comments already shown as featured or hot: in the first case
// latest {9, 12, 7} keeps only 12, because 9 is hot and 7 is featured. In order 1 nothing is
// dropped and every latest comment goes to the single List section.
TEST_F(DetailSectionsTest, SectionsOfAFirstPageInBothOrders) {
    struct Case {
        const char* name;
        int64_t order;
        json reply;
        std::vector<Section> sections;
        std::vector<int64_t> featured, hot, latest, list;
    } cases[] = {
        {"featured, hot and latest", 0, detailReply(7, {7, 9}, {9, 12, 7}),
         {Section::Article, Section::ShenHuiFu, Section::ReDian, Section::Nomal}, {7}, {7, 9}, {12}, {}},
        {"all latest are duplicates", 0, detailReply(7, {9}, {9, 7}),
         {Section::Article, Section::ShenHuiFu, Section::ReDian}, {7}, {9}, {}, {}},
        {"featured without an id", 0, detailReply(0, {}, {3}), {Section::Article, Section::Nomal}, {}, {}, {3}, {}},
        {"no comments", 0, detailReply(std::nullopt, {}, {}), {Section::Article}, {}, {}, {}, {}},
        {"order 1 keeps everything", 1, detailReply(7, {7, 9}, {9, 12, 7}), {Section::Article, Section::List}, {}, {},
         {}, {9, 12, 7}},
        {"no result", 0, json{{"status", true}}, {Section::Article}, {}, {}, {}, {}},
        {"wrong kinds", 0, json{{"result", {{"hot_comment", 3}, {"last_comment", {1, nullptr, commentObject(4)}}}}},
         {Section::Article, Section::Nomal}, {}, {}, {4}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VidOraXiangQingTableViewDataSource source;
        source.setIACS(c.order);
        source.updateDataSoureBegin(detailPageOf(c.reply));
        EXPECT_EQ(source.currentSections(), c.sections);
        // Every case, even one with no result, expects exactly one article record.
        EXPECT_EQ(source.arrayArticle.size(), 1u);
        EXPECT_EQ(ids(source.arrayShenHuiFu), c.featured);
        EXPECT_EQ(ids(source.arrayReDian), c.hot);
        EXPECT_EQ(ids(source.arrayNomal), c.latest);
        EXPECT_EQ(ids(source.arrayList), c.list);
    }
}

// On later pages in order 0, new latest comments are still checked against featured and hot (9 is
// dropped), but not against earlier latest ones, so 12 appears twice. `getData({3, 1})` reads
// section 3 (Nomal), row 1, which is 13.
TEST_F(DetailSectionsTest, LaterPagesAppendInPlace) {
    VidOraXiangQingTableViewDataSource zero;
    zero.updateDataSoureBegin(detailPageOf(detailReply(7, {9}, {12})));
    zero.updateDataSoureAgain(detailPageOf(detailReply(std::nullopt, {}, {9, 13, 12})));
    EXPECT_EQ(ids(zero.arrayNomal), (std::vector<int64_t>{12, 13, 12}));
    EXPECT_EQ(zero.getData({3, 1})->iCommentA_ID, 13);

    VidOraXiangQingTableViewDataSource one;
    one.setIACS(1);
    one.updateDataSoureBegin(detailPageOf(detailReply(std::nullopt, {}, {4, 5})));
    one.updateDataSoureAgain(detailPageOf(detailReply(std::nullopt, {}, {5, 6})));
    // a comment delivered on two pages shows twice
    EXPECT_EQ(ids(one.arrayList), (std::vector<int64_t>{4, 5, 5, 6}));
    EXPECT_EQ(one.currentSections(), (std::vector<Section>{Section::Article, Section::List}));

    // Comments of a page that arrive while the list has no section open it.
    VidOraXiangQingTableViewDataSource opened;
    // The first page's only latest comment repeats the hot one, so Nomal starts closed and is
    // opened by comment 14 on the second page.
    opened.updateDataSoureBegin(detailPageOf(detailReply(7, {9}, {9})));
    opened.updateDataSoureAgain(detailPageOf(detailReply(std::nullopt, {}, {14})));
    EXPECT_EQ(opened.currentSections(),
              (std::vector<Section>{Section::Article, Section::ShenHuiFu, Section::ReDian, Section::Nomal}));
    // Before any first page nothing opens.
    VidOraXiangQingTableViewDataSource early;
    // Calling `updateDataSoureAgain` without a first page must leave the sections empty rather
    // than create the article section.
    early.updateDataSoureAgain(detailPageOf(detailReply(std::nullopt, {}, {1})));
    EXPECT_TRUE(early.currentSections().empty());
}

// Fixed metrics make the widths in the case comments exact. `twelve` is twelve kind-1 emoji, and
// `tenAndDots` is the first ten followed by a plain "..." text segment, which is the expected
// one-line cut.
TEST_F(DetailSectionsTest, FoldsOfOneAndFourLinesAt320) {
    test::UiDriver d(test::UiDriver::kSmallScreen);
    useFixedMetrics();
    Segments twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({"e001", 1});
    Segments tenAndDots(twelve.begin(), twelve.begin() + 10);
    tenAndDots.push_back({"...", 0});
    const std::string a400(400, 'a');
    struct Case {
        const char* name;
        bool four;
        std::optional<Segments> in;
        std::optional<Segments> out;
    } cases[] = {
        // one line is 222 wide with 15 kept: the eleventh emoji would end at 235
        {"emoji overflow", false, twelve, tenAndDots},
        {"ten emoji fit", false, Segments(twelve.begin(), twelve.begin() + 10),
         Segments(twelve.begin(), twelve.begin() + 10)},
        // 400 letters of 14 pt: n = (888 - 80) / 5600 x 400 - 2 = 55
        {"long text, four lines", true, Segments{{a400, 0}}, Segments{{std::string(55, 'a') + "...[双击展开]", 0}}},
        // measured as its first 10,000 units, the proportion taken over those
        {"huge text, four lines", true, Segments{{std::string(100000, 'a'), 0}},
         Segments{{std::string(55, 'a') + "...[双击展开]", 0}}},
        // 3 + 14 x 15 = 213 fits; 16 letters more do not: n = (222 - 20 - 15) / 224 x 16 - 2 = 11
        {"text after an emoji", false, Segments{{"e001", 1}, {std::string(16, 'b'), 0}},
         Segments{{"e001", 1}, {std::string(11, 'b') + "...", 0}}},
        {"one big emoji", true, Segments{{"b001", 2}}, Segments{{"b001", 2}}},
        {"other kinds dropped", false, Segments{{"x", 5}, {"好", 0}}, Segments{{"好", 0}}},
        {"no list", true, std::nullopt, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.four ? posts::getFourLineDataWith(c.in) : posts::getOneLineDataWith(c.in), c.out);
    }
}

// `dealItem` takes numbers given as strings ("31", "70", "3"), splits `[kind,name]` markers out of
// the text, and prefixes the quoted comment with its author's nickname and a colon. The second
// argument is stored as the record's `type`.
TEST_F(DetailSectionsTest, ACommentObjectBecomesARecord) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    const json full{{"user_id", "31"},         {"nickname", "小明"},        {"path_square", "http://x/a.png"},
                    {"content", "好[1,e001]"}, {"comment_id", 77},          {"createtime", "2016-03-02 10:20:00"},
                    {"to_nickname", "小红"},   {"to_content", "[2,b001]呀"}, {"to_comment_id", "70"},
                    {"like_count", "3"},       {"is_liked", 1}};
    auto r = posts::dealItem(full, 1);
    EXPECT_EQ(r->iUserA_ID, 31);
    EXPECT_EQ(r->strNameA, "小明");
    EXPECT_EQ(r->strImgUserAURL, "http://x/a.png");
    EXPECT_EQ(r->strCommentAContent, "好[1,e001]");
    EXPECT_EQ(r->strCommentAContentData, (Segments{{"好", 0}, {"e001", 1}}));
    // Short content is expected to come back unchanged as its four-line fold.
    EXPECT_EQ(r->strCommentAContentDataFourLines, (Segments{{"好", 0}, {"e001", 1}}));
    EXPECT_EQ(r->iCommentA_ID, 77);
    EXPECT_EQ(r->strTime, "2016-03-02 10:20:00");
    EXPECT_EQ(r->strCommentBContentData, (Segments{{"小红:", 0}, {"b001", 2}, {"呀", 0}}));
    EXPECT_EQ(r->iCommentB_ID, 70);
    EXPECT_EQ(r->iCount, 3);
    EXPECT_TRUE(r->bIsLike);
    EXPECT_EQ(r->type, 1);
    EXPECT_FALSE(r->bOpen);

    // Quote lists appear only when `to_nickname` is a string and `to_content` is non-empty;
    // `is_liked` counts as liked for 1 or "1", and not for 0, "0", null or a missing key.
    struct Case {
        const char* name;
        json object;
        bool liked;
        bool quoteLists;
    } cases[] = {
        {"empty object", json::object(), false, false},
        {"nulls and wrong kinds", json{{"is_liked", nullptr}, {"to_nickname", json::array()}, {"to_content", "x"}},
         false, false},
        {"liked as text", json{{"is_liked", "1"}, {"to_nickname", "小红"}, {"to_content", ""}}, true, false},
        {"not liked", json{{"is_liked", "0"}, {"to_nickname", "小红"}, {"to_content", "好"}}, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = posts::dealItem(c.object, 3);
        EXPECT_EQ(e->iCommentA_ID, 0);
        EXPECT_FALSE(e->strCommentAContentData);
        EXPECT_EQ(e->bIsLike, c.liked);
        EXPECT_EQ(e->strCommentBContentData.has_value(), c.quoteLists);
        EXPECT_EQ(e->strCommentBContentDataOneLine.has_value(), c.quoteLists);
    }
}

// The post row's follow button depends on the article's blacklist and friend flags. A blacklisted
// author gets an image and no border; otherwise the button shows a text title with a 1-point
// border. The corner radius is 3 in every case.
TEST_F(DetailSectionsTest, PostRowFollowButtonByRelation) {
    struct Case {
        const char* name;
        int64_t blacklisted, friendship;
        std::optional<std::string> title;
        bool image;
        double border;
    } cases[] = {
        {"black-listed", 1, 1, std::nullopt, true, 0},
        {"followed", 0, 1, "已关注", false, 1},
        {"neither", 0, 0, "关注", false, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver and host per case, so each row is built from its own reply.
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto host = std::make_shared<DetailHost>();
        d.show(host);
        json reply = detailReply(std::nullopt, {}, {});
        reply["result"]["article"]["is_in_blacklist"] = c.blacklisted;
        reply["result"]["article"]["is_friend"] = c.friendship;
        host->source->updateDataSoureBegin(detailPageOf(reply));
        host->table->reloadData();
        d.settle();
        auto row = std::dynamic_pointer_cast<ThemeDetailCell>(d.rows().at(0).cell);
        ASSERT_TRUE(row);
        auto title = row->moreBtn->titleForState(ui::ControlStateNormal);
        // An empty title is treated as no title, so the blacklisted case passes whether the title
        // is cleared or unset.
        EXPECT_EQ(title && !title->empty() ? title : std::nullopt, c.title);
        EXPECT_EQ(!row->moreBtn->imageForState(ui::ControlStateNormal).isNull(), c.image);
        EXPECT_EQ(row->moreBtn->layer()->borderWidth(), c.border);
        EXPECT_EQ(row->moreBtn->layer()->cornerRadius(), 3);
        EXPECT_TRUE(row->moreBtn2->imageForState(ui::ControlStateNormal).isNull());
    }
}

// With featured, hot and latest present, the sections are Article, ShenHuiFu, ReDian and Nomal.
// Sections 0 and 2 get near-zero spacers, and only the latest section (3) gets a 36-point label
// header that carries `comment_count`.
TEST_F(DetailSectionsTest, HeadersAndRowsOfTheDetail) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<DetailHost>();
    d.show(host);
    host->source->updateDataSoureBegin(detailPageOf(detailReply(7, {9}, {12})));
    host->table->reloadData();
    d.settle();
    auto& t = *host->table;
    EXPECT_EQ(host->source->heightForHeaderInSection(t, 0), 0.01);
    EXPECT_EQ(host->source->heightForHeaderInSection(t, 1), 10);
    EXPECT_EQ(host->source->heightForHeaderInSection(t, 3), 36);
    EXPECT_EQ(host->source->heightForFooterInSection(t, 2), 0.01);
    auto header = std::dynamic_pointer_cast<ui::Label>(host->source->viewForHeaderInSection(t, 3));
    ASSERT_TRUE(header);
    EXPECT_EQ(test::UiDriver::textOf(*header), std::optional<std::string>("       最新评论（25）"));
    // The label spans the medium screen's full 375-point width.
    EXPECT_EQ(header->frame(), gfx::Rect(0, 0, 375, 36));
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::Label>(host->source->viewForHeaderInSection(t, 2)));
}

// A second first page replaces the first one's comment 21 with 22. The row at index 1 (section 1,
// row 0, just after the article row) must show the new comment, and taps must reach the host with
// its index path and with user 122.
TEST_F(DetailSectionsTest, ReusedRowsReportTheCommentNowShown) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<DetailHost>();
    d.show(host);
    json reply = detailReply(std::nullopt, {}, {21});
    reply["result"]["last_comment"][0]["to_comment_id"] = 3;
    reply["result"]["last_comment"][0]["to_nickname"] = "小红";
    reply["result"]["last_comment"][0]["to_content"] = "原话";
    host->source->updateDataSoureBegin(detailPageOf(reply));
    host->table->reloadData();
    d.settle();
    json next = detailReply(std::nullopt, {}, {22});
    next["result"]["last_comment"][0]["to_comment_id"] = 4;
    next["result"]["last_comment"][0]["to_nickname"] = "小刚";
    next["result"]["last_comment"][0]["to_content"] = "新话";
    host->source->updateDataSoureBegin(detailPageOf(next));
    host->table->reloadData();
    d.settle();
    auto row = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(d.rows().at(1).cell);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->data()->iCommentA_ID, 22);
    d.tap(*row->viewMiddle);
    d.tap(*row->btnPrize);
    d.tap(*row->imgAuthor);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"middle 1,0", "prize 1,0", "author 122"}));
    // One recognizer per view after reuse shows that rebinding a cell does not stack another
    // gesture on top of the old one.
    EXPECT_EQ(row->viewMiddle->gestureRecognizers().size(), 1u);
    EXPECT_EQ(row->imgAuthor->gestureRecognizers().size(), 1u);
}

// The detail's sections drawn at 375 x 667, to $ZGB_SNAPSHOT_DIR when it is set.
TEST_F(DetailSectionsTest, SectionsWithFoldedAndQuotedCommentsAreDrawn) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<DetailHost>();
    d.show(host);
    std::string longText;
    // Twelve repeats make the text long enough that both its four-line fold and its one-line quote
    // get cut.
    for (int i = 0; i < 12; ++i) longText += "这一话的分镜真的很用心，";
    json reply = detailReply(7, {9}, {12, 13});
    reply["result"]["comment"]["content"] = "神来之笔[1,e001][1,e002]";
    reply["result"]["hot_comment"][0]["content"] = longText;
    reply["result"]["last_comment"][0]["content"] = "[2,b001]";
    reply["result"]["last_comment"][1]["content"] = "同意[1,e003]";
    reply["result"]["last_comment"][1]["to_comment_id"] = 9;
    reply["result"]["last_comment"][1]["to_nickname"] = "用户9";
    reply["result"]["last_comment"][1]["to_content"] = longText;
    reply["result"]["article"]["is_friend"] = 1;
    host->source->updateDataSoureBegin(detailPageOf(reply));
    host->table->reloadData();
    d.settle();
    // Scrolls 180 points so that the screenshot shows the comment sections below the post row.
    host->table->setContentOffset({0, 180});
    d.settle();
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const auto shot = d.screenshot((dir ? std::filesystem::path(dir) : test::tempDir()) / "posts-detail.png");
    ASSERT_TRUE(shot);
    // The hot comment is long, so its four-line fold must end with the expand marker.
    EXPECT_EQ(host->source->arrayReDian.front()->strCommentAContentDataFourLines->back().content.ends_with("...[双击展开]"),
              true);
}

// Scrolled into the latest comments, their header stays at the top and the comments pass under
// it: what shows there is the header alone (its line on the table's white), not a comment's
// text through it, as with the clear header before. Drawn to $ZGB_SNAPSHOT_DIR when it is set.
TEST_F(DetailSectionsTest, ThePinnedLatestHeaderCoversTheCommentsPassingUnderIt) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<DetailHost>();
    d.show(host);
    // Twelve comments with long text make the latest section tall enough to scroll its header into
    // the pinned position.
    json reply = detailReply(std::nullopt, {}, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    for (auto& comment : reply["result"]["last_comment"]) {
        comment["content"] = "这一话的分镜真的很用心，每一格都值得细看，期待下一话的更新！";
    }
    host->source->updateDataSoureBegin(detailPageOf(reply));
    host->table->reloadData();
    d.settle();
    auto& t = *host->table;
    const long latest = t.numberOfSections() - 1;
    // Half a row past the top of the second latest comment: that comment's lines lie under the header.
    const gfx::Rect second = t.rectForRowAtIndexPath(ui::IndexPath::forRow(1, latest));
    // 12 points into row 1 puts that row's top lines under the 36-point band the header covers.
    t.setContentOffset({0, second.y() + 12});
    d.settle();
    auto header = t.headerViewForSection(latest);
    ASSERT_TRUE(header);
    // Converting to `nullptr` gives window coordinates, so the band is where the header sits on
    // screen.
    const gfx::Rect band = header->convertRectToView(header->bounds(), nullptr);
    EXPECT_EQ(band, gfx::Rect(0, 0, 375, 36));  // pinned at the top of the screen
    auto row = t.cellForRowAtIndexPath(ui::IndexPath::forRow(1, latest));
    ASSERT_TRUE(row);
    // The row must overlap the band; otherwise the pixel check below would pass even with a clear
    // header.
    ASSERT_TRUE(row->convertRectToView(row->bounds(), nullptr).intersects(band));

    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const auto shot = d.screenshot((dir ? std::filesystem::path(dir) : test::tempDir()) / "posts-detail-pinned-header.png");
    ASSERT_TRUE(shot);
    // The header drawn alone: where it has colour the screen shows that colour, and where it
    // had none (a clear header) the screen would have to show the table's white.
    const auto alone = ui::renderView(*header, shot.scale());
    const double scale = shot.scale();
    long differing = 0, inked = 0;
    // Pixels are compared in screenshot pixels, so the band is scaled by the shot's scale factor.
    for (int y = 0; y < static_cast<int>(band.height() * scale); ++y) {
        for (int x = 0; x < static_cast<int>(band.width() * scale); ++x) {
            const uint32_t own = alone.pixelARGB(x, y), shown = shot.pixelARGB(x, y);
            if (shown != 0xFFFFFFFFu) ++inked;
            // Opaque header pixels must appear unchanged on screen, and fully clear ones must show
            // white. Partly transparent pixels are blended and are not checked.
            if (own >> 24 == 0xFF) differing += shown != own;
            else if (own >> 24 == 0) differing += shown != 0xFFFFFFFFu;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 0);  // the header's own line is there
}

// Once the only owning `shared_ptr` leaves the scope, `pParentVC()` must return empty, so the
// source does not own the host.
TEST_F(DetailSectionsTest, TheHostIsHeldWeakly) {
    VidOraXiangQingTableViewDataSource source;
    {
        auto host = std::make_shared<DetailHost>();
        source.setPParentVC(std::static_pointer_cast<VidOraXiangQingHost>(host));
        EXPECT_TRUE(source.pParentVC());
    }
    EXPECT_FALSE(source.pParentVC());
}

}  // namespace

namespace {

// Reads a stored reply from the resources' sample folder; a missing file parses as an empty
// object.
json sampleReply(const std::string& name) {
    const auto file = gfx::Image::resourcesRoot() / "sample" / (name + ".json");
    return json::parse(base::FileManager::readFile(file).value_or("{}"));
}

// The sample post's first page fills all four sections with latest ids 9604 to 9607, and two more
// pages bring the latest list to 7.
TEST_F(DetailSectionsTest, TheSamplePostCarriesEveryCommentLayout) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    VidOraXiangQingTableViewDataSource source;
    source.updateDataSoureBegin(detailPageOf(sampleReply("show_article_detail.article_id502")));
    EXPECT_EQ(source.currentSections(),
              (std::vector<Section>{Section::Article, Section::ShenHuiFu, Section::ReDian, Section::Nomal}));
    EXPECT_EQ(ids(source.arrayNomal), (std::vector<int64_t>{9604, 9605, 9606, 9607}));
    EXPECT_EQ(source.arrayShenHuiFu[0]->strCommentAContentData->at(1), (ext::EmojiSegment{"e001", 1}));
    EXPECT_EQ(source.arrayReDian[1]->strCommentAContentData, (Segments{{"b001", 2}}));
    EXPECT_TRUE(source.arrayReDian[0]->strCommentAContentDataFourLines->back().content.ends_with("...[双击展开]"));
    EXPECT_TRUE(source.arrayNomal[0]->strCommentBContentDataOneLine->back().content.ends_with("..."));
    source.updateDataSoureAgain(detailPageOf(sampleReply("show_article_detail.article_id502.page1")));
    source.updateDataSoureAgain(detailPageOf(sampleReply("show_article_detail.article_id502.page2")));
    EXPECT_EQ(source.arrayNomal.size(), 7u);
    // brackets that are no emoji stay text (a match with three parts is a text piece of its own)
    EXPECT_EQ(source.arrayNomal.back()->strCommentAContentData,
              (Segments{{"方括号也要原样显示：[3,x] 和 ", 0}, {"[1,a,b]", 0}}));
}

}  // namespace
