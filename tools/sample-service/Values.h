#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sample {

// Reading and writing reply values the way the replies give them: ids and counts as numbers
// or as texts, flags as booleans, numbers or texts. A value keeps its JSON type when it is
// changed ("1" stays a text).
namespace values {

// An id (12, "12", " 12", 12.0) as canonical decimal text; empty when it holds no integer.
std::string idText(const nlohmann::json& value);
// The integer a value holds; 0 when none.
std::int64_t integer(const nlohmann::json& value);
// true, a positive number, "1"…"9…", "Y…", "T…".
bool flag(const nlohmann::json& value);

// The member `key` of an object as an integer or id text; 0 or empty when absent.
std::int64_t integerAt(const nlohmann::json& object, std::string_view key);
std::string idAt(const nlohmann::json& object, std::string_view key);

// The post an object stands for: its "article_id", or its "id" beside post fields (a like
// flag, "like_count", "comment_count", "comment_list"); 0 when it is no post.
std::int64_t postIdOf(const nlohmann::json& object);
// The viewer's vote an object shows: -1 (a thumbs-down "is_liked"), 1 liked, 0 neither.
int voteIn(const nlohmann::json& object);

void setFlag(nlohmann::json& field, bool on);
void setNumber(nlohmann::json& field, std::int64_t n);  // a text stays a text
void addToCount(nlohmann::json& field, std::int64_t delta);  // never below 0

// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd", local time.
std::string nowText();
std::string todayText();

}  // namespace values
}  // namespace sample
