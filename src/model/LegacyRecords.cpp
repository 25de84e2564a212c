/*
 * Fills the first-generation reply records from a parsed tree, each field under the key of its own
 * name, and reads a reply body into a LegacyReply. ResponseObject::fromReply parses the body with
 * the mapping's key renames and flags a refused read or an explicit false status. It then hands
 * the tree to ResponseObject::fromJson, which descends into the result, comment, size and user
 * records. Scalar fields go through legacyFromJson, which shortens long texts. Nested objects go
 * through legacyRecord, object lists through legacyRecords and scalar lists through legacyNumbers.
 */
#include "model/LegacyRecords.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/JsonReply.h"

namespace {

// A text keeps what any view lays out of it: its first gfx::kMaxLaidOutUnits units and one more,
// so a view still cuts it where it cut the whole text, not counting the line breaks the rows take
// out. The rows copy, clean and measure their texts on the main thread at every fill; a 30 MB
// description would cost that every time for the same few lines.
LegacyValue legacyFromJson(const nlohmann::json& value) {
    // keep is one past what a view lays out, so a cut text still runs beyond where the view cuts.
    // A text of at most keep bytes is returned unscanned because its UTF-16 units can never
    // outnumber its bytes.
    constexpr size_t keep = gfx::kMaxLaidOutUnits + 1;
    if (!value.is_string() || value.get_ref<const std::string&>().size() <= keep) return LegacyValue::fromJson(value);
    const std::string& text = value.get_ref<const std::string&>();
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Continuation bytes (10xxxxxx) belong to a character already counted. CR and LF are
        // skipped because the rows take them out, so they cost no units.
        if ((c & 0xC0) == 0x80 || c == '\r' || c == '\n') continue;
        // The cut always falls before a lead byte, never inside a character. If keep were 3,
        // "abcd" would reach 3 units at 'd' and be cut to "abc".
        if (units >= keep) return LegacyValue(text.substr(0, i));
        units += c >= 0xF0 ? 2 : 1;  // four UTF-8 bytes are two UTF-16 units
    }
    // Reached when the units never pass keep, for example with a long text made mostly of line
    // breaks or multibyte characters; the whole text is kept.
    return LegacyValue(text);
}

void legacyValue(LegacyValue& field, const nlohmann::json& object, const char* key) {
    // Every call overwrites the field, so an absent key replaces any earlier value with what
    // LegacyValue::fromJson makes of the missing value.
    field = legacyFromJson(base::valueForKey(object, key));
}

template <class T>
void legacyRecord(std::shared_ptr<T>& field, const nlohmann::json& object, const char* key) {
    const auto& value = base::valueForKey(object, key);
    // A key holding anything but an object sets the record to nullptr instead of building an empty
    // one.
    field = value.is_object() ? T::fromJson(value) : nullptr;
}

// Every row the reader kept: these records are made only from replies read here
// (ResponseObject::fromReply), whose lists are already held to their first 1,000 rows but for
// the lists the service sends whole.
template <class T>
void legacyRecords(std::optional<std::vector<std::shared_ptr<T>>>& field, const nlohmann::json& object, const char* key) {
    const auto& value = base::valueForKey(object, key);
    // The field is reset first, so a missing or non-array value leaves it nullopt, while an empty
    // array gives a present, empty list.
    field.reset();
    if (!value.is_array()) return;
    field.emplace();
    model::forEachDictionary(
        value, [&](const nlohmann::json& element) { field->push_back(T::fromJson(element)); }, model::kMaxWholeListRows);
}

void legacyNumbers(LegacyList& field, const nlohmann::json& object, const char* key) {
    const auto& value = base::valueForKey(object, key);
    field.reset();
    if (!value.is_array()) return;
    field.emplace();
    model::forEachListElement(value, [&](const nlohmann::json& element) {
        // Nested arrays and objects in the list are dropped, so the kept list can be shorter than
        // the reply's; texts among the scalars are shortened like any other field.
        if (!element.is_structured()) field->push_back(legacyFromJson(element));
    });
}

}  // namespace

// Each property takes the key of its own name.
#define ZGB_LEGACY(record, object, name) legacyValue((record)->name, object, #name)

std::shared_ptr<PicSize> PicSize::fromJson(const nlohmann::json& object) {
    auto size = std::make_shared<PicSize>();
    ZGB_LEGACY(size, object, width);
    ZGB_LEGACY(size, object, height);
    return size;
}

// Article reads nothing from its object, so r->article only records whether the reply held an
// "article" object.
std::shared_ptr<Article> Article::fromJson(const nlohmann::json&) { return std::make_shared<Article>(); }

std::shared_ptr<Liked_user> Liked_user::fromJson(const nlohmann::json& object) {
    auto user = std::make_shared<Liked_user>();
    ZGB_LEGACY(user, object, user_id);
    ZGB_LEGACY(user, object, avatar_path);
    return user;
}

std::shared_ptr<Comment_list> Comment_list::fromJson(const nlohmann::json& object) {
    auto c = std::make_shared<Comment_list>();
    ZGB_LEGACY(c, object, comment_id);
    ZGB_LEGACY(c, object, nickname);
    ZGB_LEGACY(c, object, avatar_id);
    ZGB_LEGACY(c, object, gender);
    ZGB_LEGACY(c, object, rank);
    ZGB_LEGACY(c, object, datetime);
    ZGB_LEGACY(c, object, content);
    ZGB_LEGACY(c, object, author);
    ZGB_LEGACY(c, object, avatar_path);
    ZGB_LEGACY(c, object, author_id);
    ZGB_LEGACY(c, object, to_id);
    ZGB_LEGACY(c, object, to_user_id);
    ZGB_LEGACY(c, object, to_user_name);
    return c;
}

std::shared_ptr<Result> Result::fromJson(const nlohmann::json& object) {
    auto r = std::make_shared<Result>();
    // xx_id, xx_description and xx_new_keyword_list are the renamed "id", "description" and
    // "new_keyword_list" keys, so they fill only from a tree read with DataTransform's renames.
    ZGB_LEGACY(r, object, xx_id);
    ZGB_LEGACY(r, object, type);
    ZGB_LEGACY(r, object, author_avatar_id);
    ZGB_LEGACY(r, object, author_gender);
    ZGB_LEGACY(r, object, like_count);
    ZGB_LEGACY(r, object, read_count);
    ZGB_LEGACY(r, object, pending);
    ZGB_LEGACY(r, object, hot);
    ZGB_LEGACY(r, object, has_liked);
    ZGB_LEGACY(r, object, author_rank);
    ZGB_LEGACY(r, object, kind);
    ZGB_LEGACY(r, object, theme_id);
    ZGB_LEGACY(r, object, author_user_id);
    ZGB_LEGACY(r, object, vote_intervention);
    ZGB_LEGACY(r, object, author);
    ZGB_LEGACY(r, object, title);
    ZGB_LEGACY(r, object, author_avatar_path);
    ZGB_LEGACY(r, object, xx_description);
    ZGB_LEGACY(r, object, datetime);
    ZGB_LEGACY(r, object, thumb_image);
    ZGB_LEGACY(r, object, comment_count);
    ZGB_LEGACY(r, object, online_datetime);
    legacyRecords(r->liked_user, object, "liked_user");
    legacyRecords(r->comment_list, object, "comment_list");
    ZGB_LEGACY(r, object, image);
    ZGB_LEGACY(r, object, image2);
    ZGB_LEGACY(r, object, thumb1);
    ZGB_LEGACY(r, object, thumb2);
    ZGB_LEGACY(r, object, thumb3);
    ZGB_LEGACY(r, object, order);
    ZGB_LEGACY(r, object, joined_count);
    ZGB_LEGACY(r, object, packageId);
    ZGB_LEGACY(r, object, be_vote_theme);
    ZGB_LEGACY(r, object, version);
    legacyRecord(r->image_size, object, "image_size");
    legacyRecord(r->image2_size, object, "image2_size");
    legacyRecord(r->banner_size, object, "banner_size");
    ZGB_LEGACY(r, object, banner_path);
    ZGB_LEGACY(r, object, image2_path);
    ZGB_LEGACY(r, object, liked);
    legacyRecord(r->article, object, "article");
    ZGB_LEGACY(r, object, emotion_id);
    legacyNumbers(r->keyword_list, object, "keyword_list");
    legacyNumbers(r->xx_new_keyword_list, object, "xx_new_keyword_list");
    legacyNumbers(r->emotion_count_list, object, "emotion_count_list");
    ZGB_LEGACY(r, object, featured_image_hd_w);
    ZGB_LEGACY(r, object, featured_image_hd_h);
    ZGB_LEGACY(r, object, featured_image_w);
    ZGB_LEGACY(r, object, featured_image_h);
    ZGB_LEGACY(r, object, featured_image_size);
    return r;
}

std::shared_ptr<ResultObject> ResultObject::fromJson(const nlohmann::json& object) {
    auto t = std::make_shared<ResultObject>();
    legacyRecords(t->list, object, "list");
    ZGB_LEGACY(t, object, has_faved);
    ZGB_LEGACY(t, object, name);
    ZGB_LEGACY(t, object, theme_id);
    ZGB_LEGACY(t, object, joined_count);
    ZGB_LEGACY(t, object, image);
    ZGB_LEGACY(t, object, image2);
    ZGB_LEGACY(t, object, xx_description);
    ZGB_LEGACY(t, object, exp_cat_id);
    legacyRecord(t->image_size, object, "image_size");
    legacyRecord(t->image2_size, object, "image2_size");
    // act_type alone is read as a 32-bit integer rather than as a LegacyValue.
    t->act_type = base::int32Value(object, "act_type");
    return t;
}

std::shared_ptr<ResultArticle> ResultArticle::fromJson(const nlohmann::json& object) {
    auto a = std::make_shared<ResultArticle>();
    legacyRecords(a->comment_list, object, "comment_list");
    legacyNumbers(a->emoticon_count_list, object, "emoticon_count_list");
    ZGB_LEGACY(a, object, read_count);
    ZGB_LEGACY(a, object, like_count);
    ZGB_LEGACY(a, object, liked);
    ZGB_LEGACY(a, object, has_faved);
    ZGB_LEGACY(a, object, type);
    ZGB_LEGACY(a, object, author_avatar_id);
    ZGB_LEGACY(a, object, author_rank);
    ZGB_LEGACY(a, object, author_gender);
    ZGB_LEGACY(a, object, emoticon_id);
    ZGB_LEGACY(a, object, datetime);
    ZGB_LEGACY(a, object, author);
    ZGB_LEGACY(a, object, author_avatar_path);
    ZGB_LEGACY(a, object, internal_desc);
    ZGB_LEGACY(a, object, emoticon_image_list);
    ZGB_LEGACY(a, object, article);
    // Here keyword_list keeps a copy of the raw subtree, not a list flattened by legacyNumbers,
    // and only when the key is present and not null.
    const auto& keywords = base::valueForKey(object, "keyword_list");
    if (!keywords.is_null()) a->keyword_list = std::make_shared<nlohmann::json>(keywords);
    return a;
}

std::shared_ptr<ResponseObject> ResponseObject::fromJson(const nlohmann::json& object) {
    auto o = std::make_shared<ResponseObject>();
    ZGB_LEGACY(o, object, status);
    // result is read as a list of Result records; the single-object result_theme, result_comment
    // and result_article keys made by the other mappings are read separately below.
    legacyRecords(o->result, object, "result");
    ZGB_LEGACY(o, object, version);
    ZGB_LEGACY(o, object, time);
    ZGB_LEGACY(o, object, uid);
    ZGB_LEGACY(o, object, api);
    legacyRecord(o->result_theme, object, "result_theme");
    legacyRecord(o->result_comment, object, "result_comment");
    legacyRecord(o->result_article, object, "result_article");
    return o;
}

#undef ZGB_LEGACY

LegacyReply ResponseObject::fromReply(std::string_view body, DataTransform::Mapping mapping, std::string_view what) {
    // A post's detail ("show_article") sends its comments whole, without pages: all are read,
    // or past the values cap the first of them that fit.
    const bool article = mapping == DataTransform::Mapping::ForArticle;
    // Only the article mapping lifts the list limits and fits its lists to the value budget; every
    // other reply uses the default limits.
    net::JsonReplyLimits limits = article ? net::JsonReplyLimits::wholeLists() : net::JsonReplyLimits{};
    limits.fitListsToValues = article;
    // Keys are renamed while the body is read, so the tree already carries the records' names when
    // fromJson walks it.
    limits.renameKey = [mapping](std::string& key) { DataTransform::renameKey(key, mapping); };
    auto read = net::readJsonReply(body, what, limits);
    LegacyReply reply;
    // After a failed read, response stays empty and tooLarge copies the reader's refused flag.
    if (!read) {
        reply.tooLarge = read.refused;
        return reply;
    }
    reply.charge = std::move(read.charge);
    reply.listsCutTo = read.listsCutTo;
    const nlohmann::json& tree = *read.value;
    const auto status = tree.find("status");
    // Only a boolean false marks a refusal; a missing status, true, or a status of another kind
    // such as 0 or "false" does not.
    if (status != tree.end() && status->is_boolean() && !status->get<bool>()) {
        reply.refused = true;
        const auto& error = base::valueForKey(tree, "error");
        // The message is taken only from a text error.message; any other shape leaves it unset
        // while refused stays true.
        if (error.is_object()) {
            const auto& message = base::valueForKey(error, "message");
            if (message.is_string()) reply.message = message.get<std::string>();
        }
    }
    // A refused reply is still turned into records, so callers get both the flag and whatever the
    // tree held.
    reply.response = fromJson(tree);
    return reply;
}
