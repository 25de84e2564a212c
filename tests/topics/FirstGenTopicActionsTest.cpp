/*
 * Tests for the topic detail screen's post actions: like, comment, the more menu with report and
 * delete, share, the comment box, and the author's portrait. The fixture's open serves
 * "show_singlepic2_theme" with the given posts and opens the detail. Tests then call the screen's
 * handlers directly, with tagged(i) standing for post i's control. They check the requests sent,
 * the post records in dataArray, HUDs, alerts, sheets, analytics events and the screens recorded
 * in made. The service isn't reset between loop cases, so tests count requests from a saved size.
 */
#include "FirstGenTopicsSupport.h"

#include "kit/UITapGestureRecognizerForUser.h"
#include "platform/ui/AlertView.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/TextView.h"

namespace {

using first_gen_test::ok;
using first_gen_test::post;
using first_gen_test::themeReply;

class TopicActionsTest : public first_gen_test::FirstGenTest {
protected:
    // The page reply must be queued before openDetail, which loads it.
    std::shared_ptr<ZPTopicDetailVC> open(std::vector<nlohmann::json> posts) {
        service.reply("show_singlepic2_theme", themeReply(std::move(posts)));
        return openDetail();
    }
};

// Avatar indexes 0 and 29 give static/avatar_1.jpg and static/avatar_30.jpg, and 30 gives the
// user's own upload. A login record cleared before the reply is handled gives static/avatar_9.jpg.
// The like is a POST of article_id 801. It puts the user first among the likers and sets the count
// to 1. It adds a likers row, so section 0 has 3 rows, and it shows 已点赞 and logs the like event.
TEST_F(TopicActionsTest, ALikePutsTheUserFirstAmongTheLikers) {
    const struct {
        const char* name;
        std::optional<int32_t> avatar;  // nothing: the login record is gone when the reply comes
        const char* path;
    } cases[] = {{"first built-in", 0, "static/avatar_1.jpg"},
                 {"last built-in", 29, "static/avatar_30.jpg"},
                 {"own picture", 30, "upload/avatar/own.jpg"},
                 {"no record", std::nullopt, "static/avatar_9.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(10001, c.avatar.value_or(0));
        service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":4,"uid":"10001","error":null})"));
        open({post(801, 10002)});
        // Earlier cases' add_like requests are still counted, so the wait is for one more than
        // this.
        const size_t before = requestsFor("add_like").size();
        detail->praisesTouched(*tagged(0));
        // The reply is handled in a later turn.
        if (!c.avatar) AppState::shared().myPersonLoginInfo.reset();
        waitFor("add_like", before + 1);
        d.waitFor([&] { return detail->dataArray[0]->has_liked.integerValue() == 1; });
        d.settle();
        EXPECT_EQ(requestsFor("add_like").back().value(), (nlohmann::json{{"article_id", 801}}));
        EXPECT_EQ(requestsFor("add_like").back().method, "POST");
        const auto& liked = *detail->dataArray[0]->liked_user;
        ASSERT_EQ(liked.size(), 1u);
        EXPECT_EQ(liked[0]->user_id.integerValue(), 10001);
        EXPECT_EQ(liked[0]->avatar_path.stringValue(), c.path);
        EXPECT_EQ(detail->dataArray[0]->like_count.integerValue(), 1);
        // The likers row is there now.
        EXPECT_EQ(detail->numberOfRowsInSection(*detail->mainTable(), 0), 3);
        EXPECT_EQ(d.hudText(), "已点赞");
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_LIKE_VIDORA");
    }
}

// The topic's pages and the replies to its post actions are read into records on the worker that
// received them: a page of many posts and replies padded with long lists (a few KB each) leave
// the main thread no JSON to read.
TEST_F(TopicActionsTest, PagesAndActionRepliesAreReadOffTheMainThread) {
    signIn(10002);
    nlohmann::json many = nlohmann::json::array({post(801, 10002), post(802, 10003)});
    // With 1,200 extra entries the page holds 1,202, yet dataArray is checked at 1,000, so the
    // page is cut to that many posts.
    for (int i = 0; i < 1200; ++i) many.push_back({{"id", 5000 + i}});
    service.reply("show_singlepic2_theme", first_gen_test::padded({{"theme_id", 31}, {"name", "每日一画"}, {"list", many}}));
    service.reply("add_like", first_gen_test::padded(4));
    service.reply("add_comment", first_gen_test::padded({{"comment_id", 77}, {"content", "新评论"}}));
    service.reply("drop_my_singlepic2", first_gen_test::padded(true));
    // Read before the page and the three action replies, so any of them read on the main thread
    // shows up as a change in this counter.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    openDetail();
    ASSERT_EQ(detail->dataArray.size(), 1000u);
    EXPECT_EQ(detail->mainThem()->title.stringValue(), "每日一画");

    detail->praisesTouched(*tagged(0));
    waitFor("add_like");
    d.waitFor([&] { return detail->dataArray[0]->has_liked.integerValue() == 1; });
    EXPECT_EQ((*detail->dataArray[0]->liked_user)[0]->user_id.integerValue(), 10002);

    detail->submitComment(801, "新评论", 0);
    waitFor("add_comment");
    d.waitFor([&] { return detail->dataArray[0]->comment_list && !detail->dataArray[0]->comment_list->empty(); });
    EXPECT_EQ(detail->dataArray[0]->comment_list->back()->comment_id.integerValue(), 77);

    // Section 1 with post 802 removes one post, taking dataArray from 1,000 to 999.
    detail->dropVidOra(802, 10002, 1);
    waitFor("drop_my_singlepic2");
    d.waitFor([&] { return detail->dataArray.size() == 999; });
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a reply was read on the main thread";
}

// A post already marked liked sends nothing. A refused like leaves has_liked at 0 and adds no
// likers.
TEST_F(TopicActionsTest, ALikedPostOrARefusedLikeChangesNothing) {
    signIn(10001);
    open({post(801, 10002, "", 0, 0, 1), post(802, 10002)});
    detail->praisesTouched(*tagged(0));
    d.settle();
    EXPECT_TRUE(requestsFor("add_like").empty());
    service.reply("add_like", test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":1,"message":"no"}})"));
    detail->praisesTouched(*tagged(1));
    waitFor("add_like");
    d.settle();
    EXPECT_EQ(detail->dataArray[1]->has_liked.integerValue(), 0);
    EXPECT_FALSE(detail->dataArray[1]->liked_user && !detail->dataArray[1]->liked_user->empty());
}

// Signed out, a like opens sbLoginRegisterVC without sending. made is cleared so the comment's
// check sees a newly made login screen, and the comment also sets the isNeedLogin default.
TEST_F(TopicActionsTest, SignedOutALikeOrACommentAsksForTheLogin) {
    open({post(801)});
    detail->praisesTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(made["sbLoginRegisterVC"]);
    EXPECT_TRUE(requestsFor("add_like").empty());
    made.clear();
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    detail->commentsTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(made["sbLoginRegisterVC"]);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isNeedLogin"));
}

// The comments button on post 1 opens sbZpVidOraDetailNew for post 802 and records section 1 in
// listOpIndex. The detail-comment handler instead opens ZPVidOraDetailVC with the post's own
// record and hides the bottom bar.
TEST_F(TopicActionsTest, CommentsOpenThePostDetails) {
    signIn(10001);
    open({post(801), post(802, 10002, "", 0, 6)});
    detail->commentsTouched(*tagged(1));
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(made["sbZpVidOraDetailNew"]);
    EXPECT_EQ(made["sbZpVidOraDetailNew"]->input<int64_t>("vidOra_id"), 802);
    EXPECT_EQ(detail->listOpIndex, 1);
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    detail->detailCommentTouched(*tagged(1));
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(made["ZPVidOraDetailVC"]);
    EXPECT_EQ(made["ZPVidOraDetailVC"]->input<std::shared_ptr<Result>>("currentVidOra"), detail->dataArray[1]);
    EXPECT_TRUE(made["ZPVidOraDetailVC"]->hidesBottomBarWhenPushed());
}

// Comment ids start at 900. With 5 comments the new one pushes out 900, so the list stays at 5 and
// starts at 901. With 6 nothing leaves and the count stays 6. With 3 the list grows to 4 and ends
// with 77.
TEST_F(TopicActionsTest, ANewCommentKeepsTheLatestFive) {
    const struct {
        int had;
        size_t after;
        bool oldestLeaves;
    } cases[] = {{5, 5, true}, {6, 6, false}, {3, 4, false}};
    signIn(10002);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.had);
        open({post(801, 10002, "", 0, c.had)});
        const size_t before = requestsFor("add_comment").size();
        service.reply("add_comment", ok({{"comment_id", 77}, {"nickname", "看客"}, {"content", "新评论"}}));
        // Picked (as the own-post menu picks it); the box then sends for it.
        detail->setCurrentOpxxID(801);
        detail->listOpIndex = 0;
        detail->inputTextArea->setText("新\n评论");
        detail->submitTouched();
        waitFor("add_comment", before + 1);
        d.waitFor([&] { return detail->currentOpxxID() == -127; });
        d.settle();
        // The line break in "新\n评论" is dropped from the sent content.
        EXPECT_EQ(requestsFor("add_comment").back().value(), (nlohmann::json{{"article_id", 801}, {"content", "新评论"}}));
        const auto& list = *detail->dataArray[0]->comment_list;
        ASSERT_EQ(list.size(), c.after);
        EXPECT_EQ(list.front()->comment_id.integerValue(), c.oldestLeaves ? 901 : 900);
        if (c.had != 6) {
            EXPECT_EQ(list.back()->comment_id.integerValue(), 77);
        }
        EXPECT_EQ(detail->listOpIndex, -1);
        EXPECT_EQ(detail->inputTextArea->text(), "");
        EXPECT_EQ(d.hudText(), "评论成功");
    }
}

// A successful reply with a null result adds no comment and shows 未登录.
TEST_F(TopicActionsTest, ACommentReplyWithoutTheCommentSaysNotSignedIn) {
    signIn(10002);
    open({post(801, 10002)});
    service.reply("add_comment", ok(nullptr));
    detail->submitComment(801, "你好", 0);
    waitFor("add_comment");
    d.waitFor([&] { return d.hudText() == "未登录"; });
    EXPECT_TRUE(!detail->dataArray[0]->comment_list || detail->dataArray[0]->comment_list->empty());
}

// A text of only a line feed and a carriage return sends nothing. So does real text while the
// picked id is the unpicked value −127.
TEST_F(TopicActionsTest, AnEmptyCommentOrNoPickedPostSendsNothing) {
    signIn(10002);
    open({post(801, 10002)});
    detail->inputTextArea->setText("\n\r");
    detail->submitTouched();
    detail->inputTextArea->setText("有内容");
    detail->submitTouched();  // no post picked: −127
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment").empty());
    EXPECT_EQ(detail->currentOpxxID(), -127);
}

// Spaces, ideographic spaces, and a no-break space with a line feed and a line separator all count
// as blank.
TEST_F(TopicActionsTest, ABlankCommentSendsNothing) {
    signIn(10002);
    open({post(801, 10002)});
    detail->setCurrentOpxxID(801);
    detail->listOpIndex = 0;
    for (const char* blanks : {"   ", "\u3000\u3000", "\u00A0\n\u2028"}) {
        detail->inputTextArea->setText(blanks);
        detail->submitTouched();
    }
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment").empty());
    EXPECT_EQ(detail->currentOpxxID(), 801) << "still picked: the text was refused";
}

// The stored uid is 10002, the post's author. Signed in as 10002, the menu offers 删除 and 取消.
// Signed in as 10001, or signed out despite the stored uid, it offers the two report items and 取消.
// Both lists are sorted, so button order is not checked.
TEST_F(TopicActionsTest, TheMoreMenuOffersDeleteOnlyForTheOwnPost) {
    const struct {
        const char* name;
        std::optional<int64_t> user;
        std::vector<std::string> titles;
    } cases[] = {{"own", 10002, {"删除", "取消"}},
                 {"other", 10001, {"举报该作品", "举报该用户", "取消"}},
                 {"signed out", std::nullopt, {"举报该作品", "举报该用户", "取消"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState::shared().myPersonLoginInfo.reset();
        base::UserDefaults::standard().setInteger("uid", 10002);
        if (c.user) signIn(*c.user);
        open({post(801, 10002)});
        detail->moresTouched(*tagged(0));
        d.settle();
        auto titles = sheetTitles();
        std::sort(titles.begin(), titles.end());
        auto expected = c.titles;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected);
        d.tapSheetButton("取消");
        d.settle();
    }
}

// The work report sends post 801 and the user report sends article 0, each with author 10002. The
// reply is held so half a second passes while the request is in flight. The thanks alert is still
// up at 0.9 s after it appears and gone by 1.4 s.
TEST_F(TopicActionsTest, ReportsSendTheAuthorAndThePostAndTheThanksGoAfterASecond) {
    const struct {
        const char* item;
        int64_t article;
    } cases[] = {{"举报该作品", 801}, {"举报该用户", 0}};
    open({post(801, 10002)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const size_t before = requestsFor("report_user").size();
        service.reply("report_user", ok(true));
        detail->moresTouched(*tagged(0));
        d.settle();
        service.hold("report_user");
        d.tapSheetButton(c.item);
        d.advanceWhileInFlight(0.5);
        d.waitFor([&] { return requestsFor("report_user").size() == before + 1; });
        service.release("report_user");
        EXPECT_EQ(requestsFor("report_user").back().value(), (nlohmann::json{{"user_id", 10002}, {"article_id", c.article}}));
        d.waitFor([&] { return !d.alerts().empty(); });
        EXPECT_EQ(d.alerts().back()->message(), "感谢您的帮助，Zing小管家将尽快核实并处理！");
        d.advance(0.9);
        EXPECT_FALSE(d.alerts().empty());
        d.advance(0.5);
        d.settle();
        EXPECT_TRUE(d.alerts().empty());
    }
}

// Confirming with 是的 sends post 801 and user 10002 and leaves only post 802. It also sets the
// section to −1.
TEST_F(TopicActionsTest, DeleteSendsThePostAndTheStoredUserAndRemovesThePost) {
    signIn(10002);
    open({post(801, 10002), post(802, 10003)});
    service.reply("drop_my_singlepic2", ok(true));
    detail->clickDeleteTT(*tagged(0));
    d.settle();
    d.tapAlertButton("是的");
    waitFor("drop_my_singlepic2");
    d.waitFor([&] { return detail->dataArray.size() == 1; });
    EXPECT_EQ(requestsFor("drop_my_singlepic2").front().value(), (nlohmann::json{{"article_id", 801}, {"user_id", 10002}}));
    EXPECT_EQ(detail->dataArray[0]->xx_id.integerValue(), 802);
    EXPECT_EQ(detail->listOpIndex, -1);
    // After a finished delete the section is −1: a further confirmation sends nothing.
    detail->dropVidOra(802, 10002, detail->listOpIndex);
    d.settle();
    EXPECT_EQ(requestsFor("drop_my_singlepic2").size(), 1u);
}

// clickDeleteTT picks post 801, and 否 returns the pick to −127. A cancelled more menu also clears
// a pick made while the menu was open, within 0.5 s, and no delete is sent.
TEST_F(TopicActionsTest, ADeclinedDeleteOrACancelledMenuLeavesNoPostPicked) {
    signIn(10002);
    open({post(801, 10002)});
    detail->clickDeleteTT(*tagged(0));
    EXPECT_EQ(detail->currentOpxxID(), 801);
    d.settle();
    d.tapAlertButton("否");
    d.settle();
    EXPECT_EQ(detail->currentOpxxID(), -127);
    detail->moresTouched(*tagged(0));
    d.settle();
    detail->setCurrentOpxxID(801);
    d.tapSheetButton("取消");
    d.advance(0.5);
    EXPECT_EQ(detail->currentOpxxID(), -127);
    EXPECT_TRUE(requestsFor("drop_my_singlepic2").empty());
}

// A false result keeps the post.
TEST_F(TopicActionsTest, ARefusedDeleteKeepsThePost) {
    signIn(10002);
    open({post(801, 10002)});
    service.reply("drop_my_singlepic2", test::FakeReply::json(R"({"status":false,"result":false,"error":{"errno":1,"message":"no"}})"));
    detail->clickDeleteTT(*tagged(0));
    d.settle();
    d.tapAlertButton("是的");
    waitFor("drop_my_singlepic2");
    d.settle();
    EXPECT_EQ(detail->dataArray.size(), 1u);
}

// The link is the service root plus /webApp/forward.html?id=801. The timeline title is a single
// space, and the Sina text has the link after a space. The forward event is logged only when the
// share answers 200, not 500.
TEST_F(TopicActionsTest, ShareTextsAndLinkAndTheForwardEventOnlyOnSuccess) {
    open({post(801, 10002)});
    const struct {
        int code;
        bool event;
    } cases[] = {{200, true}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sharing->setAnswer(c.code);
        detail->sharesTouched(*tagged(0));
        d.settle();
        const std::string link = serviceRoot() + "/webApp/forward.html?id=801";
        auto& data = sharing->data();
        EXPECT_EQ(data.content(ext::kShareWechatSession).url, link);
        EXPECT_EQ(data.content(ext::kShareWechatTimeline).title, " ");
        EXPECT_EQ(data.content(ext::kShareWechatSession).text,
                  "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
        EXPECT_EQ(data.content(ext::kShareQzone).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!");
        EXPECT_EQ(data.content(ext::kShareSina).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片! " + link);
        const size_t events = analytics->events().size();
        sharing->share(ext::kShareWechatSession);
        d.settle();
        const bool forwarded = analytics->events().size() > events && analytics->events().back() == "EVENT_USER_FORWARD_VIDORA";
        EXPECT_EQ(forwarded, c.event);
    }
}

// Each line adds 25 to a base of 44, up to 169 at 5 lines: 1 line gives 69, 4 give 144, and 9 stay
// at 169. Measuring a 1 MiB paste allocates under 64 KiB of attributed text and leaves the box at
// its cap.
TEST_F(TopicActionsTest, TheCommentBoxGrowsByLinesUpToItsCap) {
    const struct {
        long lines;
        double height;
    } cases[] = {{0, 44}, {1, 69}, {4, 144}, {5, 169}, {9, 169}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZPTopicDetailVC::inputBoxHeightForLines(c.lines), c.height);
    useFixedMetrics();
    open({post(801)});
    // 15-point text in a text view of 232 − 10 points: 14 characters a line, 18 points high.
    detail->inputTextArea->setText(std::string("一二三四五六七八九十一二三四") + "一二三四五六七八九十一二三四" + "一");
    detail->textViewDidChange(*detail->inputTextArea);
    EXPECT_GE(detail->inputBoxHeight(), 69);
    // A paste of 1 MiB: the box at its cap, measured as far as the box shows, not the paste.
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "一二三四五六七八九十 and words ";
    detail->inputTextArea->setText(pasted);
    const auto taken = gfx::AttributedString::bytesTaken();
    detail->textViewDidChange(*detail->inputTextArea);
    EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 64u << 10);
    EXPECT_DOUBLE_EQ(detail->inputBoxHeight(), 169);
}

// At rest the box's bottom is the view's bottom. After a tap it rises by the bottom constraint's
// distance. A like while the keyboard is up hides the box but leaves it in the view, and sends no
// like.
TEST_F(TopicActionsTest, TheCommentBoxFollowsTheKeyboardAndHidesWithIt) {
    open({post(801)});
    auto box = detail->inputBox;
    EXPECT_DOUBLE_EQ(box->frame().maxY(), detail->view()->bounds().height());
    d.tap(*detail->inputTextArea);
    d.advance(0.3);
    EXPECT_TRUE(detail->inputBoxPoped);
    EXPECT_GT(detail->bottomConstraint()->distance(), 0);
    EXPECT_DOUBLE_EQ(box->frame().maxY(), detail->view()->bounds().height() - detail->bottomConstraint()->distance());
    // A like while the keyboard is up only closes it.
    detail->praisesTouched(*tagged(0));
    d.advance(0.3);
    EXPECT_FALSE(detail->inputBoxPoped);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(box->superview(), detail->view());
    EXPECT_TRUE(requestsFor("add_like").empty());
}

// The gesture's user_id, not a tagged post, chooses whose centre opens.
TEST_F(TopicActionsTest, ThePortraitOpensTheAuthorsCentre) {
    open({post(801, 10002)});
    UITapGestureRecognizerForUser tap;
    tap.user_id = 10002;
    detail->showUserCenterGo(tap);
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(made["otherUserCenterVC"]);
    EXPECT_EQ(made["otherUserCenterVC"]->input<int64_t>("user_id"), 10002);
}

}  // namespace
