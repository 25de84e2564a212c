/*
 * Builds WorkDetailData records for contest entries from two replies: the entry detail and the
 * awarded list. fromDetailResult reads identity and counters from the result's "article" object
 * and the featured comment from "comment". It gets the entry's text, time and pictures through
 * workDetailFillEntry, and the activity fields and lists from the result itself. listFromAwards
 * reads a smaller set of keys per element and fills text and pictures only from the nested
 * "article", through workDetailFillArticle. categoryScore and totalScore turn the kept "hd_info"
 * list into the integer scores the rows show.
 */
#include "model/WorkDetailData.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

namespace {

// The keys that the entry detail's "article" and an awarded element have alike.
void workDetailFillArticle(WorkDetailData& work, const nlohmann::json& article) {
    work.description_art = model::replyText(article, "description");
    work.create_time = model::replyText(article, "createtime");
    work.file_count = base::integerValue(article, "file_count");
    // There is no flat fallback here, unlike workDetailFillEntry: an awarded element without
    // "article" keeps empty text, time and an empty picList.
    work.picList = ThemeSharePicData::listFromPicList(base::valueForKey(article, "pic_list"));
}

// The entry's own text, time and pictures: replies put them in the post's nested "article",
// some (older services) beside the post's keys. Each key is taken from the nested place when
// it is there, else from the flat one.
void workDetailFillEntry(WorkDetailData& work, const nlohmann::json& article) {
    const nlohmann::json& nested = base::valueForKey(article, "article");
    // Example: nested holds "description" and "createtime" but no "pic_list", while the flat
    // object has one. Then the text and time come from nested and the pictures from flat, because
    // each key picks its place on its own.
    auto place = [&](std::string_view key) -> const nlohmann::json& {
        return base::hasKey(nested, key) ? nested : article;
    };
    work.description_art = model::replyText(place("description"), "description");
    work.create_time = model::replyText(place("createtime"), "createtime");
    work.file_count = base::integerValue(place("file_count"), "file_count");
    work.picList = ThemeSharePicData::listFromPicList(base::valueForKey(place("pic_list"), "pic_list"));
}

}  // namespace

std::shared_ptr<WorkDetailData> WorkDetailData::fromDetailResult(const nlohmann::json& result, int64_t work_status) {
    auto work = std::make_shared<WorkDetailData>();
    // The detail nests the post under "article". That one object serves the identity and counters
    // here and, for the four entry keys, the flat fallback of workDetailFillEntry.
    const nlohmann::json& article = base::valueForKey(result, "article");
    work->article_id = base::integerValue(article, "article_id");
    work->type = base::integerValue(article, "type");
    work->theme_id = base::integerValue(article, "theme_id");
    work->name = model::replyText(article, "name");
    work->is_liked = base::integerValue(article, "is_liked");
    work->like_count = base::integerValue(article, "like_count");
    work->unLike_count = base::integerValue(article, "unlike_count");
    work->share_count = base::integerValue(article, "share_count");
    work->comment_count = base::integerValue(article, "comment_count");
    work->privilege = base::integerValue(article, "privilege");
    work->is_friend = base::integerValue(article, "is_friend");
    work->is_in_blacklist = base::integerValue(article, "is_in_blacklist");
    work->nickName = model::replyText(article, "nickname");
    work->path_square = model::replyText(article, "path_square");
    work->user_id_art = base::integerValue(article, "user_id");

    const nlohmann::json& comment = base::valueForKey(result, "comment");
    work->comment_id_hot = base::integerValue(comment, "comment_id");
    work->is_liked_comment_hot = base::integerValue(comment, "is_liked");
    work->content_hot = model::replyText(comment, "content");
    work->user_id_hot = base::integerValue(comment, "user_id");
    work->nickName_hot = model::replyText(comment, "nickname");
    // Any non-empty object counts as a featured comment. A missing or null "comment", an empty
    // object or a value of another kind gives "1". The featured-comment fields above are read
    // either way.
    bool hasFeaturedComment = comment.is_object() && !comment.empty();
    work->ifShowShen = std::string(hasFeaturedComment ? "0" : "1");

    workDetailFillEntry(*work, article);
    // work_status comes from the caller's own activity state, not from the reply.
    work->work_status = work_status;

    work->hd_id = base::integerValue(result, "hd_id");
    work->hd_name = model::replyText(result, "hd_name");
    work->hd_info = model::replyList(result, "hd_info");
    work->next_id = base::integerValue(result, "next");
    work->opinion_list = model::replyList(result, "opinion");
    work->award_list = model::replyList(result, "award");
    const nlohmann::json& lastComment = base::valueForKey(result, "last_comment");
    // Only a non-empty array sets ifComment; an object, even a non-empty one, leaves it false.
    work->ifComment = lastComment.is_array() && !lastComment.empty();
    return work;
}

// Awarded elements are not read for like state, like_count, share_count or the featured comment.
// Those fields keep their defaults, and ifShowShen stays unset.
std::vector<std::shared_ptr<WorkDetailData>> WorkDetailData::listFromAwards(const nlohmann::json& result) {
    std::vector<std::shared_ptr<WorkDetailData>> works;
    model::forEachDictionary(result, [&](const nlohmann::json& element) {
        auto work = std::make_shared<WorkDetailData>();
        work->article_id = base::integerValue(element, "article_id");
        work->type = base::integerValue(element, "type");
        work->theme_id = base::integerValue(element, "theme_id");
        work->name = model::replyText(element, "name");
        work->unLike_count = base::integerValue(element, "unlike_count");
        work->comment_count = base::integerValue(element, "comment_count");
        work->nickName = model::replyText(element, "nickname");
        work->path_square = model::replyText(element, "path_square");
        work->user_id_art = base::integerValue(element, "user_id");
        work->hd_id = base::integerValue(element, "hd_id");
        work->hd_info = model::replyList(element, "hd_info");
        work->award_name = model::replyText(element, "award_name");
        work->c_list = model::replyList(element, "c_list");
        work->commentList = model::replyList(element, "comment");
        workDetailFillArticle(*work, base::valueForKey(element, "article"));
        works.push_back(std::move(work));
    });
    return works;
}

int64_t WorkDetailData::categoryScore(const nlohmann::json& category) {
    int64_t count = base::integerValue(category, "count");
    // A count below 1 means nobody rated (and keeps INT64_MIN / -1 from trapping).
    if (count <= 0) return 0;
    // Integer division truncates toward zero: sum 17 over count 4 gives 4, and sum -7 over count 2
    // gives -3.
    return base::integerValue(category, "sum") / count;
}

int64_t WorkDetailData::totalScore() const {
    // With no "hd_info" list, or one of another kind, the score is 0.
    if (!hd_info || !hd_info->is_array()) return 0;
    int64_t total = 0;
    // Categories past the third are ignored. With five categories only the first three are summed;
    // with two, both are.
    size_t shown = std::min<size_t>(hd_info->size(), 3);
    for (size_t i = 0; i < shown; ++i) {
        // On overflow the sum saturates in the direction of the addend: a positive score pushes it
        // to the largest int64_t, a negative one to the smallest. Later categories keep adding
        // from there.
        if (__builtin_add_overflow(total, categoryScore((*hd_info)[i]), &total))
            total = categoryScore((*hd_info)[i]) > 0 ? std::numeric_limits<int64_t>::max()
                                                     : std::numeric_limits<int64_t>::min();
    }
    return total;
}
