/*
 * Rewrites the JSON replies that the samples give for an action so that they show what accounts
 * did through the service. answerFromState is tried first: it returns a whole reply made from
 * state, or a refusal, or nullopt to let the sample be used. layOver then edits the sample reply
 * in four passes. It swaps in the asked post for a detail of another post. It runs every read step
 * whose action matches, in table order. It drops post rows the viewer may not see anywhere in the
 * reply. Last, it applies every object patch to every object node. All steps take the World as
 * const and edit only the reply.
 */
#include "sample-service/Reads.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "sample-service/Values.h"

namespace sample {
namespace reads_detail {

using nlohmann::json;
using values::idAt;
using values::integerAt;

// Keys under which a post may carry the viewer's like. patchVotes sets each one that is present.
constexpr const char* kLikeFlags[] = {"is_liked", "has_liked", "liked", "is_like", "isLike"};
// Keys saying that the viewer follows the user the object names. patchRelations sets each one that
// is present to the same answer.
constexpr const char* kFollowFlags[] = {"is_friend", "is_m_friend", "is_follow", "isFollow", "myfriend"};
// The other way: the user follows the viewer.
constexpr const char* kFollowedByFlags[] = {"is_friend_m", "friendme"};
// Keys for whether the viewer has black-listed the named user. patchRelations sets them all.
constexpr const char* kBlackListFlags[] = {"is_in_blacklist", "is_in_black"};
// Keys searched in this order for the user an object is about. The first key present wins even
// when it holds 0, so a "user_id" of 0 hides an "author_id" after it.
constexpr const char* kUserIds[] = {"user_id", "author_user_id", "author_id", "uid"};
// The likers of the viewer's own like carry ids from here up; a page asked after one is empty.
constexpr std::int64_t kViewerLikeIds = 900000000;

// The failing reply: "status" false, a null "result" and the error number and message.
json refusal(int errnum, std::string_view message) {
    return json{{"status", false}, {"result", nullptr}, {"error", {{"errno", errnum}, {"message", message}}}};
}
// The succeeding reply that wraps `result`, with a null "error".
json envelope(json result) { return json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}; }

// Any page number of 0 or less counts as the first page. Steps that need exactly 0 compare
// integerAt themselves.
bool isFirstPage(const json& value, const char* key = "page") { return integerAt(value, key) <= 0; }

// Returns a pointer to the member, or null when `object` is no object or lacks `key`. Callers test
// it and skip their work on null.
json* member(json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The list a reply holds in "result" (or in "result"."list").
json* resultList(json& reply) {
    // A "result" that is itself an array wins. Otherwise "result"."list" is used if it is an
    // array. Anything else gives null, and every list step then returns with the reply untouched.
    json* result = member(reply, "result");
    if (result && result->is_array()) return result;
    json* list = result ? member(*result, "list") : nullptr;
    return list && list->is_array() ? list : nullptr;
}

// Example: {"author_id": 7, "uid": 9} gives 7, since "author_id" comes before "uid" in kUserIds.
// An object with none of the keys gives 0, which callers treat as no user.
std::int64_t userIdOf(const json& object) {
    for (const char* key : kUserIds) {
        if (object.contains(key)) return integerAt(object, key);
    }
    return 0;
}

// Compares values::postIdOf of every row, so rows without a post id match a `post` of whatever
// postIdOf gives for them.
bool listHasPost(const json& list, std::int64_t post) {
    return std::any_of(list.begin(), list.end(), [&](const json& row) { return values::postIdOf(row) == post; });
}

// Rows that are not objects never match, so mixed lists are safe to scan.
bool listHasUser(const json& list, std::int64_t user) {
    return std::any_of(list.begin(), list.end(), [&](const json& row) { return row.is_object() && userIdOf(row) == user; });
}

// Erases every object row for `user`, not just the first one. Rows that are not objects stay.
void removeUser(json& list, std::int64_t user) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const json& row) { return row.is_object() && userIdOf(row) == user; }),
               list.end());
}

// Puts `rows` first in `list`, in their order, leaving out those already there.
void putFirst(json& list, const std::vector<json>& rows) {
    // Example: list [A, B] and rows [B, C, C] give [C, A, B]. B is already in the list, so it
    // keeps its place instead of moving up. The second C is caught by the check on `merged`.
    json merged = json::array();
    for (const auto& row : rows) {
        if (!listHasPost(list, values::postIdOf(row)) && !listHasPost(merged, values::postIdOf(row))) merged.push_back(row);
    }
    // The old rows are moved, not copied, into the merged array. `list` is then replaced whole.
    for (auto& row : list) merged.push_back(std::move(row));
    list = std::move(merged);
}

// On the first page `rows` come first (putFirst); the later pages leave them out, so a row
// moved to the top of a paged list never shows twice.
void putFirstOnTheFirstPage(json& list, const std::vector<json>& rows, const json& value) {
    // Page 0 (or below) gets the rows on top, skipping any the sample page already holds.
    if (isFirstPage(value)) {
        putFirst(list, rows);
        return;
    }
    // Later pages drop every row whose post id matches one of `rows`. The first page already
    // showed them, and the sample's paging would otherwise repeat them.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const json& row) {
                                  const auto id = values::postIdOf(row);
                                  return std::any_of(rows.begin(), rows.end(), [&](const json& first) { return values::postIdOf(first) == id; });
                              }),
               list.end());
}

// Published posts for a list, newest first, as `shape` draws them.
std::vector<json> published(const World& world, const std::function<bool(const PublishedPost&)>& fits,
                            json (*shape)(const World&, const PublishedPost&)) {
    std::vector<json> rows;
    // Deleted posts are skipped before `fits` is asked. The order of the rows is the order of
    // world.state.published.
    for (const auto& post : world.state.published) {
        if (!world.state.isDeleted(post.id) && fits(post)) rows.push_back(shape(world, post));
    }
    return rows;
}

// May the viewer see a post in a list? `named` is the user a list is about (their centre).
bool visibleInLists(const World& world, std::int64_t post, std::int64_t named) {
    // A deleted post is hidden from every list, whoever looks.
    if (world.state.isDeleted(post)) return false;
    const PostFacts facts = postFacts(world, post);
    const AccountState* account = world.viewerState();
    // Posts the viewer hid are keyed by the post id as text. A signed-out viewer has no account
    // and hides nothing.
    if (account && account->hidden.count(std::to_string(post))) return false;
    // Privilege 2 leaves the post only in its own author's lists.
    if (facts.privilege == 2 && facts.authorId != world.viewerId()) return false;
    // Only black-listings made here: the samples' own lists and feeds were written apart.
    if (facts.authorId != 0 && facts.authorId != named && account) {
        auto it = account->blackList.find(std::to_string(facts.authorId));
        if (it != account->blackList.end() && it->second) return false;
    }
    return true;
}

// ---- published posts in the lists they belong to ----

// A user the samples have no posts list of (the plain one is another's): the posts the samples
// show by them, all on the first page.
void samplePostsOfTheUser(const World& world, const json& value, json& reply) {
    // Replaces the list only when the sample is about someone else. It does nothing when the reply
    // has no list or no user was asked for.
    json* list = resultList(reply);
    const std::int64_t user = integerAt(value, "user_id");
    if (!list || user == 0) return;
    // If every row names this user, or no row names any user, the sample list already is theirs
    // and stays as it is.
    const bool anothers = std::any_of(list->begin(), list->end(),
                                      [&](const json& row) { return row.is_object() && row.contains("user_id") && integerAt(row, "user_id") != user; });
    if (!anothers) return;
    json own = json::array();
    // The catalogue posts go on page 0 only. Later pages come back empty, so the posts are never
    // shown twice.
    if (isFirstPage(value)) {
        for (const SamplePost* post : world.catalogue.postsBy(user)) own.push_back(post->row);
    }
    *list = std::move(own);
}

void ownCentrePosts(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t user = integerAt(value, "user_id");
    // Only page 0 of a user's centre list gets the user's published posts on top. Later pages stay
    // as the samples have them.
    if (!list || !isFirstPage(value) || user == 0) return;
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.authorId == user; }, postRow));
}

void ownCentrePictures(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t user = integerAt(value, "user_id");
    // The pictures list is paged by "max_article_id". Only a value that reads as 0 takes the
    // published posts with at least one picture.
    if (!list || integerAt(value, "max_article_id") != 0 || user == 0) return;
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.authorId == user && !p.pictures.empty(); }, postPicture));
}

// The following feed: the viewer's and the followed users' posts; a newly followed user's
// posts come in, an unfollowed user's leave.
void followingFeed(const World& world, const json& value, json& reply) {
    // The list is edited in two phases: posts of authors unfollowed here are removed first, then
    // the new rows are put on top.
    json* list = resultList(reply);
    if (!list) return;
    const AccountState* account = world.viewerState();
    if (account) {
        // Drops rows whose author the viewer unfollowed here (an entry set to false). The viewer's
        // own posts and authors never touched here stay.
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const json& row) {
                                       const std::int64_t author = postFacts(world, values::postIdOf(row)).authorId;
                                       auto it = account->follows.find(std::to_string(author));
                                       return author != world.viewerId() && it != account->follows.end() && !it->second;
                                   }),
                    list->end());
    }
    // A signed-out viewer gets only the removals: there is no one whose follows could add rows.
    if (!world.viewer) return;
    // Published posts by the viewer and by everyone viewerFollows says the viewer follows.
    std::vector<json> rows = published(world, [&](const PublishedPost& p) { return p.authorId == world.viewerId() || viewerFollows(world, p.authorId); },
                                       postRow);
    if (account) {
        for (const auto& [user, follows] : account->follows) {
            // Skips entries set to false. The sample account also skips users the catalogue says
            // it already follows, so only follows new to it bring in catalogue posts.
            if (!follows || (world.viewerId() == world.sampleAccount.uid && world.catalogue.sampleFollows(values::integer(json(user))))) continue;
            for (const SamplePost* post : world.catalogue.postsBy(values::integer(json(user)))) rows.push_back(post->row);
        }
    }
    // The collected rows go on top of page 0 and are dropped from later pages.
    putFirstOnTheFirstPage(*list, rows, value);
}

void topicNewestPosts(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t topic = integerAt(value, "theme_id");
    // Runs only on page 0 of the newest view ("view" 0) of a topic that was named.
    if (!list || !isFirstPage(value) || integerAt(value, "view") != 0 || topic == 0) return;
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.themeId == topic; }, postRow));
}

void themePagePosts(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t topic = integerAt(value, "theme_id");
    // Unlike isFirstPage, a negative page does not count here: only a "page" reading exactly 0
    // gets the posts, shaped by postInfo.
    if (!list || integerAt(value, "page") != 0 || topic == 0) return;
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.themeId == topic; }, postInfo));
}

// The viewer's own posts ("mine"); a "type" list of 4 asks for single comics only.
void ownPosts(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    // Runs only for a signed-in viewer and on the first page.
    if (!list || !isFirstPage(value) || !world.viewer) return;
    bool comicsOnly = false;
    if (const json types = value.value("type", json()); types.is_array()) {
        // Any element of "type" equal to 4 turns on the comics-only filter, whatever else the
        // array holds.
        for (const auto& type : types) comicsOnly = comicsOnly || values::integer(type) == 4;
    }
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.authorId == world.viewerId() && (!comicsOnly || p.type == 4); },
                              postInfo));
}

// One cell of an activity's entries grid. It shows the first picture, or an empty string when the
// post has none, and starts with no stars and no win.
json entryCell(const World& world, const PublishedPost& post) {
    return {{"article_id", post.id},
            {"file_count", post.pictures.size()},
            {"picture", post.pictures.empty() ? json("") : pictureAddress(world, post.pictures.front())},
            {"star", 0},
            {"win", 0}};
}

void activityEntries(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t activity = integerAt(value, "hd_id");
    if (!list || !isFirstPage(value) || integerAt(value, "hot") != 0 || activity == 0) return;
    // The entries grid ("list") has cells of its own; the plain list has post rows.
    const bool cells = reply["result"].is_object();
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.activityId == activity; }, cells ? entryCell : postRow));
}

void ownEntries(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t activity = integerAt(value, "hd_id");
    // Has no page check, so every page gets the viewer's entries on top. putFirst leaves out only
    // those already on that page.
    if (!list || activity == 0 || !world.viewer) return;
    putFirst(*list, published(world, [&](const PublishedPost& p) { return p.activityId == activity && p.authorId == world.viewerId(); }, postRow));
}

void recommendedFeed(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    if (!list) return;
    std::vector<json> rows;
    // Each post marked recommended is included, whether it was published here or comes from the
    // samples.
    for (const auto& [id, change] : world.state.posts) {
        if (!change.recommended) continue;
        const std::int64_t post = values::integer(json(id));
        // A post published here is drawn by postRow. A catalogue post is used only when its row is
        // not null. Ids known to neither source are skipped.
        if (const PublishedPost* own = world.state.findPublished(post)) rows.push_back(postRow(world, *own));
        else if (const SamplePost* sampled = world.catalogue.post(post); sampled && !sampled->row.is_null()) rows.push_back(sampled->row);
    }
    putFirstOnTheFirstPage(*list, rows, value);
}

// ---- comments in a post's detail ----

std::vector<const Comment*> commentsOf(const World& world, std::int64_t post) {
    // Pointers into world.state's comments. They stay valid only while that state is unchanged. An
    // unknown post gives an empty vector.
    std::vector<const Comment*> out;
    auto it = world.state.comments.find(std::to_string(post));
    if (it != world.state.comments.end()) {
        for (const auto& comment : it->second) out.push_back(&comment);
    }
    return out;
}

// Newest first on the first page; oldest first ("asc" 1) after the samples' last comment,
// on the first page that the samples leave empty.
void detailComments(const World& world, const json& value, json& reply) {
    json* result = member(reply, "result");
    if (!result || !result->is_object()) return;
    const std::int64_t post = integerAt(value, "article_id");
    const auto comments = commentsOf(world, post);
    // The count goes up by the number of comments made here, on every page, even when no list is
    // touched below.
    if (json* count = member(*result, "comment_count")) values::addToCount(*count, static_cast<std::int64_t>(comments.size()));
    json* last = member(*result, "last_comment");
    if (comments.empty() || !last || !last->is_array()) return;
    // An answer names the comment it answers as this post's detail shows it.
    auto answering = [&](json comment) {
        if (!comment.contains("to_comment_id")) return comment;
        for (const char* key : {"comment", "hot_comment", "last_comment"}) {
            const json* list = member(*result, key);
            if (!list) continue;
            for (const json& earlier : list->is_array() ? *list : json::array({*list})) {
                if (earlier.is_object() && earlier.value("comment_id", json()) == comment["to_comment_id"]) {
                    comment["to_nickname"] = earlier.value("nickname", comment["to_nickname"]);
                    comment["to_content"] = earlier.value("content", comment["to_content"]);
                    return comment;
                }
            }
        }
        return comment;
    };
    const std::int64_t page = integerAt(value, "page");
    // Any "asc" other than 1 is the newest-first order. There the comments made here go only on
    // page 0, ahead of the sample's.
    if (integerAt(value, "asc") != 1) {
        if (page > 0) return;
        json merged = json::array();
        // Walks the stored comments backwards, so the last one stored comes first.
        for (auto it = comments.rbegin(); it != comments.rend(); ++it) merged.push_back(answering(commentOfDetail(world, **it)));
        for (auto& comment : *last) merged.push_back(std::move(comment));
        *last = std::move(merged);
        return;
    }
    // In oldest-first order, comments made here only fill a page that the sample left empty.
    if (!last->empty()) return;
    // The samples' pages before this one must all have comments: ours follow on the first empty one.
    if (world.state.findPublished(post) && page > 0) return;
    const std::string action = result->contains("hd_info") ? "show_hd_article_detail" : "show_article_detail";
    // For a sample post, every earlier page is asked of the samples. Example: page 2 asks pages 0
    // and 1. If either is empty, the comments made here already went onto it, so this page stays
    // empty. The findPublished test is always true here, since published posts with a page above 0
    // returned above.
    for (std::int64_t earlier = 0; earlier < page && !world.state.findPublished(post); ++earlier) {
        json asked = value;
        asked["page"] = earlier;
        const json sample = world.sample(action, asked);
        const json list = sample.is_object() ? sample.value("result", json::object()).value("last_comment", json::array()) : json::array();
        if (!list.is_array() || list.empty()) return;
    }
    // Stored order, so oldest first after the samples' last comment.
    for (const Comment* comment : comments) last->push_back(answering(commentOfDetail(world, *comment)));
}

// ---- contest entries ----

void entryScores(const World& world, const json& value, json& reply) {
    json* result = member(reply, "result");
    json* info = result ? member(*result, "hd_info") : nullptr;
    if (!info || !info->is_array()) return;
    // The entry id as text, the key of each account's scores.
    const std::string entry = idAt(value, "article_id");
    // Category `i` of "hd_info" matches the i-th score an account gave. Accounts with fewer scores
    // than that are skipped for the category.
    for (size_t i = 0; i < info->size(); ++i) {
        json& category = (*info)[i];
        if (!category.is_object()) continue;
        const std::int64_t sampleSelf = integerAt(category, "self");
        for (const auto& [uid, account] : world.state.accounts) {
            auto scores = account.scores.find(entry);
            if (scores == account.scores.end() || i >= scores->second.size()) continue;
            // The sample account's old rating is already in the sample's "count" and "sum".
            // Example: sample "self" 3 and a new score of 5 leaves "count" as it is and adds 2 to
            // "sum". Any other account adds 1 to "count" and its whole score to "sum".
            const std::int64_t before = values::integer(json(uid)) == world.sampleAccount.uid ? sampleSelf : 0;
            if (json* count = member(category, "count"); count && before == 0) values::addToCount(*count, 1);
            if (json* sum = member(category, "sum")) values::addToCount(*sum, scores->second[i] - before);
            // Only the viewer's own score shows in "self".
            if (values::integer(json(uid)) == world.viewerId()) category["self"] = scores->second[i];
        }
    }
}

// The entry to review: the first the viewer has not rated; none left is a refusal, as
// opening a review of entry 0 would show nothing to rate.
void entryToReview(const World& world, const json&, json& reply) {
    json* result = member(reply, "result");
    // The reply must carry the entry id as a number. Anything else is left as it is.
    if (!result || !result->is_number()) return;
    // firstUnrated gets the sample's entry id. A result of 0 means nothing is left and turns the
    // whole reply into a 404 refusal.
    const std::int64_t next = firstUnrated(world, values::integer(*result));
    if (next != 0) *result = next;
    else reply = refusal(404, "没有需要评分的作品了");
}

// ---- people ----

json likerOf(const World& world, std::int64_t uid) {
    // Example: uid 42 gets "like_id" 900000042. Asking the likers after it reaches the
    // kViewerLikeIds check in answerFromState and gets an empty page.
    const UserView user = userView(world, uid);
    return {{"user_id", uid},
            {"like_id", kViewerLikeIds + uid},
            {"nickname", user.nickname},
            {"path_square", user.relativeAvatar},
            {"gender_id", user.gender},
            {"createtime", values::nowText()},
            {"myfriend", 0},
            {"friendme", 0}};
}

void likers(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    // Needs a signed-in viewer who has a vote on the post. Without a vote the sample likers stay
    // as they are.
    if (!list || !world.viewer) return;
    const std::int64_t post = integerAt(value, "article_id");
    const auto vote = voteOf(world, *world.viewer, post);
    if (!vote) return;
    // Any vote other than 1 removes the viewer. A like adds the viewer on top, but only on the
    // first page ("like_id" 0) and only when not already listed.
    if (*vote != 1) removeUser(*list, *world.viewer);
    else if (integerAt(value, "like_id") == 0 && !listHasUser(*list, *world.viewer)) list->insert(list->begin(), likerOf(world, *world.viewer));
}

// "m_friend" is `followed` and "friend_m" is `theyFollowBack`. "createtime" is now unless the
// caller overwrites it.
json friendEntry(const World& world, std::int64_t uid, bool theyFollowBack, bool followed) {
    const UserView user = userView(world, uid);
    return {{"user_id", uid},
            {"nickname", user.nickname},
            {"avatar_path", user.avatar},
            {"gender", user.gender},
            {"createtime", values::nowText()},
            {"m_friend", followed ? 1 : 0},
            {"friend_m", theyFollowBack ? 1 : 0}};
}

// A user's followees and fans, whoever she is: whom she follows and who follows her now (the
// samples' follows and those made here), each with the other way's flag, as many as her centre
// counts.
void followees(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t owner = integerAt(value, "user_id");
    if (!list || owner == 0) return;
    json rows = json::array();
    // The sample list is discarded. The rows come only from followeesOf, so follows made or undone
    // here show. "friend_m" says whether the followee follows the owner back.
    for (const SampleFollow& follow : followeesOf(world, owner)) {
        json row = friendEntry(world, follow.user, follows(world, follow.user, owner), true);
        // A known follow time replaces the "createtime" of now.
        if (!follow.since.empty()) row["createtime"] = follow.since;
        rows.push_back(std::move(row));
    }
    *list = std::move(rows);
}

void fans(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t owner = integerAt(value, "user_id");
    if (!list || owner == 0) return;
    json rows = json::array();
    for (const SampleFollow& fan : fansOf(world, owner)) {
        // A fan always follows the owner, so "friend_m" is 1. "m_friend" is whether the owner
        // follows the fan.
        json row = friendEntry(world, fan.user, true, follows(world, owner, fan.user));
        if (!fan.since.empty()) row["createtime"] = fan.since;
        rows.push_back(std::move(row));
    }
    *list = std::move(rows);
}

void blackList(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const AccountState* account = world.viewerState();
    if (!list || !account) return;
    // Entries set to false are removed from every page. Entries set to true are added on top of
    // the first page only, and only when missing, with the profile userView gives.
    for (const auto& [user, listed] : account->blackList) {
        const std::int64_t id = values::integer(json(user));
        if (!listed) removeUser(*list, id);
        else if (isFirstPage(value) && !listHasUser(*list, id)) {
            const UserView view = userView(world, id);
            list->insert(list->begin(), json{{"user_id", id}, {"nickname", view.nickname}, {"path_square", view.avatar}, {"gender_id", view.gender}});
        }
    }
}

// Posts of a user or a topic that the service now counts differently: published ones in,
// deleted samples out.
std::int64_t postCountChange(const World& world, const std::function<bool(std::int64_t author, std::int64_t topic)>& counts) {
    // Example: two posts published here in topic 5, plus one sample post of topic 5 deleted here,
    // give +1 for topic 5.
    std::int64_t delta = 0;
    for (const auto& post : world.state.published) {
        // Published posts that were later deleted are not counted.
        if (!world.state.isDeleted(post.id) && counts(post.authorId, post.themeId)) ++delta;
    }
    for (const auto& [id, change] : world.state.posts) {
        const SamplePost* sampled = world.catalogue.post(values::integer(json(id)));
        // A deleted id is subtracted only when it is a catalogue post and not one published here.
        // A published post deleted here was never counted above, so it is not taken off twice.
        if (change.deleted && sampled && !world.state.findPublished(values::integer(json(id))) && counts(sampled->authorId, sampled->themeId)) --delta;
    }
    return delta;
}

// A user's centre: posts, followees and fans counted, the viewer's follow and black list, the profile.
void userCentre(const World& world, const json& value, json& reply) {
    json* result = member(reply, "result");
    if (!result || !result->is_object()) return;
    // Falls back to the reply's own "uid" when no user was asked for. With neither, nothing is
    // changed.
    std::int64_t user = integerAt(value, "user_id");
    if (user == 0) user = integerAt(reply, "uid");
    if (user == 0) return;
    // The plain sample is the sample account's centre: a user the samples have none of gets the
    // posts the samples show by them.
    if (reply.contains("uid") && integerAt(reply, "uid") != user) {
        values::setNumber(reply["uid"], user);
        if (json* count = member(*result, "article_count")) values::setNumber(*count, static_cast<std::int64_t>(world.catalogue.postsBy(user).size()));
    }
    if (json* count = member(*result, "article_count")) {
        // Adds the posts published here by the user and takes off their deleted sample posts.
        values::addToCount(*count, postCountChange(world, [&](std::int64_t author, std::int64_t) { return author == user; }));
    }
    // Her fans and followees as her lists hold them.
    if (json* count = member(*result, "friend_me_count")) values::setNumber(*count, static_cast<std::int64_t>(fansOf(world, user).size()));
    if (json* count = member(*result, "my_friend_count")) values::setNumber(*count, static_cast<std::int64_t>(followeesOf(world, user).size()));
    // Both flags change only for a signed-in viewer looking at someone else's centre.
    if (json* flag = member(*result, "is_friend"); flag && world.viewer && user != world.viewerId()) values::setFlag(*flag, viewerFollows(world, user));
    if (json* flag = member(*result, "is_in_blacklist"); flag && world.viewer && user != world.viewerId()) {
        values::setFlag(*flag, viewerBlackListed(world, user));
    }
    // The samples have a centre for few users: the others get the user's own name and avatar
    // (a complete address, which this reply needs) with the plain sample's numbers.
    if (hasProfileEdits(world, user) || world.catalogue.user(user)) {
        const UserView view = userView(world, user);
        if (json* nickname = member(*result, "nickname")) *nickname = view.nickname;
        if (json* avatar = member(*result, "path_square")) *avatar = view.avatar;
        if (json* gender = member(*result, "gender_id")) values::setNumber(*gender, view.gender);
    }
}

// The signed-in user's own record (get_current_user_info, login).
void ownProfile(const World& world, const json&, json& reply) {
    json* result = member(reply, "result");
    // Nothing changes unless a signed-in viewer has edited their profile here.
    if (!result || !result->is_object() || !world.viewer || !hasProfileEdits(world, *world.viewer)) return;
    const UserView view = userView(world, *world.viewer);
    (*result)["nickname"] = view.nickname;
    (*result)["gender"] = view.gender;
    (*result)["avatar"] = view.avatarNumber;
    (*result)["avatar_path"] = view.relativeAvatar;
}

// Whether a phone number has an account: registrations made here count.
void phoneAccount(const World& world, const json& value, json& reply) {
    const json phone = value.value("phone", json());
    // Works only when "phone" is text and the reply has a "result".
    if (!phone.is_string() || !reply.contains("result")) return;
    // Only ever sets true, so a sample answer of true is never taken back.
    for (const auto& account : world.state.registered) {
        if (account.phone == phone.get<std::string>()) reply["result"] = true;
    }
}

// ---- topics ----

// The topics of the sample list whose name holds the typed text (letters of either case), a
// page of 20 at a time: the samples' list is every topic there is to find.
void searchTopics(const World&, const json& value, json& reply) {
    // The page size, used both to skip earlier pages and to cap the page kept.
    constexpr std::int64_t kPage = 20;
    json* list = resultList(reply);
    if (!list) return;
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const json typed = value.is_object() ? value.value("name", json()) : json();
    std::string wanted = typed.is_string() ? typed.get<std::string>() : std::string();
    // Trims spaces, tabs and line ends from both ends. Text of only blanks becomes empty, and no
    // topic matches it.
    const size_t first = wanted.find_first_not_of(" \t\r\n");
    wanted = first == std::string::npos ? std::string() : lower(wanted.substr(first, wanted.find_last_not_of(" \t\r\n") - first + 1));
    // A negative page counts as page 0. Example: page 1 skips the first 20 matches and keeps at
    // most the next 20.
    const std::int64_t skip = std::max<std::int64_t>(0, integerAt(value, "page")) * kPage;
    json found = json::array();
    std::int64_t matched = 0;
    for (auto& topic : *list) {
        const json name = topic.is_object() ? topic.value("name", json()) : json();
        // Matching ignores case, but tolower works byte by byte, so only single-byte letters
        // change case.
        if (wanted.empty() || !name.is_string() || lower(name.get<std::string>()).find(wanted) == std::string::npos) continue;
        // Only matching topics are counted toward the skip.
        if (matched++ < skip) continue;
        // Stops once 20 topics are kept. Topics not kept are dropped from the reply.
        if (static_cast<std::int64_t>(found.size()) == kPage) break;
        found.push_back(std::move(topic));
    }
    *list = std::move(found);
}

// Lists of one topic's posts hold that topic's posts only (the samples have one list for all).
void oneTopicsPosts(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    const std::int64_t topic = integerAt(value, "theme_id");
    // Does nothing unless a topic was named.
    if (!list || topic == 0) return;
    // Rows without "theme_id" and rows that are not objects stay. Only rows naming another topic
    // go.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const json& row) { return row.is_object() && row.contains("theme_id") && integerAt(row, "theme_id") != topic; }),
                list->end());
    // The earlier topic page's header is in the same reply.
    json* result = member(reply, "result");
    // The header is renamed only when the catalogue knows the asked topic. Otherwise it keeps the
    // other topic's fields. "description" is emptied, and "image2" is replaced only when a picture
    // is known.
    if (result && result->is_object() && result->contains("theme_id") && integerAt(*result, "theme_id") != topic) {
        if (const SampleTopic* own = world.catalogue.topic(topic)) {
            values::setNumber((*result)["theme_id"], topic);
            (*result)["name"] = own->name;
            if (result->contains("description")) (*result)["description"] = "";
            if (result->contains("image2") && !own->picture.empty()) (*result)["image2"] = own->picture;
        }
    }
}

void topicAdmins(const World& world, const json& value, json& reply) {
    json* result = member(reply, "result");
    const std::int64_t topic = integerAt(value, "theme_id");
    if (!result || !result->is_object()) return;
    // "cnt" gets the posts published here in the topic, less the deleted sample posts of the
    // topic.
    if (json* count = member(*result, "cnt")) {
        values::addToCount(*count, postCountChange(world, [&](std::int64_t, std::int64_t theme) { return theme == topic; }));
    }
    json* admins = member(*result, "admin_list");
    auto appointed = world.state.topicAdmins.find(std::to_string(topic));
    // Nothing more happens without an array "admin_list" or without appointments made here for the
    // topic.
    if (!admins || !admins->is_array() || appointed == world.state.topicAdmins.end()) return;
    // Removals and additions made here both apply. New administrators go at the end with privilege
    // 5 and the viewer's follow and black-list flags toward them.
    for (const auto& [user, on] : appointed->second) {
        const std::int64_t id = values::integer(json(user));
        if (!on) removeUser(*admins, id);
        else if (!listHasUser(*admins, id)) {
            const UserView view = userView(world, id);
            admins->push_back(json{{"user_id", id},
                                   {"nickname", view.nickname},
                                   {"gender_id", view.gender},
                                   {"path_square", view.avatar},
                                   {"privilege", 5},
                                   {"is_m_friend", viewerFollows(world, id) ? 1 : 0},
                                   {"is_in_black", viewerBlackListed(world, id) ? 1 : 0}});
        }
    }
}

void checkInProgress(const World& world, const json& value, json& reply) {
    json* result = member(reply, "result");
    const std::int64_t topic = integerAt(value, "theme_id");
    // Runs only for a signed-in viewer and only when the sample result is for the asked topic.
    if (!result || !result->is_object() || topic == 0 || integerAt(*result, "theme_id") != topic || !world.viewer) return;
    const AccountState* account = world.viewerState();
    const CheckIn* run = nullptr;
    if (account) {
        auto it = account->checkIns.find(std::to_string(topic));
        if (it != account->checkIns.end()) run = &it->second;
    }
    const bool sampleViewer = world.viewerId() == world.sampleAccount.uid;
    // The sample account with no check-ins here keeps the sample's numbers as they are.
    if (!run && sampleViewer) return;
    // The sample account adds its check-ins here to the sample's "user_times". Any other viewer
    // counts only check-ins made here, so the sample account's numbers never show as theirs.
    const std::int64_t times = (sampleViewer ? integerAt(*result, "user_times") : 0) + (run ? run->times : 0);
    (*result)["user_times"] = times;
    (*result)["join"] = run || sampleViewer ? integerAt(*result, "join") | (run ? 1 : 0) : 0;
    (*result)["valid"] = run && run->lastDay == values::todayText() ? 1 : (sampleViewer ? integerAt(*result, "valid") : 0);
    // Example: "need_times" 7, sample "user_times" 5 and 2 check-ins made here give 7, which is at
    // least 7, so "status" 0 becomes 1. A status that is already set is never lowered.
    const std::int64_t need = integerAt(*result, "need_times");
    if (integerAt(*result, "status") == 0 && need > 0 && times >= need) (*result)["status"] = 1;
}

// A sticker package that a topic's check-in unlocks shows the viewer's check-in of that topic as
// the topic's page has it (check_progress): joined or not ("act" 2 or 1) and the days so far.
void packageCheckIn(const World& world, const json&, json& reply) {
    json* result = member(reply, "result");
    if (!result || !result->is_object()) return;
    const std::int64_t kind = integerAt(*result, "act");
    const std::int64_t topic = integerAt(*result, "theme_id");
    // Only packages of kind 1 or 2 that name a topic are unlocked by a check-in.
    if ((kind != 1 && kind != 2) || topic == 0) return;
    const json asked = {{"theme_id", topic}};
    // Builds the same check_progress reply the topic page would show, with the check-ins made here
    // laid over it.
    json progress = world.sample("check_progress", asked);
    checkInProgress(world, asked, progress);
    const json* state = member(progress, "result");
    if (!state || !state->is_object() || integerAt(*state, "theme_id") != topic) return;
    // A signed-out viewer always shows as not joined, with 0 days.
    const bool joined = world.viewer && integerAt(*state, "join") != 0;
    if (json* field = member(*result, "act")) values::setNumber(*field, joined ? 2 : 1);
    if (json* field = member(*result, "user_data")) values::setNumber(*field, joined ? integerAt(*state, "user_times") : 0);
    if (json* field = member(*result, "data")) values::setNumber(*field, integerAt(*state, "need_times"));
}

void groupComments(const World& world, const json& value, json& reply) {
    json* list = resultList(reply);
    // The group id as text keys the comments made here.
    auto it = world.state.groupComments.find(idAt(value, "group_id"));
    if (!list || it == world.state.groupComments.end()) return;
    json merged = json::array();
    // Comments made here go on top, the last one stored first, ahead of the sample rows.
    for (auto comment = it->second.rbegin(); comment != it->second.rend(); ++comment) merged.push_back(groupCommentOf(world, *comment, true));
    for (auto& row : *list) merged.push_back(std::move(row));
    *list = std::move(merged);
}

// ---- patches of every object ----

// Like flags and counts of a post, for every account's vote.
void patchVotes(const World& world, json& object) {
    // Objects without a post id are not posts and are left alone.
    const std::int64_t post = values::postIdOf(object);
    if (post == 0) return;
    // The sample's own vote is read before any flag is changed, so the count deltas see the sample
    // value.
    const int sampleVote = values::voteIn(object);
    if (world.viewer) {
        if (auto vote = voteOf(world, *world.viewer, post)) {
            // A post row's "is_liked" holds the thumbs-down too (-1).
            const bool threeWay = object.contains("unlike_count");
            for (const char* key : kLikeFlags) {
                auto it = object.find(key);
                if (it == object.end()) continue;
                // Every other like key, and a boolean "is_liked", becomes true only for a like.
                if (threeWay && std::string_view(key) == "is_liked" && !it->is_boolean()) values::setNumber(*it, *vote);
                else values::setFlag(*it, *vote == 1);
            }
        }
    }
    // Both counts are changed for every account's vote, signed in or not.
    if (json* count = member(object, "like_count")) values::addToCount(*count, likeDelta(world, post, sampleVote));
    if (json* count = member(object, "unlike_count")) values::addToCount(*count, unlikeDelta(world, post, sampleVote));
}

void patchComments(const World& world, json& object) {
    const std::int64_t post = values::postIdOf(object);
    if (post == 0) return;
    const auto comments = commentsOf(world, post);
    // A post without comments made here is left as it is.
    if (comments.empty()) return;
    // Example: three comments made here add 3 to the count.
    if (json* count = member(object, "comment_count")) values::addToCount(*count, static_cast<std::int64_t>(comments.size()));
    if (json* list = member(object, "comment_list"); list && list->is_array()) {
        json merged = json::array();
        // The comments made here go first in the post's list, newest first, ahead of the sample's.
        for (auto it = comments.rbegin(); it != comments.rend(); ++it) merged.push_back(commentOfList(world, **it));
        for (auto& comment : *list) merged.push_back(std::move(comment));
        *list = std::move(merged);
    }
}

// The avatars of a post's likers ("liked_user", "like_list").
void patchLikerAvatars(const World& world, json& object) {
    const std::int64_t post = values::postIdOf(object);
    // Only the signed-in viewer's own vote is applied.
    if (post == 0 || !world.viewer) return;
    const auto vote = voteOf(world, *world.viewer, post);
    if (!vote) return;
    for (const char* key : {"liked_user", "like_list"}) {
        json* list = member(object, key);
        if (!list || !list->is_array()) continue;
        // A vote that is not a like removes the viewer's avatar. A like adds it first when
        // missing.
        if (*vote != 1) removeUser(*list, *world.viewer);
        else if (!listHasUser(*list, *world.viewer)) {
            list->insert(list->begin(), json{{"user_id", *world.viewer}, {"avatar_path", userView(world, *world.viewer).relativeAvatar}});
        }
    }
}

// Visibility, recommendation and the author's rank in the post's topic.
void patchPostStanding(const World& world, json& object) {
    const std::int64_t post = values::postIdOf(object);
    if (post == 0) return;
    if (const PostChange* change = world.state.findChange(post)) {
        // A negative "privilege" in the change means it was never set, so the sample value stays.
        if (json* privilege = member(object, "privilege"); privilege && change->privilege >= 0) values::setNumber(*privilege, change->privilege);
        // "kind" becomes 1 for a recommended post. An unset recommendation never clears it.
        if (json* kind = member(object, "kind"); kind && change->recommended) values::setNumber(*kind, 1);
    }
    json* rank = member(object, "user_privilege");
    if (!rank) return;
    // The appointment is looked up by the topic and user ids as text.
    auto topic = world.state.topicAdmins.find(idAt(object, "theme_id"));
    if (topic == world.state.topicAdmins.end()) return;
    auto appointed = topic->second.find(idAt(object, "user_id"));
    if (appointed == topic->second.end()) return;
    // A removal lowers only a rank of 5, to 0. Other ranks stay.
    if (appointed->second) values::setNumber(*rank, 5);
    else if (values::integer(*rank) == 5) values::setNumber(*rank, 0);
}

void patchCommentLikes(const World& world, json& object) {
    // The comment id is read from either key. Objects with "article_id" are posts, not comments,
    // and are skipped.
    const json* id = object.contains("comment_id") ? &object["comment_id"] : object.contains("commment_id") ? &object["commment_id"] : nullptr;
    json* liked = member(object, "is_liked");
    if (!id || !liked || object.contains("article_id")) return;
    const std::string key = values::idText(*id);
    const bool sampleLiked = values::flag(*liked);
    std::int64_t delta = 0;
    for (const auto& [uid, account] : world.state.accounts) {
        auto it = account.commentLikes.find(key);
        if (it == account.commentLikes.end()) continue;
        // Example: the sample shows "is_liked" true and the sample account unliked here, so that
        // account gives 0 - 1 = -1. Other accounts give 1 for a like and 0 otherwise.
        const bool before = values::integer(json(uid)) == world.sampleAccount.uid && sampleLiked;
        delta += (it->second ? 1 : 0) - (before ? 1 : 0);
        // The flag shows the viewer's own choice made here. Otherwise it keeps the sample value.
        if (values::integer(json(uid)) == world.viewerId()) values::setFlag(*liked, it->second);
    }
    if (json* count = member(object, "like_count")) values::addToCount(*count, delta);
}

void patchGroupLikes(const World& world, json& object) {
    // Only comic groups: objects with "group_id" and no "article_id".
    if (!object.contains("group_id") || object.contains("article_id")) return;
    const std::string key = idAt(object, "group_id");
    // A sample vote of 1 means the sample account already liked the group.
    const bool sampleLiked = values::voteIn(object) == 1;
    std::int64_t delta = 0;
    for (const auto& [uid, account] : world.state.accounts) {
        auto it = account.groupLikes.find(key);
        if (it == account.groupLikes.end()) continue;
        const bool before = values::integer(json(uid)) == world.sampleAccount.uid && sampleLiked;
        delta += (it->second ? 1 : 0) - (before ? 1 : 0);
        if (values::integer(json(uid)) == world.viewerId()) {
            // Sets "liked" and "is_liked" to the viewer's choice, whichever of the two the object
            // carries.
            for (const char* flag : {"liked", "is_liked"}) {
                if (json* field = member(object, flag)) values::setFlag(*field, it->second);
            }
        }
    }
    if (json* count = member(object, "like_count")) values::addToCount(*count, delta);
}

void patchEmoticons(const World& world, json& object) {
    const std::int64_t post = values::postIdOf(object);
    json* counts = member(object, "emoticon_count_list");
    // Needs a post id and an "emoticon_id". The counts list is optional.
    if (post == 0 || !object.contains("emoticon_id")) return;
    // The sample account's emoticon as the sample has it, with 0 for none.
    const std::int64_t sampleVote = integerAt(object, "emoticon_id");
    for (const auto& [uid, account] : world.state.accounts) {
        auto it = account.emoticons.find(std::to_string(post));
        if (it == account.emoticons.end()) continue;
        const std::int64_t before = values::integer(json(uid)) == world.sampleAccount.uid ? sampleVote : 0;
        if (counts && counts->is_array()) {
            // Count `k` sits at index k - 1. Example: the sample account had 2 and chose 3 here,
            // so index 1 loses 1 and index 2 gains 1. Ids outside the list are not counted.
            if (before >= 1 && before <= static_cast<std::int64_t>(counts->size())) values::addToCount((*counts)[before - 1], -1);
            if (it->second >= 1 && it->second <= static_cast<int>(counts->size())) values::addToCount((*counts)[it->second - 1], 1);
        }
        // The viewer's choice shows even when the object has no counts list.
        if (values::integer(json(uid)) == world.viewerId()) values::setNumber(object["emoticon_id"], it->second);
    }
}

// Whether the viewer follows or black-lists the user an object names, on every such object:
// the samples' flags are the sample account's, and written apart, so they are laid over from
// one account's view (nothing followed when signed out). A follow button then always shows
// what the counts count.
void patchRelations(const World& world, json& object) {
    // The user is the first key of kUserIds that is present, as in userIdOf.
    std::int64_t user = 0;
    for (const char* key : kUserIds) {
        if (object.contains(key)) {
            user = integerAt(object, key);
            break;
        }
    }
    if (user == 0) return;
    // viewerFollows is asked at most once, and only when some follow flag is present.
    std::optional<bool> follows;
    for (const char* key : kFollowFlags) {
        if (json* flag = member(object, key)) {
            if (!follows) follows = viewerFollows(world, user);
            values::setFlag(*flag, *follows);
        }
    }
    for (const char* key : kFollowedByFlags) {
        // The other way: whether the named user follows the viewer. It is false when signed out.
        if (json* flag = member(object, key)) values::setFlag(*flag, world.viewer && sample::follows(world, user, *world.viewer));
    }
    std::optional<bool> listed;
    for (const char* key : kBlackListFlags) {
        if (json* flag = member(object, key)) {
            // Asked once at most, like the follow answer above.
            if (!listed) listed = viewerBlackListed(world, user);
            values::setFlag(*flag, *listed);
        }
    }
}

// Nicknames, avatars and genders edited through the service, wherever a reply names the user.
void patchProfiles(const World& world, json& object) {
    // The user is found the same way as in patchRelations.
    std::int64_t user = 0;
    for (const char* key : kUserIds) {
        if (object.contains(key)) {
            user = integerAt(object, key);
            break;
        }
    }
    // Users who never edited a profile here keep the sample values.
    if (user == 0 || !hasProfileEdits(world, user)) return;
    const UserView view = userView(world, user);
    // Only string name fields are replaced, so a null name stays null.
    for (const char* key : {"nickname", "author"}) {
        if (json* name = member(object, key); name && name->is_string()) *name = view.nickname;
    }
    for (const char* key : {"path_square", "author_avatar_path", "avatar_path"}) {
        json* avatar = member(object, key);
        if (!avatar || !avatar->is_string()) continue;
        const std::string& was = avatar->get_ref<const std::string&>();
        *avatar = was.rfind("http", 0) == 0 ? view.avatar : view.relativeAvatar;
    }
    for (const char* key : {"gender", "gender_id", "author_gender"}) {
        if (json* gender = member(object, key)) values::setNumber(*gender, view.gender);
    }
}

// A topic's post count in the topic lists.
void patchTopicCounts(const World& world, json& object) {
    json* count = member(object, "article_count");
    // Only topic entries: objects that name a post or a user are skipped even when they carry a
    // "theme_id".
    if (!count || !object.contains("theme_id") || object.contains("article_id") || object.contains("user_id")) return;
    const std::int64_t topic = integerAt(object, "theme_id");
    // A topic of 0 adds the posts whose "theme_id" is 0.
    values::addToCount(*count, postCountChange(world, [&](std::int64_t, std::int64_t theme) { return theme == topic; }));
}

// Lists leave out deleted posts, posts hidden for the viewer, others' private posts and (but in
// the centre of the user a list is about) the posts of black-listed users.
void filterLists(const World& world, const json& value, json& reply) {
    // The user the list is about, whose own posts stay even when black-listed.
    const std::int64_t named = integerAt(value, "user_id");
    // The reply is walked with an explicit stack, so every nested array is filtered however deep
    // it sits.
    std::vector<json*> pending{&reply};
    while (!pending.empty()) {
        json* node = pending.back();
        pending.pop_back();
        if (node->is_array()) {
            // Only rows with a post id are tested. Rows without one always stay.
            node->erase(std::remove_if(node->begin(), node->end(),
                                       [&](const json& row) {
                                           const std::int64_t post = values::postIdOf(row);
                                           return post != 0 && !visibleInLists(world, post, named);
                                       }),
                        node->end());
        }
        // Children are pushed after the filtering, so rows already removed are never visited.
        if (node->is_structured()) {
            for (auto& child : *node) pending.push_back(&child);
        }
    }
}

}  // namespace reads_detail

using nlohmann::json;

const std::vector<ReadStep>& readSteps() {
    using namespace reads_detail;
    // Built once. Steps for the same action run in this order. On "list_user_article", the list is
    // replaced before published posts are put on top. On "list_theme_article", other topics' rows
    // leave before this topic's published posts come in.
    static const std::vector<ReadStep> table = {
        {"list_user_article", samplePostsOfTheUser, "the samples' posts by a user they have no list of"},
        {"list_user_article", ownCentrePosts, "a user's published posts first on page 0"},
        {"list_usercenter_pic", ownCentrePictures, "a user's published pictures first"},
        {"list_friend_article", followingFeed, "the viewer's and followed users' posts first; unfollowed users' posts leave"},
        {"list_theme_article", oneTopicsPosts, "the topic's own posts only"},
        {"list_theme_article", topicNewestPosts, "the topic's published posts first in its newest list (view 0)"},
        {"show_singlepic2_theme", oneTopicsPosts, "the topic's own posts only, under its own name"},
        {"show_singlepic2_theme", themePagePosts, "the topic's published posts first on page 0"},
        {"list_my_article", ownPosts, "the viewer's published posts first"},
        {"list_hd_article", activityEntries, "an activity's published entries first (newest)"},
        {"list_hd_user_article", ownEntries, "the viewer's published entries of the activity"},
        {"list_recommend_article", recommendedFeed, "posts an administrator recommended first"},
        {"show_article_detail", detailComments, "comments made here; the comment count"},
        {"show_hd_article_detail", detailComments, "comments made here; the comment count"},
        {"show_hd_article_detail", entryScores, "the viewer's scores and the categories' counts and sums"},
        {"get_huodong_rate_article", entryToReview, "the first entry the viewer has not rated"},
        {"show_like_person", likers, "the viewer first among the likers, or gone after an unlike"},
        {"list_m_friends", followees, "whom the user follows, with the follows made here"},
        {"list_friends_m", fans, "who follows the user, with the follows made here"},
        {"list_user_blacklist", blackList, "the viewer's black list"},
        {"show_user_center_info", userCentre, "post, followee and fan counts; follow and black-list flags; the profile"},
        {"get_current_user_info", ownProfile, "the profile"},
        {"login", ownProfile, "the profile"},
        {"find_user_by_phone", phoneAccount, "phones registered here"},
        {"search_theme", searchTopics, "the topics whose name holds the typed text, 20 a page"},
        {"show_theme", topicAdmins, "the topic's administrators and post count"},
        {"list_theme_admin", topicAdmins, "the topic's administrators"},
        {"check_progress", checkInProgress, "the viewer's check-ins of the topic"},
        {"show_expression_cat", packageCheckIn, "the viewer's check-in of the topic that unlocks the package"},
        {"list_group_comment", groupComments, "group comments made here, newest first"},
    };
    return table;
}

const std::vector<ObjectPatch>& objectPatches() {
    using namespace reads_detail;
    // Built once. Every patch runs on every object node of a reply in this order, and each patch
    // checks for the fields it needs itself.
    static const std::vector<ObjectPatch> table = {
        {patchVotes, "a post's like flags, like_count and unlike_count"},
        {patchComments, "a post's comment_count and comment_list"},
        {patchLikerAvatars, "a post's liked_user and like_list"},
        {patchPostStanding, "a post's privilege, kind (recommended) and user_privilege (topic administrator)"},
        {patchCommentLikes, "a comment's is_liked and like_count"},
        {patchGroupLikes, "a comic group's liked, is_liked and like_count"},
        {patchEmoticons, "a comic's emoticon_id and emoticon_count_list"},
        {patchRelations, "follow flags of a user (both ways) and black-list flags"},
        {patchProfiles, "a user's nickname, avatar and gender"},
        {patchTopicCounts, "a topic's article_count"},
    };
    return table;
}

namespace reads_detail {

// A topic's header: its own sample when there is one, else what the topic lists say of it
// (its name, picture and post count; no administrators yet) with the intro the topic lists
// give such a topic.
std::optional<json> topicHeader(const World& world, const json& value) {
    // The topic's id as asked.
    const std::int64_t id = integerAt(value, "theme_id");
    const json sample = world.sample("show_theme", value);
    // A sample for this very topic, with a non-zero id, is used as it is.
    if (sample.is_object() && integerAt(sample.value("result", json::object()), "theme_id") == id && id != 0) return std::nullopt;
    const SampleTopic* topic = world.catalogue.topic(id);
    // A topic the catalogue lacks gets a 404 refusal.
    if (!topic) return refusal(404, "话题不存在");
    // "path2" falls back to a picture under world.base named by the topic id. A negative "cnt"
    // shows as 0.
    return envelope(json{{"theme_id", id},
                         {"name", topic->name},
                         {"description", "一起来画「" + topic->name + "」"},
                         {"path2", topic->picture.empty() ? world.base + "/pictures/theme_" + std::to_string(id) + ".jpg" : topic->picture},
                         {"cnt", std::max<std::int64_t>(0, topic->articleCount)},
                         {"user_id", 0},
                         {"path_square", nullptr},
                         {"nickname", nullptr},
                         {"admin_list", json::array()}});
}

// A topic's administrators list: its own sample when there is one, else made from the topic's
// header (its own sample, or the one made above), so it never lists another topic's.
std::optional<json> topicAdminList(const World& world, const json& value) {
    // The topic's id as asked.
    const std::int64_t id = integerAt(value, "theme_id");
    const json sample = world.sample("list_theme_admin", value);
    // A sample list for this very topic is used as it is.
    if (sample.is_object() && integerAt(sample.value("result", json::object()), "theme_id") == id && id != 0) return std::nullopt;
    // The header made above, or, when that gives nullopt, the topic's own sample header.
    json header = topicHeader(world, value).value_or(world.sample("show_theme", value));
    const json* result = header.is_object() ? member(header, "result") : nullptr;
    // A header without an object "result", such as the 404 refusal, is returned unchanged.
    if (!result || !result->is_object()) return header;
    json list = json::object();
    // Copies only the fields an administrators list shows. Missing ones stay out.
    for (const char* key : {"theme_id", "name", "description", "path2", "admin_list"}) {
        if (result->contains(key)) list[key] = (*result)[key];
    }
    return envelope(std::move(list));
}

}  // namespace reads_detail

std::optional<json> answerFromState(const World& world, const std::string& action, const json& value) {
    using namespace reads_detail;
    // Both topic replies return only when something was made. Otherwise the checks below go on.
    if (action == "show_theme") {
        if (auto header = topicHeader(world, value)) return header;
    }
    if (action == "list_theme_admin") {
        if (auto list = topicAdminList(world, value)) return list;
    }
    const std::int64_t post = integerAt(value, "article_id");
    const bool aboutPost = action == "show_article_detail" || action == "show_hd_article_detail" || action == "show_article" ||
                           action == "show_like_person";
    // Detail, post and likers replies of a deleted post are a 404 refusal, even for a post
    // published here.
    if (aboutPost && post != 0 && world.state.isDeleted(post)) return refusal(404, "该作品已被删除");
    // A page asked after the viewer's own liker row, whose "like_id" is made from kViewerLikeIds,
    // is empty.
    if (action == "show_like_person" && integerAt(value, "like_id") >= kViewerLikeIds) return envelope(json::array());

    // A post published here has no sample. Its replies are built from state, with no likers and no
    // comments.
    if (const PublishedPost* own = aboutPost ? world.state.findPublished(post) : nullptr) {
        // "show_article" gets the post itself.
        if (action == "show_article") return envelope(postDetail(world, *own));
        if (action == "show_like_person") return envelope(json::array());
        // A detail of a post published here starts with no comments. detailComments adds the ones
        // made here later.
        json result = {{"article", postRow(world, *own)}, {"hot_comment", json::array()}, {"last_comment", json::array()}, {"comment_count", 0}};
        // The activity detail adds the activity fields.
        if (action == "show_hd_article_detail") {
            // The activity's own fields from its sample entry; nobody has rated this one yet.
            json sample = world.sample(action, json::object());
            json hd = sample.is_object() ? sample.value("result", json::object()) : json::object();
            result["hd_id"] = own->activityId;
            result["hd_name"] = hd.value("hd_name", json(""));
            json info = hd.value("hd_info", json::array());
            // Each category starts at 0 count, sum and self. entryScores adds the ratings made
            // here later.
            for (auto& category : info) {
                if (category.is_object()) category.update(json{{"count", 0}, {"sum", 0}, {"self", 0}});
            }
            result["hd_info"] = info;
            result["next"] = 0;
            result["opinion"] = json::array();
            result["award"] = json::array();
        }
        return envelope(std::move(result));
    }

    // The centre and lists of an account made by a registration: the samples know nobody of it.
    const std::int64_t user = integerAt(value, "user_id");
    // Accounts registered here have no sample centre or lists.
    if (user != 0 && registeredAccount(world.state, user)) {
        // A centre with zero counts and no flags. userCentre then lays over the counts and flags
        // made here.
        if (action == "show_user_center_info") {
            const UserView view = userView(world, user);
            json reply = envelope(json{{"nickname", view.nickname},
                                       {"path_square", view.avatar},
                                       {"article_count", 0},
                                       {"friend_me_count", 0},
                                       {"my_friend_count", 0},
                                       {"gender_id", view.gender},
                                       {"privilege", 0},
                                       {"finished_register", 1},
                                       {"is_friend", 0},
                                       {"is_in_blacklist", 0}});
            // "uid" lets userCentre find the user when the request names none.
            reply["uid"] = user;
            return reply;
        }
        // Its followees and fans are made from the follows alone (a read step).
        if (action == "list_user_article" || action == "list_usercenter_pic" || action == "list_m_friends" || action == "list_friends_m") {
            // Empty lists. The read steps fill followees and fans from the follows made here.
            return envelope(json::array());
        }
    }
    // A signed-in viewer registered here has no sample record. Theirs is made from state, without
    // the phone.
    if (action == "get_current_user_info" && world.viewer) {
        if (const RegisteredAccount* account = registeredAccount(world.state, *world.viewer)) {
            json record = accountRecord(world, account->uid, account->phone);
            record.erase("phone");
            return envelope(std::move(record));
        }
    }
    // Everything else is answered by the samples and then laid over.
    return std::nullopt;
}

void layOver(const World& world, const std::string& action, const json& value, json& reply) {
    using namespace reads_detail;
    // A post's detail that the samples only have for another post shows the one asked for.
    if ((action == "show_article_detail") && reply.is_object()) {
        // The "article" inside the detail.
        json* result = member(reply, "result");
        json* article = result ? member(*result, "article") : nullptr;
        // The post asked for.
        const std::int64_t post = integerAt(value, "article_id");
        // Its catalogue entry, if any.
        const SamplePost* sampled = world.catalogue.post(post);
        // The swap happens only when the catalogue has a non-null row for the asked post and the
        // sample's article is another one.
        if (article && post != 0 && integerAt(*article, "article_id") != post && sampled && !sampled->row.is_null()) {
            *article = sampled->row;
            // The count the post's row shows in the lists, not the other post's.
            if (json* count = member(*result, "comment_count")) values::setNumber(*count, integerAt(sampled->row, "comment_count"));
        }
    }
    // Steps see the reply after the article swap, in table order, several per action when listed.
    for (const auto& step : readSteps()) {
        if (action == step.action) step.apply(world, value, reply);
    }
    // Filtering runs after the steps, so rows they added are filtered too, and before the patches,
    // so patches never touch rows that are dropped.
    filterLists(world, value, reply);
    // A depth-first walk over every node of the reply.
    std::vector<json*> pending{&reply};
    while (!pending.empty()) {
        json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            // Patches run on an object before its children are pushed, so rows a patch inserts,
            // such as the viewer's liker avatar, are visited as well.
            for (const auto& patch : objectPatches()) patch.apply(world, *node);
        }
        if (node->is_structured()) {
            for (auto& child : *node) pending.push_back(&child);
        }
    }
}

}  // namespace sample
