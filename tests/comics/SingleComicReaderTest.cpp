/*
 * Drives the single-comic reader through a fake service and a UI driver. Each test pushes a reader
 * with one input (a list card with its list, a banner, or a bare id string) and waits until its
 * first comic has loaded or the reader has left the top of the stack. It then checks moving
 * between comics, likes, sharing and page timing. The fixture stocks ten list cards whose
 * show_article replies are keyed by article id, so a card whose id is changed away from those
 * falls through to whatever standing reply the test sets. Moves animate, so checks made after a
 * move first run the whole transition on the driver's clock.
 */
#include "ComicPagesTestSupport.h"

#include "model/ZPArticle.h"
#include "platform/base/Json.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"

namespace comics_test {
namespace {

class SingleComicReaderTest : public ComicPagesTest {
protected:
    // Card i gets id 7000+i and title 第i话, so a list index, an id and a title can be read from one
    // another in every test below.
    void SetUp() override {
        ComicPagesTest::SetUp();
        list = std::make_shared<ListArticleItems>();
        for (int i = 0; i < 10; ++i) {
            auto info = std::make_shared<ListArticleInfo>();
            info->article_id = std::to_string(7000 + i);
            info->article_title = "第" + std::to_string(i) + "话";
            list->push_back(info);
            service.replyWhen("show_article", "article_id", info->article_id,
                              ok(comic(7000 + i, info->article_title, {0, 0, 0, 0, 0})));
        }
        // Standing replies that cases override; a check_login answer of 2 is the one the like
        // tests treat as signed in.
        service.reply("add_like", ok(1));
        service.reply("remove_like", ok(0));
        service.reply("check_login", ok(2));
    }
    // The reader pushed with one input, its first comic loaded.
    std::shared_ptr<ZPShowArticleTVC> open(const std::string& key, std::any value, bool withList = false) {
        // Builds a reader, sets one input by key (which must be accepted), and optionally hands it
        // the fixture's list so it has neighbours to move to.
        auto reader = std::make_shared<ZPShowArticleTVC>();
        EXPECT_TRUE(reader->setValueForKey(key, value));
        if (withList) reader->setValueForKey("inputArrOfArticle", std::any{list});
        push(reader);
        // Waits on either outcome: a loaded comic, or the reader gone from the top after a failed
        // first load or an unreadable id, so the pop tests return here instead of waiting forever.
        driver.waitFor([&] { return reader->article || driver.topScreen() != reader; });
        driver.settle();
        return reader;
    }
    // Opening at index i with the whole list makes i the position and lets next and previous come
    // from the list.
    std::shared_ptr<ZPShowArticleTVC> openAt(size_t index) { return open("listArticleInfo", std::any{(*list)[index]}, true); }
    // A button with no title reads as empty text.
    std::string footerTitle(ZPShowArticleTVC& reader) { return reader.myNextArticleButton->titleForState(ui::ControlStateNormal).value_or(""); }
    void runTransition() {
        // A move runs in three timed phases; advancing by their sum lands after the whole move, so
        // the new comic's state can be checked.
        driver.advance(ZPShowArticleTVC::kTransitionOut + ZPShowArticleTVC::kTransitionPause + ZPShowArticleTVC::kTransitionIn);
        driver.settle();
    }

    std::shared_ptr<ListArticleItems> list;
};

// A list card gives its index as position, a banner gives -100 and a bare id string gives 0; in
// each case the request carries the id as a JSON number, e.g. the text "7003" is sent as 7003.
TEST_F(SingleComicReaderTest, IdAndPositionComeFromTheInput) {
    auto banner = std::make_shared<ZPBanner>();
    banner->article_id = 7002;
    const struct {
        const char* key;
        std::any value;
        bool withList;
        std::string id;
        int32_t position;
    } cases[] = {{"listArticleInfo", std::any{(*list)[3]}, true, "7003", 3},
                 {"banner", std::any{banner}, false, "7002", -100},
                 {"single_push_string", std::any{std::string("7005")}, false, "7005", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto reader = open(c.key, c.value, c.withList);
        EXPECT_EQ(reader->articleIdText(), c.id);
        EXPECT_EQ(reader->currentArticleNoInDataArr, c.position);
        ASSERT_TRUE(reader->article);
        EXPECT_EQ(reader->article->myArticleID, c.id);
        // Requests pile up across the cases with no clearing, so only the last one belongs to this
        // case.
        EXPECT_EQ(requestsFor("show_article").back().value(), (json{{"article_id", std::stoll(c.id)}}));
    }
}

// Index 3 names index 4's title; the last card and a banner, which comes with no list, have no
// next comic.
TEST_F(SingleComicReaderTest, TheFooterNamesTheNextComic) {
    EXPECT_EQ(footerTitle(*openAt(3)), "  下一篇:第4话");
    EXPECT_EQ(footerTitle(*openAt(9)), "  没有下一篇咯~");
    auto banner = std::make_shared<ZPBanner>();
    banner->article_id = 7002;
    EXPECT_EQ(footerTitle(*open("banner", std::any{banner})), "  没有下一篇咯~");
}

// Next moves position 3 to 4 and loads 7004; after the transition the footer names index 5 and the
// table is fully opaque again.
TEST_F(SingleComicReaderTest, NextThenPreviousWalksTheList) {
    auto reader = openAt(3);
    const size_t asked = requestsFor("show_article").size();
    reader->clickNextArticleBtn();
    waitForAction("show_article", asked + 1);
    driver.waitFor([&] { return reader->currentArticleNoInDataArr == 4; });
    runTransition();
    EXPECT_EQ(reader->article->myArticleID, "7004");
    EXPECT_EQ(footerTitle(*reader), "  下一篇:第5话");
    EXPECT_EQ(reader->myArticleTitle->text(), "第4话");
    EXPECT_EQ(reader->tableView()->alpha(), 1);

    // Pulling the header goes back one comic; afterwards its control has stopped and the table
    // sits back at y 0.
    ui::refreshHeader(*reader->tableView())->beginRefreshing();
    waitForAction("show_article", asked + 2);
    driver.waitFor([&] { return reader->currentArticleNoInDataArr == 3; });
    runTransition();
    EXPECT_EQ(reader->article->myArticleID, "7003");
    EXPECT_FALSE(ui::refreshHeader(*reader->tableView())->isRefreshing());
    EXPECT_EQ(reader->tableView()->frame().y(), 0);
}

// At index 0 a pull-down, and at index 9 a pull-up, ends its control at once, asks the service
// nothing and keeps the position.
TEST_F(SingleComicReaderTest, NoMoveAtEitherEnd) {
    const struct {
        size_t index;
        bool previous;
    } cases[] = {{0, true}, {9, false}};
    for (const auto& c : cases) {
        auto reader = openAt(c.index);
        const size_t asked = requestsFor("show_article").size();
        auto control = c.previous ? std::static_pointer_cast<ui::RefreshControl>(ui::refreshHeader(*reader->tableView()))
                                  : std::static_pointer_cast<ui::RefreshControl>(ui::refreshFooter(*reader->tableView()));
        control->beginRefreshing();
        driver.settle();
        EXPECT_FALSE(control->isRefreshing());
        EXPECT_EQ(requestsFor("show_article").size(), asked);
        EXPECT_EQ(reader->currentArticleNoInDataArr, static_cast<int32_t>(c.index));
    }
}

TEST_F(SingleComicReaderTest, AFailedOrEmptyMoveStaysPut) {
    const struct {
        const char* name;
        test::FakeReply reply;
    } cases[] = {{"no comic", test::FakeReply::json(R"({"status":false,"result":null,"error":null})")},
                 {"lost connection", test::FakeReply{.status = 200, .drop = true}}};
    // Each case re-registers the standing reply and reopens at index 3, so the move to index 4
    // meets only this case's failing reply: a false status with null result, or a dropped
    // connection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (*list)[4]->article_id = "8004";  // answered by the standing reply
        service.reply("show_article", c.reply);
        auto reader = openAt(3);
        const size_t asked = requestsFor("show_article").size();
        ui::refreshFooter(*reader->tableView())->beginRefreshing();
        waitForAction("show_article", asked + 1);
        driver.waitFor([&] { return !ui::refreshFooter(*reader->tableView())->isRefreshing(); });
        runTransition();
        EXPECT_FALSE(ui::refreshFooter(*reader->tableView())->isRefreshing());
        // The failed move keeps position 3, comic 7003 and its title on screen.
        EXPECT_EQ(reader->currentArticleNoInDataArr, 3);
        EXPECT_EQ(reader->article->myArticleID, "7003");
        EXPECT_EQ(reader->myArticleTitle->text(), "第3话");
    }
}

// With id 8003 the first load meets only the false-status reply; the reader pops itself, leaving
// only the root screen once the pop animation has run.
TEST_F(SingleComicReaderTest, AFirstLoadWithoutAComicPops) {
    service.reply("show_article", test::FakeReply::json(R"({"status":false})"));
    (*list)[3]->article_id = "8003";
    auto reader = openAt(3);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"根"}));
}

// An id that does not parse as a number is never sent; the reader pops as it does after a failed
// load.
TEST_F(SingleComicReaderTest, AnIdThatIsNoNumberAsksNothingAndPops) {
    auto reader = open("single_push_string", std::any{std::string("7x")});
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(requestsFor("show_article").empty());
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"根"}));
}

TEST_F(SingleComicReaderTest, TheRowIsTheBodyAndOneHundredThirtyOne) {
    auto reader = openAt(3);
    // The single row's height is the article's height plus 131: 200 + 131 = 331.
    reader->article->heightOfArticle = 200;
    EXPECT_DOUBLE_EQ(reader->heightForRowAtIndexPath(*reader->tableView(), ui::IndexPath::forRow(0, 0)), 331);
    EXPECT_EQ(reader->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(SingleComicReaderTest, LikeNeedsAUserOrTheServiceSaysSignedIn) {
    const struct {
        const char* name;
        bool signedIn;
        int checkLogin;
        bool sent;
    } cases[] = {{"signed in", true, 0, true}, {"service says 2", false, 2, true}, {"service says -1", false, -1, false}};
    // Each case clears requests so its counts are its own, and resets the user at the end so the
    // next case and test begin signed out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        AppState::shared().myPersonLoginInfo = c.signedIn ? std::make_shared<ZPPersonLoginInfo>() : nullptr;
        service.reply("check_login", ok(c.checkLogin));
        auto reader = openAt(3);
        driver.tap(*reader->loveBtn);
        // When sent, the like is a POST with the numeric id, an alert reports success and is gone
        // 0.8 s later; otherwise a check answer of -1 pushes the sign-in screen, sends no like and
        // leaves no HUD on the reader.
        if (c.sent) {
            waitForAction("add_like", 1);
            driver.waitFor([&] { return !driver.alerts().empty(); });
            EXPECT_EQ(requestsFor("add_like")[0].method, "POST");
            EXPECT_EQ(*requestsFor("add_like")[0].valueText, R"({"article_id":7003})");
            ASSERT_FALSE(driver.alerts().empty());
            EXPECT_EQ(driver.alerts()[0]->message(), "点赞成功");
            EXPECT_TRUE(reader->isUserClickedLove);
            driver.advance(0.8);
            EXPECT_TRUE(driver.alerts().empty());
        } else {
            waitForAction("check_login", 1);
            driver.advance(ui::ViewController::kPushDuration);
            EXPECT_TRUE(requestsFor("add_like").empty());
            EXPECT_EQ(driver.topScreen()->title(), "sbLoginRegisterVC");
            EXPECT_FALSE(ui::ProgressHUD::HUDForView(reader->view().get()));
        }
        // A signed-in user skips the sign-in check; otherwise exactly one check is made.
        EXPECT_EQ(requestsFor("check_login").size(), c.signedIn ? 0u : 1u);
        AppState::shared().myPersonLoginInfo = nullptr;
    }
}

// The sign-in check's reply is read on a worker like every reply: a reply of many elements
// costs the main thread no parsing and still answers.
TEST_F(SingleComicReaderTest, TheSignInCheckIsReadOffTheMainThread) {
    // The reply carries result -1 beside a list of 1,200 zeros, so the check still says signed out
    // and the sign-in screen is pushed, while the main thread's parsed-byte counter must not move.
    std::string body = R"({"status":true,"result":-1,"list":[)";
    for (int i = 0; i < 1200; ++i) body += i ? ",0" : "0";
    service.reply("check_login", test::FakeReply::json(body + "]}"));
    auto reader = openAt(3);
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    driver.tap(*reader->loveBtn);
    waitForAction("check_login", 1);
    driver.waitFor([&] { return driver.topScreen() != reader; });
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.topScreen()->title(), "sbLoginRegisterVC");
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "the reply was parsed on the main thread";
}

// The like toggles: the second tap sends remove_like, clears the flag and restores the btn-love
// image, compared by pixel width.
TEST_F(SingleComicReaderTest, LikingTwiceSendsLikeThenUnlike) {
    AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    auto reader = openAt(3);
    driver.tap(*reader->loveBtn);
    waitForAction("add_like", 1);
    // Waits out the first alert's 0.8 s so the alert checked after the second tap is the unlike
    // one.
    driver.advance(0.8);
    driver.tap(*reader->loveBtn);
    waitForAction("remove_like", 1);
    driver.waitFor([&] { return !driver.alerts().empty(); });
    EXPECT_EQ(driver.alerts()[0]->message(), "取消点赞");
    EXPECT_FALSE(reader->isUserClickedLove);
    EXPECT_EQ(reader->loveBtn->imageForState(ui::ControlStateNormal).pixelWidth(), gfx::Image::named("btn-love").pixelWidth());
    driver.advance(0.8);
}

// A like, or the sign-in check before it, that reaches no service: the spinner goes, the like
// shows what it was, and the reader says what every failed request says, for 1.5 s.
TEST_F(SingleComicReaderTest, ALikeOrItsSignInCheckThatReachedNoServiceIsUndoneAndSaysSo) {
    const struct {
        const char* name;
        bool signedIn;
        const char* dropped;
    } cases[] = {{"the like", true, "add_like"}, {"the sign-in check", false, "check_login"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        AppState::shared().myPersonLoginInfo = c.signedIn ? std::make_shared<ZPPersonLoginInfo>() : nullptr;
        // The dropped request is the like when signed in and the sign-in check otherwise; in the
        // latter no like is ever sent.
        service.reply(c.dropped, test::FakeReply{.status = 200, .drop = true});
        auto reader = openAt(3);
        driver.tap(*reader->loveBtn);
        waitForAction(c.dropped, 1);
        driver.waitFor([&] { return !driver.hudText().empty(); });
        EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
        EXPECT_FALSE(reader->isUserClickedLove);
        EXPECT_EQ(reader->loveBtn->imageForState(ui::ControlStateNormal).pixelWidth(), gfx::Image::named("btn-love").pixelWidth());
        EXPECT_TRUE(driver.alerts().empty());
        EXPECT_EQ(requestsFor("add_like").size(), c.signedIn ? 1u : 0u);
        // The notice shows for 1.5 s; a further 0.5 s passes before checking that neither its text
        // nor any HUD remains.
        driver.advance(1.5);
        driver.advance(0.5);
        EXPECT_EQ(driver.hudText(), "");
        EXPECT_FALSE(ui::ProgressHUD::HUDForView(reader->view().get())) << "no spinner nor notice left";
        AppState::shared().myPersonLoginInfo = nullptr;
    }
}

// Sharing after a move to index 4 must describe comic 7004, not the one the reader opened with.
TEST_F(SingleComicReaderTest, ShareDescribesTheComicOnScreen) {
    auto reader = openAt(3);
    reader->clickNextArticleBtn();
    driver.waitFor([&] { return reader->currentArticleNoInDataArr == 4; });
    runTransition();
    reader->clickShare();
    ASSERT_TRUE(sharing->currentSheet());
    EXPECT_EQ(sharing->currentSheet()->platforms(), (std::vector<std::string>{"wxsession", "sina", "qzone", "wxtimeline"}));
    auto& data = sharing->data();
    EXPECT_EQ(data.wechatMessageType(), 4);
    // The forward link is the service base URL minus its last character, followed by
    // /webApp/forward.html?id= and the shown comic's id.
    const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) + "/webApp/forward.html?id=7004";
    for (const char* platform : {"wxsession", "wxtimeline", "qzone"}) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(data.content(platform).url, link);
        EXPECT_EQ(data.content(platform).title, "第4话");
        EXPECT_EQ(data.content(platform).text, "1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！");
    }
    // Sina gets one text: the tagged blurb, the comic title in 《》, the link and the app mention;
    // the other three platforms share url, title and blurb.
    EXPECT_EQ(data.content("sina").text,
              "#Zingbo漫画#1分钟，用照片DIY你的生活漫画，还有各类热门主题、超多动漫贴纸，精彩漫画每日推送！我刚刚看了《第4话》" +
                  link + "@Zingbo漫画APP");
}

// While shown, the page 单幅漫画 is open in both analytics recorders and the navigation bar is hidden;
// the first funcView subview goes back, which closes the page in both, records one finished entry
// and shows the bar again.
TEST_F(SingleComicReaderTest, PageTimingAndBarsWhileShown) {
    auto reader = openAt(3);
    EXPECT_TRUE(analytics->pages().isOpen("单幅漫画"));
    EXPECT_TRUE(analytics2->pages().isOpen("单幅漫画"));
    EXPECT_TRUE(driver.navigation()->isNavigationBarHidden());
    driver.tap(*reader->funcView->subviews()[0]);  // back
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_FALSE(analytics->pages().isOpen("单幅漫画"));
    ASSERT_EQ(analytics2->pages().finished().size(), 1u);
    EXPECT_EQ(analytics2->pages().finished()[0].first, "单幅漫画");
    EXPECT_FALSE(driver.navigation()->isNavigationBarHidden());
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"根"}));
}

}  // namespace
}  // namespace comics_test
