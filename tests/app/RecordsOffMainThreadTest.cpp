/*
 * Checks that reply texts become records on the worker that read the reply, by reading
 * base::replyTextBytesCopiedOnMainThread before and after each request. A FakeService answers each
 * path with a body whose texts are filled with repeated emoji markup; each Road starts one app
 * request and reports, through done, the length of the text its records carry. The first test
 * walks every road at 4 KiB and 256 KiB, the second the blocking splash fetch, the third a
 * publication upload whose record and console lines must stay excerpts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/LoginOrRegisterUtil.h"
#include "account/ProviderLogin.h"
#include "activities/EntryRecords.h"
#include "model/GRDataParser.h"
#include "model/LegacyRecords.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/WeChatOAuth.h"
#include "posts/CommentRecords.h"
#include "publish/ShareUtil.h"
#include "service/HttpHandler.h"
#include "service/JNetworkManager.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPApiForActivity.h"
#include "service/ZPNetUtil.h"
#include "service/ZPPersonUtil.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"
#include "support/FakeService.h"

namespace records_off_main_test {

using nlohmann::json;

// A text of emoji markup `bytes` long, as a hostile service fills every text with.
std::string floodOf(size_t bytes) {
    // Only whole pieces are appended, so the text never exceeds bytes and may fall short by less
    // than one piece; the checks compare against text.size(), not bytes.
    static const std::string kPiece = "[1,e001]笑[e002]哈哈[2,e010]ok";
    std::string text;
    while (text.size() + kPiece.size() <= bytes) text += kPiece;
    return text;
}

// One road of outside JSON: the reply it is answered with (every text of words `t`), and how it
// is started; `done` gets the length of the text the records it hands over carry.
struct Road {
    // Given to SCOPED_TRACE so a failure names the road.
    const char* name;
    const char* path;
    bool html;  // the service labels these replies "text/html"
    // Builds the reply around the flood text, placed in the one field the road reads back.
    std::function<json(const std::string& t)> reply;
    // Starts the request; done receives the carried length, or 0 when the record or field is
    // absent.
    std::function<void(std::function<void(size_t)> done)> start;
    // Only the last road sets it, to 10001: a 256 KiB text must come back at least that long but
    // shorter than sent.
    size_t kept = 0;  // 0: the whole text; else the UTF-16 units the records keep of a longer one
};

// Every road makes its records on the worker that read the reply: the main thread copies no
// reply text, however long the texts are, and still gets records that carry them whole. (Made
// on the main thread, each of these copied every text it keeps: a 256 KiB one as many bytes.)
TEST(RecordsOffMainThread, EveryRoadHandsTheMainThreadRecordsWhateverTheTextsSize) {
    // The settings below point the service base and the OAuth address at this service before any
    // road starts.
    test::FakeService service;
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    base::Settings::shared().setString("wechatOAuthAddress", service.baseUrl() + "sns/oauth2/");
    // An absent text counts as 0, which fails the length checks just as a lost text would.
    auto opt = [](const std::optional<std::string>& text) { return text ? text->size() : 0; };
    const Road roads[] = {
        {"frame: the featured feed's rows", "/app/list_recommend_article", false,
         [](const std::string& t) {
             // The flood sits in the first row's nested article description.
             return json{{"status", true}, {"result", {{{"article_id", 1}, {"article", {{"description", t}}}}}}};
         },
         [opt](auto done) {
             ZpApiUtil::getJingXuanTuiJianArticle(
                 0, VidoraAndShareData::kRecommendedFeed,
                 [done, opt](PostRowsPage page) { done(page.posts.empty() ? 0 : opt(page.posts[0]->description_art)); }, nullptr);
         }},
        {"frame: the topic home", "/app/list_theme_main", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"theme_list", {{{"theme_id", 1}, {"name", t}}}}}}}; },
         [opt](auto done) {
             ZpApiUtil::getHuaTiShouYeTask(0, [done, opt](HuaTiShouYePage page) {
                 done(page.theme_list.empty() ? 0 : opt(page.theme_list[0]->strName));
             }, nullptr);
         }},
        {"frame: a topic's header and its administrators", "/app/show_theme", false,
         [](const std::string& t) {
             return json{{"status", true}, {"result", {{"name", "x"}, {"admin_list", {{{"user_id", 8}, {"nickname", t}}}}}}};
         },
         [opt](auto done) {
             ZpApiForThemeUtil::getHeaderViewDetail(3, [done, opt](std::shared_ptr<ThemeHeaderDetial> header) {
                 done(header && !header->admins.empty() ? opt(header->admins[0]->nickName) : 0);
             }, nullptr);
         }},
        {"frame: a post's detail page", "/app/show_article_detail", false,
         [](const std::string& t) {
             return json{{"status", true}, {"result", {{"last_comment", {{{"comment_id", 3}, {"content", t}}}}}}};
         },
         [opt](auto done) {
             // posts::postDetailPage is handed in as the reply parser; the road reads the newest
             // comment's content.
             ZpApiUtil::getVidOraXiangQing<posts::PostDetailPage>(
                 5, 0, 1, [](const json& reply) { return posts::postDetailPage(reply, 0); },
                 [done, opt](posts::PostDetailPage page) {
                     done(page.comments.latest.empty() ? 0 : opt(page.comments.latest[0]->strCommentAContent));
                 },
                 nullptr);
         }},
        {"frame: a contest entry's page", "/app/show_hd_article_detail", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"article", {{"name", t}}}}}}; },
         [opt](auto done) {
             // activities::entryDetailPage is the parser handed in; the road reads the entry's
             // work name.
             ZPApiForActivity::getWorkXiangQing<activities::EntryDetailPage>(
                 5, 0, 0, activities::entryDetailPage,
                 [done, opt](activities::EntryDetailPage page) { done(opt(page.rows->work->name)); }, nullptr);
         }},
        {"blocking request: the home feed", "/app/list_singlepic2", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{{"id", 1}, {"description", t}}}}}; },
         [opt](auto done) {
             ZpApiForHomeUtil::listNormalVidOraTask(0, [done, opt](ZpApiForHomeUtil::VidOraList posts) {
                 done(posts.empty() ? 0 : opt(posts[0]->vidOra_desc));
             }, nullptr);
         }},
        {"operation manager: comic groups", "/app/list_group", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{{"group_id", 1}, {"title", t}}}}}; },
         [opt](auto done) {
             ZPNetUtil::getCartoonGroupByApiName("list_group", 0, [done, opt](ZPNetUtil::Groups groups) {
                 done(groups && !groups->empty() ? opt((*groups)[0]->title) : 0);
             });
         }},
        {"operation manager: the sticker packages", "/app/get_exp_list", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{{"id", 1}, {"name", t}}}}}; },
         [](auto done) {
             JNetworkManager::sharedManager()->fetchExpressionListFromServer([done](std::optional<JNetworkManager::PackageList> list) {
                 // The package name is a plain string here, so its size is reported directly.
                 done(list && list->packages && !list->packages->empty() ? (*list->packages)[0].name.size() : 0);
             });
         }},
        {"sticker shop: a package", "/app/show_expression_cat", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"name", t}, {"list", json::array()}}}}; },
         [opt](auto done) {
             HttpHandler::getExpressionDetailWithExpPackageID<GRDataParser::DetailPage>(
                 7, &GRDataParser::detailPageOfReply,
                 [done, opt](GRDataParser::DetailPage page) { done(page.details ? opt(page.details->expPackName) : 0); }, nullptr);
         }},
        {"account: the current user", "/app/get_current_user_info", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"user_id", 4}, {"nickname", t}}}}; },
         [](auto done) {
             ZPPersonUtil::getUserInfoTask([done](ZPPersonUtil::UserInfo info) { done(info.nickname.size()); }, nullptr);
         }},
        {"account: the nickname change", "/app/modify_user_info", false,
         [](const std::string& t) { return json{{"status", 1}, {"result", {{"status", 0}, {"message", t}}}}; },
         [](auto done) {
             ZpApiUtil::renameWithNewNickName("新", [done](NicknameChangeReply said) { done(said.resultMessage.size()); }, nullptr);
         }},
        {"account: the avatar upload", "/app/upload_avatar", true,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"id", 9}, {"avatar", t}}}}; },
         [](auto done) {
             LoginOrRegisterUtil::postAvatarByApi(
                 "upload_avatar", {"jpeg"}, [done](json result) { done(result["avatar"].get_ref<const std::string&>().size()); },
                 nullptr);
         }},
        {"account: a provider's sign-in", "/app/login_provider", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{"uid", 3}, {"nickname", t}}}}; },
         [](auto done) {
             // The callback's argument is ignored; the length comes from the nickname the sign-in
             // stored in the current user.
             ProviderLogin::loginProvider(LoginProvider::QQ, "token", [done](std::shared_ptr<ZPPersonLoginInfo>) {
                 auto user = ZpUser::currentZpUser();
                 done(user && user->user_nick ? user->user_nick->size() : 0);
             });
         }},
        {"the WeChat token", "/sns/oauth2/access_token", false,
         [](const std::string& t) { return json{{"openid", t}, {"access_token", "a-token-value"}}; },
         [](auto done) {
             ext::requestWeChatAccessToken("app", "secret-value", "code", [done](ext::WeChatTokenResult result) {
                 done(result.token ? result.token->openid.size() : 0);
             });
         }},
        {"the first generation's records", "/app/list_singlepic2", false,
         [](const std::string& t) { return json{{"status", true}, {"result", {{{"id", 1}, {"title", t}}}}}; },
         [](auto done) {
             // The first-generation helper gets a value field holding the string "{}" and a
             // mapping mode, and its rows expose titles through stringValue().
             ZGBAPIHelper::callAPINamedWithHttpMethod(
                 "list_singlepic2", "GET", json{{"value", "{}"}}, DataTransform::Mapping::VerifedToMapping,
                 [done](const LegacyReply& reply) {
                     // Rows count only when both the response and its result are present.
                     const auto& rows = reply.response ? reply.response->result : std::nullopt;
                     done(rows && !rows->empty() ? (*rows)[0]->title.stringValue().size() : 0);
                 },
                 nullptr);
         },
         10001},
    };
    // 4 << 10 is 4,096 bytes and 256 << 10 is 262,144, so a small and a large text run the same
    // roads.
    for (const size_t bytes : {size_t{4} << 10, size_t{256} << 10}) {
        const std::string text = floodOf(bytes);
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", texts of " + std::to_string(bytes));
            const std::string body = road.reply(text).dump();
            // HTML-labelled roads get a text reply, the rest a JSON one, so both labellings are
            // read the same way.
            service.replyAt(road.path, road.html ? test::FakeReply::text(body) : test::FakeReply::json(body));
            // Read right before the start, so only this road's copies are counted.
            const size_t copiedBefore = base::replyTextBytesCopiedOnMainThread();
            std::optional<size_t> carried;
            road.start([&carried](size_t length) { carried = length; });
            // Spins the main loop until done fires; a false return stops the whole test on this
            // road.
            ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return carried.has_value(); }));
            // Also drains main-thread tasks queued after done, so any copy they make still shows
            // in the count.
            base::RunLoop::main().runUntilIdle();
            EXPECT_EQ(base::replyTextBytesCopiedOnMainThread(), copiedBefore) << "reply text copied on the main thread";
            // The records carry the text: they were made, just not on the main thread.
            if (road.kept && text.size() > road.kept) {
                EXPECT_GE(*carried, road.kept);
                EXPECT_LT(*carried, text.size());
            } else {
                EXPECT_EQ(*carried, text.size());
            }
        }
    }
}

// The blocking fetch of the first screens (the splash check) reads its record on the worker
// that fetched it; the waiting main thread gets the record alone.
TEST(RecordsOffMainThread, TheBlockingFetchHandsTheWaitingMainThreadItsRecord) {
    test::FakeService service;
    const std::string text = floodOf(size_t{256} << 10);
    // A 256 KiB path inside result, with no status field.
    service.replyAt("/app/get_splash", test::FakeReply::json(json{{"result", {{"path", text}}}}.dump()));
    const size_t copiedBefore = base::replyTextBytesCopiedOnMainThread();
    // Blocks the calling thread until the record arrives; the parser lambda below is what runs on
    // the worker.
    const auto path = ZPNetUtil::getRecordSyncByURLString<std::string>(
        service.appBase() + "get_splash", "get_splash",
        [](const json& reply) -> std::optional<std::string> {
            // Yields an optional; an empty one fails the ASSERT below.
            return base::stringValue(base::valueForKey(reply, "result"), "path");
        });
    ASSERT_TRUE(path);
    // Full length: the record is whole, it was only made off the main thread.
    EXPECT_EQ(path->size(), text.size());
    EXPECT_EQ(base::replyTextBytesCopiedOnMainThread(), copiedBefore);
}

// A reply's console lines stay excerpts, and a publication's record is its id and an excerpt,
// whatever the reply holds beside them.
TEST(RecordsOffMainThread, APublicationKeepsItsIdAndAnExcerptOfTheReply) {
    test::FakeService service;
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    const std::string text = floodOf(size_t{256} << 10);
    // A text/html reply whose result is the id 77 and whose message is the 256 KiB flood.
    service.replyAt("/app/add_mult_article",
                    test::FakeReply::text(json{{"status", true}, {"result", 77}, {"message", text}}.dump()));
    // Captures console lines from here on so each one's length can be checked.
    base::LogCapture log;
    const size_t copiedBefore = base::replyTextBytesCopiedOnMainThread();
    std::optional<ShareUtil::Published> published;
    // Publishes with no images; the success callback keeps the record for the checks.
    ShareUtil::manyPictureUpload("样例", 0, 31, std::vector<gfx::Image>{}, false, 0,
                                 [&](ShareUtil::Published p) { published = std::move(p); }, nullptr);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return published.has_value(); }));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(published->articleId, 77);
    // The excerpt stays under 1024 bytes though the message holds 262,144.
    EXPECT_LT(published->excerpt.size(), 1024u);
    EXPECT_EQ(base::replyTextBytesCopiedOnMainThread(), copiedBefore);
    // Each console line is capped at 600 characters; a failure prints only its first 80.
    for (const auto& line : log.lines()) EXPECT_LE(line.size(), 600u) << line.substr(0, 80);
}

}  // namespace records_off_main_test
