/*
 * Tests for the chapter row cell ZPCartoonGroupDetailCell: its vote bars, the border on the
 * reader's own vote, where the body sits, the time texts, and the vote request with the refresh
 * after it. The last test covers the parser's picture scaling. record builds an article in memory
 * from counts, an own vote and a body height, and row lays a cell out at 320 by 539. bars and
 * borders read back the five progress values and button border widths. The vote tests use
 * GroupReaderTest's fake service and driver and host the cell in a plain controller so taps reach
 * it.
 */
#include <memory>

#include "ComicsTestSupport.h"
#include "comics/ZPCartoonGroupDetailCell.h"
#include "model/ZPArticle.h"
#include "model/ZPBannerParser.h"
#include "platform/base/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressView.h"

namespace {

using comics_test::json;
using comics_test::ok;

// totalOfClickUPTime is summed from the counts so the cell's shares agree with them: {3,0,1,0,0}
// gives 4. A bodyHeight of 0 leaves imageArr empty, which the hidden-body test needs. myArticleID
// "12" is the decimal id a vote sends.
std::shared_ptr<ZPArticle> record(json counts, int emoticonId = 0, float bodyHeight = 300) {
    auto a = std::make_shared<ZPArticle>();
    *a->emoticon_count_list = std::move(counts);
    a->totalOfClickUPTime = 0;
    for (auto& c : *a->emoticon_count_list) a->totalOfClickUPTime += c.get<int>();
    a->emoticon_id = emoticonId;
    a->heightOfArticle = bodyHeight;
    a->contentOfArticle = std::make_shared<ZPContentOfArticle>();
    if (bodyHeight > 0) {
        auto block = std::make_shared<ZPImageOfArticle>();
        block->imageURL = "http://127.0.0.1:1/p.jpg";
        block->finalHeight = bodyHeight;
        a->contentOfArticle->imageArr.push_back(block);
    }
    a->myArticleID = "12";
    a->datetime = "2016-06-01 09:00:00";
    return a;
}

class ComicRowTest : public comics_test::GroupReaderTest {
protected:
    // simple picks the short form without the title lines. The frame is set before layoutIfNeeded
    // so the layout uses the 320 width.
    std::shared_ptr<ZPCartoonGroupDetailCell> row(std::shared_ptr<ZPArticle> article, bool simple = false) {
        auto cell = std::make_shared<ZPCartoonGroupDetailCell>();
        cell->isShowSimpleArticle = simple;
        cell->article = std::move(article);
        cell->setFrame({0, 0, 320, 539});
        cell->layoutIfNeeded();
        return cell;
    }
    static std::vector<double> bars(const ZPCartoonGroupDetailCell& cell) {
        std::vector<double> out;
        for (auto& bar : cell.clickUPViewArr) out.push_back(bar->progress());
        return out;
    }
    static std::vector<double> borders(const ZPCartoonGroupDetailCell& cell) {
        std::vector<double> out;
        for (auto& button : cell.clickUPBtnArr) out.push_back(button->layer()->borderWidth());
        return out;
    }
};

// Each bar shows its count over the total, and a zero count shows 0.1 instead of 0. For
// {3,0,1,0,0} the total is 4, giving 0.75, 0.25 and 0.1 for each zero. With all counts zero the
// total is zero, and every bar is 0.1.
TEST_F(ComicRowTest, BarsShowEachCountsShareAndATenthForNone) {
    struct Case {
        json counts;
        std::vector<double> expected;
    } cases[] = {{{3, 0, 1, 0, 0}, {0.75, 0.1, 0.25, 0.1, 0.1}},
                 {{0, 0, 0, 0, 0}, {0.1, 0.1, 0.1, 0.1, 0.1}},
                 {{1, 1, 1, 1, 1}, {0.2, 0.2, 0.2, 0.2, 0.2}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.counts.dump());
        auto cell = row(record(c.counts));
        auto got = bars(*cell);
        ASSERT_EQ(got.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9);
    }
}

// emoticon_id counts from 1 and 0 means no vote. Id 3 puts border width 2 on the third button,
// index 2, and oldClickBtnNO keeps that index.
TEST_F(ComicRowTest, TheOwnVoteCarriesTheBorder) {
    EXPECT_EQ(borders(*row(record({1, 1, 1, 1, 1}, 0))), (std::vector<double>{0, 0, 0, 0, 0}));
    auto cell = row(record({1, 1, 1, 1, 1}, 3));
    EXPECT_EQ(borders(*cell), (std::vector<double>{0, 0, 2, 0, 0}));
    EXPECT_EQ(cell->oldClickBtnNO, 2);
}

// The full form puts the body at y 114 below the title lines, and the simple form at y 8. Both are
// inset 8 on each side, so 320 - 16 = 304. A zero body height hides and empties the body view in
// both forms.
TEST_F(ComicRowTest, TheBodySitsBelowTheTitleLinesOnlyInTheFullForm) {
    EXPECT_EQ(row(record({0, 0, 0, 0, 0}), false)->myArticleView->frame(), (gfx::Rect{8, 114, 304, 300}));
    EXPECT_EQ(row(record({0, 0, 0, 0, 0}), true)->myArticleView->frame(), (gfx::Rect{8, 8, 304, 300}));
    for (bool simple : {false, true}) {
        auto cell = row(record({0, 0, 0, 0, 0}, 0, 0), simple);
        EXPECT_TRUE(cell->myArticleView->isHidden());
        EXPECT_TRUE(cell->myArticleView->subviews().empty());
    }
}

// Relayout with the same article keeps the same picture view, compared by pointer. Assigning a new
// article builds a new one.
TEST_F(ComicRowTest, TheBodyIsBuiltOncePerRecord) {
    auto cell = row(record({0, 0, 0, 0, 0}));
    ASSERT_EQ(cell->myArticleView->subviews().size(), 1u);
    auto picture = cell->myArticleView->subviews()[0];
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->myArticleView->subviews()[0], picture);
    cell->article = record({0, 0, 0, 0, 0});
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_NE(cell->myArticleView->subviews()[0], picture);
}

// At 100 wide a column is narrower than the 20-point bar, and x comes out 0, not negative.
TEST_F(ComicRowTest, BarsArePlacedByTheFirstColumnsWidth) {
    auto cell = row(record({0, 0, 0, 0, 0}));
    // 320 wide: five columns of 60.8, the bars centred in them.
    EXPECT_NEAR(cell->pv1->frame().x(), (60.8 - 20) / 2, 1e-6);
    EXPECT_EQ(cell->pv1->frame().size, (gfx::Size{20, 20}));
    cell->setFrame({0, 0, 100, 539});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->pv1->frame().x(), 0);
}

// timeText(datetime, now) gives 刚刚 under 5 minutes and minutes from 5 up to and including 60. Past
// 60 minutes it gives hours, and at 25 hours it gives month-day and hour:minute. A bare year-month
// gives the month alone, and a bare year or an empty string gives an empty text.
TEST_F(ComicRowTest, TimeTexts) {
    const double written = *base::Date::parse("2016-06-01 09:00:00");
    struct Case {
        double minutes;
        std::string datetime, expected;
    } cases[] = {{4.9, "2016-06-01 09:00:00", "刚刚"},
                 {5, "2016-06-01 09:00:00", "5分钟前"},
                 {60, "2016-06-01 09:00:00", "60分钟前"},
                 {61, "2016-06-01 09:00:00", "1小时前"},
                 {25 * 60, "2016-06-01 09:00:00", "06-01 09:00"},
                 {0, "2016-06", "06"},
                 {0, "2016", ""},
                 {0, "", ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ZPCartoonGroupDetailCell::timeText(c.datetime, written + c.minutes * 60), c.expected);
    }
}

// Tapping the second face sends article_id and emoticon as numbers, 12 from "12" and 2. The border
// and markFiveArr change at index 1 straight away, without waiting for a reply. The show_article
// refresh then brings {1,3,0,0,0}, total 4, so the bars become 0.25, 0.75 and 0.1. A second tap,
// on the fifth face, moves the border and mark and sends another refresh.
TEST_F(ComicRowTest, AVoteGoesOutAsNumbersAndTheRefreshMovesTheBars) {
    service.reply("set_user_article_emoticon", ok(true));
    service.reply("show_article", ok(comics_test::comic(12, "第1话", {1, 3, 0, 0, 0})));
    auto article = record({3, 0, 1, 0, 0});
    auto cell = row(article);
    auto host = std::make_shared<ui::ViewController>();
    driver.show(host);
    host->view()->addSubview(cell);
    driver.settle();
    driver.tap(*cell->clickImage2);
    waitForAction("set_user_article_emoticon", 1);
    EXPECT_EQ(requestsFor("set_user_article_emoticon")[0].value(), (json{{"article_id", 12}, {"emoticon", 2}}));
    EXPECT_EQ(borders(*cell), (std::vector<double>{0, 2, 0, 0, 0}));
    EXPECT_EQ(article->emoticon_id, 2);
    EXPECT_EQ(article->markFiveArr, (std::vector<std::string>{"0", "1", "0", "0", "0"}));
    waitForAction("show_article", 1);
    // The refresh updates the article asynchronously, so the test polls for the new total and
    // count.
    driver.waitFor([&] { return article->totalOfClickUPTime == 4 && (*article->emoticon_count_list)[1] == 3; });
    EXPECT_EQ(requestsFor("show_article")[0].value(), (json{{"article_id", 12}}));
    auto got = bars(*cell);
    EXPECT_NEAR(got[0], 0.25, 1e-9);
    EXPECT_NEAR(got[1], 0.75, 1e-9);
    EXPECT_NEAR(got[2], 0.1, 1e-9);

    driver.tap(*cell->clickImage5);
    waitForAction("set_user_article_emoticon", 2);
    EXPECT_EQ(requestsFor("set_user_article_emoticon")[1].value()["emoticon"], 5);
    EXPECT_EQ(borders(*cell), (std::vector<double>{0, 0, 0, 0, 2}));
    EXPECT_EQ(article->markFiveArr, (std::vector<std::string>{"0", "0", "0", "0", "1"}));
    waitForAction("show_article", 2);
}

// With the id "12x", which is not decimal, the vote is still kept locally as emoticon_id 1, but no
// request goes out.
TEST_F(ComicRowTest, ARecordWithoutADecimalIdSendsNoVote) {
    auto article = record({0, 0, 0, 0, 0});
    article->myArticleID = "12x";
    auto cell = row(article);
    auto host = std::make_shared<ui::ViewController>();
    driver.show(host);
    host->view()->addSubview(cell);
    driver.settle();
    driver.tap(*cell->clickImage1);
    driver.settle();
    EXPECT_EQ(article->emoticon_id, 1);
    EXPECT_TRUE(requestsFor("set_user_article_emoticon").empty());
}

// Parsed for width 320, the 608 by 400 picture is scaled to 304 wide, so its height is 200. The
// 300-wide one keeps 400, and the body height is their sum, 600. The reply has no author or
// article id, so author_user_id is 0 and myArticleID is unset.
TEST_F(ComicRowTest, BodyLayoutAtThreeHundredTwentyPoints) {
    // W 320 leaves 304: wider pictures are scaled down, narrower ones keep their height.
    auto body = json::array({json{{"type", 1}, {"url", {{"url", "a.jpg"}, {"width", 608}, {"height", 400}}}},
                             json{{"type", 1}, {"url", {{"url", "b.jpg"}, {"width", 300}, {"height", 400}}}}});
    auto reply = json{{"status", true}, {"result", {{"article", {{"title", "t"}, {"content", {{"content", body}}}}}}}};
    auto article = ZPBannerParser::parseArticleByDic(reply, 320);
    ASSERT_TRUE(article);
    ASSERT_EQ(article->contentOfArticle->imageArr.size(), 2u);
    EXPECT_FLOAT_EQ(article->contentOfArticle->imageArr[0]->finalHeight, 200);
    EXPECT_FLOAT_EQ(article->contentOfArticle->imageArr[1]->finalHeight, 400);
    EXPECT_FLOAT_EQ(article->heightOfArticle, 600);
    EXPECT_EQ(article->author_user_id, 0);
    EXPECT_FALSE(article->myArticleID);
}

}  // namespace
