#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/DataTransform.h"
#include "model/LegacyRecords.h"

namespace {

TEST(LegacyMappingTest, QuotedNamesAreRewrittenWholeInAnyCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"id":5,"description":"a"})", R"({"xx_id":5,"xx_description":"a"})"},
        {R"({"ID":5})", R"({"xx_id":5})"},
        {R"({"user_id":7})", R"({"user_id":7})"},
        {R"({"kind":"id"})", R"({"kind":"xx_id"})"},
        {R"({"new_keyword_list":[1],"Description":"x"})", R"({"xx_new_keyword_list":[1],"xx_description":"x"})"},
        {R"({"idx":"ids","result_comment":1})", R"({"idx":"ids","result_comment":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataTransform::jSonDataVerifedToMapping(c.in), c.out) << c.in;

    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForComment(R"({"Result":{"id":1}})"),
              R"({"result_comment":{"xx_id":1}})");
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForTheme(R"({"result":{}})"), R"({"result_theme":{}})");
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForArticle(R"({"result":{}})"), R"({"result_article":{}})");
    // Bytes that are not UTF-8 text give nothing to map.
    EXPECT_FALSE(DataTransform::jSonDataVerifedToMapping("{\"id\":\"\xff\"}"));
    EXPECT_FALSE(DataTransform::UTF8StringEnconding("\xc3"));
}

TEST(LegacyMappingTest, RecordsAreFilledByPropertyNameWithTheirRegisteredElementTypes) {
    const char* reply = R"({"status":1,"version":3,"api":"list_singlepic2","result":[
        {"id":5,"description":"a","title":null,"author":12,"like_count":"7",
         "liked_user":[{"user_id":1,"avatar_path":"a.jpg"},{"user_id":2},3],
         "comment_list":[{"comment_id":9,"content":"好","to_id":0}],
         "keyword_list":[1,2],"new_keyword_list":[3,{"x":1}],"image_size":{"width":100,"height":"50"},
         "article":{"title":"t"},"unknown":1},
        "skipped"]})";
    auto response = ResponseObject::fromJsonText(*DataTransform::jSonDataVerifedToMapping(reply));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status.integerValue(), 1);
    EXPECT_EQ(response->api.text(), "list_singlepic2");
    ASSERT_TRUE(response->result);
    ASSERT_EQ(response->result->size(), 1u);
    const Result& post = *(*response->result)[0];
    EXPECT_EQ(post.xx_id.integerValue(), 5);
    EXPECT_EQ(post.xx_description.text(), "a");
    EXPECT_TRUE(post.title.isNothing());
    EXPECT_TRUE(post.author.isNumber());  // kept as it came
    EXPECT_EQ(post.author.stringValue(), "12");
    EXPECT_EQ(post.like_count.text(), "7");
    ASSERT_TRUE(post.liked_user);
    ASSERT_EQ(post.liked_user->size(), 2u);
    EXPECT_EQ((*post.liked_user)[0]->avatar_path.text(), "a.jpg");
    EXPECT_EQ((*post.liked_user)[1]->user_id.integerValue(), 2);
    ASSERT_TRUE(post.comment_list && post.comment_list->size() == 1);
    EXPECT_EQ((*post.comment_list)[0]->content.text(), "好");
    ASSERT_TRUE(post.keyword_list);
    EXPECT_EQ(*post.keyword_list, (std::vector<LegacyValue>{int64_t{1}, int64_t{2}}));
    ASSERT_TRUE(post.xx_new_keyword_list);
    EXPECT_EQ(post.xx_new_keyword_list->size(), 1u);
    ASSERT_TRUE(post.image_size);
    EXPECT_EQ(post.image_size->height.integerValue(), 50);
    EXPECT_TRUE(post.article);
    EXPECT_FALSE(post.emotion_count_list);
    EXPECT_FALSE(response->result_comment);
}

TEST(LegacyMappingTest, EachRewritingFillsItsOwnResult) {
    auto comment = ResponseObject::fromJsonText(*DataTransform::jSonDataSpecialOperationForComment(
        R"({"status":true,"result":{"comment_id":4,"content":"hi","to_user_name":"a"}})"));
    ASSERT_TRUE(comment && comment->result_comment);
    EXPECT_EQ(comment->result_comment->comment_id.integerValue(), 4);
    EXPECT_FALSE(comment->result);

    auto theme = ResponseObject::fromJsonText(*DataTransform::jSonDataSpecialOperationForTheme(
        R"({"status":true,"result":{"name":"猫","act_type":"2","description":"d","list":[{"id":1},{"id":2}]}})"));
    ASSERT_TRUE(theme && theme->result_theme);
    EXPECT_EQ(theme->result_theme->act_type, 2);
    EXPECT_EQ(theme->result_theme->xx_description.text(), "d");
    ASSERT_TRUE(theme->result_theme->list && theme->result_theme->list->size() == 2);
    EXPECT_EQ((*theme->result_theme->list)[1]->xx_id.integerValue(), 2);

    auto article = ResponseObject::fromJsonText(*DataTransform::jSonDataSpecialOperationForArticle(
        R"({"status":true,"result":{"keyword_list":[1],"emoticon_count_list":[0,2],"comment_list":[{"to_id":3}],"act_type":null}})"));
    ASSERT_TRUE(article && article->result_article);
    EXPECT_EQ(*article->result_article->keyword_list, nlohmann::json({1}));
    EXPECT_EQ(article->result_article->emoticon_count_list->size(), 2u);
    EXPECT_EQ((*article->result_article->comment_list)[0]->to_id.integerValue(), 3);

    EXPECT_FALSE(ResponseObject::fromJsonText("[1]"));
    EXPECT_FALSE(ResponseObject::fromJsonText("not json"));
}

}  // namespace
