/*
 * Turns a parsed entry-detail reply into the records the pager takes: the work row, the comment
 * rows and the comment count, all read from "result", plus a featured-comment flag and an excerpt.
 * entryDetailPage runs the readers first and only then moves the reply into shared ownership,
 * which leaves the caller's tree moved-from.
 */
#include "activities/EntryRecords.h"

#include <nlohmann/json.hpp>

#include "model/WorkDetailData.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"

namespace activities {

namespace {

std::string entryCountText(const nlohmann::json& value) {
    if (value.is_string()) return base::stringValue(value);
    if (value.is_null()) return "";
    return std::to_string(base::integerValue(value));
}

}  // namespace

EntryRows entryRows(const nlohmann::json& reply) {
    const nlohmann::json& result = base::valueForKey(reply, "result");
    EntryRows rows;
    rows.work = WorkDetailData::fromDetailResult(result, 0);
    rows.comments = posts::commentRows(result);
    rows.commentCount = entryCountText(base::valueForKey(result, "comment_count"));
    return rows;
}

bool entryHasFeatured(const nlohmann::json& reply) {
    const nlohmann::json& comment = base::valueForKey(base::valueForKey(reply, "result"), "comment");
    return comment.is_object() && !comment.empty();
}

EntryDetailPage entryDetailPage(nlohmann::json& reply) {
    EntryDetailPage page;
    page.hasFeatured = entryHasFeatured(reply);
    page.rows = std::make_shared<const EntryRows>(entryRows(reply));
    page.excerpt = base::jsonExcerpt(reply);
    // This must stay last, because every read above uses `reply` and the move leaves it
    // moved-from.
    page.reply = std::make_shared<nlohmann::json>(std::move(reply));
    return page;
}

}  // namespace activities
