// The post actions of the earlier feeds: like in place, the more menu with its confirmations
// and requests, delete, report, follow, save, share, and the screens they open.
#include "EarlierFeedsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/base/ReplyValue.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "posts/VidOraListCells.h"

namespace earlier_feeds_test {
namespace {

class EarlierHomeFeedActionsTest : public EarlierFeedTest {
protected:
    // The menu of section `section`, its entry `entry`, then "是的" when `confirm`.
    void menu(long section, const std::string& entry, bool confirm = true) {
        // Opens the more menu for that section's post, taps the entry, waits half a second for the
        // sheet to go, then answers the alert only when confirm is set.
        feed->moreSelectEvent(button(section));
        driver.settle();
        driver.tapSheetButton(entry);
        driver.advance(0.5);
        if (!confirm) return;
        driver.tapAlertButton("是的");
        driver.settle();
    }
    std::vector<std::string> sheetTitles() {
        std::vector<std::string> titles;
        // With no sheet showing the result is empty; otherwise the titles come from the latest
        // sheet, in button order.
        if (driver.sheets().empty()) return titles;
        auto sheet = driver.sheets().back();
        for (long i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }
};

TEST_F(EarlierHomeFeedActionsTest, LikeAndUnlikeUpdateTheSectionInOneCheckedBatch) {
    struct Case {
        const char* name;
        const char* desc;
        int likes;
        bool liked;
        int reply;
        long rowsAfter;
        long buttonRow;
    };
    // Row counts traced from the cases: a post ends at 3 rows with a reply of 0 and no
    // description, 4 with a nonzero count, one more with a description; the button row is always
    // the last.
    const Case cases[] = {
        {"first like, no description", "", 0, false, 1, 4, 3},
        {"first like, description", "d", 0, false, 1, 5, 4},
        {"second like", "", 1, false, 2, 4, 3},
        {"the only like taken back", "", 1, true, 0, 3, 2},
        {"unlike, likes left", "d", 3, true, 2, 5, 4},
        // The service's count, not the record's, decides the rows.
        {"stale count", "", 0, true, 2, 4, 3},
        {"like answered 0", "", 2, false, 0, 3, 2},
    };
    signIn(10001);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json likers = json::array();
        // When the post is liked, the first liker is the signed-in user, so an unlike has that
        // entry to take away.
        for (int i = 0; i < c.likes; ++i) likers.push_back(json{{"user_id", i == 0 && c.liked ? 10001 : 20000 + i}});
        // The post acted on is the second one, section 1.
        service.reply("list_singlepic2", ok(json::array({feedPost(700, 10003), feedPost(801, 10002, c.desc, c.likes, c.liked, likers)})));
        // Only the request matching the record's current state is answered, with the count the
        // case gives.
        service.reply(c.liked ? "remove_like" : "add_like", ok(c.reply));
        openElite();
        feed->addLikeEvent(button(1));
        // The selection is set while the request is out and cleared once the reply is applied.
        EXPECT_TRUE(feed->selectedVidOraInfo);
        // Waits until the record's liked flag has flipped, which marks the reply as handled.
        driver.waitFor([&] { return post(1).isLiked != c.liked; });
        driver.settle();
        // The count comes from the reply: "stale count" had 0 in the record but ends at 2 with 4
        // rows.
        EXPECT_EQ(post(1).like_count, c.reply);
        EXPECT_EQ(table().numberOfRowsInSection(1), c.rowsAfter);
        EXPECT_EQ(feed->buttonRow, c.buttonRow);
        EXPECT_FALSE(feed->selectedVidOraInfo);
        if (!c.liked) {
            // A new like puts the signed-in user first among the likers.
            EXPECT_EQ(post(1).listLikeUser->front()->like_user_id, 10001);
            auto bar = std::dynamic_pointer_cast<VidOraListFunCell>(
                table().cellForRowAtIndexPath(ui::IndexPath::forRow(c.buttonRow, 1)));
            // The cell exists only when built, so its label is checked only if there is one.
            if (bar) {
                EXPECT_EQ(bar->likeCount->text(), std::to_string(c.reply));
            }
        }
        // The article id is sent as text.
        EXPECT_EQ(requestsFor(c.liked ? "remove_like" : "add_like").back().value(), json::parse(R"({"article_id":"801"})"));
        expectTableMatchesPosts();
        // Leaving and dropping the feed lets the next case open a fresh one with its own list.
        driver.tapBack();
        feed.reset();
    }
    EXPECT_TRUE(inconsistencies.empty()) << inconsistencies.front();
}

TEST_F(EarlierHomeFeedActionsTest, LikeReplyFindsThePostWhereverTheListMovedIt) {
    signIn(10001);
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002), feedPost(802, 10003)})));
    service.reply("add_like", ok(1));
    service.hold("add_like");
    openElite();
    // Keeps the record itself, so the check below follows it wherever it moves.
    auto liked = feed->arrayAllVidOra[1];
    feed->addLikeEvent(button(1));
    // The reply is held until the list has changed under it.
    waitForHeld("add_like", 1);
    // The first post goes before the reply: the liked post is section 0 now.
    feed->arrayAllVidOra.erase(feed->arrayAllVidOra.begin());
    table().reloadData();
    service.release("add_like");
    driver.waitFor([&] { return liked->isLiked; });
    driver.settle();
    // The liked post now in section 0 has one like and no description, giving 4 rows.
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
    expectTableMatchesPosts();
    // A post no longer listed: only its record changes.
    service.reply("remove_like", ok(0));
    service.hold("remove_like");
    feed->addLikeEvent(button(0));
    waitForHeld("remove_like", 1);
    // The record is kept before the list is emptied, as only it will change.
    auto gone = feed->arrayAllVidOra[0];
    feed->arrayAllVidOra.clear();
    table().reloadData();
    service.release("remove_like");
    driver.waitFor([&] { return !gone->isLiked; });
    driver.settle();
    EXPECT_EQ(gone->like_count, 0);
    // No sections remain, so the reply found nothing on screen to update.
    EXPECT_EQ(table().numberOfSections(), 0);
    EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(EarlierHomeFeedActionsTest, SignedOutLikeSendsNothing) {
    openElite();
    feed->addLikeEvent(button(0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    // Signed out, the elite feed opens the login screen instead of liking.
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    driver.tapBack();
    feed.reset();
    // The mine feed says so instead.
    openMine();
    feed->addLikeEvent(button(0));
    driver.settle();
    EXPECT_EQ(driver.hudText(), "未登录");
    // The mine feed's message is gone after 1.6 s.
    driver.advance(1.6);
    EXPECT_EQ(driver.hudText(), "");
    // Neither feed sends a like or an unlike.
    EXPECT_TRUE(requestsFor("add_like").empty());
    EXPECT_TRUE(requestsFor("remove_like").empty());
}

TEST_F(EarlierHomeFeedActionsTest, MoreMenuByOwnershipConfirmsThenAsks) {
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10001), feedPost(802, 10003)})));
    service.reply("drop_my_singlepic2", ok(true));
    service.reply("report_user", ok(true));
    struct Case {
        const char* name;
        int64_t signedIn;
        long section;
        std::vector<std::string> menu;
        const char* entry;
        const char* question;
        const char* action;
        json value;
    };
    const Case cases[] = {
        {"own post", 10001, 0, {"保存到相册", "删除", "取消"}, "删除", "是否确认删除", "drop_my_singlepic2",
         json{{"user_id", "10001"}, {"article_id", "801"}}},
        {"report the post", 10001, 1, {"保存到相册", "举报该作品", "举报该用户", "取消"}, "举报该作品", "是否确认举报", "report_user",
         json{{"user_id", "10003"}, {"article_id", "802"}}},
        {"report the user", 0, 0, {"保存到相册", "举报该作品", "举报该用户", "取消"}, "举报该用户", "是否确认举报", "report_user",
         json{{"user_id", "10001"}, {"article_id", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn) signIn(c.signedIn);
        else ZpUser::logout();
        openElite();
        // Requests are counted per case, as earlier cases sent the same action.
        const size_t before = requestsFor(c.action).size();
        feed->moreSelectEvent(button(c.section));
        driver.settle();
        EXPECT_EQ(sheetTitles(), c.menu);
        // Tag 91 is the signed-in owner's own post; every other case gets 88, including section 0
        // signed out, though that post is 10001's.
        EXPECT_EQ(driver.sheets().back()->tag(), c.signedIn && c.section == 0 ? 91 : 88);
        driver.tapSheetButton(c.entry);
        driver.advance(0.5);
        ASSERT_FALSE(driver.alerts().empty());
        EXPECT_EQ(driver.alerts().back()->message(), c.question);
        // "否" asks nothing.
        driver.tapAlertButton("否");
        driver.advance(0.5);
        EXPECT_EQ(requestsFor(c.action).size(), before);
        // The same menu again, this time confirmed, which sends the request.
        menu(c.section, c.entry);
        waitForAction(c.action, before + 1);
        auto sent = requestsFor(c.action).back().value();
        // Each expected field is compared as text, whatever form the request holds it in.
        for (auto& [key, value] : c.value.items()) EXPECT_EQ(base::stringValue(sent, key), value.get<std::string>()) << key;
        // Lets the result message go before leaving.
        driver.advance(1.5);
        driver.tapBack();
        feed.reset();
    }
}

TEST_F(EarlierHomeFeedActionsTest, DeleteRemovesTheSamePostLaterOrNothing) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool listReplaced;
        const char* text;
        std::vector<int64_t> left;
    };
    const Case cases[] = {
        {"agreed", ok(true), false, "已删除", {802}},
        {"refused", ok(false), false, "删除失败", {801, 802}},
        {"service error", test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":3,"message":"x"}})"), false,
         "删除失败", {801, 802}},
        // The list was loaded again meanwhile: the equal post there is another record.
        {"list replaced", ok(true), true, "已删除", {801, 802}},
    };
    signIn(10001);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_singlepic2", ok(json::array({feedPost(801, 10001), feedPost(802, 10001)})));
        service.reply("drop_my_singlepic2", c.reply);
        openElite();
        menu(0, "删除");
        // The message comes with the reply, while both posts are still listed.
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802}));
        if (c.listReplaced) {
            // A refresh loads a new list, with an equal 801 record, before the removal runs.
            feed->beginTableViewHeaderRefresh();
            driver.advance(0.05);
            waitUntilLoaded();
        }
        // A further 0.25 s lets the deferred removal run.
        driver.advance(0.25);
        driver.settle();
        // Only the agreed case loses 801; the replaced list keeps its new 801, as the removal
        // looks for the old record.
        EXPECT_EQ(ids(), c.left);
        expectTableMatchesPosts();
        if (!c.listReplaced) {
            EXPECT_FALSE(feed->selectedVidOraInfo);
        }
        driver.advance(1.0);
        driver.tapBack();
        feed.reset();
    }
}

TEST_F(EarlierHomeFeedActionsTest, ReportResultsSayWhatHappened) {
    struct Case {
        test::FakeReply reply;
        const char* text;
    };
    // A malformed body "{" with status 200 counts as a failure like a refusal.
    const Case cases[] = {{ok(true), "感谢您的帮助"}, {ok(false), "举报失败"}, {test::FakeReply::json("{", 200), "举报失败"}};
    openElite();
    for (const auto& c : cases) {
        service.reply("report_user", c.reply);
        menu(1, "举报该作品");
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // Each report clears the selection, whatever the result.
        EXPECT_FALSE(feed->selectedVidOraInfo);
        driver.advance(1.5);
    }
    // Reporting removes no post.
    EXPECT_EQ(ids().size(), 2u);
}

TEST_F(EarlierHomeFeedActionsTest, FollowMarksEveryPostOfTheAuthorOnlyWhenTaken) {
    signIn(10001);
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002), feedPost(802, 10003), feedPost(803, 10002)})));
    struct Case {
        test::FakeReply reply;
        const char* text;
        bool followed;
    };
    // The refusal comes first, so the flags stay false until the accepted follow.
    const Case cases[] = {{ok(false), "关注失败", false}, {ok(true), "感谢关注", true}};
    openElite();
    for (const auto& c : cases) {
        auto row = std::dynamic_pointer_cast<VidOraListAuthorCell>(
            feed->cellForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(row);
        service.reply("add_friend", c.reply);
        feed->friendshipEvent(*row->friendshipBtn);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // Posts 0 and 2 share author 10002, so both follow the reply; post 1's author is
        // untouched.
        EXPECT_EQ(post(0).is_m_friend, c.followed);
        EXPECT_EQ(post(2).is_m_friend, c.followed);
        EXPECT_FALSE(post(1).is_m_friend);
        // The author's id and the add flag are sent as text.
        EXPECT_EQ(requestsFor("add_friend").back().value(), json::parse(R"({"user_id":"10002","add":"1"})"));
        driver.advance(1.5);
    }
    // Post 2's author row, if built, shows the followed title on its button.
    auto shown = std::dynamic_pointer_cast<VidOraListAuthorCell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(0, 2)));
    if (shown) {
        EXPECT_EQ(shown->friendshipBtn->titleForState(ui::ControlStateNormal).value_or(""), "已关注");
    }
}

TEST_F(EarlierHomeFeedActionsTest, WatermarkRectangle) {
    // A 200 × 100 white picture and a 10 × 5 red mark: (2h, Hp − 6h, 4w, 4h) = (10, 70, 40, 20).
    const auto marked = HomeVidOraFeedTableVC::useImage(gfx::Image::filled(200, 100, gfx::Color::white()),
                                                        gfx::Image::filled(10, 5, gfx::Color::red()));
    ASSERT_FALSE(marked.isNull());
    EXPECT_EQ(marked.size(), gfx::Size(200, 100));
    auto redAt = [&](int x, int y) {
        const gfx::Color c = marked.colorAt(x, y);
        return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
    };
    // The mark spans x 10 to 50 and y 70 to 90, so both points lie inside near opposite corners.
    EXPECT_TRUE(redAt(12, 72));
    EXPECT_TRUE(redAt(47, 87));
    // Each of these lies just outside one edge: left at 7, right at 53, above at 67, below at 93.
    EXPECT_FALSE(redAt(7, 80));
    EXPECT_FALSE(redAt(53, 80));
    EXPECT_FALSE(redAt(30, 67));
    EXPECT_FALSE(redAt(30, 93));
}

TEST_F(EarlierHomeFeedActionsTest, SaveWritesTheWatermarkedPictureOrSaysItFailed) {
    const auto png = gfx::Image::filled(120, 160, gfx::Color::blue()).pngData();
    // Serves a blue 120 × 160 PNG as the post's picture.
    service.replyAt("/pics/p.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    auto withPicture = feedPost(801, 10002);
    withPicture["thumb_image"] = service.url("/pics/p.png");
    service.reply("list_singlepic2", ok(json::array({withPicture})));
    openElite();
    struct Case {
        bool fails;
        const char* text;
    };
    for (const Case& c : {Case{false, "已保存到系统相册"}, Case{true, "保存失败"}}) {
        SCOPED_TRACE(c.text);
        // Makes the library write fail for the second case only.
        if (c.fails) media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "full"});
        menu(0, "保存到相册", false);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // Saving keeps the selection, unlike delete and report.
        EXPECT_TRUE(feed->selectedVidOraInfo);
        driver.advance(1.1);
        driver.settle();
        // The message is gone after 1.1 s.
        EXPECT_EQ(driver.hudText(), "");
        // Reset so later writes succeed again.
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
    }
    // The saved picture carries the mark near its lower left corner.
    std::filesystem::path saved;
    // Takes the last entry the directory listing yields as the saved file.
    for (auto& entry : std::filesystem::directory_iterator(base::Settings::shared().albumFolder())) saved = entry.path();
    ASSERT_FALSE(saved.empty());
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = gfx::Image::fromData(std::string_view(bytes));
    ASSERT_FALSE(picture.isNull());
    const gfx::Image mark = gfx::Image::named("water.png");
    ASSERT_FALSE(mark.isNull());
    const double w = mark.size().width, h = mark.size().height;
    // For a w × h mark the rectangle spans x 2h to 2h + 4w and y 160 − 6h to 160 − 2h; inside
    // samples its centre, outside a point 6 to the right of it at the same height.
    const gfx::Color inside = picture.colorAt(static_cast<int>(2 * h + 2 * w), static_cast<int>(160 - 6 * h + 2 * h));
    const gfx::Color outside = picture.colorAt(static_cast<int>(2 * h + 4 * w + 6), static_cast<int>(160 - 6 * h + 2 * h));
    // The picture is blue, so outside has little red and the mark inside must add red and green.
    EXPECT_LT(outside.r, 0.15f);
    EXPECT_GT(inside.r + inside.g, outside.r + outside.g + 0.3f);
}

TEST_F(EarlierHomeFeedActionsTest, ShareLinkTextsAndWatermarkedPicture) {
    const auto png = gfx::Image::filled(120, 160, gfx::Color::blue()).pngData();
    service.replyAt("/pics/p.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    auto titled = feedPost(801, 10002);
    titled["thumb_image"] = service.url("/pics/p.png");
    auto untitled = feedPost(802, 10002);
    untitled.erase("title");
    service.reply("list_singlepic2", ok(json::array({titled, untitled})));
    openElite();
    // Drops the last character of the base address before the links are appended.
    const std::string root = service.baseUrl().substr(0, service.baseUrl().size() - 1);
    struct Case {
        long section;
        const char* title;
        const char* link;
    };
    // The titled post shares " " as its title and the untitled post "".
    for (const Case& c : {Case{0, " ", "/webApp/forward.html?id=801"}, Case{1, "", "/webApp/forward.html?id=802"}}) {
        feed->shareEvent(button(c.section));
        driver.settle();
        auto& data = sharing->data();
        EXPECT_EQ(data.wechatMessageType(), 2);
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
            EXPECT_EQ(data.content(platform).title, c.title);
            EXPECT_EQ(data.content(platform).url, root + c.link);
        }
        EXPECT_EQ(data.content(ext::kShareWechatTimeline).text,
                  "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
        EXPECT_EQ(data.content(ext::kShareQzone).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!");
        // Sina's text ends with a space and then the link.
        EXPECT_EQ(data.content(ext::kShareSina).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片! " + root + c.link);
        if (c.section == 0) {
            // The picture arrives after its download, so the test waits for Sina's image before
            // checking the other platforms.
            driver.waitFor([&] { return data.content(ext::kShareSina).image.size() == gfx::Size(120, 160); });
            for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone})
                EXPECT_EQ(data.content(platform).image.size(), gfx::Size(120, 160));
        }
        // Sharing keeps the selection until the share is cancelled.
        EXPECT_TRUE(feed->selectedVidOraInfo);
        sharing->cancel();
        driver.settle();
    }
}

TEST_F(EarlierHomeFeedActionsTest, CommentAndOpenedScreens) {
    signIn(10001);
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002), feedPost(802, 10003, "", 2)})));
    openElite();
    feed->commentEvent(button(1));
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back()->title(), "sbZpVidOraDetailNew");
    EXPECT_EQ(made.back()->integer("vidOra_id"), 802);
    // Opened from the comment button, the detail is told to show the keyboard.
    EXPECT_TRUE(std::any_cast<bool>(made.back()->inputs["showKeyBoard"]));
    EXPECT_TRUE(made.back()->hidesBottomBarWhenPushed());
    // The detail reports the new count: the record gains one, the bar shows the count.
    feed->passValueChangeCount(9);
    // The record gains one comment whatever count the detail passes.
    EXPECT_EQ(post(1).comment_count, 4);
    driver.tapBack();
    driver.settle();
    struct Opened {
        std::function<void()> open;
        const char* screen;
        const char* key;
        int64_t value;
    };
    // Each case opens a screen from a value: the number given to button() or the user id reaches
    // the opened screen under its key.
    const Opened cases[] = {
        {[&] { feed->showLikeUserPage(button(802)); }, "allVidOraLikedUserVC", "vidOra_id", 802},
        {[&] { feed->passTrendValues(10004); }, "otherUserCenterVC", "user_id", 10004},
        {[&] { feed->showThemeDetail(button(41)); }, "zpThemeDetailNewVC", "theme_id", 41},
    };
    for (const auto& c : cases) {
        c.open();
        driver.advance(ui::ViewController::kPushDuration);
        // The latest screen made is the one just opened, with the expected id.
        EXPECT_EQ(made.back()->title(), c.screen);
        EXPECT_EQ(made.back()->integer(c.key), c.value);
        driver.tapBack();
        driver.settle();
    }
}

}  // namespace
}  // namespace earlier_feeds_test
