/*
 * Tests the theme-page service calls against a fake service: each starter is run, its request is
 * compared with the expected action, method and value kinds, and canned replies are read into
 * records or yes/no answers. The fixture's run turns any starter taking success and failure
 * callbacks into one Outcome, and themePage folds the theme task's two-value success into a
 * ThemePage so it fits that one-value form. Table-driven tests cross each operation with a set of
 * replies to pin how refusals, odd result shapes, non-JSON bodies and dropped transfers are
 * mapped. The blocking transfers are also checked for the cookies they send and for writing no
 * error log line.
 */
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "service/ServiceError.h"
#include "service/ZpApiForThemeUtil.h"
#include "RequestShape.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::AnyCallback;
using Failure = ZpApiForThemeUtil::Failure;
using Posts = std::vector<std::shared_ptr<VidOraArticleInfo>>;

// The theme page's two values, as one.
struct ThemePage {
    // Empty except on page 0, where the reply's head record is read.
    std::shared_ptr<ThemeDetailNewData> theme;
    // Built from the entries of the reply's list.
    Posts posts;
};

class ZpApiForThemeUtilTest : public ServiceTest {
protected:
    // Passes the starter to test::runOperation, which supplies success and failure callbacks and
    // records what arrives as value, error and failed.
    template <class T, class Start>
    test::Outcome<T> run(Start start) {
        return test::runOperation<T>(std::move(start));
    }
    // The success lambda copies both values into a ThemePage, so a test gets the head record and
    // the posts from one Outcome.
    test::Outcome<ThemePage> themePage(int64_t page, int64_t themeId) {
        return run<ThemePage>([=](auto success, auto failure) {
            ZpApiForThemeUtil::getListVidOraOfThemeTask(
                page, themeId,
                [success](std::shared_ptr<ThemeDetailNewData> theme, Posts posts) { success(ThemePage{theme, posts}); },
                failure);
        });
    }
};

TEST_F(ZpApiForThemeUtilTest, EveryRequestPutsItsValueKindsOnTheWire) {
    signIn("sid=1");  // the blocking transfers still send no Cookie header of their own
    // Adapts the two-value success to AnyCallback by dropping the values, so this row fits the
    // same starter form as the others.
    auto page = [](const AnyCallback& d) {
        ZpApiForThemeUtil::getListVidOraOfThemeTask(0, 5, [d](auto&&...) { d(); }, d);
    };
    // Numbers go out as strings in some requests ("5", "33", "2") and as numbers in others (12,
    // 77, page 2), and each row pins the kind its request uses.
    test::expectRequestShapes(
        service,
        {
            {"check-in progress", [](const AnyCallback& d) { ZpApiForThemeUtil::themeCheckInProgressTask(5, d, d); }, "GET",
             "check_progress", std::nullopt, std::nullopt, true, R"({"theme_id":5})"},
            {"theme page", page, "GET", "show_singlepic2_theme", std::nullopt, std::nullopt, true, R"({"page":0, "theme_id":5})"},
            {"hot list", [](const AnyCallback& d) { ZpApiForThemeUtil::getThemeDetailListTask(5, 2, true, d, d); }, "GET",
             "list_theme_article", json{{"theme_id", "5"}, {"page", 2}, {"view", "1"}}, std::nullopt},
            {"new list", [](const AnyCallback& d) { ZpApiForThemeUtil::getThemeDetailListTask(5, 0, false, d, d); }, "GET",
             "list_theme_article", json{{"theme_id", "5"}, {"page", 0}, {"view", "0"}}, std::nullopt},
            {"header", [](const AnyCallback& d) { ZpApiForThemeUtil::getHeaderViewDetail(5, d, d); }, "GET", "show_theme",
             json{{"theme_id", "5"}}, std::nullopt},
            {"like", [](const AnyCallback& d) { ZpApiForThemeUtil::getArticleLikeOrUnLike(12, 1, d, d); }, "POST",
             "add_article_like", json{{"article_id", 12}, {"status", 1}}, std::nullopt},
            {"comment like", [](const AnyCallback& d) { ZpApiForThemeUtil::getCommentLike(33, d, d); }, "POST",
             "add_comment_like", json{{"comment_id", "33"}}, std::nullopt},
            {"recommend", [](const AnyCallback& d) { ZpApiForThemeUtil::recommendArticle(12, d, d); }, "POST",
             "coordinator_recommend", json{{"article_id", 12}}, std::nullopt},
            {"moderator report", [](const AnyCallback& d) { ZpApiForThemeUtil::reportArticle(12, d, d); }, "POST",
             "coordinator_report", json{{"article_id", 12}}, std::nullopt},
            {"visibility", [](const AnyCallback& d) { ZpApiForThemeUtil::changePetmission(12, 2, d, d); }, "POST",
             "set_article_privilege", json{{"privilege", "2"}, {"article_id", "12"}}, std::nullopt},
            // The author's id goes out, whoever is signed in (user 42 here).
            {"delete", [](const AnyCallback& d) { ZpApiForThemeUtil::dropArticle(12, 77, d, d); }, "POST", "drop_my_article",
             json{{"article_id", 12}, {"user_id", 77}}, std::nullopt},
            {"appoint", [](const AnyCallback& d) { ZpApiForThemeUtil::addTopicAdministrator(8, 5, d, d); }, "POST",
             "admin/add_theme_admin", json{{"user_id", 8}, {"theme_id", 5}}, std::nullopt},
            {"dismiss", [](const AnyCallback& d) { ZpApiForThemeUtil::deleteTopicAdministrator(8, 5, d, d); }, "POST",
             "admin/del_theme_admin", json{{"user_id", 8}, {"theme_id", 5}}, std::nullopt},
            {"administrators", [](const AnyCallback& d) { ZpApiForThemeUtil::showTopicAdminList(5, d, d); }, "GET",
             "list_theme_admin", json{{"theme_id", 5}}, std::nullopt},
        });
    // The theme page's address is written exactly so (one blank after the comma).
    themePage(3, 5);
    // Checked apart from the table so the exact value text and the /app path are pinned for a
    // non-zero page.
    EXPECT_EQ(service.lastRequest().valueText, R"({"page":3, "theme_id":5})");
    EXPECT_EQ(service.lastRequest().path, "/app/show_singlepic2_theme");
}

TEST_F(ZpApiForThemeUtilTest, RefusalsAnswerNoThroughSuccessExceptTheVisibilityChange) {
    using Op = std::function<void(std::function<void(bool)>, Failure)>;
    // Each operation meets every reply below. The rows that read result itself take true or "1" as
    // yes, and anything else, an object or a missing result included, as no.
    struct Row {
        const char* action;
        Op op;
        bool nestedStatus;   // the outcome is "result"."status"
        bool refusalFails;   // "status" false reaches failure
    } rows[] = {
        {"add_article_like", [](auto s, auto f) { ZpApiForThemeUtil::getArticleLikeOrUnLike(1, 0, s, f); }, false, false},
        {"add_comment_like", [](auto s, auto f) { ZpApiForThemeUtil::getCommentLike(1, s, f); }, false, false},
        {"coordinator_recommend", [](auto s, auto f) { ZpApiForThemeUtil::recommendArticle(1, s, f); }, false, false},
        {"coordinator_report", [](auto s, auto f) { ZpApiForThemeUtil::reportArticle(1, s, f); }, false, false},
        {"drop_my_article", [](auto s, auto f) { ZpApiForThemeUtil::dropArticle(1, 2, s, f); }, false, false},
        {"admin/add_theme_admin", [](auto s, auto f) { ZpApiForThemeUtil::addTopicAdministrator(1, 2, s, f); }, true, false},
        {"admin/del_theme_admin", [](auto s, auto f) { ZpApiForThemeUtil::deleteTopicAdministrator(1, 2, s, f); }, true, false},
        {"set_article_privilege", [](auto s, auto f) { ZpApiForThemeUtil::changePetmission(1, 0, s, f); }, false, true},
    };
    // plainYes and nestedYes give the expected answer for each kind of row. The refusal carries
    // errno 403, which only the visibility change passes on, as the failure code.
    struct Reply {
        const char* body;
        bool plainYes;   // for the operations reading "result"
        bool nestedYes;  // for the administrator operations
        bool refusal;
    } replies[] = {
        {R"({"status":true,"result":true})", true, false, false},
        {R"({"status":true,"result":"1"})", true, false, false},
        {R"({"status":true,"result":false})", false, false, false},
        {R"({"status":true,"result":{"status":true}})", false, true, false},
        {R"({"status":true,"result":{"status":false}})", false, false, false},
        {R"({"status":true})", false, false, false},
        {R"({"status":false,"result":true,"error":{"errno":403,"message":"无权限"}})", false, false, true},
    };
    // A fresh reply is queued before every call, so each run sees this row's action with this
    // body.
    for (const auto& row : rows) {
        for (const auto& reply : replies) {
            SCOPED_TRACE(std::string(row.action) + " " + reply.body);
            service.reply(row.action, test::FakeReply::json(reply.body));
            auto out = run<bool>(row.op);
            // Only set_article_privilege turns status false into a failure, and its code is the
            // errno taken from the error object.
            if (reply.refusal && row.refusalFails) {
                ASSERT_TRUE(out.error);
                EXPECT_EQ(out.error->code(), 403);
                continue;
            }
            EXPECT_FALSE(out.failed);
            // Every other refusal reaches success with false, even when its result says true.
            EXPECT_EQ(out.value, reply.refusal ? false : (row.nestedStatus ? reply.nestedYes : reply.plainYes));
        }
        // Not JSON is a failure for every one of them.
        service.reply(row.action, test::FakeReply::text("<html>"));
        auto broken = run<bool>(row.op);
        ASSERT_TRUE(broken.error) << row.action;
        // Non-JSON uses the JSON error domain for all eight operations.
        EXPECT_EQ(broken.error->domain(), ServiceError::kJsonDomain);
    }
}

TEST_F(ZpApiForThemeUtilTest, AdministratorListAnswersNothingForARefusal) {
    auto list = [](auto s, auto f) { ZpApiForThemeUtil::showTopicAdminList(5, s, f); };
    // A refusal is not a failure here: success runs with a null record, so value is set but the
    // pointer inside it is empty.
    service.reply("list_theme_admin", test::FakeReply::json(R"({"status":false,"error":{"errno":1}})"));
    auto refused = run<std::shared_ptr<ThemeAdminData>>(list);
    EXPECT_FALSE(refused.failed);
    ASSERT_TRUE(refused.value);
    EXPECT_FALSE(*refused.value);

    service.reply("list_theme_admin",
                  test::FakeReply::json(R"({"status":true,"result":{"theme_id":5,"admin_list":[{"user_id":8}]}})"));
    // theme_id 5 and the single admin with user 8 are read from the result object.
    auto admins = run<std::shared_ptr<ThemeAdminData>>(list);
    ASSERT_TRUE(admins.value && *admins.value);
    EXPECT_EQ((**admins.value).theme_id, 5);
    ASSERT_EQ((**admins.value).admins.size(), 1u);  // the entries come made
    EXPECT_EQ((**admins.value).admins[0]->user_id, 8);

    // An HTTP 500 fails here even though it carries a JSON body, unlike the blocking check-in
    // request below.
    service.reply("list_theme_admin", test::FakeReply::json("{}", 500));
    EXPECT_TRUE(run<std::shared_ptr<ThemeAdminData>>(list).failed);
}

TEST_F(ZpApiForThemeUtilTest, ThemePageGivesTheHeadRecordOnlyOnPageZero) {
    // Several numbers come as strings ("31", "120", "3"), act_type is negative and has_faved is
    // "yes"; the record reads them as 31, 120, 3, -1 and true.
    service.reply("show_singlepic2_theme",
                  test::FakeReply::json(R"({"status":true,"result":{"theme_id":"31","name":"每日一画","description":"画",
                      "joined_count":"120","exp_cat_id":9,"act_type":-1,"image2":"http://h/f.jpg","share_word":"来画",
                      "version":"3","has_faved":"yes","kind_id":4,"list":[{"id":1}]}})"));
    auto first = themePage(0, 31);
    ASSERT_TRUE(first.value);
    ASSERT_TRUE(first.value->theme);
    const auto& theme = *first.value->theme;
    EXPECT_EQ(theme.theme_id, 31);
    EXPECT_EQ(theme.theme_name, "每日一画");
    EXPECT_EQ(theme.theme_desc, "画");
    EXPECT_EQ(theme.joined_count, 120);
    EXPECT_EQ(theme.theme_exp_id, 9);
    EXPECT_EQ(theme.theme_act_type, -1);
    EXPECT_EQ(theme.theme_feature_image, "http://h/f.jpg");
    EXPECT_EQ(theme.theme_share_word, "来画");
    EXPECT_EQ(theme.theme_version, 3);
    EXPECT_TRUE(theme.theme_has_faved);
    EXPECT_EQ(theme.theme_kind_id, 4);
    // The posts come from the result's list, which holds one entry here.
    EXPECT_EQ(first.value->posts.size(), 1u);

    // The same reply answers page 1, so the missing head record follows from the page number
    // alone.
    auto later = themePage(1, 31);
    ASSERT_TRUE(later.value);
    EXPECT_FALSE(later.value->theme);
}

TEST_F(ZpApiForThemeUtilTest, BlockingRequestsFailQuietlyAndSendOnlyTheStoresCookies) {
    // "base" in domain is a marker for the app base address, which a refusal uses as its error
    // domain. A code of -1 leaves the code unchecked.
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* domain;  // nullptr: success
        int64_t code;
    } cases[] = {
        {"refused", test::FakeReply::json(R"({"status":false,"error":{"errno":77,"message":"x"}})"), "base", 77},
        {"not JSON", test::FakeReply::text("busy"), ServiceError::kJsonDomain, ServiceError::kJsonParseCode},
        {"dropped", [] { test::FakeReply r; r.drop = true; return r; }(), ServiceError::kTransportDomain, -1},
        // The blocking transfer takes a body of any status as the reply.
        {"500 with a reply", test::FakeReply::json(R"({"status":true,"result":{"need_times":7}})", 500), nullptr, 0},
    };
    // check_progress is queued for each case so each reply is used once, and the log capture shows
    // that no outcome, failures included, writes the request-error line.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.queueReply("check_progress", c.reply);
        base::LogCapture log;
        auto out = run<std::shared_ptr<ThemeCheckInData>>(
            [](auto s, auto f) { ZpApiForThemeUtil::themeCheckInProgressTask(31, s, f); });
        EXPECT_FALSE(log.contains("请求错误"));
        if (!c.domain) {
            ASSERT_TRUE(out.value);
            EXPECT_EQ((*out.value)->need_times, 7);
            continue;
        }
        ASSERT_TRUE(out.error);
        // Maps the "base" marker to service.appBase(), so the refusal expects domain appBase and
        // code 77.
        EXPECT_EQ(out.error->domain(), std::string(c.domain) == "base" ? service.appBase() : c.domain);
        if (c.code >= 0) {
            EXPECT_EQ(out.error->code(), c.code);
        }
    }

    // Signed out and signed in alike: only what the shared store holds for the host.
    net::CookieJar::shared().storeSetCookieHeaders({"sid=jar; Path=/"}, service.appBase());
    // The theme page uses a blocking transfer, so the cookie it sends comes from the shared jar
    // and not from signIn.
    service.reply("show_singlepic2_theme", test::FakeReply::json(R"({"status":true,"result":{}})"));
    themePage(0, 31);
    EXPECT_EQ(service.lastRequest().cookieValue, "sid=jar");
    // Signing in with another session leaves the sent cookie unchanged, still sid=jar.
    signIn("sid=user");
    themePage(0, 31);
    EXPECT_EQ(service.lastRequest().cookieValue, "sid=jar");
}

TEST_F(ZpApiForThemeUtilTest, CheckInProgressRecordReadsEveryField) {
    // Value kinds are mixed again: theme_id and need_times are strings, valid is "0" and continue
    // is a boolean. valid "0" becomes false, and continue fills act_continue.
    service.reply("check_progress",
                  test::FakeReply::json(R"({"status":true,"result":{"theme_id":"31","theme_name":"每日一画","join":1,
                      "valid":"0","user_times":3,"need_times":"7","status":1,"remain_times":4,"reward":12,
                      "reward_name":"小熊","act_type":1,"continue":true}})"));
    auto out = run<std::shared_ptr<ThemeCheckInData>>(
        [](auto s, auto f) { ZpApiForThemeUtil::themeCheckInProgressTask(31, s, f); });
    ASSERT_TRUE(out.value && *out.value);
    const auto& checkIn = **out.value;
    EXPECT_EQ(checkIn.theme_id, 31);
    EXPECT_EQ(checkIn.theme_name, "每日一画");
    EXPECT_TRUE(checkIn.join);
    EXPECT_FALSE(checkIn.valid);
    EXPECT_EQ(checkIn.user_times, 3);
    EXPECT_EQ(checkIn.need_times, 7);
    EXPECT_EQ(checkIn.status, 1);
    EXPECT_EQ(checkIn.remain_times, 4);
    EXPECT_EQ(checkIn.reward, 12);
    EXPECT_EQ(checkIn.reward_name, "小熊");
    EXPECT_EQ(checkIn.act_type, 1);
    EXPECT_TRUE(checkIn.act_continue);
}

TEST_F(ZpApiForThemeUtilTest, TopicListsBecomeRowsAndTheHeaderARecord) {
    // The list holds two records, a null and a string; only the two objects become rows, in order.
    service.reply("list_theme_article",
                  test::FakeReply::json(R"({"status":true,"result":[{"article_id":1,"name":"猫"},null,"x",{"article_id":2}]})"));
    auto rows = run<std::vector<std::shared_ptr<VidoraAndShareData>>>(
        [](auto s, auto f) { ZpApiForThemeUtil::getThemeDetailListTask(5, 0, true, s, f); });
    ASSERT_TRUE(rows.value);
    ASSERT_EQ(rows.value->size(), 2u);
    EXPECT_EQ((*rows.value)[0]->article_id, 1);
    EXPECT_EQ((*rows.value)[1]->article_id, 2);
    // Every row gets the same flags: isComment and isTimeShow set, isTopic and isMyCenter clear.
    for (const auto& row : *rows.value) {
        EXPECT_FALSE(row->isTopic);
        EXPECT_TRUE(row->isComment);
        EXPECT_TRUE(row->isTimeShow);
        EXPECT_FALSE(row->isMyCenter);
    }
    // No rows: an empty list is an empty page; a page without a list fails, page 0 too (a later
    // one is asked again, not taken for the end; a first one leaves the posts shown).
    const struct {
        const char* reply;
        int64_t page;
        bool fails;
    } noRows[] = {{R"({"status":true,"result":[]})", 1, false},
                  {R"({"status":true,"result":[]})", 0, false},
                  {R"({"status":true,"result":{"a":1}})", 0, true},
                  {R"({"status":true})", 0, true},
                  {R"({"status":true,"result":{"a":1}})", 1, true},
                  {R"({"status":true})", 1, true}};
    // A result of [] gives an empty list on any page, while a result object or a missing result
    // fails on page 0 and page 1 alike.
    for (const auto& c : noRows) {
        SCOPED_TRACE(std::string(c.reply) + " page " + std::to_string(c.page));
        service.reply("list_theme_article", test::FakeReply::json(c.reply));
        auto none = run<std::vector<std::shared_ptr<VidoraAndShareData>>>(
            [page = c.page](auto s, auto f) { ZpApiForThemeUtil::getThemeDetailListTask(5, page, false, s, f); });
        ASSERT_EQ(none.value.has_value(), !c.fails);
        if (none.value) {
            EXPECT_TRUE(none.value->empty());
        }
    }
    // A refusal here goes to failure, with errno 2 as the code.
    service.reply("list_theme_article", test::FakeReply::json(R"({"status":false,"error":{"errno":2}})"));
    EXPECT_EQ(run<std::vector<std::shared_ptr<VidoraAndShareData>>>(
                  [](auto s, auto f) { ZpApiForThemeUtil::getThemeDetailListTask(5, 1, false, s, f); })
                  .error->code(),
              2);

    // cnt is a string and user_id is null, so they are read as 12 and 0; admin_list is kept as its
    // raw JSON array.
    service.reply("show_theme", test::FakeReply::json(R"({"status":true,"result":{"name":"猫","description":"喵",
        "path2":"http://h/p.jpg","cnt":"12","user_id":null,"path_square":"http://h/a.jpg","nickname":"阿喵",
        "admin_list":[{"user_id":8,"is_in_black":1}]}})"));
    auto header = run<std::shared_ptr<ThemeHeaderDetial>>([](auto s, auto f) { ZpApiForThemeUtil::getHeaderViewDetail(5, s, f); });
    ASSERT_TRUE(header.value && *header.value);
    const auto& h = **header.value;
    EXPECT_EQ(h.name, "猫");
    EXPECT_EQ(h.header_description, "喵");
    EXPECT_EQ(h.path2, "http://h/p.jpg");
    EXPECT_EQ(h.cnt, 12);
    EXPECT_EQ(h.user_id, 0);
    EXPECT_EQ(h.path_square, "http://h/a.jpg");
    EXPECT_EQ(h.nickName, "阿喵");
    ASSERT_TRUE(h.admin_list);
    EXPECT_EQ(*h.admin_list, json::parse(R"([{"user_id":8,"is_in_black":1}])"));

    // Without admin_list in the reply, the header still holds an empty array, not a null pointer.
    service.reply("show_theme", test::FakeReply::json(R"({"status":true,"result":{"cnt":12}})"));
    header = run<std::shared_ptr<ThemeHeaderDetial>>([](auto s, auto f) { ZpApiForThemeUtil::getHeaderViewDetail(5, s, f); });
    ASSERT_TRUE(header.value && *header.value && (*header.value)->admin_list);
    EXPECT_TRUE((*header.value)->admin_list->empty());
}

}  // namespace
