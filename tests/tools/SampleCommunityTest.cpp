#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "sample-service/SampleService.h"
#include "support/TestEnv.h"

// The sample service's content behaves like one community: the replies agree with each other
// about every user, topic and post, topics are found by name and answered by id, and counts
// move with what the app changes.
namespace sample_community_test {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path sampleRoot() { return base::Settings::shared().resourcesRoot() / "sample"; }

std::string textOf(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return value.dump();
}

// Every reply of the sample folder (not the service's settings, pages or packages), by file name.
std::map<std::string, json> sampleReplies() {
    std::map<std::string, json> replies;
    for (const auto& entry : fs::recursive_directory_iterator(sampleRoot())) {
        const std::string relative = fs::relative(entry.path(), sampleRoot()).string();
        if (!entry.is_regular_file() || entry.path().extension() != ".json" || relative == "sample-service.json" ||
            relative.rfind("packages/", 0) == 0 || relative.rfind("pages/", 0) == 0) {
            continue;
        }
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        replies[relative] = json::parse(text.str(), nullptr, false);
    }
    return replies;
}

template <class F>
void eachObject(const json& node, const F& visit) {
    if (node.is_object()) visit(node);
    if (node.is_structured()) {
        for (const auto& child : node) eachObject(child, visit);
    }
}

// The user an object names: its first id field.
std::string userOf(const json& object) {
    for (const char* key : {"user_id", "author_user_id", "author_id", "uid"}) {
        if (object.contains(key) && !object[key].is_null()) return textOf(object[key]);
    }
    return {};
}

std::string postOf(const json& object) {
    if (object.contains("article_id")) return textOf(object["article_id"]);
    for (const char* field : {"like_count", "comment_count", "comment_list", "is_liked", "has_liked", "liked"}) {
        if (object.contains("id") && object.contains(field)) return textOf(object["id"]);
    }
    return {};
}

bool flagOn(const json& value) { return value.is_boolean() ? value.get<bool>() : textOf(value) != "0" && !textOf(value).empty(); }

// Each thing keyed by id shows one value of a field wherever the samples show it; `what` tells
// where each value was seen when they differ.
struct Agreement {
    std::map<std::string, std::map<std::string, std::set<std::string>>> seen;  // key -> value -> files
    void add(const std::string& key, const std::string& value, const std::string& file) { seen[key][value].insert(file); }
    void expectOneValueEach(const char* what) const {
        for (const auto& [key, values] : seen) {
            if (values.size() <= 1) continue;
            std::string where;
            for (const auto& [value, files] : values) where += "\n  " + value + " in " + *files.begin() + (files.size() > 1 ? " and others" : "");
            ADD_FAILURE() << what << " " << key << " is shown differently:" << where;
        }
    }
};

TEST(SampleData, UsersTopicsAndPostsAreTheSameInEveryReply) {
    const auto replies = sampleReplies();
    ASSERT_GT(replies.size(), 150u);
    Agreement userNames, nameUsers, topicNames, topicTitles, topicCounts, follows, blackListed;
    std::map<std::string, Agreement> postCounts;
    for (const auto& [file, reply] : replies) {
        ASSERT_FALSE(reply.is_discarded()) << file;
        eachObject(reply, [&, &file = file](const json& o) {
            for (auto [idKey, nameKey] : {std::pair{"user_id", "nickname"}, {"uid", "nickname"}, {"author_user_id", "author"}, {"author_id", "author"}}) {
                if (o.contains(idKey) && o.contains(nameKey) && o[nameKey].is_string()) {
                    userNames.add(textOf(o[idKey]), o[nameKey].get<std::string>(), file);
                    nameUsers.add(o[nameKey].get<std::string>(), textOf(o[idKey]), file);
                }
            }
            if (o.contains("theme_id") && !o.contains("exp_cat_id")) {
                for (const char* key : {"theme_name", "name"}) {
                    if (o.contains(key) && o[key].is_string()) {
                        topicNames.add(textOf(o["theme_id"]), o[key].get<std::string>(), file);
                        topicTitles.add(o[key].get<std::string>(), textOf(o["theme_id"]), file);
                    }
                }
                if (!o.contains("article_id") && !o.contains("user_id") && o.contains("article_count")) {
                    topicCounts.add(textOf(o["theme_id"]), textOf(o["article_count"]), file);
                }
            }
            if (const std::string user = userOf(o); !user.empty()) {
                for (const char* key : {"is_friend", "is_m_friend", "myfriend", "is_follow", "isFollow"}) {
                    if (o.contains(key) && !o[key].is_null()) follows.add(user, flagOn(o[key]) ? "followed" : "not followed", file);
                }
                for (const char* key : {"is_in_blacklist", "is_in_black"}) {
                    if (o.contains(key) && !o[key].is_null()) blackListed.add(user, flagOn(o[key]) ? "on the black list" : "not on it", file);
                }
            }
            if (const std::string post = postOf(o); !post.empty()) {
                for (const char* key : {"like_count", "comment_count", "unlike_count", "share_count"}) {
                    if (o.contains(key)) postCounts[key].add(post, textOf(o[key]), file);
                }
            }
        });
    }
    userNames.expectOneValueEach("user");
    nameUsers.expectOneValueEach("the name");
    topicNames.expectOneValueEach("topic");
    topicTitles.expectOneValueEach("the topic name");
    topicCounts.expectOneValueEach("the post count of topic");
    follows.expectOneValueEach("the sample account's follow of user");
    blackListed.expectOneValueEach("the black-listing of user");
    for (const auto& [key, agreement] : postCounts) agreement.expectOneValueEach((key + " of post").c_str());

    // A topic's page counts its posts as the topic lists do.
    for (const auto& [file, reply] : replies) {
        if (file.rfind("show_theme", 0) != 0) continue;
        const json& header = reply["result"];
        ASSERT_TRUE(header.contains("theme_id")) << file << ": a topic's header says which topic it is";
        const auto counted = topicCounts.seen.find(textOf(header["theme_id"]));
        ASSERT_NE(counted, topicCounts.seen.end()) << file;
        EXPECT_EQ(textOf(header["cnt"]), counted->second.begin()->first) << file;
    }
}

TEST(SampleData, ThePostsDetailCountsTheCommentsItShows) {
    const auto replies = sampleReplies();
    // Post 502's detail pages, and the row of the recommended feed.
    std::set<std::string> comments;
    for (const char* page : {"show_article_detail.article_id502.json", "show_article_detail.article_id502.page1.json",
                             "show_article_detail.article_id502.page2.json"}) {
        const json& result = replies.at(page)["result"];
        for (const char* key : {"comment", "hot_comment", "last_comment"}) {
            if (!result.contains(key)) continue;
            const json list = result[key].is_array() ? result[key] : json::array({result[key]});
            for (const auto& c : list) comments.insert(textOf(c["comment_id"]));
        }
    }
    const json& detail = replies.at("show_article_detail.article_id502.json")["result"];
    EXPECT_EQ(detail["comment_count"], comments.size());
    EXPECT_EQ(detail["article"]["comment_count"], comments.size());
    for (const auto& row : replies.at("list_recommend_article.json")["result"]) {
        if (row["article_id"] == 502) {
            EXPECT_EQ(row["comment_count"], comments.size());
        }
    }
}

// The black list holds nobody the first screens feature, and not the signed-in user's own name.
TEST(SampleData, TheBlackListHoldsNoFeaturedAuthorAndNotTheOwnName) {
    const auto replies = sampleReplies();
    std::set<std::string> featured;
    for (const auto& [file, reply] : replies) {
        if (file.rfind("list_recommend_article", 0) != 0 && file.rfind("list_featured", 0) != 0 && file.rfind("list_recommend_banner", 0) != 0) continue;
        eachObject(reply, [&](const json& o) {
            if (o.contains("article_id") && !userOf(o).empty()) featured.insert(userOf(o));
        });
    }
    ASSERT_FALSE(featured.empty());
    EXPECT_TRUE(featured.count("10002")) << "画画的猫 is featured";
    std::ifstream settings(sampleRoot() / "sample-service.json");
    const json account = json::parse(settings)["account"];
    const json blackList = replies.at("list_user_blacklist.json")["result"];
    ASSERT_FALSE(blackList.empty());
    for (const auto& user : blackList) {
        EXPECT_FALSE(featured.count(textOf(user["user_id"]))) << user["nickname"];
        EXPECT_NE(user["nickname"], account["nickname"]);
        EXPECT_NE(textOf(user["user_id"]), textOf(account["uid"]));
    }
}

// A post row keeps a picture's room for a single comic (type 4), so a post without pictures is
// a post of type 6; and it shows a post's text as written, so no post text holds an emoji code
// of the comment markup ("[1,e001]").
TEST(SampleData, APostWithoutPicturesIsNoSingleComicAndNoPostTextHoldsAnEmojiCode) {
    const auto replies = sampleReplies();
    size_t posts = 0;
    for (const auto& [file, reply] : replies) {
        eachObject(reply, [&, &file = file](const json& o) {
            // A post row, or a post's own record; not a banner or a message naming a post.
            const bool row = o.contains("article") && o["article"].is_object();
            if (!o.contains("article_id") || !o.contains("type") || (!row && !o.contains("pic_list"))) return;
            const json& article = row ? o["article"] : o;
            const json pictures = article.value("pic_list", json::array());
            ++posts;
            if (textOf(o["type"]) == "4") {
                EXPECT_FALSE(pictures.empty()) << file << ": post " << textOf(o["article_id"]);
            }
            const std::string text = article.value("description", json("")).is_string() ? article.value("description", std::string()) : "";
            for (const char* code : {"[1,", "[2,"}) EXPECT_EQ(text.find(code), std::string::npos) << file << ": post " << textOf(o["article_id"]);
        });
    }
    EXPECT_GT(posts, 40u);
}

struct SampleCommunity : ::testing::Test {
    std::unique_ptr<sample::SampleService> service;
    std::unique_ptr<httplib::Client> client;
    std::string cookie;

    void SetUp() override {
        service = std::make_unique<sample::SampleService>(
            sample::ServiceOptions{sampleRoot(), {}, "127.0.0.1", 0, [](const std::string&) {}, {}, test::tempDir() / "state"});
        ASSERT_TRUE(service->start().ok());
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    }
    std::string signIn(const std::string& phone, const std::string& password) {
        auto result = client->Post("/app/login", httplib::Params{{"value", json{{"username", phone}, {"password", password}}.dump()}});
        return result ? result->get_header_value("Set-Cookie").substr(0, result->get_header_value("Set-Cookie").find(';')) : std::string();
    }
    std::string registerAccount() {
        auto result = client->Post("/app/register_phone", httplib::Params{{"value", json{{"phone", "13900000002"}, {"password", "pw-2"},
                                                                                           {"nickname", "路过看看"}, {"gender", 1}}
                                                                                          .dump()}});
        return result ? result->get_header_value("Set-Cookie").substr(0, result->get_header_value("Set-Cookie").find(';')) : std::string();
    }
    json get(const std::string& action, const json& value) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        auto result = client->Get("/app/" + action, httplib::Params{{"value", value.dump()}}, headers);
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    json post(const std::string& action, const json& value) {
        auto result = client->Post("/app/" + action, httplib::Headers{{"Cookie", cookie}}, httplib::Params{{"value", value.dump()}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    std::vector<std::string> names(const json& list) {
        std::vector<std::string> out;
        for (const auto& topic : list) out.push_back(topic["name"]);
        return out;
    }
};

// A search answers the topics whose name holds the typed text, and each topic's page is its own.
TEST_F(SampleCommunity, TopicsAreFoundByNameAndAnsweredByTheirId) {
    struct Search {
        std::string typed;
        std::vector<std::string> found;
    };
    const Search searches[] = {
        {"上班", {"上班那些事"}},
        {"猫咪", {"猫咪日常"}},
        {"漫画", {"吃货漫画", "四格漫画"}},
        {" 每日 ", {"每日一画"}},
        {"没有这样的话题", {}},
        {"", {}},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.typed);
        const json reply = get("search_theme", {{"page", 0}, {"name", search.typed}});
        ASSERT_EQ(reply["status"], true);
        EXPECT_EQ(names(reply["result"]), search.found);
        EXPECT_EQ(get("search_theme", {{"page", 1}, {"name", search.typed}})["result"], json::array()) << "one page holds them";
    }

    // Each topic the search finds opens on its own header and its own posts, asked for by id as
    // a number (the share form) or as text (the topic page).
    const json all = get("search_theme", {{"page", 0}, {"name", "漫"}})["result"];
    std::vector<json> topics(all.begin(), all.end());
    const json more = get("search_theme", {{"page", 0}, {"name", "日"}})["result"];
    topics.insert(topics.end(), more.begin(), more.end());
    ASSERT_GE(topics.size(), 4u);
    for (const auto& topic : topics) {
        SCOPED_TRACE(topic.dump());
        const std::int64_t id = topic["theme_id"];
        for (const json& asked : {json(id), json(std::to_string(id))}) {
            const json header = get("show_theme", {{"theme_id", asked}});
            ASSERT_EQ(header["status"], true) << header.dump();
            EXPECT_EQ(header["result"]["name"], topic["name"]);
            EXPECT_EQ(header["result"]["cnt"], topic["article_count"]);
        }
        for (const char* view : {"0", "1"}) {
            const json rows = get("list_theme_article", {{"theme_id", std::to_string(id)}, {"page", 0}, {"view", view}})["result"];
            for (const auto& row : rows) {
                EXPECT_EQ(row["theme_id"], id) << row["article_id"];
            }
        }
    }
    EXPECT_EQ(get("show_theme", {{"theme_id", "424242"}})["error"]["message"], "话题不存在");
}

// A follow counts once on both sides and an unfollow takes exactly that back, whoever follows:
// what a follow button shows (the viewer's follow of the user, in every reply) is what the
// counts count.
TEST_F(SampleCommunity, FollowCountsAddUpOnBothSidesWithWhatEveryReplyShows) {
    const std::string sampleAccount = signIn("13800000000", "kiru2016");
    const std::string registered = registerAccount();
    ASSERT_FALSE(sampleAccount.empty());
    ASSERT_FALSE(registered.empty());
    const json readsShowingUsers[] = {
        json{{"action", "list_friend_article"}, {"value", {{"page", 0}}}},
        json{{"action", "list_friend_article"}, {"value", {{"page", 1}}}},
        json{{"action", "list_recommend_article"}, {"value", {{"page", 0}}}},
        json{{"action", "list_recommend_article"}, {"value", {{"page", 1}}}},
        json{{"action", "list_theme_article"}, {"value", {{"page", 0}, {"view", "1"}}}},
        json{{"action", "list_hd_article"}, {"value", {{"page", 1}}}},
        json{{"action", "list_my_article"}, {"value", json::object()}},
        json{{"action", "show_theme"}, {"value", {{"theme_id", "33"}}}},
    };
    // The follow flags every one of those replies gives the user.
    auto flagsShown = [&](const std::string& user) {
        std::set<std::string> shown;
        for (const auto& read : readsShowingUsers) {
            eachObject(get(read["action"], read["value"]), [&](const json& o) {
                if (userOf(o) != user) return;
                for (const char* key : {"is_friend", "is_m_friend"}) {
                    if (o.contains(key)) shown.insert(std::string(read["action"]) + (flagOn(o[key]) ? " followed" : " not followed"));
                }
            });
        }
        return shown;
    };
    struct Follower {
        const char* who;
        std::string cookie;
        std::string uid;
    };
    const Follower followers[] = {{"the sample account", sampleAccount, "10001"}, {"a registered account", registered, "20001"}};
    for (const Follower& follower : followers) {
        for (const std::string user : {"10003", "10005", "10007"}) {
            SCOPED_TRACE(std::string(follower.who) + " and user " + user);
            cookie = follower.cookie;
            auto centre = [&](const std::string& of) { return get("show_user_center_info", {{"user_id", of}})["result"]; };
            const json before = centre(user);
            const bool followed = before["is_friend"] == 1;
            const std::int64_t fans = before["friend_me_count"];
            const std::int64_t following = centre(follower.uid)["my_friend_count"];
            std::set<std::string> expected;
            for (const auto& shown : flagsShown(user)) expected.insert(shown.substr(0, shown.find(' ')) + (followed ? " followed" : " not followed"));
            EXPECT_EQ(flagsShown(user), expected) << "every reply shows the follow as the user's centre does";

            const int step = followed ? -1 : 1;
            ASSERT_EQ(post("add_friend", {{"user_id", user}, {"add", followed ? "0" : "1"}})["status"], true);
            EXPECT_EQ(centre(user)["is_friend"], followed ? 0 : 1);
            EXPECT_EQ(centre(user)["friend_me_count"], fans + step);
            EXPECT_EQ(centre(follower.uid)["my_friend_count"], following + step);

            ASSERT_EQ(post("add_friend", {{"user_id", user}, {"add", followed ? "1" : "0"}})["status"], true);
            EXPECT_EQ(centre(user)["is_friend"], before["is_friend"]);
            EXPECT_EQ(centre(user)["friend_me_count"], fans) << "back where it was";
            EXPECT_EQ(centre(follower.uid)["my_friend_count"], following);
        }
    }
}

// A user's centre lists her own posts, as many as it counts, whether the samples have a list of
// hers or not (the plain one is somebody else's).
TEST_F(SampleCommunity, AUsersCentreListsHerOwnPostsAsManyAsItCounts) {
    cookie = signIn("13800000000", "kiru2016");
    for (const std::string user : {"10002", "10004", "10006", "10009"}) {
        SCOPED_TRACE(user);
        const json centre = get("show_user_center_info", {{"user_id", user}});
        EXPECT_EQ(textOf(centre["uid"]), user);
        std::size_t listed = 0;
        // Pages until an empty one, as the centre asks for them.
        for (int page = 0; page < 10; ++page) {
            const json rows = get("list_user_article", {{"page", page}, {"user_id", std::stoll(user)}})["result"];
            if (rows.empty()) break;
            for (const auto& row : rows) EXPECT_EQ(textOf(row["user_id"]), user) << row["article_id"];
            listed += rows.size();
        }
        EXPECT_EQ(centre["result"]["article_count"], listed);
        EXPECT_NE(centre["result"]["friend_me_count"], get("show_user_center_info", {{"user_id", "10001"}})["result"]["friend_me_count"])
            << "not the sample account's own numbers";
    }
}

// The count a list shows for a post is the one its detail shows, for a post the samples have a
// detail of and for one whose detail is made from another's.
TEST_F(SampleCommunity, APostsCommentCountIsTheSameInTheListAndTheDetail) {
    cookie = signIn("13800000000", "kiru2016");
    const json feed = get("list_recommend_article", {{"page", 0}})["result"];
    for (const std::int64_t id : {501, 502, 503, 504}) {
        SCOPED_TRACE(id);
        json row;
        for (const auto& r : feed) {
            if (r["article_id"] == id) row = r;
        }
        ASSERT_TRUE(row.is_object());
        const json detail = get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", id}})["result"];
        EXPECT_EQ(detail["article"]["comment_count"], row["comment_count"]);
        EXPECT_EQ(detail["comment_count"], row["comment_count"]);
    }
}

// Every user's followees and fans, whoever she is: nobody in her own lists, each follow on both
// sides with the other way's flag right, as many as her centre counts, and the follow flags of
// every reply what the lists say (画画的猫 got the sample account's lists: herself among her
// followees, 7 of them where her centre counted 88, and her fans without 漫画小新, who follows
// her). The same after follows made here, by the sample account and a registered one.
TEST_F(SampleCommunity, EveryUsersFollowListsAgreeWithEachOtherAndWithHerCentre) {
    const std::string sampleAccount = signIn("13800000000", "kiru2016");
    const std::string registered = registerAccount();
    ASSERT_FALSE(registered.empty());
    cookie = sampleAccount;
    struct Lists {
        std::map<std::string, bool> followees;  // user -> follows back (friend_m)
        std::map<std::string, bool> fans;       // user -> followed back (m_friend)
        std::vector<std::string> followeeOrder, fanOrder;
    };
    auto listsOf = [&](const std::string& user) {
        Lists lists;
        const json followees = get("list_m_friends", {{"user_id", user}});
        const json fans = get("list_friends_m", {{"user_id", user}});
        for (const auto& row : followees["result"]) {
            lists.followees[textOf(row["user_id"])] = flagOn(row["friend_m"]);
            lists.followeeOrder.push_back(textOf(row["user_id"]));
            EXPECT_TRUE(flagOn(row["m_friend"])) << user << " follows " << row["user_id"];
        }
        for (const auto& row : fans["result"]) {
            lists.fans[textOf(row["user_id"])] = flagOn(row["m_friend"]);
            lists.fanOrder.push_back(textOf(row["user_id"]));
            EXPECT_TRUE(flagOn(row["friend_m"])) << row["user_id"] << " follows " << user;
        }
        return lists;
    };
    // Every user the lists reach from these, checked both ways.
    auto checkAll = [&](const char* stage) -> std::map<std::string, Lists> {
        SCOPED_TRACE(stage);
        std::map<std::string, Lists> all;
        std::vector<std::string> pending = {"10001", "10002", "10004", "10009", "20001"};
        while (!pending.empty()) {
            const std::string user = pending.back();
            pending.pop_back();
            if (all.count(user)) continue;
            all[user] = listsOf(user);
            for (const auto& [other, _] : all[user].followees) pending.push_back(other);
            for (const auto& [other, _] : all[user].fans) pending.push_back(other);
        }
        for (const auto& [user, lists] : all) {
            SCOPED_TRACE("user " + user);
            EXPECT_EQ(lists.followees.size(), lists.followeeOrder.size()) << "nobody twice";
            EXPECT_EQ(lists.fans.size(), lists.fanOrder.size()) << "nobody twice";
            EXPECT_FALSE(lists.followees.count(user)) << "not among her own followees";
            EXPECT_FALSE(lists.fans.count(user)) << "not among her own fans";
            const json centre = get("show_user_center_info", {{"user_id", user}})["result"];
            EXPECT_EQ(centre["my_friend_count"], lists.followees.size());
            EXPECT_EQ(centre["friend_me_count"], lists.fans.size());
            for (const auto& [other, back] : lists.followees) {
                EXPECT_TRUE(all[other].fans.count(user)) << user << " follows " << other << ", who has not her among her fans";
                EXPECT_EQ(back, all[other].followees.count(user) == 1) << "friend_m of " << other;
            }
            for (const auto& [other, back] : lists.fans) {
                EXPECT_TRUE(all[other].followees.count(user)) << other << " is a fan of " << user << " without following her";
                EXPECT_EQ(back, lists.followees.count(other) == 1) << "m_friend of " << other;
            }
            if (user != "10001") {
                EXPECT_EQ(centre["is_friend"], all["10001"].followees.count(user) == 1 ? 1 : 0) << "the sample account's follow";
            }
        }
        return all;
    };

    const auto before = checkAll("as the samples are");
    EXPECT_TRUE(before.at("10002").fans.count("10001")) << "漫画小新 follows 画画的猫";
    EXPECT_EQ(before.at("10001").followees.size(), 7u);
    // The samples' own lists are served as they are written, and every follow flag of a reply
    // (the sample account's, either way) is what the lists say.
    for (const auto& [file, reply] : sampleReplies()) {
        const bool followees = file.rfind("list_m_friends", 0) == 0, fans = file.rfind("list_friends_m", 0) == 0;
        if (followees || fans) {
            SCOPED_TRACE(file);
            const size_t at = file.find(".user_id");
            const std::string owner = at == std::string::npos ? "10001" : file.substr(at + 8, file.size() - at - 8 - 5);
            std::vector<std::string> written;
            for (const auto& row : reply["result"]) {
                written.push_back(textOf(row["user_id"]));
                const bool back = flagOn(row[followees ? "friend_m" : "m_friend"]);
                EXPECT_EQ(back, followees ? before.at(textOf(row["user_id"])).followees.count(owner) == 1 : before.at(owner).followees.count(textOf(row["user_id"])) == 1)
                    << row["user_id"];
            }
            EXPECT_EQ(written, followees ? before.at(owner).followeeOrder : before.at(owner).fanOrder);
        }
        eachObject(reply, [&, &file = file](const json& o) {
            const std::string user = userOf(o);
            if (user.empty() || user == "10001" || !before.count(user)) return;
            for (const char* key : {"is_friend", "is_m_friend", "myfriend"}) {
                if (o.contains(key)) {
                    EXPECT_EQ(flagOn(o[key]), before.at("10001").followees.count(user) == 1) << file << ": " << key << " of " << user;
                }
            }
            for (const char* key : {"is_friend_m", "friendme"}) {
                if (o.contains(key)) {
                    EXPECT_EQ(flagOn(o[key]), before.at(user).followees.count("10001") == 1) << file << ": " << key << " of " << user;
                }
            }
        });
    }

    // Follows made here: the sample account follows 小熊猫不吃竹子 and leaves 小鹿; a registered
    // account follows 画画的猫.
    ASSERT_EQ(post("add_friend", {{"user_id", "10057"}, {"add", "1"}})["status"], true);
    ASSERT_EQ(post("add_friend", {{"user_id", "10004"}, {"add", "0"}})["status"], true);
    cookie = registered;
    ASSERT_EQ(post("add_friend", {{"user_id", "10002"}, {"add", "1"}})["status"], true);
    cookie = sampleAccount;
    const auto after = checkAll("after follows made here");
    EXPECT_TRUE(after.at("10057").fans.count("10001"));
    EXPECT_TRUE(after.at("10001").fans.at("10057")) << "followed back now";
    EXPECT_FALSE(after.at("10004").fans.count("10001"));
    EXPECT_TRUE(after.at("10002").fans.count("20001"));
    EXPECT_EQ(after.at("20001").followeeOrder, std::vector<std::string>{"10002"});
    EXPECT_EQ(after.at("10002").fans.size(), before.at("10002").fans.size() + 1);
}

// Every topic the topic lists show opens on a page with an intro.
TEST_F(SampleCommunity, EveryTopicOfTheTopicListsHasAnIntro) {
    std::set<std::int64_t> topics;
    for (int page = 0; page < 5; ++page) {
        const json result = get("list_theme_main", {{"page", page}})["result"];
        for (const char* list : {"top_theme_list", "admin_theme_list", "theme_list"}) {
            for (const auto& topic : result.value(list, json::array())) topics.insert(topic["theme_id"].get<std::int64_t>());
        }
    }
    ASSERT_GE(topics.size(), 10u);
    for (const std::int64_t topic : topics) {
        const json header = get("show_theme", {{"theme_id", std::to_string(topic)}})["result"];
        EXPECT_NE(header.value("description", std::string()), "") << topic;
    }
    EXPECT_EQ(get("show_theme", {{"theme_id", "32"}})["result"]["admin_list"].size(), 2u) << "猫咪日常 has its own header";
}

}  // namespace sample_community_test

namespace sample_community_test {

// A user's rank is one everywhere: 2 senior administrator, 3 administrator, else none. A topic's
// administrators are the same in its header and its administrators list, which is the topic's
// own; each shows the badge of her rank, 5 (topic administrator) for one of no rank; and a
// post shows its author's rank, or 5 in a topic she administers, else no badge.
TEST_F(SampleCommunity, TopicAdministratorsAndTheBadgesOfTheirPostsAgree) {
    const auto replies = sampleReplies();
    const auto rankOf = [](std::int64_t privilege) { return privilege == 2 || privilege == 3 ? std::to_string(privilege) : "none"; };
    Agreement ranks;
    // The users' own records.
    for (const auto& [file, reply] : replies) {
        const json& result = reply.value("result", json());
        if (file.rfind("show_user_center_info", 0) == 0 && reply.contains("uid") && result.contains("privilege")) {
            ranks.add(textOf(reply["uid"]), rankOf(result["privilege"].get<std::int64_t>()), file);
        }
        if ((file == "login.json" || file == "get_current_user_info.json") && result.contains("uid")) {
            ranks.add(textOf(result["uid"]), rankOf(result["privilege"].get<std::int64_t>()), file);
        }
    }
    // Every topic the lists and the posts name, with its administrators as the app reads them.
    std::set<std::int64_t> topics;
    for (int page = 0; page < 5; ++page) {
        const json result = get("list_theme_main", {{"page", page}})["result"];
        for (const char* list : {"top_theme_list", "admin_theme_list", "theme_list"}) {
            for (const auto& topic : result.value(list, json::array())) topics.insert(topic["theme_id"].get<std::int64_t>());
        }
    }
    std::vector<std::pair<std::string, const json*>> posts;
    for (const auto& [file, reply] : replies) {
        eachObject(reply, [&, &file = file](const json& o) {
            if (o.contains("user_privilege") && o.contains("theme_id") && o.contains("user_id")) {
                posts.emplace_back(file, &o);
                topics.insert(std::stoll(textOf(o["theme_id"])));
            }
        });
    }
    std::map<std::int64_t, std::set<std::string>> administrators;
    for (const std::int64_t topic : topics) {
        const json header = get("show_theme", {{"theme_id", std::to_string(topic)}})["result"];
        const json list = get("list_theme_admin", {{"theme_id", topic}})["result"];
        EXPECT_EQ(list.value("theme_id", json()), topic) << "the administrators list of topic " << topic << " is its own";
        std::vector<std::string> inHeader, inList;
        for (const auto& admin : header.value("admin_list", json::array())) inHeader.push_back(textOf(admin["user_id"]));
        for (const auto& admin : list.value("admin_list", json::array())) {
            inList.push_back(textOf(admin["user_id"]));
            const std::int64_t privilege = admin["privilege"].get<std::int64_t>();
            const std::string where = "list_theme_admin of topic " + std::to_string(topic);
            ranks.add(inList.back(), rankOf(privilege), where);
            if (rankOf(privilege) == "none") {
                EXPECT_EQ(privilege, 5) << admin["nickname"] << " in " << where;
            }
        }
        EXPECT_EQ(inHeader, inList) << "the administrators of topic " << topic;
        administrators[topic].insert(inList.begin(), inList.end());
    }
    EXPECT_TRUE(administrators[33].count("10004")) << "小鹿 administers 上班那些事";
    for (const auto& [file, post] : posts) {
        const std::int64_t privilege = (*post)["user_privilege"].get<std::int64_t>();
        const std::string author = textOf((*post)["user_id"]);
        ranks.add(author, rankOf(privilege), file);
        if (rankOf(privilege) != "none") continue;
        const bool administers = administrators[std::stoll(textOf((*post)["theme_id"]))].count(author) > 0;
        EXPECT_EQ(privilege, administers ? 5 : 0) << "post " << textOf((*post).value("article_id", json())) << " by " << author
                                                   << " in topic " << textOf((*post)["theme_id"]) << " (" << file << ")";
    }
    ranks.expectOneValueEach("the rank of user");
}

// Every sticker package the samples name has its own detail, which names it as the lists do
// (its id and its name); one they do not name has none.
TEST_F(SampleCommunity, EveryStickerPackageHasItsOwnDetail) {
    Agreement names;
    std::set<std::int64_t> packages;
    for (const auto& [file, reply] : sampleReplies()) {
        eachObject(reply, [&, &file = file](const json& o) {
            const bool zipList = file == "get_exp_list.json" && o.contains("package_path");
            const char* key = zipList ? "id" : o.contains("exp_cat_id") ? "exp_cat_id" : o.contains("packageId") ? "packageId" : nullptr;
            if (!key || !o[key].is_number_integer()) return;
            packages.insert(o[key].get<std::int64_t>());
            // A topic that names its package: its name is the topic's.
            if (key != std::string("packageId") && !o.contains("theme_id") && o.contains("name") && o["name"].is_string()) {
                names.add(textOf(o[key]), o["name"], file);
            }
        });
    }
    for (const auto& entry : fs::directory_iterator(sampleRoot() / "packages")) {
        std::ifstream in(entry.path() / "info.json");
        const json info = json::parse(in, nullptr, false);
        ASSERT_TRUE(info.is_object()) << entry.path();
        packages.insert(info["order_index"].get<std::int64_t>());
        names.add(textOf(info["order_index"]), info["name"], "packages/" + entry.path().filename().string());
    }
    EXPECT_TRUE(packages.count(31)) << "the first-generation list's banner package";
    for (const std::int64_t id : packages) {
        const json detail = get("show_expression_cat", {{"exp_cat_id", id}});
        EXPECT_EQ(detail.value("status", false), true) << id;
        const json result = detail.value("result", json::object());
        EXPECT_EQ(result.value("exp_cat_id", json()), id) << "the detail of package " << id;
        if (result.contains("name")) names.add(std::to_string(id), result["name"], "show_expression_cat of package " + std::to_string(id));
        EXPECT_FALSE(result.value("list", json::array()).empty()) << id;
    }
    names.expectOneValueEach("package");
    EXPECT_EQ(get("show_expression_cat", {{"exp_cat_id", 4242}})["error"], (json{{"errno", 404}, {"message", "表情包不存在"}}));
}

// The rows of a page: each list of "result" (or "result" itself), each row by its list and id.
std::vector<std::string> sampleRowsOf(const json& reply) {
    std::vector<std::string> rows;
    const json result = reply.is_object() ? reply.value("result", json()) : json();
    auto add = [&rows](const std::string& list, const json& rowsOfList) {
        for (const auto& row : rowsOfList) {
            std::string id = row.dump();
            for (const char* key : {"article_id", "like_id", "comment_id", "commment_id", "id", "theme_id", "group_id", "user_id"}) {
                if (row.is_object() && row.contains(key)) {
                    id = std::string(key) + " " + textOf(row[key]);
                    break;
                }
            }
            rows.push_back(list + ": " + id);
        }
    };
    if (result.is_array()) add("result", result);
    if (result.is_object()) {
        for (const auto& [key, member] : result.items()) {
            if (member.is_array()) add(key, member);
        }
    }
    return rows;
}

// The featured comics over the newest comics grid are asked for as page 1, their first page.
TEST_F(SampleCommunity, TheFeaturedComicsAnswerThePageTheNewestGridAsks) {
    EXPECT_EQ(sampleRowsOf(get("list_featured_article", {{"page", 1}})).size(), 3u);
    EXPECT_TRUE(sampleRowsOf(get("list_featured_article", {{"page", 2}})).empty());
}

// Every paged list of the samples read page after page from the first, as the app reads it
// (the next page's number, or the last id held): the list ends with an empty page, every page
// after it is empty too, and no row comes on two pages (the app would show it twice) - also
// for a reader whose follows put posts first on the first page.
TEST_F(SampleCommunity, PagedListsEndAndNoTwoPagesShareARow) {
    // Each list: its action and the fields its files are named by, its paging key at 0.
    std::map<std::string, std::pair<std::string, json>> lists;
    // The id in a row that the next page of a list paged by id is asked after.
    const std::map<std::string, std::string> nextIdIn = {{"message_id", "id"}, {"like_id", "like_id"}, {"max_article_id", "article_id"}};
    for (const auto& [file, reply] : sampleReplies()) {
        std::vector<std::string> parts;
        std::string name = file.substr(0, file.size() - 5);
        for (size_t dot; (dot = name.find('.')) != std::string::npos; name = name.substr(dot + 1)) parts.push_back(name.substr(0, dot));
        parts.push_back(name);
        std::string pagingKey;
        json fields = json::object();
        for (size_t i = 1; i < parts.size(); ++i) {
            const size_t digits = parts[i].find_first_of("-0123456789");
            if (digits == std::string::npos || digits == 0) continue;
            const std::string key = parts[i].substr(0, digits);
            if (key == "page" || nextIdIn.count(key)) {
                pagingKey = key;
                continue;
            }
            fields[key] = std::stoll(parts[i].substr(digits));
        }
        if (pagingKey.empty()) continue;
        fields[pagingKey] = 0;
        lists[parts[0] + " " + fields.dump()] = {parts[0], fields};
    }
    EXPECT_GE(lists.size(), 20u);

    auto walkEveryList = [&] {
        for (const auto& [what, list] : lists) {
            SCOPED_TRACE(what);
            const auto& [action, first] = list;
            std::string idKey;
            for (const auto& [field, next] : nextIdIn) {
                if (first.contains(field)) idKey = field;
            }
            json asked = first;
            std::map<std::string, int> pageOfRow;
            int page = 0;
            for (; page < 20; ++page) {
                const json reply = get(action, asked);
                const auto rows = sampleRowsOf(reply);
                if (rows.empty()) break;
                for (const auto& row : rows) {
                    auto [at, fresh] = pageOfRow.emplace(row, page);
                    EXPECT_TRUE(fresh || at->second == page) << row << " on pages " << at->second << " and " << page;
                }
                if (idKey.empty()) asked["page"] = page + 1;
                else asked[idKey] = reply["result"].back()[nextIdIn.at(idKey)];
            }
            EXPECT_LT(page, 20) << "the list never ended";
            // Past the end: the next pages, or an id the list never gave.
            for (int more = 1; more <= 3; ++more) {
                json after = asked;
                if (idKey.empty()) after["page"] = page + more;
                else after[idKey] = 1000000 + more;
                EXPECT_TRUE(sampleRowsOf(get(action, after)).empty()) << after.dump();
            }
        }
    };
    walkEveryList();
    // A reader who follows 画画的猫, whose posts the samples' following feed has on two pages:
    // they come first on the first page, and only there.
    cookie = registerAccount();
    ASSERT_FALSE(cookie.empty());
    ASSERT_EQ(post("add_friend", {{"user_id", "10002"}, {"add", "1"}})["result"], true);
    walkEveryList();
}

}  // namespace sample_community_test
