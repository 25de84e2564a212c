/*
 * Runs the sample service in this process on a loopback port, with its state file in a temporary
 * folder, and checks what the app's requests change: each write shows in the reads it affects,
 * survives a restart, and a refused write keeps nothing. The fixture starts and stops the service,
 * collects its log lines under a mutex, and wraps GET, POST and multipart requests that send a
 * JSON argument as the "value" field along with a session cookie. Steps inside a test run in
 * order, because each write changes the state that later steps read. One test also scans the app's
 * sources for action names and compares them with the service's list of writes, and another
 * compares that list with the README.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "platform/base/SourceTree.h"
#include "platform/gfx/Image.h"
#include "sample-service/SampleService.h"
#include "support/TestEnv.h"

// What the app changes through the sample service is kept and read back, as the community
// service would show it: run against the sample folder that `./dev run` uses.
namespace sample_state_test {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file in binary mode, so picture bytes and the set-aside state compare byte for
// byte. A file that cannot be opened gives an empty string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A JPEG of one colour, as the publish forms upload.
std::string jpeg(int width, int height, gfx::Color color) {
    // Encoded at quality 0.9. The bytes go into a std::string so they can be put straight into a
    // multipart item and compared with what the service serves back.
    const auto bytes = gfx::Image::filled(width, height, color).jpegData(0.9);
    return std::string(bytes.begin(), bytes.end());
}

// The post of a list with this id ("article_id" or "id"); null when the list has none.
json postIn(const json& list, std::int64_t id) {
    // Anything but an array, such as the null result of a failed reply, finds nothing.
    if (!list.is_array()) return nullptr;
    for (const auto& row : list) {
        // A row names its id as "article_id" or as "id". With neither, the key is null and matches
        // no id.
        const json& key = row.contains("article_id") ? row["article_id"] : row.value("id", json());
        // Ids come as numbers or as strings: 502 matches a row holding either 502 or "502".
        if (key.is_number() ? key.get<std::int64_t>() == id : key == std::to_string(id)) return row;
    }
    return nullptr;
}

// Keeps the rows' order, so callers can compare the head of a list. Every row must carry an id. A
// string id is parsed with stoll, so "7001" becomes 7001.
std::vector<std::int64_t> idsOf(const json& list) {
    std::vector<std::int64_t> ids;
    for (const auto& row : list) {
        const json& key = row.contains("article_id") ? row["article_id"] : row.value("id", json());
        ids.push_back(key.is_number() ? key.get<std::int64_t>() : std::stoll(key.get<std::string>()));
    }
    return ids;
}

// Each test gets a fresh state path under the test's temporary folder. The mutex guards logLines
// between the service's log callback and log().
struct SampleStateTest : ::testing::Test {
    fs::path root = base::Settings::shared().resourcesRoot() / "sample";
    fs::path stateFile = test::tempDir() / "state" / "sample-service.state";
    std::unique_ptr<sample::SampleService> service;
    std::unique_ptr<httplib::Client> client;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    std::string cookie;

    // The service writes its state into this folder, so the folder must exist before start().
    void SetUp() override { fs::create_directories(stateFile.parent_path()); }

    // With keep false the state path is empty, and the service keeps everything in memory. The
    // port is 0, so the client must use the port the service reports.
    void start(bool keep = true) {
        service = std::make_unique<sample::SampleService>(sample::ServiceOptions{root, {}, "127.0.0.1", 0,
                                                                                 [this](const std::string& line) {
                                                                                     std::lock_guard lock(logMutex);
                                                                                     logLines.push_back(line);
                                                                                 },
                                                                                 {},
                                                                                 keep ? stateFile : fs::path()});
        // A failed start ends this helper with the service's own message.
        const auto started = service->start();
        ASSERT_TRUE(started.ok()) << started.message;
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    }
    // Drops the client before the service it talks to. Calling start() again builds a new service
    // that reads the state file afresh, which is how the tests simulate a restart.
    void stop() {
        client.reset();
        service.reset();
    }
    void TearDown() override { stop(); }

    // Returns only the name=value part of Set-Cookie, up to the first ';'. For example, "sid=abc;
    // Path=/" gives "sid=abc". No reply or no Set-Cookie header gives an empty string, which the
    // tests treat as not signed in. The fixture cookie is left alone; the caller chooses what to
    // store.
    std::string signIn(const std::string& phone = "13800000000", const std::string& password = "kiru2016") {
        auto result = client->Post("/app/login", httplib::Params{{"value", json{{"username", phone}, {"password", password}}.dump()}});
        if (!result) return {};
        const std::string setCookie = result->get_header_value("Set-Cookie");
        return setCookie.substr(0, setCookie.find(';'));
    }

    // The default `as` of "-" uses the fixture cookie. An empty `as` sends no Cookie header, which
    // is signed out. Any other text is sent as the cookie. No reply gives null, and a body that is
    // not JSON parses to a discarded value instead of throwing.
    json get(const std::string& action, const json& value = json::object(), const std::string& as = "-") {
        httplib::Headers headers;
        const std::string& c = as == "-" ? cookie : as;
        if (!c.empty()) headers.emplace("Cookie", c);
        auto result = client->Get("/app/" + action, httplib::Params{{"value", value.dump()}}, headers);
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    // Same cookie rule as get(), but the "value" field goes in the form body.
    json post(const std::string& action, const json& value, const std::string& as = "-") {
        httplib::Headers headers;
        const std::string& c = as == "-" ? cookie : as;
        if (!c.empty()) headers.emplace("Cookie", c);
        auto result = client->Post("/app/" + action, headers, httplib::Params{{"value", value.dump()}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    // A multipart upload as the publish forms and the avatar editor send it.
    json upload(const std::string& action, const httplib::MultipartFormDataItems& items) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        auto result = client->Post("/app/" + action, headers, items);
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    // The description and topic are spliced into the JSON text of the "data" part as they are, so
    // the description must contain no quote or backslash.
    json publishComic(std::int64_t topic, const std::string& description, const std::string& picture) {
        return upload("post_singlepic2",
                      {{"data", R"({"description":")" + description + R"(","title":"","keyword_id_list":[0,1],"theme_id":)" + std::to_string(topic) + "}", "", ""},
                       {"uploadfile", picture, "uploadfile.jpeg", "file"}});
    }
    // Pictures go in parts uploadfile1 to uploadfileN, and file_count is N. With no pictures the
    // post is text only. The activity id goes in hd_id and defaults to 0.
    json publishPost(std::int64_t topic, const std::string& description, const std::vector<std::string>& pictures, std::int64_t activity = 0) {
        httplib::MultipartFormDataItems items = {{"description", description, "", ""},
                                                 {"file_count", std::to_string(pictures.size()), "", ""},
                                                 {"hd_id", std::to_string(activity), "", ""},
                                                 {"theme_id", std::to_string(topic), "", ""}};
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            items.push_back({"uploadfile" + n, pictures[i], "uploadfile" + n + ".jpeg", "image/jpeg"});
        }
        return upload("add_mult_article", items);
    }
    // Takes the address from "/pictures/" onward and fetches it through this client, so the host
    // named in the address does not matter. The address must contain "/pictures/". Any status
    // other than 200 gives an empty string.
    std::string pictureBytes(const std::string& address) {
        const std::string path = address.substr(address.find("/pictures/"));
        auto result = client->Get(path);
        return result && result->status == 200 ? result->body : std::string();
    }
    // Returns a copy taken under the lock, so callers can scan it while the service keeps logging.
    std::vector<std::string> log() {
        std::lock_guard lock(logMutex);
        return logLines;
    }
};

// Each write, then the read that the app makes to see it: before and after.
TEST_F(SampleStateTest, EveryWriteIsReadBackByTheReadsItChanges) {
    start();
    cookie = signIn();
    ASSERT_FALSE(cookie.empty());
    // Each pair is one write and the read that shows it. The check receives the read's reply from
    // before and after the write. All pairs share one signed-in account and run in order, so later
    // pairs start from what earlier ones left. For example, the second like on 502 takes back the
    // first one.
    struct Pair {
        const char* what;
        std::string write;
        json writeValue;
        std::string read;
        json readValue;
        std::function<void(const json& before, const json& after)> check;
    };
    const json detail502 = {{"page", 0}, {"asc", 0}, {"article_id", 502}};
    auto article = [](const json& reply) { return reply["result"]["article"]; };
    // Finds a comment by id among the detail's last_comment. It gives null when the comment is not
    // on that page.
    auto comment = [](const json& reply, std::int64_t id) {
        for (const auto& c : reply["result"]["last_comment"]) {
            if (c["comment_id"] == id) return c;
        }
        return json();
    };
    // Several pairs depend on this order. The follow of 10007 comes before the pair that expects
    // 10007's post 921 in the following feed. The nickname checks also end at the name that the
    // refusals below must leave unchanged.
    const std::vector<Pair> pairs = {
        {"the like button of a post row", "add_article_like", {{"article_id", 502}, {"status", 1}}, "show_article_detail", detail502,
         [&](const json& b, const json& a) {
             EXPECT_EQ(article(b)["is_liked"], 0);
             EXPECT_EQ(article(a)["is_liked"], 1);
             EXPECT_EQ(article(a)["like_count"], article(b)["like_count"].get<int>() + 1);
         }},
        {"the like button again takes the like back", "add_article_like", {{"article_id", 502}, {"status", 1}}, "show_article_detail", detail502,
         [&](const json& b, const json& a) {
             EXPECT_EQ(article(a)["is_liked"], 0);
             EXPECT_EQ(article(a)["like_count"], article(b)["like_count"].get<int>() - 1);
         }},
        {"the thumbs-down button", "add_article_like", {{"article_id", 503}, {"status", 0}}, "list_recommend_article", {{"page", 0}},
         [&](const json& b, const json& a) {
             // A thumbs-down, sent as status 0, shows as is_liked -1 and raises unlike_count, not
             // like_count.
             EXPECT_EQ(postIn(a["result"], 503)["is_liked"], -1);
             EXPECT_EQ(postIn(a["result"], 503)["unlike_count"], postIn(b["result"], 503)["unlike_count"].get<int>() + 1);
         }},
        {"a comic's like", "add_like", {{"article_id", "7001"}}, "show_article", {{"article_id", 7001}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["liked"], 1);
             EXPECT_EQ(a["result"]["like_count"], b["result"]["like_count"].get<int>() + 1);
         }},
        {"a comic's like taken back", "remove_like", {{"article_id", "7001"}}, "show_article", {{"article_id", 7001}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["liked"], 0);
             EXPECT_EQ(a["result"]["like_count"], b["result"]["like_count"].get<int>() - 1);
         }},
        {"a like of the second-generation feeds", "add_like_unlike", {{"article_id", "921"}, {"type", "1"}}, "list_my_article", json::object(),
         [](const json& b, const json& a) {
             EXPECT_EQ(postIn(a["result"], 921)["has_liked"], 1);
             EXPECT_EQ(postIn(a["result"], 921)["like_count"], postIn(b["result"], 921)["like_count"].get<int>() + 1);
             // The liker must be the first entry of liked_user.
             EXPECT_EQ(postIn(a["result"], 921)["liked_user"][0]["user_id"], 10001) << "the liker's avatar comes first";
         }},
        {"a chapter's like", "add_group_article_like", {{"article_id", "7002"}}, "show_group", {{"group_id", "5"}},
         [](const json& b, const json& a) {
             EXPECT_EQ(postIn(a["result"], 7002)["is_liked"], 1);
             EXPECT_EQ(postIn(a["result"], 7002)["like_count"], postIn(b["result"], 7002)["like_count"].get<int>() + 1);
         }},
        {"a chapter is liked once", "add_group_article_like", {{"article_id", "7002"}}, "show_group", {{"group_id", "5"}},
         [](const json& b, const json& a) { EXPECT_EQ(postIn(a["result"], 7002)["like_count"], postIn(b["result"], 7002)["like_count"]); }},
        {"a comment", "add_article_comment", {{"article_id", 502}, {"content", "第一！"}, {"to_user_id", 0}, {"to_comment_id", 0}},
         "show_article_detail", detail502,
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["last_comment"][0]["content"], "第一！");
             EXPECT_EQ(a["result"]["last_comment"][0]["nickname"], "漫画小新");
             EXPECT_EQ(a["result"]["comment_count"], b["result"]["comment_count"].get<int>() + 1);
             EXPECT_EQ(a["result"]["article"]["comment_count"], b["result"]["article"]["comment_count"].get<int>() + 1);
         }},
        {"an answer", "add_article_comment", {{"article_id", 502}, {"content", "同意"}, {"to_user_id", 10004}, {"to_comment_id", 9602}},
         "show_article_detail", detail502,
         [](const json&, const json& a) {
             EXPECT_EQ(a["result"]["last_comment"][0]["to_comment_id"], 9602);
             EXPECT_EQ(a["result"]["last_comment"][0]["to_nickname"], "小鹿");
             // substr counts bytes: in UTF-8 these three characters take 3 bytes each, so the
             // first 9 bytes are exactly "这一话".
             EXPECT_EQ(a["result"]["last_comment"][0]["to_content"].get<std::string>().substr(0, 9), "这一话");
         }},
        {"a comment of the second-generation detail", "add_comment", {{"article_id", "2051"}, {"content", "每天都要画"}}, "show_article",
         {{"article_id", 2051}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["comment_list"][0]["content"], "每天都要画");
             EXPECT_EQ(a["result"]["comment_list"].size(), b["result"]["comment_list"].size() + 1);
         }},
        {"a comment's like", "add_comment_like", {{"comment_id", "9604"}}, "show_article_detail", detail502,
         [&](const json& b, const json& a) {
             EXPECT_EQ(comment(a, 9604)["is_liked"], 1);
             EXPECT_EQ(comment(a, 9604)["like_count"], comment(b, 9604)["like_count"].get<int>() + 1);
         }},
        {"a group comment", "add_group_comment", {{"group_id", "5"}, {"to_user_id", "0"}, {"to_comment_id", "0"}, {"content", "等更新"}},
         "list_group_comment", {{"group_id", "5"}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"][0]["content"], "等更新");
             EXPECT_TRUE(a["result"][0].contains("commment_id"));
             EXPECT_EQ(a["result"].size(), b["result"].size() + 1);
         }},
        {"a group's like", "add_group_like", {{"group_id", 5}}, "show_group_attr", {{"group_id", 5}, {"resolution", 1}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["liked"], 1);
             EXPECT_EQ(a["result"]["like_count"], b["result"]["like_count"].get<int>() + 1);
         }},
        {"a group's like taken back", "remove_group_like", {{"group_id", 5}}, "show_group_attr", {{"group_id", 5}, {"resolution", 1}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["liked"], 0);
             EXPECT_EQ(a["result"]["like_count"], b["result"]["like_count"].get<int>() - 1);
         }},
        {"an emoticon vote", "set_user_article_emoticon", {{"article_id", "7001"}, {"emoticon", "3"}}, "show_article", {{"article_id", 7001}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["emoticon_id"], 3);
             // Emoticon ids start at 1 and list positions at 0: emoticon 3 is counted at [2], and
             // emoticon 5 at [4].
             EXPECT_EQ(a["result"]["emoticon_count_list"][2], b["result"]["emoticon_count_list"][2].get<int>() + 1);
         }},
        {"a vote moves to another emoticon", "set_user_article_emoticon", {{"article_id", "7001"}, {"emoticon", "5"}}, "show_article",
         {{"article_id", 7001}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["emoticon_id"], 5);
             // Moving the vote from 3 to 5 takes one from [2] and adds one to [4], so the total
             // stays the same.
             EXPECT_EQ(a["result"]["emoticon_count_list"][2], b["result"]["emoticon_count_list"][2].get<int>() - 1);
             EXPECT_EQ(a["result"]["emoticon_count_list"][4], b["result"]["emoticon_count_list"][4].get<int>() + 1);
         }},
        {"an entry's scores", "hd_rate_article", {{"article_id", "1001"}, {"rate", {5, 3, 4}}}, "show_hd_article_detail",
         {{"page", 0}, {"asc", 0}, {"article_id", 1001}},
         [](const json& b, const json& a) {
             // Scores {5, 3, 4} are one per item of hd_info. For the first item, self becomes 5,
             // count rises by 1 and sum rises by 5. The third item's self becomes 4.
             const json& was = b["result"]["hd_info"][0];
             const json& now = a["result"]["hd_info"][0];
             EXPECT_EQ(now["self"], 5);
             EXPECT_EQ(now["count"], was["count"].get<int>() + 1);
             EXPECT_EQ(now["sum"], was["sum"].get<int>() + 5);
             EXPECT_EQ(a["result"]["hd_info"][2]["self"], 4);
         }},
        {"a follow", "add_friend", {{"user_id", "10009"}, {"add", "1"}}, "show_user_center_info", {{"user_id", "10009"}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"]["is_friend"], 1);
             // A follow changes only the relation: the followed user keeps their own nickname
             // before and after.
             EXPECT_EQ(b["result"]["nickname"], a["result"]["nickname"]);
             EXPECT_NE(a["result"]["nickname"], "漫画小新") << "the user's own name, not the sample account's";
             EXPECT_EQ(a["result"]["friend_me_count"], b["result"]["friend_me_count"].get<int>() + 1);
         }},
        {"a follow counts among the viewer's followees", "add_friend", {{"user_id", "10007"}, {"add", "1"}}, "list_m_friends",
         {{"user_id", "10001"}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"].size(), b["result"].size() + 1);
             EXPECT_TRUE(std::any_of(a["result"].begin(), a["result"].end(), [](const json& u) { return u["user_id"] == 10007; }));
         }},
        {"a follow in the own centre", "add_friend", {{"user_id", "10008"}, {"add", "1"}}, "show_user_center_info", {{"user_id", "10001"}},
         [](const json& b, const json& a) { EXPECT_EQ(a["result"]["my_friend_count"], b["result"]["my_friend_count"].get<int>() + 1); }},
        {"an unfollow", "add_friend", {{"user_id", "10003"}, {"add", "0"}}, "list_friend_article", {{"page", 0}},
         [](const json& b, const json& a) {
             // 602 must be in the feed before the unfollow; otherwise the second check would pass
             // without the write doing anything.
             EXPECT_FALSE(postIn(b["result"], 602).is_null());
             EXPECT_TRUE(postIn(a["result"], 602).is_null()) << "an unfollowed author's posts leave the following feed";
         }},
        {"a newly followed user's posts join the following feed", "add_friend", {{"user_id", "10007"}, {"add", "1"}}, "list_friend_article",
         {{"page", 0}}, [](const json&, const json& a) { EXPECT_FALSE(postIn(a["result"], 921).is_null()); }},
        {"a black-listing", "add_user_blacklist", {{"user_id", "10006"}}, "list_user_blacklist", {{"page", 0}},
         [](const json&, const json& a) { EXPECT_EQ(a["result"][0]["user_id"], 10006); }},
        {"a black-listed author leaves the feeds", "add_user_blacklist", {{"user_id", "10005"}}, "list_recommend_article", {{"page", 0}},
         [](const json& b, const json& a) {
             EXPECT_FALSE(postIn(b["result"], 504).is_null());
             EXPECT_TRUE(postIn(a["result"], 504).is_null());
         }},
        {"off the black list", "del_user_blacklist", {{"user_id", "10008"}}, "list_user_blacklist", {{"page", 0}},
         [](const json& b, const json& a) {
             EXPECT_EQ(a["result"].size() + 1, b["result"].size());
             for (const auto& user : a["result"]) EXPECT_NE(user["user_id"], 10008);
         }},
        {"a report hides the post for the reporter", "add_article_blacklist", {{"article_id", "601"}}, "list_friend_article", {{"page", 0}},
         [](const json& b, const json& a) {
             EXPECT_FALSE(postIn(b["result"], 601).is_null());
             EXPECT_TRUE(postIn(a["result"], 601).is_null());
         }},
        {"a first-generation report of a post", "report_user", {{"user_id", "10004"}, {"article_id", "603"}}, "list_friend_article", {{"page", 0}},
         [](const json&, const json& a) { EXPECT_TRUE(postIn(a["result"], 603).is_null()); }},
        {"an own post made private", "set_article_privilege", {{"privilege", "2"}, {"article_id", "860"}}, "list_user_article",
         {{"page", 0}, {"user_id", 10001}}, [](const json&, const json& a) { EXPECT_EQ(postIn(a["result"], 860)["privilege"], 2); }},
        {"an own post deleted", "drop_my_article", {{"article_id", 859}, {"user_id", 10001}}, "list_user_article", {{"page", 0}, {"user_id", 10001}},
         [](const json& b, const json& a) {
             EXPECT_FALSE(postIn(b["result"], 859).is_null());
             EXPECT_TRUE(postIn(a["result"], 859).is_null());
         }},
        {"a deleted post is counted no more", "drop_my_singlepic2", {{"article_id", "858"}, {"user_id", "10001"}}, "show_user_center_info",
         {{"user_id", "10001"}},
         [](const json& b, const json& a) { EXPECT_EQ(a["result"]["article_count"], b["result"]["article_count"].get<int>() - 1); }},
        {"a nickname", "modify_user_info", {{"nickname", "新名字"}}, "get_current_user_info", json::object(),
         [](const json&, const json& a) { EXPECT_EQ(a["result"]["nickname"], "新名字"); }},
        {"the nickname on the own posts", "modify_user_info", {{"nickname", "画画新手"}}, "list_user_article", {{"page", 0}, {"user_id", 10001}},
         [](const json&, const json& a) { EXPECT_EQ(a["result"][0]["nickname"], "画画新手"); }},
        {"the gender and a default avatar", "modify_user_info", {{"gender", 2}, {"avatar", 5}, {"class", 1}}, "get_current_user_info",
         json::object(),
         [](const json&, const json& a) {
             EXPECT_EQ(a["result"]["gender"], 2);
             EXPECT_EQ(a["result"]["avatar"], 5);
         }},
        {"the registration completion", "finalize_register", {{"nickname", "小画家二号"}, {"avatar", 3}, {"gender", 1}, {"class", 1}},
         "show_user_center_info", {{"user_id", "10001"}},
         [](const json&, const json& a) {
             EXPECT_EQ(a["result"]["nickname"], "小画家二号");
             EXPECT_EQ(a["result"]["gender_id"], 1);
         }},
    };
    // Before, write, after. An ASSERT on the after-read ends the whole test, so the pairs that
    // follow are skipped rather than run against an unknown state.
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        const json before = get(pair.read, pair.readValue);
        const json written = post(pair.write, pair.writeValue);
        // modify_user_info answers with status 1, while every other write answers true.
        EXPECT_EQ(written["status"], pair.write == "modify_user_info" ? json(1) : json(true)) << written.dump();
        const json after = get(pair.read, pair.readValue);
        ASSERT_EQ(after["status"], true) << after.dump();
        pair.check(before, after);
    }

    // The entry to review was rated: none is left to review.
    EXPECT_EQ(post("hd_rate_article", {{"article_id", "1001"}, {"rate", {1, 1, 1}}})["result"]["next"], 0);
    // 1001 and 1002 are both rated now, so the review queue is empty.
    EXPECT_EQ(get("get_huodong_rate_article")["error"]["message"], "没有需要评分的作品了");

    // What a write refuses is not kept.
    struct Refusal {
        std::string write;
        json value;
        int errnum;
    };
    const Refusal refusals[] = {
        {"add_like", {{"article_id", 999999}}, 404},
        {"add_article_comment", {{"article_id", 502}, {"content", " "}}, 400},
        {"set_user_article_emoticon", {{"article_id", 7001}, {"emoticon", 6}}, 400},
        {"hd_rate_article", {{"article_id", "1002"}, {"rate", {5, 0, 4}}}, 400},
        {"add_friend", {{"user_id", "10001"}, {"add", "1"}}, 400},
        {"coordinator_recommend", {{"article_id", 502}}, 403},
        {"admin/add_theme_admin", {{"user_id", 10004}, {"theme_id", 31}}, 403},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.write + " " + r.value.dump());
        EXPECT_EQ(post(r.write, r.value)["error"]["errno"], r.errnum);
    }
    // This refusal comes inside "result" with status 0, not as an error object.
    EXPECT_EQ(post("modify_user_info", {{"nickname", "a+b"}})["result"]["status"], 0);
    EXPECT_EQ(post("modify_user_info", {{"nickname", "一二三四五六七八九"}})["result"]["message"], "昵称太长了");
    // Still the nickname from the registration completion pair, so neither refused nickname was
    // kept.
    EXPECT_EQ(get("get_current_user_info")["result"]["nickname"], "小画家二号");
    // 502 belongs to 10003, not the signed-in 10001.
    EXPECT_EQ(post("drop_my_article", {{"article_id", 502}, {"user_id", 10003}})["result"], false) << "another's post";
    // An empty `as` sends no cookie, so the request is signed out.
    EXPECT_EQ(post("add_like", {{"article_id", 502}}, "")["error"]["errno"], 401) << "signed out";
}

// Publishing: a single-picture comic, a multi-picture post and a text-only post are kept with
// their pictures and come first where the app looks for them.
TEST_F(SampleStateTest, PublishedPostsComeFirstWithTheirPictures) {
    start();
    cookie = signIn();
    const json centreBefore = get("show_user_center_info", {{"user_id", "10001"}});
    const json topicsBefore = get("list_theme_main", {{"page", 0}});
    // Read before publishing, so the comic's check-in can be compared against it.
    const json progressBefore = get("check_progress", {{"theme_id", 31}});
    const std::string red = jpeg(320, 320, gfx::Color::fromRGB255(220, 40, 40));
    // Taller than it is wide; the oversize flag and the 300×700 size are checked on its row below.
    const std::string blue = jpeg(300, 700, gfx::Color::fromRGB255(40, 40, 220));

    const json comic = publishComic(31, "我的漫画", red);
    ASSERT_EQ(comic["status"], true) << comic.dump();
    // "info" is JSON text inside a string field, so it is parsed a second time.
    const json info = json::parse(comic["info"].get<std::string>());
    EXPECT_EQ(info["user_times"], progressBefore["result"]["user_times"].get<int>() + 1) << "the day's check-in";
    EXPECT_EQ(info["valid"], 1);
    const std::int64_t comicId = comic["result"];

    // Uploaded blue then red; pic_list must keep this order.
    const json several = publishPost(34, "两张图", {blue, red});
    ASSERT_EQ(several["status"], true) << several.dump();
    const std::int64_t severalId = several["result"];
    const json text = publishPost(34, "只有文字", {});
    ASSERT_EQ(text["status"], true) << text.dump();
    const std::int64_t textId = text["result"];

    struct Where {
        const char* what;
        std::string action;
        json value;
        std::vector<std::int64_t> first;
    };
    // Newest first: the text post, then the multi-picture post, then the comic, which is the
    // reverse of publishing order. Each topic lists only its own posts. The picture grid leaves
    // out the text-only post.
    const Where places[] = {
        {"the own centre", "list_user_article", {{"page", 0}, {"user_id", 10001}}, {textId, severalId, comicId}},
        {"the following feed", "list_friend_article", {{"page", 0}}, {textId, severalId, comicId}},
        {"the comic's topic, newest", "list_theme_article", {{"theme_id", "31"}, {"page", 0}, {"view", "0"}}, {comicId}},
        {"the posts' topic, newest", "list_theme_article", {{"theme_id", "34"}, {"page", 0}, {"view", "0"}}, {textId, severalId}},
        {"the own works", "list_my_article", {{"page", 0}, {"type", {4}}, {"mine", 0}}, {comicId}},
        {"the own picture grid", "list_usercenter_pic", {{"user_id", "10001"}, {"max_article_id", "0"}}, {severalId, comicId}},
    };
    for (const Where& where : places) {
        SCOPED_TRACE(where.what);
        const json list = get(where.action, where.value)["result"];
        const auto ids = idsOf(list);
        // Only the head of each list is compared; older sample posts may follow it.
        ASSERT_GE(ids.size(), where.first.size());
        EXPECT_EQ(std::vector<std::int64_t>(ids.begin(), ids.begin() + static_cast<long>(where.first.size())), where.first);
    }
    EXPECT_TRUE(postIn(get("list_theme_article", {{"theme_id", "31"}, {"page", 0}, {"view", "1"}})["result"], comicId).is_null())
        << "the hot list is not the newest";

    const json row = postIn(get("list_user_article", {{"page", 0}, {"user_id", 10001}})["result"], severalId);
    // Type 6 for a multi-picture post, against 4 for the single-picture comic below. The name is
    // topic 34's.
    EXPECT_EQ(row["type"], 6);
    EXPECT_EQ(row["name"], "吃货漫画");
    EXPECT_EQ(row["article"]["description"], "两张图");
    ASSERT_EQ(row["article"]["pic_list"].size(), 2u);
    EXPECT_EQ(row["article"]["pic_list"][0]["width_t"], 300);
    EXPECT_EQ(row["article"]["pic_list"][0]["height_t"], 700);
    EXPECT_EQ(row["article"]["pic_list"][0]["oversize"], 1);
    EXPECT_EQ(pictureBytes(row["article"]["pic_list"][0]["path"]), blue) << "the uploaded picture is served as it came";
    EXPECT_EQ(pictureBytes(row["article"]["pic_list"][1]["path"]), red);
    const json comicRow = get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", comicId}})["result"]["article"];
    EXPECT_EQ(comicRow["type"], 4);
    EXPECT_EQ(comicRow["article_id"], comicId);
    EXPECT_EQ(pictureBytes(comicRow["article"]["pic_list"][0]["path"]), red);
    EXPECT_EQ(postIn(get("list_user_article", {{"page", 0}, {"user_id", 10001}})["result"], textId)["article"]["file_count"], 0);

    // Three posts were published, so the count rises by 3.
    EXPECT_EQ(get("show_user_center_info", {{"user_id", "10001"}})["result"]["article_count"],
              centreBefore["result"]["article_count"].get<int>() + 3);
    // Gives -1 for a topic that is missing from the list, so a missing topic fails the comparison
    // instead of reading a null.
    auto topicCount = [](const json& reply, int topic) {
        for (const auto& t : reply["result"]["theme_list"]) {
            if (t["theme_id"] == topic) return t["article_count"].get<int>();
        }
        return -1;
    };
    EXPECT_EQ(topicCount(get("list_theme_main", {{"page", 0}}), 34), topicCount(topicsBefore, 34) + 2);
    // Only the comic in topic 31 is a check-in; the two posts in topic 34 leave user_times where
    // the comic left it.
    EXPECT_EQ(get("check_progress", {{"theme_id", 31}})["result"]["user_times"], info["user_times"]);

    // A like and a comment on the new post read back like any other's.
    post("add_article_like", {{"article_id", comicId}, {"status", 1}});
    post("add_article_comment", {{"article_id", comicId}, {"content", "自己先赞"}, {"to_user_id", 0}, {"to_comment_id", 0}});
    const json detail = get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", comicId}})["result"];
    EXPECT_EQ(detail["article"]["is_liked"], 1);
    EXPECT_EQ(detail["article"]["like_count"], 1);
    EXPECT_EQ(detail["last_comment"][0]["content"], "自己先赞");
    // The new post's only comment is on page 0, so page 1 is an empty array.
    EXPECT_EQ(get("show_article_detail", {{"page", 1}, {"asc", 0}, {"article_id", comicId}})["result"]["last_comment"], json::array());

    // Refused publications keep nothing: a picture that does not decode, nothing at all, a signed-out upload.
    const auto countBefore = get("show_user_center_info", {{"user_id", "10001"}})["result"]["article_count"];
    // The bytes start with a JPEG start-of-image marker but do not decode.
    EXPECT_EQ(publishComic(31, "坏图", "\xFF\xD8 not a picture")["error"]["message"], "图片无法读取");
    // A header claiming 20000 × 20000 pixels is refused before anything is decoded.
    std::string huge = red;
    // After the baseline frame marker FF C0 come a two-byte length and a one-byte precision. Then
    // the height sits at +5 and +6 and the width at +7 and +8, both big-endian. Both are set to 4E
    // 20, which is 20000, while the rest of the file stays valid.
    const size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge[frame + 5] = huge[frame + 7] = '\x4E';
    huge[frame + 6] = huge[frame + 8] = '\x20';
    EXPECT_EQ(publishComic(31, "太大", huge)["error"]["message"], "图片无法读取");
    // A post with neither a description nor a picture is refused. A text-only post with a
    // description was accepted above.
    EXPECT_EQ(publishPost(31, "", {})["error"]["errno"], 400);
    // With the fixture cookie empty, upload() sends no Cookie header.
    cookie.clear();
    EXPECT_EQ(publishComic(31, "未登录", red)["error"]["errno"], 401);
    cookie = signIn();
    // None of the four refused publications counted.
    EXPECT_EQ(get("show_user_center_info", {{"user_id", "10001"}})["result"]["article_count"], countBefore);

    // Deleting the comic takes it out of every list and its detail.
    EXPECT_EQ(post("drop_my_singlepic2", {{"article_id", std::to_string(comicId)}, {"user_id", "10001"}})["result"], true);
    EXPECT_TRUE(postIn(get("list_friend_article", {{"page", 0}})["result"], comicId).is_null());
    EXPECT_EQ(get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", comicId}})["error"]["errno"], 404);
}

TEST_F(SampleStateTest, WhatTheAppChangedOutlastsARestartAndABrokenStateIsSetAside) {
    start();
    cookie = signIn();
    const std::int64_t likesBefore = get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", 502}})["result"]["article"]["like_count"];
    post("add_article_like", {{"article_id", 502}, {"status", 1}});
    const std::int64_t published = publishComic(31, "留下来", jpeg(200, 200, gfx::Color::fromRGB255(10, 160, 90)))["result"];
    const std::string kept = readText(stateFile);
    stop();
    // No permission bit for the group may be set on the state file.
    EXPECT_EQ((fs::status(stateFile).permissions() & fs::perms::group_all), fs::perms::none) << "the state is the owner's";
    EXPECT_FALSE(fs::exists(stateFile.string() + ".tmp")) << "written through a temporary file, renamed into place";

    // A new service reads the state file, so the like and the published comic must come back.
    start();
    cookie = signIn();
    const json detail = get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", 502}})["result"]["article"];
    EXPECT_EQ(detail["is_liked"], 1);
    EXPECT_EQ(detail["like_count"], likesBefore + 1);
    const json row = get("list_user_article", {{"page", 0}, {"user_id", 10001}})["result"][0];
    EXPECT_EQ(row["article_id"], published);
    // The picture is served after the restart, so it was kept on the disk along with the state.
    EXPECT_FALSE(pictureBytes(row["article"]["pic_list"][0]["path"]).empty());
    stop();

    // A state file this service did not write: moved aside, the service starts empty and says so.
    std::ofstream(stateFile, std::ios::trunc) << "{\"not\": \"a state\"";
    start();
    cookie = signIn();
    EXPECT_EQ(get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", 502}})["result"]["article"]["like_count"], likesBefore);
    EXPECT_EQ(readText(stateFile.string() + ".broken"), "{\"not\": \"a state\"");
    bool said = false;
    for (const auto& line : log()) said = said || line.find("is not a state of this service") != std::string::npos;
    EXPECT_TRUE(said);
    stop();

    // Without a state file everything lives in memory and goes with the service.
    fs::remove(stateFile);
    // An empty state path: the like is made and then lost at the next start, and no state file is
    // ever created.
    start(false);
    cookie = signIn();
    post("add_article_like", {{"article_id", 502}, {"status", 1}});
    stop();
    start(false);
    cookie = signIn();
    EXPECT_EQ(get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", 502}})["result"]["article"]["is_liked"], 0);
    EXPECT_FALSE(fs::exists(stateFile));
    (void)kept;
}

TEST_F(SampleStateTest, ARegistrationMakesAnAccountThatSignsInWithItsOwnCentre) {
    start();
    // Requests go signed out until the registration's cookie is stored.
    cookie.clear();
    EXPECT_EQ(post("find_user_by_phone", {{"phone", "13900000001"}})["result"], false);
    EXPECT_EQ(post("captcha", {{"phone", "13900000001"}})["result"], true);
    EXPECT_EQ(get("check_captcha", {{"phone", "13900000001"}, {"captcha", "1234"}})["result"], true);
    // Sends an explicitly empty Cookie header so the registration is made signed out.
    auto registered = client->Post("/app/register_phone", httplib::Headers{{"Cookie", ""}},
                                   httplib::Params{{"value", json{{"phone", "13900000001"},
                                                                  {"password", "new-pass"},
                                                                  {"avatar_id", 0},
                                                                  {"nickname", "新来的"},
                                                                  {"gender", 2},
                                                                  {"os_type", "1"},
                                                                  {" j_token", ""}}
                                                                 .dump()}});
    ASSERT_TRUE(registered);
    const json reply = json::parse(registered->body);
    ASSERT_EQ(reply["status"], true) << registered->body;
    const std::int64_t uid = reply["result"]["uid"];
    // The new account gets its own uid, not the sample account's 10001.
    EXPECT_NE(uid, 10001);
    const std::string setCookie = registered->get_header_value("Set-Cookie");
    // The registration reply itself signs the new account in.
    cookie = setCookie.substr(0, setCookie.find(';'));
    EXPECT_EQ(get("check_login")["result"], 1) << "signed in by the registration";
    EXPECT_EQ(get("get_current_user_info")["result"]["nickname"], "新来的");
    const json centre = get("show_user_center_info", {{"user_id", std::to_string(uid)}})["result"];
    EXPECT_EQ(centre["nickname"], "新来的");
    EXPECT_EQ(centre["article_count"], 0);
    EXPECT_EQ(get("list_user_article", {{"page", 0}, {"user_id", uid}})["result"], json::array());
    // Published as the new account, so it must be the only post in that account's list.
    const std::int64_t own = publishComic(0, "第一张", jpeg(100, 100, gfx::Color::fromRGB255(0, 0, 0)))["result"];
    EXPECT_EQ(idsOf(get("list_user_article", {{"page", 0}, {"user_id", uid}})["result"]), std::vector<std::int64_t>{own});
    // A second registration of the same phone is refused with 1002.
    EXPECT_EQ(post("register_phone", {{"phone", "13900000001"}, {"password", "x"}, {"nickname", "又来"}})["error"]["errno"], 1002);

    // Sent while signed in as the new account. After it, only the new password signs in. signIn()
    // leaves the fixture cookie as it is.
    EXPECT_EQ(post("change_password", {{"phone", "13900000001"}, {"password", "newer-pass"}})["result"], true);
    EXPECT_TRUE(signIn("13900000001", "new-pass").empty());
    EXPECT_FALSE(signIn("13900000001", "newer-pass").empty());
    EXPECT_EQ(post("find_user_by_phone", {{"phone", "13900000001"}})["result"], true);
}

// The service has an answer for every action the app can send: each one named in the app's
// request code is either a write the service keeps or a read with a sample reply; none gets the
// unknown-action refusal. A name that says it changes something must be a write.
TEST_F(SampleStateTest, EveryActionTheAppSendsHasAnAnswer) {
    // One capturing group: an optional "admin/" prefix, then lower-case words joined by
    // underscores. It matches "admin/add_theme_admin" and "show_article_detail", but not a name
    // with a capital letter.
    const std::string name = R"re(((?:admin/)?[a-z][a-z0-9]*(?:_[a-z0-9]+)*))re";
    // Each call site's pattern, and the words a file holds wherever it has such a call: the
    // pattern runs only over those files (the sources are megabytes; the calls a few files).
    struct CallSite {
        std::regex pattern;
        // Plain substring tests. A file that contains none of them skips this pattern's regex
        // search.
        std::vector<std::string> needs;  // any of them
        // The pattern starts with the name of a function called with a text: it is tried only at
        // such names (the word before each "(" and a quote), not at every byte.
        bool atCalls = false;
    };
    // The source text has every run of white space reduced to one blank, so `\s*` here meets at
    // most one blank. That is why "action=" and "action =" are both listed. The ternary pattern
    // has two name groups, so `action = liked ? "remove_like" : "add_like"` yields both names.
    const std::vector<CallSite> callSites = {
        {std::regex("\"" + name + R"re(",\s*net::Method::)re"), {"net::Method::"}},
        {std::regex(R"re(net::Method::\w+,\s*(?:ServiceAddress::baseAddress\(\),\s*)?")re" + name + "\""), {"net::Method::"}},
        {std::regex(R"re(baseAddress\(\)\s*(?:,|\+)\s*")re" + name + "\""), {"baseAddress()"}},
        {std::regex("\"" + name + R"re(",\s*"(?:GET|POST)")re"), {"\"GET\"", "\"POST\""}},
        {std::regex(R"re(\b\w*(?:ByApi|ByApiName|ByApiNameAndParams|WithApi|WithHttpMethod|By|Call|Like|Post|Get|Ask|Fetch|Operation|Request)\(\s*")re" +
                    name + "\""),
         {"ByApi(", "ByApiName(", "ByApiNameAndParams(", "WithApi(", "WithHttpMethod(", "By(", "Call(", "Like(", "Post(", "Get(",
          "Ask(", "Fetch(", "Operation(", "Request("},
         true},
        {std::regex(R"re(action\s*=\s*\w+\s*\?\s*")re" + name + R"re("\s*:\s*")re" + name + "\""), {"action=", "action ="}},
        {std::regex("\"" + name + R"re(\?value=)re"), {"?value="}},
    };
    std::set<std::string> actions;
    // Only .cpp and .h files under src are scanned.
    for (const auto& entry : fs::recursive_directory_iterator(base::sourceTreeRoot() / "src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // Line comments go (from "//" to the line's end), then every run of white space is one
        // blank.
        const std::string source = readText(entry.path());
        std::string uncommented;
        // Cuts each line from "//" up to, but not including, its newline, so line breaks survive
        // for the blank collapsing below.
        for (size_t at = 0; at < source.size();) {
            const size_t comment = source.find("//", at);
            uncommented.append(source, at, comment == std::string::npos ? std::string::npos : comment - at);
            if (comment == std::string::npos) break;
            // With no newline after the comment, min turns npos into the end of the text, and the
            // loop stops.
            at = std::min(source.find('\n', comment), source.size());
        }
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
        std::string text;
        // Every run of blanks becomes a single space, including a run at the very start: "a \n\t
        // b" becomes "a b".
        for (size_t at = 0; at < uncommented.size(); ++at) {
            if (!blank(uncommented[at])) {
                text += uncommented[at];
            } else if (at == 0 || !blank(uncommented[at - 1])) {
                text += ' ';
            }
        }
        for (const auto& site : callSites) {
            if (std::none_of(site.needs.begin(), site.needs.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; })) {
                continue;
            }
            // Inserts every group that matched, so both names of a ternary are collected.
            auto take = [&](const std::smatch& m) {
                for (size_t group = 1; group < m.size(); ++group) {
                    if (m[group].matched) actions.insert(m[group].str());
                }
            };
            if (!site.atCalls) {
                for (auto it = std::sregex_iterator(text.begin(), text.end(), site.pattern); it != std::sregex_iterator(); ++it) take(*it);
                continue;
            }
            // Instead of a regex search over the whole text, this tries the pattern only where a
            // "(" is followed by a quote, directly or after one blank. It walks back over word
            // characters to the start of the called name and matches anchored there. For example,
            // in `askByApi("list_group"` it starts at 'a'.
            auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
            size_t searchedTo = 0;  // matches do not overlap, as a search of the whole text finds them
            for (size_t call = text.find('('); call != std::string::npos; call = text.find('(', call + 1)) {
                if (text.compare(call + 1, 1, "\"") != 0 && text.compare(call + 1, 2, " \"") != 0) continue;
                size_t from = call;
                while (from > 0 && word(text[from - 1])) --from;
                // Skips a "(" with no name in front of it, and any start that falls inside the
                // previous match.
                if (from == call || from < searchedTo) continue;
                std::smatch m;
                // match_continuous anchors the match at `from`. match_prev_avail lets `\b` look at
                // the character before `from` instead of treating `from` as the start of the text.
                const auto flags = std::regex_constants::match_continuous |
                                   (from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
                if (!std::regex_search(text.cbegin() + static_cast<long>(from), text.cend(), m, site.pattern, flags)) continue;
                take(m);
                // Later starts must lie at or after this end, so matches never overlap.
                searchedTo = static_cast<size_t>(m[0].second - text.cbegin());
            }
        }
    }
    // The scan still finds the request sets of every kind.
    for (const char* known : {"show_article_detail", "add_article_like", "post_singlepic2", "add_mult_article", "get_splash", "login",
                              "list_group", "set_user_article_emoticon", "admin/add_theme_admin", "get_huodong_rate_article"}) {
        EXPECT_TRUE(actions.count(known)) << known;
    }
    // The signed-out report of a post has only a placeholder name, and nothing sends it.
    actions.erase("xxxxxxxxx");
    // At least 90 distinct names must be found, so that a scan broken by a change in the sources
    // fails here.
    EXPECT_GE(actions.size(), 90u);

    const auto writes = sample::SampleService::writeActionNames();
    const std::set<std::string> writeSet(writes.begin(), writes.end());
    // Names with these prefixes say they change something. For example, "add_like" matches and
    // "show_article" does not. Every such name found must be a write that the service keeps.
    const std::regex changes(R"re(^(add_|remove_|del_|drop_|set_|post_|modify_|change_|report_|coordinator_|admin/|finalize_|save_|tj_|hd_rate_|upload_|register|captcha|download_).*)re");
    start();
    cookie = signIn();
    for (const auto& action : actions) {
        SCOPED_TRACE(action);
        if (std::regex_match(action, changes)) {
            EXPECT_TRUE(writeSet.count(action)) << "a write answered from a file would pretend";
        }
        // Writes and logout are not sent. Each remaining name is sent as a GET with an empty
        // argument, and passes unless it gets the unknown-action refusal.
        if (writeSet.count(action) || action == "logout") continue;
        const json reply = get(action, json::object());
        EXPECT_FALSE(reply.is_object() && reply.value("error", json()).is_object() && reply["error"].value("errno", 0) == 404 &&
                     reply["error"].value("message", "") == "未知的请求")
            << "no answer";
    }
    // The service must not have logged a missing answer for any of the probes.
    for (const auto& line : log()) EXPECT_EQ(line.find("no answer for"), std::string::npos) << line;
}

TEST_F(SampleStateTest, TheReadmeSaysWhatEveryWriteKeeps) {
    const std::string readme = readText(base::sourceTreeRoot() / "tools" / "sample-service" / "README.md");
    for (const auto& action : sample::SampleService::writeActionNames()) {
        // Each write must start a table cell of the README, written as "| `name`".
        EXPECT_NE(readme.find("| `" + action + "`"), std::string::npos) << action;
    }
}

// The sticker package a topic's check-in unlocks (小熊, topic 31) shows the viewer's check-in of
// that topic as the topic's page reads it: joined with the days so far for the sample account,
// one more after a day's check-in, not joined for another account or nobody signed in.
TEST_F(SampleStateTest, AStickerPackageShowsTheCheckInOfItsTopicAsTheTopicPageDoes) {
    start();
    // These helpers take the cookie explicitly, so one service can be read as the sample account,
    // the new account, or signed out.
    auto package = [&](const std::string& as) { return get("show_expression_cat", {{"exp_cat_id", 12}}, as)["result"]; };
    auto progress = [&](const std::string& as) { return get("check_progress", {{"theme_id", 31}}, as)["result"]; };
    auto shown = [&](const std::string& as) {
        const json p = package(as);
        // The three values of the package: act, user_data and data, in that order.
        return std::vector<std::int64_t>{p["act"], p["user_data"], p["data"]};
    };
    // The sample account's cookie. The fixture cookie stays empty until an upload needs it.
    const std::string sample = signIn();
    auto registered = client->Post("/app/register_phone", httplib::Headers{{"Cookie", ""}},
                                   httplib::Params{{"value", json{{"phone", "13900000003"}, {"password", "pw"}, {"avatar_id", 0},
                                                                  {"nickname", "打卡新手"}, {"gender", 1}}
                                                                 .dump()}});
    ASSERT_TRUE(registered);
    const std::string other = registered->get_header_value("Set-Cookie").substr(0, registered->get_header_value("Set-Cookie").find(';'));

    EXPECT_EQ(package(sample)["theme_id"], 31);
    EXPECT_EQ(progress(sample)["join"], 1);
    // act 2 means joined, with 3 days of 7 done, the same as check_progress reports for the topic.
    EXPECT_EQ(shown(sample), (std::vector<std::int64_t>{2, 3, 7})) << "joined, 3 of 7 days, as the topic page says";
    EXPECT_EQ(progress(other)["join"], 0);
    // The new account has not joined: act 1 and 0 days, the same as signed out.
    EXPECT_EQ(shown(other), (std::vector<std::int64_t>{1, 0, 7})) << "not joined";
    EXPECT_EQ(shown(""), (std::vector<std::int64_t>{1, 0, 7})) << "signed out";

    // The day's check-ins: a comic published in the topic.
    const std::string red = jpeg(320, 320, gfx::Color::fromRGB255(220, 40, 40));
    // upload() uses the fixture cookie, so it is switched to the account that publishes.
    cookie = sample;
    ASSERT_EQ(publishComic(31, "今天也打卡", red)["status"], true);
    cookie = other;
    ASSERT_EQ(publishComic(31, "第一次打卡", red)["status"], true);
    // One more check-in for the day: 3 becomes 4.
    EXPECT_EQ(progress(sample)["user_times"], 4);
    EXPECT_EQ(shown(sample), (std::vector<std::int64_t>{2, 4, 7}));
    EXPECT_EQ(progress(other)["user_times"], 1);
    // The new account's first check-in also makes it joined: act 2 with 1 day.
    EXPECT_EQ(shown(other), (std::vector<std::int64_t>{2, 1, 7}));
    // A package no check-in unlocks is left as it is.
    EXPECT_EQ(get("show_expression_cat", {{"exp_cat_id", 13}}, sample)["result"]["act"], 0);
}

}  // namespace sample_state_test
