/*
 * Compares two ways of turning legacy reply text into ResponseObject records. One is
 * ResponseObject::fromReply, which renames keys while reading. The other is a DataTransform text
 * rewrite, followed by a plain parse and ResponseObject::fromJson. Helper functions flatten the
 * records the screens read into one JSON value, so two readings are compared with a single
 * equality. The tests then pin the rewrite rules themselves, the cases where the two readings
 * differ, the cap on long texts, filling by property name, each mapping's own result field, and
 * how a refusal is reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "support/TestEnv.h"
#include "platform/base/Json.h"
#include "platform/base/SourceTree.h"
#include "platform/base/Text.h"

namespace {

using nlohmann::json;
using Mapping = DataTransform::Mapping;

// Only the response part of the reply is kept, so the refused and message fields are not seen
// here. The default mapping is VerifedToMapping.
std::shared_ptr<ResponseObject> legacyRead(std::string_view text, Mapping mapping = Mapping::VerifedToMapping) {
    return ResponseObject::fromReply(text, mapping, "test").response;
}

// The records as the text rewrite and a whole parse make them: the reference the reader is held to.
std::shared_ptr<ResponseObject> legacyReadRewritten(std::string_view text, Mapping mapping) {
    std::optional<std::string> rewritten;
    switch (mapping) {
        case Mapping::VerifedToMapping: rewritten = DataTransform::jSonDataVerifedToMapping(text); break;
        case Mapping::ForComment: rewritten = DataTransform::jSonDataSpecialOperationForComment(text); break;
        case Mapping::ForTheme: rewritten = DataTransform::jSonDataSpecialOperationForTheme(text); break;
        case Mapping::ForArticle: rewritten = DataTransform::jSonDataSpecialOperationForArticle(text); break;
    }
    // A rewrite that gives nothing, or text that does not parse, yields null, which legacySummary
    // writes as "nothing".
    if (!rewritten) return nullptr;
    auto tree = base::parseJson(*rewritten);
    return tree ? ResponseObject::fromJson(*tree) : nullptr;
}

// A missing file gives an empty string. The reader test asserts each text is non-empty before
// using it.
std::string legacySampleText(const std::string& name) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + name + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the screens read of the records, written out so that two readings can be compared whole.
json legacyValue(const LegacyValue& v) {
    // Absent values become null, texts stay texts, and anything else is written in its string
    // form. A number 5 and the text "5" therefore compare equal.
    if (v.isNothing()) return nullptr;
    if (v.isText()) return *v.text();
    return v.stringValue();
}

json legacyList(const LegacyList& list) {
    // An absent list is written as "none", so it differs from an empty list [].
    if (!list) return "none";
    json out = json::array();
    for (const auto& v : *list) out.push_back(legacyValue(v));
    return out;
}

json legacyComment(const std::shared_ptr<Comment_list>& c) {
    if (!c) return nullptr;
    return {legacyValue(c->comment_id), legacyValue(c->nickname), legacyValue(c->content), legacyValue(c->author_id),
            legacyValue(c->to_id),      legacyValue(c->to_user_id), legacyValue(c->to_user_name)};
}

// Applies each to every record of an optional record list, using the same "none" marker for an
// absent list.
template <class T, class F>
json legacyRecords(const std::optional<std::vector<std::shared_ptr<T>>>& list, F each) {
    if (!list) return "none";
    json out = json::array();
    for (const auto& r : *list) out.push_back(each(r));
    return out;
}

// image_size is reduced to its width, wrapped in an array; an absent size becomes null.
json legacyPost(const std::shared_ptr<Result>& r) {
    return {{"id", legacyValue(r->xx_id)},
            {"description", legacyValue(r->xx_description)},
            {"title", legacyValue(r->title)},
            {"author", legacyValue(r->author_user_id)},
            {"likes", legacyValue(r->like_count)},
            {"keywords", legacyList(r->keyword_list)},
            {"new_keywords", legacyList(r->xx_new_keyword_list)},
            {"likers", legacyRecords(r->liked_user, [](const auto& u) { return legacyValue(u->user_id); })},
            {"comments", legacyRecords(r->comment_list, legacyComment)},
            {"image", legacyValue(r->image)},
            {"size", r->image_size ? json{legacyValue(r->image_size->width)} : json()}};
}

json legacySummary(const std::shared_ptr<ResponseObject>& o) {
    if (!o) return "nothing";
    // The theme and article parts are added only when present, but "comment" is always written, as
    // null when there is none. act_type goes in raw, not through legacyValue.
    json out{{"status", legacyValue(o->status)}, {"uid", legacyValue(o->uid)}, {"result", legacyRecords(o->result, legacyPost)}};
    if (o->result_theme) {
        const auto& t = *o->result_theme;
        out["theme"] = {legacyValue(t.name), legacyValue(t.theme_id), legacyValue(t.xx_description), t.act_type,
                        legacyValue(t.exp_cat_id), legacyRecords(t.list, legacyPost)};
    }
    out["comment"] = legacyComment(o->result_comment);
    if (o->result_article) {
        const auto& a = *o->result_article;
        out["article"] = {legacyRecords(a.comment_list, legacyComment), legacyList(a.emoticon_count_list),
                          legacyValue(a.like_count), legacyValue(a.author),
                          a.keyword_list ? *a.keyword_list : json("none")};
    }
    return out;
}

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
        {R"({"a":"","id":"","":"id"})", R"({"a":"","xx_id":"","":"xx_id"})"},
        {R"({"t":"\"id\"","id_":1,"x":"id)", R"({"t":"\"id\"","id_":1,"x":"id)"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataTransform::jSonDataVerifedToMapping(c.in), c.out) << c.in;

    // Each special mapping also renames the top-level result key, in any case ("Result"), to its
    // own field. The plain mapping leaves "result" as it is.
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForComment(R"({"Result":{"id":1}})"),
              R"({"result_comment":{"xx_id":1}})");
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForTheme(R"({"result":{}})"), R"({"result_theme":{}})");
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForArticle(R"({"result":{}})"), R"({"result_article":{}})");
    EXPECT_EQ(DataTransform::jSonDataVerifedToMapping(R"({"result":{}})"), R"({"result":{}})");
    // Bytes that are not UTF-8 text give nothing to map.
    EXPECT_FALSE(DataTransform::jSonDataVerifedToMapping("{\"id\":\"\xff\"}"));
    // A truncated multi-byte sequence fails the UTF-8 check in the same way.
    EXPECT_FALSE(DataTransform::UTF8StringEnconding("\xc3"));

    // Many quoted names in one text: each is replaced once, in one pass.
    std::string many = "{\"result\":[";
    std::string expected = "{\"result_theme\":[";
    // 2000 objects with four quoted names each (three renamed, user_id kept) give 6000 renames
    // plus the result key, all checked against a hand-built text.
    for (int i = 0; i < 2000; ++i) {
        many += std::string(i ? "," : "") + R"({"ID":1,"description":"d","New_Keyword_List":[],"user_id":2})";
        expected += std::string(i ? "," : "") + R"({"xx_id":1,"xx_description":"d","xx_new_keyword_list":[],"user_id":2})";
    }
    many += "]}";
    expected += "]}";
    EXPECT_EQ(DataTransform::jSonDataSpecialOperationForTheme(many), expected);
}

// The reply reader renames the keys as it reads them: the screens' records come out as the text
// rewrite made them, for every mapping, on the sample replies and on awkward ones.
TEST(LegacyMappingTest, TheReaderFillsTheRecordsTheTextRewriteDid) {
    test::allowJsonOnMainThread();  // the reader itself, on the test's thread
    struct Case {
        std::string name;
        std::string text;
        Mapping mapping;
    } cases[] = {
        {"list_singlepic2", legacySampleText("list_singlepic2"), Mapping::VerifedToMapping},
        {"list_my_article", legacySampleText("list_my_article.page0"), Mapping::VerifedToMapping},
        {"list_singlepic2_theme", legacySampleText("list_singlepic2_theme"), Mapping::VerifedToMapping},
        {"show_singlepic2_theme", legacySampleText("show_singlepic2_theme"), Mapping::ForTheme},
        {"show_article", legacySampleText("show_article"), Mapping::ForArticle},
        {"add_comment", legacySampleText("add_comment"), Mapping::ForComment},
        {"keys in any case", R"({"Status":1,"RESULT":[{"Id":3,"DESCRIPTION":"d","new_KEYWORD_list":[1,2]}],"uid":9})",
         Mapping::VerifedToMapping},
        {"a key that is both sent and renamed", R"({"result":[{"xx_id":1,"id":2},{"id":3,"xx_id":4}]})",
         Mapping::VerifedToMapping},
        {"the result of another mapping", R"({"result":{"id":1},"result_theme":{"name":"n"}})", Mapping::ForComment},
        {"escaped names are names", R"({"result":[{"i\u0064":5}]})", Mapping::VerifedToMapping},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.text.empty()) << c.name;
        const json read = legacySummary(legacyRead(c.text, c.mapping));
        // Both readings must produce an object; a null from the reader would be written as
        // "nothing".
        EXPECT_NE(read, "nothing") << c.name;
        if (c.name == "escaped names are names") {
            // The text rewrite sees "i\u0064" as other bytes; the reader sees the name "id".
            EXPECT_EQ(read["result"][0]["id"], "5");
            continue;
        }
        EXPECT_EQ(read, legacySummary(legacyReadRewritten(c.text, c.mapping))) << c.name;
    }
    // The first post of the sample is pinned to id 901 and its description text.
    auto list = legacyRead(legacySampleText("list_singlepic2"));
    ASSERT_TRUE(list && list->result && list->result->size() >= 2);
    EXPECT_EQ((*list->result)[0]->xx_id.integerValue(), 901);
    EXPECT_EQ((*list->result)[0]->xx_description.text(), "第1天打卡");
    auto theme = legacyRead(legacySampleText("show_singlepic2_theme"), Mapping::ForTheme);
    ASSERT_TRUE(theme && theme->result_theme && theme->result_theme->list);
    // The theme mapping puts the list under result_theme and leaves result absent.
    EXPECT_FALSE(theme->result);
    EXPECT_NE((*theme->result_theme->list)[0]->xx_id.integerValue(), 0);
}

// A text value that equals a renamed name (a comment "ID", a description "description") or ends
// a quoted part of a text ("…\"id") is the user's text: the rewrite changed it, the reader does not.
TEST(LegacyMappingTest, TextValuesAreNeverRenamed) {
    const char* reply = R"({"result":[{"id":1,"description":"description","title":"say \"id",
        "comment_list":[{"comment_id":2,"content":"ID"},{"comment_id":3,"content":"Result"}]}]})";
    // The reader keeps every value as sent: 1 is read as the id under xx_id, and the description,
    // title and comment texts stay as written.
    auto read = legacyRead(reply);
    ASSERT_TRUE(read && read->result && read->result->size() == 1);
    const Result& post = *(*read->result)[0];
    EXPECT_EQ(post.xx_id.integerValue(), 1);
    EXPECT_EQ(post.xx_description.text(), "description");
    EXPECT_EQ(post.title.text(), "say \"id");
    ASSERT_TRUE(post.comment_list && post.comment_list->size() == 2);
    EXPECT_EQ((*post.comment_list)[0]->content.text(), "ID");
    EXPECT_EQ((*post.comment_list)[1]->content.text(), "Result");

    // What the text rewrite made of the same reply.
    auto rewritten = legacyReadRewritten(reply, Mapping::ForComment);
    // The comment mapping gives no result_comment for this reply, whose result is an array.
    ASSERT_TRUE(rewritten && rewritten->result_comment == nullptr);
    auto whole = legacyReadRewritten(reply, Mapping::VerifedToMapping);
    ASSERT_TRUE(whole && whole->result);
    EXPECT_EQ((*whole->result)[0]->xx_description.text(), "xx_description");
    // The rewrite changed the text after the escaped quote as well, turning the title's ending
    // into xx_id.
    EXPECT_EQ((*whole->result)[0]->title.text(), "say \"xx_id");
    EXPECT_EQ((*(*whole->result)[0]->comment_list)[0]->content.text(), "xx_id");
}

// A text keeps what a view lays out of it (10,000 UTF-16 units and one more, line breaks not
// counted, a character never split), so every view shows what it showed of the whole text.
TEST(LegacyMappingTest, ALongTextKeepsWhatAViewLaysOut) {
    test::allowJsonOnMainThread();  // the reader itself, on the test's thread
    test::allowReplyTextOnMainThread();  // and the records it makes
    std::string cat = "\xF0\x9F\x90\xB1";  // two UTF-16 units
    struct Case {
        const char* name;
        std::string text;
        size_t units;  // kept, line breaks not counted
    } cases[] = {
        {"at the cap and one more", std::string(10001, 'a'), 10001},
        {"longer", std::string(30000, 'a'), 10001},
        {"line breaks are not counted", [] {
             std::string t;
             for (int i = 0; i < 3000; ++i) t += "\r\n好看好看";
             return t;
         }(), 10001},
        {"a pair is not split", [&] {
             std::string t;
             for (int i = 0; i < 6000; ++i) t += cat;
             return t;
         }(), 10002},
    };
    for (const auto& c : cases) {
        // The same text goes into description and title, so both the renamed field and the
        // unrenamed one must be capped the same way.
        auto read = legacyRead(json{{"result", json::array({{{"description", c.text}, {"title", c.text}}})}}.dump());
        ASSERT_TRUE(read && read->result && read->result->size() == 1) << c.name;
        for (const LegacyValue* kept : {&(*read->result)[0]->xx_description, &(*read->result)[0]->title}) {
            const std::string text = kept->stringValue();
            // The kept text must be a prefix of the input and valid UTF-8. With \r and \n removed,
            // it must hold exactly the expected number of units.
            EXPECT_EQ(c.text.compare(0, text.size(), text), 0) << c.name;
            std::string clean = text;
            std::erase_if(clean, [](char ch) { return ch == '\r' || ch == '\n'; });
            EXPECT_EQ(base::utf16Length(clean), c.units) << c.name;
            EXPECT_TRUE(base::isValidUtf8(text)) << c.name;
        }
    }
}

TEST(LegacyMappingTest, RecordsAreFilledByPropertyNameWithTheirRegisteredElementTypes) {
    // The result holds one object with a null, a count given as text, a liked_user list containing
    // a bare 3, a new_keyword_list containing an object, an unknown key and a nested article. It
    // is followed by a string element that must be skipped.
    const char* reply = R"({"status":1,"version":3,"api":"list_singlepic2","result":[
        {"id":5,"description":"a","title":null,"author":12,"like_count":"7",
         "liked_user":[{"user_id":1,"avatar_path":"a.jpg"},{"user_id":2},3],
         "comment_list":[{"comment_id":9,"content":"好","to_id":0}],
         "keyword_list":[1,2],"new_keyword_list":[3,{"x":1}],"image_size":{"width":100,"height":"50"},
         "article":{"title":"t"},"unknown":1},
        "skipped"]})";
    auto response = legacyRead(reply);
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
    // The bare 3 in liked_user is dropped, leaving the two user records.
    ASSERT_EQ(post.liked_user->size(), 2u);
    EXPECT_EQ((*post.liked_user)[0]->avatar_path.text(), "a.jpg");
    EXPECT_EQ((*post.liked_user)[1]->user_id.integerValue(), 2);
    ASSERT_TRUE(post.comment_list && post.comment_list->size() == 1);
    EXPECT_EQ((*post.comment_list)[0]->content.text(), "好");
    ASSERT_TRUE(post.keyword_list);
    // A keyword list keeps its numbers as numbers.
    EXPECT_EQ(*post.keyword_list, (std::vector<LegacyValue>{int64_t{1}, int64_t{2}}));
    ASSERT_TRUE(post.xx_new_keyword_list);
    // The object element of a value list is dropped, leaving one value.
    EXPECT_EQ(post.xx_new_keyword_list->size(), 1u);
    ASSERT_TRUE(post.image_size);
    // The height "50", sent as text, still reads as the integer 50.
    EXPECT_EQ(post.image_size->height.integerValue(), 50);
    EXPECT_TRUE(post.article);
    EXPECT_FALSE(post.emotion_count_list);
    EXPECT_FALSE(response->result_comment);
}

TEST(LegacyMappingTest, EachMappingFillsItsOwnResult) {
    // The comment mapping reads the object result into result_comment and leaves result empty.
    auto comment = legacyRead(R"({"status":true,"result":{"comment_id":4,"content":"hi","to_user_name":"a"}})",
                              Mapping::ForComment);
    ASSERT_TRUE(comment && comment->result_comment);
    EXPECT_EQ(comment->result_comment->comment_id.integerValue(), 4);
    EXPECT_FALSE(comment->result);

    auto theme = legacyRead(R"({"status":true,"result":{"name":"猫","act_type":"2","description":"d","list":[{"id":1},{"id":2}]}})",
                            Mapping::ForTheme);
    ASSERT_TRUE(theme && theme->result_theme);
    // act_type "2" is read as the integer 2.
    EXPECT_EQ(theme->result_theme->act_type, 2);
    EXPECT_EQ(theme->result_theme->xx_description.text(), "d");
    ASSERT_TRUE(theme->result_theme->list && theme->result_theme->list->size() == 2);
    EXPECT_EQ((*theme->result_theme->list)[1]->xx_id.integerValue(), 2);

    auto article = legacyRead(
        R"({"status":true,"result":{"keyword_list":[1],"emoticon_count_list":[0,2],"comment_list":[{"to_id":3}],"act_type":null}})",
        Mapping::ForArticle);
    // A null act_type in an article does not stop the other fields being read.
    ASSERT_TRUE(article && article->result_article);
    EXPECT_EQ(*article->result_article->keyword_list, nlohmann::json({1}));
    EXPECT_EQ(article->result_article->emoticon_count_list->size(), 2u);
    EXPECT_EQ((*article->result_article->comment_list)[0]->to_id.integerValue(), 3);

    // A top-level array, text that is not JSON, and bytes that are not UTF-8 all give no response.
    EXPECT_FALSE(legacyRead("[1]"));
    EXPECT_FALSE(legacyRead("not json"));
    EXPECT_FALSE(legacyRead("{\"id\":\"\xff\"}"));
}

// What a screen learns besides the records: a refusal is a "status" that is the flag false, with
// the service's message when it sent one.
TEST(LegacyMappingTest, ARefusalIsAFalseStatusWithItsMessage) {
    struct Case {
        const char* text;
        bool refused;
        const char* message;
    } cases[] = {
        {R"({"status":false,"error":{"errno":3,"message":"作品不存在"}})", true, "作品不存在"},
        {R"({"status":false,"error":null})", true, ""},
        {R"({"status":false,"error":{"message":7}})", true, ""},
        {R"({"status":0})", false, ""},
        {R"({"status":true,"error":{"message":"x"}})", false, ""},
        {"<html>", false, ""},
    };
    for (const auto& c : cases) {
        const LegacyReply reply = ResponseObject::fromReply(c.text, Mapping::VerifedToMapping, "test");
        EXPECT_EQ(reply.refused, c.refused) << c.text;
        EXPECT_EQ(reply.message, c.message) << c.text;
        EXPECT_FALSE(reply.tooLarge) << c.text;
    }
}

}  // namespace
