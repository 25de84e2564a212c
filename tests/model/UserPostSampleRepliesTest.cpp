/*
 * Loads account, user-centre, post and message sample replies and checks that the user-record and
 * post builders make non-empty records from them. userPostSample reads and parses a file and
 * checks its "status", and the builders then take its "result". Paged lists are checked on a first
 * page and a later page, and then on the file that ends each list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/UserRecordBuilder.h"
#include "model/VidOraBuilder.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/SourceTree.h"

namespace {

using nlohmann::json;

// Reads the named sample and parses it in one step. When the parse fails it returns an empty
// object, so a later ["result"] lookup yields null instead of dereferencing an empty optional.
json userPostSample(const std::string& name) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + name + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto reply = base::parseJson(bytes.str());
    EXPECT_TRUE(reply) << name;
    EXPECT_TRUE(reply && base::boolValue(*reply, "status")) << name;
    return reply.value_or(json::object());
}

// The local sample service answers the account, user-centre, post and message actions from
// these files (".pageN" for the pages after the first); the records they make must not be empty.
TEST(UserPostSampleRepliesTest, EveryActionHasAReplyThatMakesFilledRecords) {
    // These actions are only checked for a parsable reply with a true status.
    for (const char* action : {"check_login", "logout", "register", "finalize_register", "modify_user_info", "change_avatar",
                               "add_friend", "add_like", "remove_like", "report_user", "drop_my_singlepic2",
                               "set_article_privilege", "get_fans_cnt", "get_message_cnt"}) {
        userPostSample(action);
    }
    auto own = UserRecordBuilder::personInfo(userPostSample("show_user_center_info"));
    EXPECT_NE(own->user_id, 0);
    EXPECT_TRUE(own->user_nick);

    // The lists page by the last id they hold: the second page's file is named by it.
    struct Pages {
        const char* pictures;
        const char* likers;
        const char* messages;
        const char* fans;
    };
    // The first Pages entry has empty suffixes and loads the first-page files; the second names
    // each later page by the id its request pages from.
    for (const Pages& p : {Pages{"", "", "", ""}, Pages{".max_article_id2039", ".like_id5117", ".message_id7290", ".message_id604"}}) {
        // The message suffix labels any failure, so the report shows which page set ran.
        SCOPED_TRACE(p.messages);
        auto pictures = UserRecordBuilder::personVidOras(userPostSample(std::string("list_usercenter_pic") + p.pictures)["result"], false);
        ASSERT_FALSE(pictures.empty());
        EXPECT_TRUE(pictures[0]->vidOra_path);
        auto likers = UserRecordBuilder::likedUsers(userPostSample(std::string("show_like_person") + p.likers)["result"]);
        ASSERT_FALSE(likers.empty());
        // The last like_id is what the next page is requested by, so likers.back() is the entry
        // checked.
        EXPECT_NE(likers.back()->like_id, 0);
        auto messages = UserRecordBuilder::messages(userPostSample(std::string("get_message") + p.messages)["result"]);
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages[0]->nickname);
        auto fans = UserRecordBuilder::fansNotices(userPostSample(std::string("get_fans") + p.fans)["result"]);
        ASSERT_FALSE(fans.empty());
        EXPECT_TRUE(fans[0]->avatar_path);
    }
    // Later pages continue below the first page's last id, and end with an empty page.
    EXPECT_LT(UserRecordBuilder::messages(userPostSample("get_message.message_id7290")["result"])[0]->message_id,
              UserRecordBuilder::messages(userPostSample("get_message")["result"]).back()->message_id);
    // Each list ends at one of these files, and each must have an empty result.
    for (const char* end : {"get_message.message_id7255", "get_fans.message_id577", "show_like_person.like_id5102",
                            "list_usercenter_pic.max_article_id1998"}) {
        EXPECT_TRUE(userPostSample(end)["result"].empty()) << end;
    }

    // Both friend-list samples are read with the Fans list kind.
    for (const char* action : {"list_m_friends", "list_friends_m"})
        EXPECT_FALSE(UserRecordBuilder::friends(userPostSample(action)["result"], UserRecordBuilder::FriendsList::Fans).empty());

    // fromDetail must yield a post with its comments and likers filled.
    auto post = VidOraBuilder::fromDetail(userPostSample("show_article")["result"]);
    EXPECT_GT(post->vidOra_id, 0);
    EXPECT_TRUE(post->vidOra_path);
    EXPECT_FALSE(post->listComment->empty());
    EXPECT_FALSE(post->listLikeUser->empty());
    auto comment = VidOraBuilder::commentFromReply(userPostSample("add_comment")["result"]);
    EXPECT_NE(comment->comment_id, 0);
}

}  // namespace
