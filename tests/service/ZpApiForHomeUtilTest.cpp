/*
 * Tests the home-screen service calls against a fake service: each starter is run, the request it
 * records is compared with the expected action, method and values, and canned replies are read
 * into records. The group task gets the closest look. The fixture's elitePage starts it, waits for
 * its requests, then drains the run loop so both its finish and failure counts are final.
 * answerElite queues the three replies by action name before elitePage starts the task, and tests
 * read the service's recorded requests afterwards to check what went on the wire.
 */
#include <nlohmann/json.hpp>

#include "service/ServiceError.h"
#include "service/ZpApiForHomeUtil.h"
#include "RequestShape.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::AnyCallback;

// Collects whatever either callback of the group task hands over. The counters show whether
// finish, failure or both ran, and the optionals stay empty for lists the task did not supply.
struct ElitePage {
    int finishes = 0;
    int failures = 0;
    std::optional<ZpApiForHomeUtil::VidOraList> posts;
    std::optional<ZpApiForHomeUtil::Themes> themes;
    std::optional<ZpApiForHomeUtil::Groups> groups;
    std::optional<base::Error> error;
};

// A dropped reply: the fake service sends no answer for it, which differs from a refused or
// non-JSON body.
test::FakeReply homeDropped() {
    test::FakeReply reply;
    reply.drop = true;
    return reply;
}

// Builds a successful list reply whose entries carry only the given key, numbered from 1;
// homeList("id", 2) gives {"status":true,"result":[{"id":1},{"id":2}]}.
json homeList(const char* key, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(json{{key, i + 1}});
    return json{{"status", true}, {"result", list}};
}

class ZpApiForHomeUtilTest : public ServiceTest {
protected:
    // Runs the group task until every request it sent has been answered and the loop is idle.
    ElitePage elitePage(int64_t page, size_t expectedRequests) {
        // Held through a shared pointer so the record lives as long as any copy of the callbacks
        // that the task keeps.
        auto out = std::make_shared<ElitePage>();
        ZpApiForHomeUtil::homeEliteGroupTask(
            page,
            [out](auto posts, auto themes, auto groups) {
                ++out->finishes;
                out->posts = std::move(posts), out->themes = std::move(themes), out->groups = std::move(groups);
            },
            [out](const std::optional<base::Error>& error) { ++out->failures, out->error = error; });
        // First waits until the expected number of requests has reached the fake service: three on
        // page 0, one on later pages.
        EXPECT_TRUE(service.waitForRequests(expectedRequests));
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out->finishes + out->failures > 0; }));
        // Running on until idle after the first callback lets any second callback land too, so a
        // test can check that exactly one of finish or failure ran, once.
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        return *out;
    }

    // Replies for actions the task does not call are left unused, as the later-page test shows
    // with its single request.
    void answerElite(test::FakeReply posts, test::FakeReply themes, test::FakeReply groups) {
        service.reply("list_singlepic2", std::move(posts));
        service.reply("list_singlepic2_theme_in_singlepic2", std::move(themes));
        service.reply("list_group", std::move(groups));
    }
};

TEST_F(ZpApiForHomeUtilTest, EveryRequestPutsItsValueOnTheWire) {
    signIn("sid=1");
    // The like and tag requests send their numbers as strings, so article 15 becomes "15"; the
    // own-and-friends and posts rows instead pin the exact value text, with its blank after each
    // comma.
    test::expectRequestShapes(
        service,
        {
            {"own and friends", [](const AnyCallback& d) { ZpApiForHomeUtil::listMyAndFriendsVidOraTask(3, d, d); }, "GET",
             "list_my_article", std::nullopt, std::nullopt, false, R"({"page":3, "type":[2], "mine":0})"},
            {"interest", [](const AnyCallback& d) { ZpApiForHomeUtil::getInterestingVidOraTask(d, d); }, "GET",
             "list_singlepic2_to_interest", std::nullopt, std::nullopt},
            {"like or dislike", [](const AnyCallback& d) { ZpApiForHomeUtil::addArticleLikeOrDislikeTask(15, 1, d, d); },
             "POST", "add_like_unlike", json{{"article_id", "15"}, {"type", "1"}}, std::nullopt},
            {"topics by tag", [](const AnyCallback& d) { ZpApiForHomeUtil::getListTopicWithTagTask(2, d, d); }, "GET",
             "list_singlepic2_theme_with_tag", json{{"type", "2"}}, std::nullopt},
            {"posts (blocking)", [](const AnyCallback& d) { ZpApiForHomeUtil::listNormalVidOraTask(4, d, d); }, "GET",
             "list_singlepic2", std::nullopt, std::nullopt, true, R"({"page":4, "ostype":1})"},
        });
}

TEST_F(ZpApiForHomeUtilTest, TheFirstPageAsksThreeListsAndCutsThemesAndGroups) {
    // Four themes and six groups are sent so the trim on the first page shows: the results hold
    // three and five.
    json themes = homeList("id", 4);
    // The first theme mixes an absolute image address with relative thumbnails and gives its count
    // as a string, to show which fields are joined to the base address and which are converted.
    themes["result"][0].update(json{{"image", "http://cdn.test/big.jpg"}, {"thumb1", "t/1.jpg"}, {"thumb3", "t/3.jpg"},
                                    {"image_size", {{"width", 750}, {"height", 300}}}, {"joined_count", "9"}});
    json groups = homeList("group_id", 6);
    groups["result"][0].update(json{{"group_id", "g7"}, {"liked", 1}, {"like_count", "5"}});
    answerElite(test::FakeReply::json(homeList("id", 2).dump()), test::FakeReply::json(themes.dump()),
                test::FakeReply::json(groups.dump()));
    auto page = elitePage(0, 3);
    EXPECT_EQ(page.finishes, 1);
    EXPECT_EQ(page.failures, 0);
    ASSERT_TRUE(page.posts && page.themes && page.groups);
    EXPECT_EQ(page.posts->size(), 2u);
    ASSERT_EQ(page.themes->size(), 3u);
    EXPECT_EQ(page.groups->size(), 5u);
    const auto& theme = *(*page.themes)[0];
    EXPECT_EQ(theme.thumb_top, "http://cdn.test/big.jpg");  // as sent
    // Relative thumbnails are prefixed with the app base address, so "t/1.jpg" becomes appBase +
    // "t/1.jpg".
    EXPECT_EQ(theme.thumb_left, service.appBase() + "t/1.jpg");
    EXPECT_EQ(theme.thumb_right, service.appBase() + "t/3.jpg");
    EXPECT_EQ(theme.thumb_top_width, 750);
    // The string "9" is read as the number 9; likewise "5" and the liked flag 1 below.
    EXPECT_EQ(theme.joined_num, 9);
    const auto& group = *(*page.groups)[0];
    EXPECT_EQ(group.group_id, "g7");
    EXPECT_TRUE(group.is_liked);
    EXPECT_EQ(group.like_count, 5);

    // Keyed by action so the check does not depend on the order in which the three requests were
    // recorded.
    std::map<std::string, json> values;
    for (const auto& r : service.requests()) values[r.action] = r.value();
    // Page numbers and flags go out as strings, and only the group list adds mainpage and
    // resolution.
    EXPECT_EQ(values["list_singlepic2"], (json{{"page", "0"}, {"ostype", "1"}}));
    EXPECT_EQ(values["list_singlepic2_theme_in_singlepic2"], (json{{"page", "0"}}));
    EXPECT_EQ(values["list_group"], (json{{"page", "0"}, {"mainpage", "1"}, {"resolution", "2"}}));
}

TEST_F(ZpApiForHomeUtilTest, LaterPagesAskOnlyForPosts) {
    // All three replies are queued, yet page 1 asks only for posts, so the theme and group
    // optionals stay empty.
    answerElite(test::FakeReply::json(homeList("id", 1).dump()), test::FakeReply::json(homeList("id", 1).dump()),
                test::FakeReply::json(homeList("group_id", 1).dump()));
    auto page = elitePage(1, 1);
    EXPECT_EQ(page.finishes, 1);
    ASSERT_TRUE(page.posts);
    EXPECT_EQ(page.posts->size(), 1u);
    EXPECT_FALSE(page.themes);
    EXPECT_FALSE(page.groups);
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(service.lastRequest().value(), (json{{"page", "1"}, {"ostype", "1"}}));
}

TEST_F(ZpApiForHomeUtilTest, EveryAnswerEndsThePageAndOnlyALostPostRequestFails) {
    const auto ok = [](const char* key, int n) { return test::FakeReply::json(homeList(key, n).dump()); };
    const auto refused = test::FakeReply::json(R"({"status":false,"error":{"errno":5}})");
    const auto notJson = test::FakeReply::text("<html>");
    struct Case {
        const char* name;
        test::FakeReply posts, themes, groups;
        // fails means the failure callback runs instead of finish; the has flags say which
        // optionals the finish callback filled.
        bool fails, hasPosts, hasThemes, hasGroups;
    } cases[] = {
        {"theme list not JSON", ok("id", 1), notJson, ok("group_id", 1), false, true, false, true},
        {"group list refused", ok("id", 1), ok("id", 1), refused, false, true, true, false},
        {"theme and group lost", ok("id", 1), homeDropped(), homeDropped(), false, true, false, false},
        {"posts refused", refused, ok("id", 1), ok("group_id", 1), false, false, true, true},
        {"posts not JSON", notJson, ok("id", 0), ok("group_id", 1), false, false, true, true},
        {"posts lost", homeDropped(), ok("id", 1), ok("group_id", 1), true, false, false, false},
    };
    // Only a dropped posts request reaches failure, with the transport domain. A refused or
    // non-JSON posts reply still finishes without posts, and a bad theme or group reply leaves
    // only that list empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded requests so each case starts with none.
        service.clearRequests();
        answerElite(c.posts, c.themes, c.groups);
        auto page = elitePage(0, 3);
        EXPECT_EQ(page.failures, c.fails ? 1 : 0);
        EXPECT_EQ(page.finishes, c.fails ? 0 : 1);
        if (c.fails) {
            ASSERT_TRUE(page.error);
            EXPECT_EQ(page.error->domain(), ServiceError::kTransportDomain);
            continue;
        }
        EXPECT_EQ(page.posts.has_value(), c.hasPosts);
        EXPECT_EQ(page.themes.has_value(), c.hasThemes);
        EXPECT_EQ(page.groups.has_value(), c.hasGroups);
    }
    // An empty theme list is an empty list, not nothing.
    answerElite(ok("id", 1), ok("id", 0), ok("group_id", 0));
    auto page = elitePage(0, 3);
    ASSERT_TRUE(page.themes && page.groups);
    // The empty group list is likewise present, so only a bad reply leaves an optional empty.
    EXPECT_TRUE(page.themes->empty());
}

TEST_F(ZpApiForHomeUtilTest, InterestAndTopicRecordsJoinTheirPathsToTheBaseAddress) {
    // The article id comes as the string "21" and is read as the number 21; its path is joined to
    // the base address.
    service.reply("list_singlepic2_to_interest",
                  test::FakeReply::json(R"({"status":true,"result":[{"article_id":"21","path":"upload/p.jpg"}]})"));
    auto pictures = test::runOperation<std::vector<std::shared_ptr<PersonVidOraData>>>(
        [](auto s, auto f) { ZpApiForHomeUtil::getInterestingVidOraTask(s, f); });
    ASSERT_TRUE(pictures.value);
    ASSERT_EQ(pictures.value->size(), 1u);
    EXPECT_EQ((*pictures.value)[0]->article_id, 21);
    EXPECT_EQ((*pictures.value)[0]->vidOra_path, service.appBase() + "upload/p.jpg");

    // Width is a number and height a string here, and both forms are read, so "300" gives 300.
    // Both path and src are joined to the base address.
    service.reply("list_singlepic2_theme_with_tag", test::FakeReply::json(R"({"status":true,"result":[
        {"theme_id":5,"description":"d","tag_name":"热门","user_cnt":"12","path":"a.jpg","src":"i.png",
         "featured_image_size":{"width":750,"height":"300"}}]})"));
    auto topics = test::runOperation<std::vector<std::shared_ptr<TopicDataInfo>>>(
        [](auto s, auto f) { ZpApiForHomeUtil::getListTopicWithTagTask(1, s, f); });
    ASSERT_TRUE(topics.value && topics.value->size() == 1);
    const auto& topic = *(*topics.value)[0];
    EXPECT_EQ(topic.thumb_path, service.appBase() + "a.jpg");
    EXPECT_EQ(topic.icon_path, service.appBase() + "i.png");
    EXPECT_EQ(topic.theme_description, "d");
    EXPECT_EQ(topic.user_cnt, 12);
    EXPECT_EQ(topic.thumb_height, 300);

    // A result of "1" is read as true.
    service.reply("add_like_unlike", test::FakeReply::json(R"({"status":true,"result":"1"})"));
    auto liked = test::runOperation<bool>([](auto s, auto f) { ZpApiForHomeUtil::addArticleLikeOrDislikeTask(15, 1, s, f); });
    EXPECT_EQ(liked.value, true);
}

TEST_F(ZpApiForHomeUtilTest, ThePictureDownloadHandsOverTheBytesOfAnyAnswer) {
    // The 404 page has a body, and that body is still handed over as the bytes.
    service.replyAt("/pics/p.jpg", test::FakeReply::text("JPEGBYTES", "image/jpeg"));
    service.replyAt("/pics/gone.jpg", test::FakeReply::text("gone", "text/html", 404));
    struct Case {
        std::string address;
        std::optional<std::string> bytes;
    } cases[] = {
        {service.url("/pics/p.jpg"), "JPEGBYTES"},
        {service.url("/pics/gone.jpg"), "gone"},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://127.0.0.1/x.jpg", std::nullopt},
    };
    // Http addresses succeed with the body whatever the status, while the file and ftp addresses
    // end in failure with no value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto out = test::runOperation<std::string>(
            [&](auto s, auto f) { ZpApiForHomeUtil::downloadImageAndSaveToAlbum(c.address, s, f); });
        EXPECT_EQ(out.value, c.bytes);
        // failed is checked as well, so an address with no bytes must go through the failure
        // callback and not succeed empty.
        EXPECT_EQ(out.failed, !c.bytes);
    }
}

}  // namespace
