/*
 * Tests of ThemeDetailCell, the row that shows one post: its height rule across screen widths,
 * picture and badge frames, the card and its button bar, the topic label's width limit, how taps
 * and touches reach the host, refilling a reused cell, the privilege badge, the best comment's
 * like request, the height cache and the cost of very long texts. Most cases make a UiDriver for
 * one screen size, call useFixedMetrics after it, then either ask getCellHeight with no table or
 * fill a fresh cell with setVidOraAndShareData. Records come from posts_test::post, whose
 * arguments are type, picture count, per-picture shapes and list length.
 */
#include <functional>

#include "PostsTestSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "posts/PostRowHeightCache.h"

namespace {

using posts_test::post;

// Every part of the height that is absent, off or empty adds this value rather than 0, so the
// expected sums carry it once per such part; 61 + f01 prints as 61.100000001490116.
constexpr double f01 = 0.10000000149011612;  // the single-precision 0.1 widened

class PostRowTest : public posts_test::PostsTest {};

// The checked sum is a (61 + f01 without a description, 61 + 15 + its lines' height with one) + p
// (pictures) + t (topic) + c (best comment) + f01 + 48 + 10, where 48 matches the button bar
// height checked in CardAndBarFramesAndBarNumbers.
TEST_F(PostRowTest, HeightRuleByScreenWidth) {
    struct Case {
        const char* name;
        gfx::Size screen;
        std::function<std::shared_ptr<VidoraAndShareData>()> make;
        double a, p, t, c;
    };
    // Side of one grid cell at 375: the picture width 315 less two 7-point gaps, divided by 3; at
    // 320 the same rule gives (260 − 14) / 3 = 82.
    const double s375 = 301.0 / 3;
    // Builds a post with a best comment by 小明 and the given content, switched on or off through
    // isComment.
    auto withComment = [](std::string content, bool on) {
        auto d = post(0, 0);
        d->isComment = on;
        d->nickName = "小明";
        d->content = std::move(content);
        return d;
    };
    // Builds a post with the given topic name, switched on or off through isTopic; an empty name
    // with isTopic on still expects f01.
    auto withTopic = [](std::string name, bool on) {
        auto d = post(0, 0);
        d->isTopic = on;
        d->name = std::move(name);
        return d;
    };
    // For one picture, square and tall take 195, which is 3/4 of 260, and wide takes 195 × 0.625 =
    // 121.875; at 375 the wide one becomes 315 × 3/4 × 0.625 = 147.65625, while an unknown shape,
    // an empty list or an unhandled type takes f01. Grids take rows × 82 plus an amount that grows
    // with the count, e.g. four pictures give 164 + 7. A topic adds 34, and a comment adds 18 per
    // line plus 55.
    const Case cases[] = {
        {"no description", {320, 568}, [] { return post(0, 0); }, 61.100000001490116, f01, f01, f01},
        // 5 characters at 16 pt on one 19.2-pt line; 20 characters wrap at 260 but not at 315.
        {"short description", {320, 568}, [] { auto d = post(0, 0); d->description_art = "一二三四五"; return d; },
         19.2 + 15 + 61, f01, f01, f01},
        {"long description 320", {320, 568},
         [] { auto d = post(0, 0); d->description_art = "一二三四五六七八九十一二三四五六七八九十"; return d; },
         38.4 + 15 + 61, f01, f01, f01},
        {"long description 375", {375, 667},
         [] { auto d = post(0, 0); d->description_art = "一二三四五六七八九十一二三四五六七八九十"; return d; },
         38.4 + 15 + 61, f01, f01, f01},
        {"empty description", {320, 568}, [] { auto d = post(0, 0); d->description_art = ""; return d; },
         61.100000001490116, f01, f01, f01},
        {"type 4 at 320", {320, 568}, [] { return post(4, 1); }, 61.100000001490116, 260, f01, f01},
        {"type 4 at 375", {375, 667}, [] { return post(4, 1); }, 61.100000001490116, 315, f01, f01},
        {"type 4 without pictures", {320, 568}, [] { return post(4, 0); }, 61.100000001490116, 260, f01, f01},
        {"type 6 n 0", {320, 568}, [] { return post(6, 0); }, 61.100000001490116, f01, f01, f01},
        {"type 6 n 1 over 0", {320, 568}, [] { return post(6, 1, {0}); }, 61.100000001490116, 195, f01, f01},
        {"type 6 n 1 over 1", {320, 568}, [] { return post(6, 1, {1}); }, 61.100000001490116, 121.875, f01, f01},
        {"type 6 n 1 over -1", {320, 568}, [] { return post(6, 1, {-1}); }, 61.100000001490116, 195, f01, f01},
        {"type 6 n 1 over 5", {320, 568}, [] { return post(6, 1, {5}); }, 61.100000001490116, f01, f01, f01},
        {"type 6 n 1 empty list", {320, 568}, [] { return post(6, 1, {}, 0); }, 61.100000001490116, f01, f01, f01},
        {"type 6 n 1 at 375", {375, 667}, [] { return post(6, 1, {1}); }, 61.100000001490116, 147.65625, f01, f01},
        {"type 6 n 2", {320, 568}, [] { return post(6, 2); }, 61.100000001490116, 82 + 2, f01, f01},
        {"type 6 n 3", {320, 568}, [] { return post(6, 3); }, 61.100000001490116, 82 + 4, f01, f01},
        {"type 6 n 4", {320, 568}, [] { return post(6, 4); }, 61.100000001490116, 164 + 7, f01, f01},
        {"type 6 n 5", {320, 568}, [] { return post(6, 5); }, 61.100000001490116, 164 + 9, f01, f01},
        {"type 6 n 6", {320, 568}, [] { return post(6, 6); }, 61.100000001490116, 164 + 11, f01, f01},
        {"type 6 n 7", {320, 568}, [] { return post(6, 7); }, 61.100000001490116, 246 + 14, f01, f01},
        {"type 6 n 8", {320, 568}, [] { return post(6, 8); }, 61.100000001490116, 246 + 16, f01, f01},
        {"type 6 n 9", {320, 568}, [] { return post(6, 9); }, 61.100000001490116, 246 + 18, f01, f01},
        {"type 6 n 2 at 375", {375, 667}, [] { return post(6, 2); }, 61.100000001490116, s375 * 1 + 2, f01, f01},
        {"type 6 n 5 at 375", {375, 667}, [] { return post(6, 5); }, 61.100000001490116, s375 * 2 + 9, f01, f01},
        {"type 6 n 9 at 375", {375, 667}, [] { return post(6, 9); }, 61.100000001490116, s375 * 3 + 18, f01, f01},
        {"other type", {320, 568}, [] { return post(3, 4); }, 61.100000001490116, f01, f01, f01},
        {"topic on", {320, 568}, [=] { return withTopic("猫咪日常", true); }, 61.100000001490116, f01, 34, f01},
        {"topic off", {320, 568}, [=] { return withTopic("猫咪日常", false); }, 61.100000001490116, f01, f01, f01},
        {"topic empty", {320, 568}, [=] { return withTopic("", true); }, 61.100000001490116, f01, f01, f01},
        // "小明 说：好": 6 units of 15 pt on one 18-pt line at 195.
        {"comment on", {320, 568}, [=] { return withComment("好", true); }, 61.100000001490116, f01, f01, 18 + 55},
        // 14 units: two lines at 195 (13 a line), one at 250.
        {"long comment 320", {320, 568}, [=] { return withComment("一二三四五六七八九", true); }, 61.100000001490116, f01,
         f01, 36 + 55},
        {"long comment 375", {375, 667}, [=] { return withComment("一二三四五六七八九", true); }, 61.100000001490116, f01,
         f01, 18 + 55},
        {"comment off", {320, 568}, [=] { return withComment("好", false); }, 61.100000001490116, f01, f01, f01},
        {"comment empty", {320, 568}, [=] { return withComment("", true); }, 61.100000001490116, f01, f01, f01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver per case, since the screen size changes between cases; getCellHeight is
        // asked with no table.
        test::UiDriver d(c.screen);
        useFixedMetrics();
        const auto record = c.make();
        EXPECT_EQ(ThemeDetailCell::getCellHeight(nullptr, *record), c.a + c.p + c.t + c.c + f01 + 48 + 10);
    }
}

// Frames of picBackView's direct subviews, one per laid-out picture, in subview order.
std::vector<gfx::Rect> pictureFrames(const ThemeDetailCell& cell) {
    std::vector<gfx::Rect> out;
    for (auto& v : cell.picBackView->subviews()) out.push_back(v->frame());
    return out;
}

// Frames of each picture's own subviews, flattened in picture order; in these cases those are the
// 25 × 15 badges.
std::vector<gfx::Rect> badgeFrames(const ThemeDetailCell& cell) {
    std::vector<gfx::Rect> out;
    for (auto& v : cell.picBackView->subviews()) {
        for (auto& b : v->subviews()) out.push_back(b->frame());
    }
    return out;
}

TEST_F(PostRowTest, PictureLayoutsAt320) {
    struct Case {
        const char* name;
        std::shared_ptr<VidoraAndShareData> record;
        std::vector<gfx::Rect> pictures;
        std::vector<gfx::Rect> badges;
        double areaHeight;
    } cases[] = {
        {"single comic", post(4, 1), {{15, 0, 260, 260}}, {}, 260},
        {"single comic without picture", post(4, 1, {}, 0), {}, {}, 260},
        {"one square", post(6, 1, {0}), {{15, 0, 195, 195}}, {}, 195},
        {"one wide", post(6, 1, {1}), {{15, 0, 195, 121.875}}, {{170, 106.875, 25, 15}}, 121.875},
        {"one tall", post(6, 1, {-1}), {{15, 0, 121.875, 195}}, {{96.875, 180, 25, 15}}, 195},
        {"one of unknown size", post(6, 1, {5}), {}, {}, 0},
        {"no pictures", post(6, 0), {}, {}, f01},
        {"grid of four, the fourth long", post(6, 4, {0, 0, 0, 1}),
         {{15, 0, 82, 82}, {104, 0, 82, 82}, {193, 0, 82, 82}, {15, 89, 82, 82}}, {{57, 67, 25, 15}}, 171},
        {"grid leaves an unknown size out", post(6, 3, {0, 7, -1}), {{15, 0, 82, 82}, {193, 0, 82, 82}},
         {{57, 67, 25, 15}}, 86},
        {"grid with a short list", post(6, 5, {}, 2), {{15, 0, 82, 82}, {104, 0, 82, 82}}, {}, 173},
        {"other type", post(3, 2), {}, {}, 0},
    };
    // One driver for all cases, since they share the 320 screen.
    test::UiDriver d(test::UiDriver::kSmallScreen);
    useFixedMetrics();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<ThemeDetailCell>();
        cell->setVidOraAndShareData(c.record);
        EXPECT_EQ(pictureFrames(*cell), c.pictures);
        EXPECT_EQ(badgeFrames(*cell), c.badges);
        // On empty input picHeightContraint differs: no pictures give f01, an unknown single shape
        // and an unhandled type give 0, and a type 4 post without a picture still reserves 260.
        EXPECT_EQ(cell->picHeightContraint, c.areaHeight);
    }
}

// At 375 the card is 345 wide at x 15; the four bar buttons split 315 points into 78.75 each from
// x 10, and each like or unlike animation view is 20 wide at its button's right end, e.g. 88.75 −
// 20 = 68.75.
TEST_F(PostRowTest, CardAndBarFramesAndBarNumbers) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    useFixedMetrics();
    auto record = post(4, 1);
    record->like_count = -1;
    record->unLike_count = 3;
    record->comment_count = 12;
    record->share_count = 4;
    record->is_liked = 1;
    auto cell = std::make_shared<ThemeDetailCell>();
    // The frame height comes from getCellHeight with no table, before the cell is filled.
    cell->setFrame({0, 0, 375, ThemeDetailCell::getCellHeight(nullptr, *record)});
    cell->setVidOraAndShareData(record);
    cell->layoutIfNeeded();
    // A negative like count is written back to the record as 0, not only shown as 0.
    EXPECT_EQ(record->like_count, 0);
    EXPECT_EQ(test::UiDriver::textOf(*cell->likeBtn), std::optional<std::string>("0"));
    EXPECT_EQ(test::UiDriver::textOf(*cell->commentTopicBtn), std::optional<std::string>("12"));
    EXPECT_EQ(cell->likeBtn->frame(), gfx::Rect(10, 0, 78.75, 48));
    EXPECT_EQ(cell->unlikeBtn->frame(), gfx::Rect(88.75, 0, 78.75, 48));
    EXPECT_EQ(cell->commentTopicBtn->frame(), gfx::Rect(167.5, 0, 78.75, 48));
    EXPECT_EQ(cell->shareBtn->frame(), gfx::Rect(246.25, 0, 78.75, 48));
    EXPECT_EQ(cell->likeCartoon->frame(), gfx::Rect(68.75, 0, 20, 48));
    EXPECT_EQ(cell->unLikeCartoon->frame(), gfx::Rect(147.5, 0, 20, 48));
    EXPECT_TRUE(cell->likeCartoon->isHidden());
    EXPECT_EQ(cell->moreBtn2->frame(), gfx::Rect(290, 10, 40, 40));
    EXPECT_EQ(cell->backView->frame().x(), 15);
    EXPECT_EQ(cell->backView->frame().width(), 345);
    EXPECT_EQ(cell->backView->layer()->cornerRadius(), 10);
    EXPECT_EQ(cell->backView->layer()->borderWidth(), 1);
}

// The label text is "推荐自" plus the topic, 3 characters at 14 pt and then the topic at 16 pt. With
// 12 characters in all the label fits its text, 3 × 14 + 9 × 16 = 186; with 13 its width is capped
// at 2/3 of 260. The 736-tall screen allows 21, so ten topic characters keep 3 × 14 + 10 × 16 =
// 202. The detail button is 20 wider than the label in every case.
TEST_F(PostRowTest, TopicLabelFitsOrTruncatesAt568) {
    struct Case {
        const char* name;
        gfx::Size screen;
        std::string topic;
        double width;
    } cases[] = {
        // 3 × 14 + 9 × 16 = 186: under the limit 13 the label takes its text's width.
        {"nine characters fit", {320, 568}, "一二三四五六七八九", 186},
        {"ten characters keep the width", {320, 568}, "一二三四五六七八九十", 260.0 * 2 / 3},
        {"limit 21 at 736", {414, 736}, "一二三四五六七八九十", 3 * 14 + 10 * 16},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiDriver d(c.screen);
        useFixedMetrics();
        auto record = post(0, 0);
        record->isTopic = true;
        record->name = c.topic;
        auto cell = std::make_shared<ThemeDetailCell>();
        // The capture starts before the cell is filled, so it sees what filling logs; the checked
        // name must show up exactly when the screen is 736 tall.
        base::LogCapture log;
        cell->setVidOraAndShareData(record);
        // The console names the largest phone when its limit applies, and only then.
        EXPECT_EQ(log.contains("IS_IPHONE_6P"), c.screen.height == 736);
        ASSERT_TRUE(cell->topicLabel);
        EXPECT_EQ(cell->topicLabel->frame().width(), c.width);
        EXPECT_EQ(cell->topicDetailBtn->frame().width(), c.width + 20);
        EXPECT_EQ(test::UiDriver::textOf(*cell->topicLabel), std::optional<std::string>("推荐自" + c.topic));
    }
}

// The row is shown through a RecordingHost, which lists each delegate call with its name, article
// id and value; the eight taps run one after another in this order.
TEST_F(PostRowTest, EveryTapReachesTheHostWithItsCarrier) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<posts_test::RecordingHost>();
    auto record = post(6, 3);
    record->isTopic = true;
    record->name = "猫咪";
    host->posts = {record};
    d.show(host);
    d.settle();
    auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(d.rows().at(0).cell);
    ASSERT_TRUE(cell);
    // The second picture of the three-picture grid.
    d.tap(*cell->picBackView->subviews().at(1));
    d.tap(*cell->authorImageView);
    d.tap(*cell->likeBtn);
    d.tap(*cell->unlikeBtn);
    d.tap(*cell->commentTopicBtn);
    d.tap(*cell->shareBtn);
    d.tap(*cell->moreBtn2);
    d.tap(*cell->topicDetailBtn);
    using Call = posts_test::RecordingHost::Call;
    std::vector<std::tuple<std::string, int64_t, int64_t>> seen;
    for (const Call& c : host->calls) seen.emplace_back(c.name, c.articleId, c.value);
    // Each tap reaches the host once and in tap order. Every call carries the post's article 77
    // except the author tap, which carries 0 and the author's user id 501; the picture tap's value
    // is 1002.
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, int64_t, int64_t>>{
                        {"showPicOfAllScreen", 77, 1002},
                        {"tapAuthorAction", 0, 501},
                        {"likeBtnAction", 77, 0},
                        {"unLikeBtnAction", 77, 0},
                        {"commentTopicDetail", 77, 0},
                        {"shareBtnAction", 77, 0},
                        {"moreBtnAction", 77, 0},
                        {"topicDetailBtnAction", 77, 0},
                    }));
}

// authorTap takes touches on the portrait and on sexImageView but not on the name label beside
// them.
TEST_F(PostRowTest, OnlyImageTouchesReachThePortraitCarrier) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto cell = std::make_shared<ThemeDetailCell>();
    cell->setVidOraAndShareData(post(0, 0));
    ui::Touch touch;
    touch.view = cell->authorName;
    EXPECT_FALSE(cell->gestureRecognizerShouldReceiveTouch(*cell->authorTap, touch));
    touch.view = cell->authorImageView;
    EXPECT_TRUE(cell->gestureRecognizerShouldReceiveTouch(*cell->authorTap, touch));
    touch.view = cell->sexImageView;
    EXPECT_TRUE(cell->gestureRecognizerShouldReceiveTouch(*cell->authorTap, touch));
}

// Fills one cell twice, as happens to a reused cell: the author view must end with a single
// PicAndNumButton, so a refill adds no second one, and the portrait keeps exactly one TapAuthor,
// now for user 602 of the second post.
TEST_F(PostRowTest, ARefilledRowHasOneMoreButtonAndOnePortraitCarrierOfTheNewPost) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto first = post(6, 2);
    auto second = post(4, 1);
    second->article_id = 78;
    second->user_id_art = 602;
    second->isMyCenter = true;
    auto cell = std::make_shared<ThemeDetailCell>();
    cell->setVidOraAndShareData(first);
    cell->setVidOraAndShareData(second);
    size_t moreButtons = 0;
    for (auto& v : cell->authorView->subviews()) moreButtons += dynamic_cast<PicAndNumButton*>(v.get()) != nullptr;
    EXPECT_EQ(moreButtons, 1u);
    // moreBtn2 carries the new record, not the first one.
    EXPECT_EQ(cell->moreBtn2->vidOraAndShareData, second);
    // The second post is isMyCenter; with it moreBtn is hidden and moreBtn2 is shown but takes no
    // touches.
    EXPECT_TRUE(cell->moreBtn->isHidden());
    EXPECT_FALSE(cell->moreBtn2->isHidden());
    EXPECT_FALSE(cell->moreBtn2->isUserInteractionEnabled());
    ASSERT_EQ(cell->authorImageView->gestureRecognizers().size(), 1u);
    EXPECT_EQ(static_cast<TapAuthor&>(*cell->authorImageView->gestureRecognizers()[0]).user_id, 602);
    // The old two-picture grid is gone; the type 4 post leaves one picture.
    EXPECT_EQ(cell->picBackView->subviews().size(), 1u);
}

// Privileges 2, 3 and 5 put a badge image in sexImageView while 1 and 0 leave it empty; createTime
// stays hidden and both constraints keep 25 and 28 in every case.
TEST_F(PostRowTest, BadgeByPrivilegeAndHiddenTime) {
    struct Case {
        int64_t privilege;
        bool badge;
    } cases[] = {{2, true}, {3, true}, {5, true}, {1, false}, {0, false}};
    test::UiDriver d(test::UiDriver::kMediumScreen);
    for (auto& c : cases) {
        SCOPED_TRACE(c.privilege);
        auto record = post(0, 0);
        record->user_privilege = c.privilege;
        auto cell = std::make_shared<ThemeDetailCell>();
        cell->setVidOraAndShareData(record);
        EXPECT_EQ(!cell->sexImageView->image().isNull(), c.badge);
        EXPECT_TRUE(cell->createTime->isHidden());
        EXPECT_EQ(cell->authorNameContraint, 25);
        EXPECT_EQ(cell->privilageContraint, 28);
    }
}

// The like mark is set only when the reply has status true and result true; a refusal, a non-JSON
// body or a dropped request all leave is_liked_comment at 0, and in no case does the tap go
// through the host.
TEST_F(PostRowTest, BestCommentLikeMarksOnlyWhatTheServiceTook) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        int64_t liked;
    } cases[] = {
        {"taken", test::FakeReply::json(R"({"status":true,"result":true})"), 1},
        {"refused", test::FakeReply::json(R"({"status":true,"result":false})"), 0},
        {"not json", test::FakeReply::text("<html>busy</html>"), 0},
        {"dropped", [] { auto r = test::FakeReply::json("{}"); r.drop = true; return r; }(), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so requestsFor sees only this case's requests; the canned reply is set
        // before the tap sends one.
        service.clearRequests();
        service.reply("add_comment_like", c.reply);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto host = std::make_shared<posts_test::RecordingHost>();
        auto record = post(0, 0);
        record->isComment = true;
        record->nickName = "小明";
        record->content = "画得真好";
        record->comment_id = 88;
        host->posts = {record};
        d.show(host);
        d.settle();
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(d.rows().at(0).cell);
        ASSERT_TRUE(cell && cell->comLikeButton);
        d.tap(*cell->comLikeButton);
        // Waits for the first request only; settle then lets the reply, or the retry, run its
        // course.
        d.waitFor([&] { return service.requestCount() >= 1; });
        d.settle();
        // (the transport tries a dropped request once more)
        const auto sent = requestsFor("add_comment_like");
        ASSERT_FALSE(sent.empty());
        // Every attempt sent, a retry included, carries the comment id as the text "88", not as a
        // number.
        for (auto& r : sent) {
            EXPECT_EQ(nlohmann::json::parse(r.valueText.value_or("{}")), (nlohmann::json{{"comment_id", "88"}}));
        }
        EXPECT_EQ(record->is_liked_comment, c.liked);
        EXPECT_TRUE(host->calls.empty());
    }
}

}  // namespace


namespace {

// measurements() counts real measurements: the first query measures, an identical one reuses it,
// while changing the description or the screen width each measures anew. The cache is shared, so
// it is cleared at both ends of the test.
TEST_F(PostRowTest, HeightCacheMeasuresOncePerPostWidthAndEdit) {
    auto& cache = PostRowHeightCache::shared();
    cache.clear();
    auto record = posts_test::post(6, 4);
    record->description_art = "一二三四五";
    {
        test::UiDriver d(test::UiDriver::kSmallScreen);
        useFixedMetrics();
        EXPECT_EQ(cache.height(*record), ThemeDetailCell::getCellHeight(nullptr, *record));
        EXPECT_EQ(cache.measurements(), 1u);
        cache.height(*record);
        EXPECT_EQ(cache.measurements(), 1u);  // a repeat query does not measure
        record->description_art = "一二三四五六七八九十一二三四五六七八九十";
        // Two description lines give 38.4 + 15 + 61, the four-picture grid at 320 gives 164 + 7 =
        // 171, then f01 for the empty topic, for the empty comment and the fixed f01, then 48 +
        // 10.
        EXPECT_EQ(cache.height(*record), 38.4 + 15 + 61 + 171 + f01 + f01 + f01 + 48 + 10);
        EXPECT_EQ(cache.measurements(), 2u);  // an edit measures again
    }
    // Made after the first driver's scope has ended, so the medium screen takes the small one's
    // place.
    test::UiDriver wider(test::UiDriver::kMediumScreen);
    useFixedMetrics();
    EXPECT_EQ(cache.height(*record), ThemeDetailCell::getCellHeight(nullptr, *record));
    EXPECT_EQ(cache.measurements(), 3u);  // another width too
    cache.clear();
}

TEST_F(PostRowTest, AHugeTextCostsOnlyWhatTheRowShows) {
    // A reply's description, best comment, names and topic of any length: the row measures and
    // draws only what it shows, so a 1 MiB text costs what a 64 KiB one does.
    auto hostile = [](std::size_t bytes) {
        // Repeats a mixed-script chunk until the text reaches at least the given number of bytes,
        // then puts it into every text field the row shows.
        std::string text;
        while (text.size() < bytes) text += "今天画了一格漫画abcdefghijabcdefghij";
        auto d = post(6, 1);
        d->description_art = text;
        d->nickName_art = text;
        d->isComment = true;
        d->nickName = text;
        d->content = text;
        d->isTopic = true;
        d->name = text;
        return d;
    };
    test::UiDriver d(test::UiDriver::kMediumScreen);
    std::vector<double> heights;
    // Sizes 64 KiB and 1 MiB; both run past what the row shows, so their costs stay under the same
    // bounds and their heights must match.
    for (std::size_t bytes : {std::size_t{64} << 10, std::size_t{1} << 20}) {
        SCOPED_TRACE(bytes);
        const auto record = hostile(bytes);
        // Counters are read before and after, so only this measurement's bytes count.
        auto before = gfx::TextMeasurer::laidOutBytes();
        auto taken = gfx::AttributedString::bytesTaken();
        heights.push_back(ThemeDetailCell::getCellHeight(nullptr, *record));
        // At most 160 KiB laid out, whatever the input size.
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 160u << 10);
        // Nor does it take more of the texts into attributed strings than it lays out.
        EXPECT_LE(gfx::AttributedString::bytesTaken() - taken, 160u << 10);

        auto cell = std::make_shared<ThemeDetailCell>();
        before = gfx::TextMeasurer::laidOutBytes();
        taken = gfx::AttributedString::bytesTaken();
        cell->setVidOraAndShareData(record);
        cell->setFrame({0, 0, 375, heights.back()});
        cell->layoutIfNeeded();
        // Drawing to pixels makes the labels render too, so the byte bounds below cover drawing as
        // well as layout.
        const gfx::Image picture = ui::renderViewToPixels(*cell, 375, 700);
        // The author's name label keeps its whole text (one pass); the description, comment and
        // topic labels only the start they lay out.
        EXPECT_LE(gfx::AttributedString::bytesTaken() - taken, bytes + (256u << 10));
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 400u << 10);
        EXPECT_FALSE(picture.isNull());
    }
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_LT(heights[1], 30000);  // every line of the description's and the comment's first 10,000 units
}

}  // namespace
