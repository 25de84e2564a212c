#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "posts/CommentRecords.h"

struct WorkDetailData;

// A contest entry's detail page ("show_hd_article_detail") made into records on the worker that
// read the reply, so that the entry pager only takes them over.
namespace activities {

// What the pager's data source shows of a page: the entry row (its work_status is the data
// source's, set when it is shown), the comment rows and "comment_count" as text (a text as it
// is, a number in decimal, "" for none).
struct EntryRows {
    std::shared_ptr<WorkDetailData> work;
    posts::CommentRows comments;
    std::string commentCount;
};
EntryRows entryRows(const nlohmann::json& reply);

// A page as the pager takes it: the reply itself (taken out of the tree that was read, not
// copied: the pager keeps it for its page), whether its "result" carries a featured comment
// (which decides the comment order), its rows and an excerpt of it for the console.
struct EntryDetailPage {
    std::shared_ptr<nlohmann::json> reply;
    bool hasFeatured = false;
    std::shared_ptr<const EntryRows> rows;
    std::string excerpt;
};
EntryDetailPage entryDetailPage(nlohmann::json& reply);

// "result"."comment" is an object with members.
bool entryHasFeatured(const nlohmann::json& reply);

}  // namespace activities
