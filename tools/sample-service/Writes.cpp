/*
 * Carries out the service's write actions. Each handler reads a WriteRequest (its JSON value, its
 * raw text or its upload fields and files) and checks every id it names against the sample
 * catalogue and the kept state. It then changes the per-account or shared state in World and
 * returns a WriteReply: a body in the status/result/error envelope, extra headers, and a flag that
 * is true only when something was kept. Growing maps pass through roomIn and record lists through
 * keepRecord, so the kept state stays inside StateLimits; a write that would pass a limit gets the
 * 507 refusal. writeActions maps each action name to its handler, and findWriteAction looks a name
 * up in that table.
 */
#include "sample-service/Writes.h"

#include <algorithm>
#include <regex>
#include <variant>

#include "platform/gfx/Image.h"
#include "sample-service/Values.h"

namespace sample {
namespace writes_detail {

using nlohmann::json;
using values::idAt;
using values::integerAt;

// A success body: status true, the result, and a null error.
json envelope(json result) { return json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}; }

// A failure body: status false, a null result, and an error object that carries the errno and the
// message.
json refusal(int errnum, std::string_view message) {
    return json{{"status", false}, {"result", nullptr}, {"error", {{"errno", errnum}, {"message", message}}}};
}

// `changed` is true by default. Handlers pass false when they answer without writing (a repeated
// like, an entry already listed), so the caller can tell that the state is unchanged. No extra
// headers are set.
WriteReply answer(json result, bool changed = true) { return WriteReply{envelope(std::move(result)), {}, changed}; }
// A refusal never counts as a change, whatever its code.
WriteReply refuse(int errnum, std::string_view message) { return WriteReply{refusal(errnum, message), {}, false}; }

// The shared refusals: 404 for a post, 403 for a missing right, 507 for kept state at its limit.
WriteReply noSuchPost() { return refuse(404, "作品不存在"); }
WriteReply noRight() { return refuse(403, "没有权限"); }
WriteReply full() { return refuse(507, "保存的内容太多了"); }

bool known(const World& world, std::int64_t post) {
    // The deleted check comes first, so a catalogue post that has been deleted counts as unknown.
    // Zero and negative ids are never known.
    if (post <= 0 || world.state.isDeleted(post)) return false;
    return world.state.findPublished(post) || world.catalogue.post(post);
}

// Users, groups, topics, ...: a write naming one that does not exist is refused, not kept.
bool knownUser(const World& world, std::int64_t uid) {
    // The sample account's uid is accepted even when the catalogue lacks it, and so is any account
    // registered through this service.
    return uid > 0 && (uid == world.sampleAccount.uid || world.catalogue.user(uid) || registeredAccount(world.state, uid));
}
// Topics and groups are known only through the catalogue: a positive id that it lists.
bool knownTopic(const World& world, std::int64_t topic) { return topic > 0 && world.catalogue.topic(topic); }
bool knownGroup(const World& world, std::int64_t group) { return group > 0 && world.catalogue.knows(Catalogue::Kind::Group, group); }

// All three share errno 404 and differ only in their message.
WriteReply noSuchUser() { return refuse(404, "用户不存在"); }
WriteReply noSuchGroup() { return refuse(404, "漫画不存在"); }
WriteReply noSuchTopic() { return refuse(404, "话题不存在"); }

// A map of flags or numbers that may grow by one entry.
template <class Map>
bool roomIn(const Map& map, const std::string& key) {
    // An existing key always passes, because overwriting it does not grow the map. A new key
    // passes only while the map is below kMaxEntries. With the map at its limit, rewriting key "5"
    // succeeds while adding key "6" fails.
    return map.count(key) || map.size() < StateLimits::kMaxEntries;
}

// Never refuses: once the list reaches kMaxRecords it drops its oldest (front) record, so only the
// newest kMaxRecords are kept.
template <class List>
void keepRecord(List& list, json record) {
    if (list.size() >= StateLimits::kMaxRecords) list.erase(list.begin());
    list.push_back(std::move(record));
}

std::string clipped(const std::string& text) {
    // Cuts at kMaxTextBytes bytes, then steps back over UTF-8 continuation bytes (those of the
    // form 10xxxxxx) so that no character is split. Indexing text[end] is in range because the
    // text is longer than the limit. If the byte at the limit is the second byte of a three-byte
    // character, end moves back to its lead byte and the whole character is dropped.
    if (text.size() <= StateLimits::kMaxTextBytes) return text;
    size_t end = StateLimits::kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole characters
    return text.substr(0, end);
}

// Without a signed-in viewer the privilege is 0; otherwise it comes from userView.
int privilegeOf(const World& world) { return world.viewer ? userView(world, *world.viewer).privilege : 0; }
// Only privileges 2 and 3 pass; topicAdmin asks for 2 alone.
bool isAdministrator(const World& world) { return privilegeOf(world) == 2 || privilegeOf(world) == 3; }

// ---- post votes: like, unlike (thumbs down) and their toggles ----

int currentVote(const World& world, std::int64_t post) {
    // The viewer's kept vote wins. The sample account then falls back to the catalogue's liked
    // flag, giving 1 or 0. Every other case is 0. Kept votes are 1 for a like, -1 for a
    // thumbs-down and 0 for none.
    if (auto vote = voteOf(world, world.viewerId(), post)) return *vote;
    if (world.viewerId() == world.sampleAccount.uid) {
        if (const SamplePost* sampled = world.catalogue.post(post)) return sampled->liked ? 1 : 0;
    }
    return 0;
}

bool setVote(World& world, std::int64_t post, int vote) {
    // Votes are keyed by the post id as decimal text. The write is refused only when the post has
    // no vote yet and the map is full.
    auto& votes = world.state.account(world.viewerId()).votes;
    const std::string key = std::to_string(post);
    if (!roomIn(votes, key)) return false;
    votes[key] = vote;
    return true;
}

WriteReply likeOrUnlike(World& world, const WriteRequest& request, bool like) {
    const std::int64_t post = integerAt(request.value, "article_id");
    // The post check comes before any reading of the vote, so an unknown post never reaches
    // setVote.
    if (!known(world, post)) return noSuchPost();
    // The first-generation featured screen sends its no-feeling vote as "add_like" with type 0.
    const bool dislike = like && request.value.is_object() && request.value.contains("type") && integerAt(request.value, "type") == 0;
    // add_like with type 0 gives -1 and any other add_like gives 1. remove_like turns a current 1
    // into 0 but leaves a current -1 as -1, so it clears only a like, never a thumbs-down.
    int vote = like ? (dislike ? -1 : 1) : (currentVote(world, post) == 1 ? 0 : currentVote(world, post));
    if (!setVote(world, post, vote)) return full();
    // The count is read after the vote is written, so the reply already includes it.
    WriteReply reply = answer(likeCountNow(world, post));
    // The earlier screens read the liker's id from the reply.
    if (like && !dislike) reply.body["uid"] = std::to_string(world.viewerId());
    return reply;
}

WriteReply addLike(World& world, const WriteRequest& request) { return likeOrUnlike(world, request, true); }
WriteReply removeLike(World& world, const WriteRequest& request) { return likeOrUnlike(world, request, false); }

WriteReply addLikeUnlike(World& world, const WriteRequest& request) {
    // No toggle here: type 1 writes a like, and any other value, a missing one included, writes a
    // thumbs-down. The reply is always true.
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    if (!setVote(world, post, integerAt(request.value, "type") == 1 ? 1 : -1)) return full();
    return answer(true);
}

// The post row's buttons: "status" 1 is the like button, 0 the thumbs-down one; pressing the
// one that is on takes it back.
WriteReply addArticleLike(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    const int now = currentVote(world, post);
    // With status 1, a current like goes to 0 and anything else goes to 1. Any other status acts
    // as the thumbs-down button: a current -1 goes to 0 and anything else goes to -1.
    const int vote = integerAt(request.value, "status") == 1 ? (now == 1 ? 0 : 1) : (now == -1 ? 0 : -1);
    if (!setVote(world, post, vote)) return full();
    return answer(true);
}

// A chapter of a comic group is liked once: a second like answers false and counts nothing.
WriteReply addGroupArticleLike(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    // A like already in place answers false with changed false, and nothing is written.
    if (currentVote(world, post) == 1) return answer(false, false);
    if (!setVote(world, post, 1)) return full();
    return answer(true);
}

// ---- comments ----

const Comment* findComment(const World& world, std::int64_t id) {
    // Searches post comments first, then group comments, linearly over all of them. The pointer
    // refers into the kept vectors, so it stays valid only until those vectors change.
    for (const auto* comments : {&world.state.comments, &world.state.groupComments}) {
        for (const auto& [post, list] : *comments) {
            for (const auto& comment : list) {
                if (comment.id == id) return &comment;
            }
        }
    }
    return nullptr;
}

// Makes a comment on `target` (a post, or a group) from the request's text; a refusal when
// there is no text or too much.
std::variant<Comment, WriteReply> makeComment(World& world, const WriteRequest& request, std::int64_t target, const char* toUserKey,
                                              const char* toCommentKey, std::map<std::string, std::vector<Comment>>& into) {
    // A non-object value yields null content. Null, non-string content and content with only
    // spaces, tabs or line breaks are all refused with 400.
    const json content = request.value.is_object() ? request.value.value("content", json()) : json();
    if (!content.is_string() || content.get_ref<const std::string&>().find_first_not_of(" \t\r\n") == std::string::npos) {
        return refuse(400, "评论内容不能为空");
    }
    // Too long is measured in bytes and refused with 413. Unlike feedback, the text is not
    // clipped.
    if (content.get_ref<const std::string&>().size() > StateLimits::kMaxTextBytes) return refuse(413, "评论太长了");
    const std::int64_t toUser = integerAt(request.value, toUserKey);
    const std::int64_t toComment = integerAt(request.value, toCommentKey);
    // Zero means the comment answers nobody. A nonzero user must be known, and a nonzero comment
    // must exist in the kept state or in the catalogue.
    if (toUser != 0 && !knownUser(world, toUser)) return noSuchUser();
    if (toComment != 0 && !findComment(world, toComment) && !world.catalogue.comment(toComment)) return refuse(404, "评论不存在");
    const std::string key = std::to_string(target);
    // Two limits: a new target key needs room in the map, and the target's list must hold fewer
    // than kMaxCommentsPerPost comments.
    if (!roomIn(into, key) || into[key].size() >= StateLimits::kMaxCommentsPerPost) return full();
    Comment comment;
    // The id is taken only after every check has passed, so a refused comment uses up no id.
    comment.id = world.state.nextCommentId++;
    comment.postId = target;
    comment.userId = world.viewerId();
    comment.content = content.get<std::string>();
    comment.time = values::nowText();
    comment.toUserId = toUser;
    comment.toCommentId = toComment;
    // The stored entry is a copy; the local comment is returned for the reply.
    into[key].push_back(comment);
    return comment;
}

WriteReply addComment(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    // Unlike add_article_comment, this action names the answered user with "to_uid" and replies
    // with the full list entry instead of just the new id.
    auto made = makeComment(world, request, post, "to_uid", "to_comment_id", world.state.comments);
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    return answer(commentOfList(world, std::get<Comment>(made)));
}

WriteReply addArticleComment(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    auto made = makeComment(world, request, post, "to_user_id", "to_comment_id", world.state.comments);
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    return answer(json{{"comment_id", std::get<Comment>(made).id}});
}

WriteReply addGroupComment(World& world, const WriteRequest& request) {
    const std::int64_t group = integerAt(request.value, "group_id");
    // A missing or non-positive group id is a 400. The post handlers instead answer 404 through
    // known().
    if (group <= 0) return refuse(400, "参数错误");
    if (!knownGroup(world, group)) return noSuchGroup();
    auto made = makeComment(world, request, group, "to_user_id", "to_comment_id", world.state.groupComments);
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    return answer(groupCommentOf(world, std::get<Comment>(made), false));
}

// A comment is liked once; a second like answers false.
WriteReply addCommentLike(World& world, const WriteRequest& request) {
    const std::int64_t id = integerAt(request.value, "comment_id");
    // The comment may live in the kept state (post or group comments) or only in the catalogue.
    if (id <= 0 || (!findComment(world, id) && !world.catalogue.comment(id))) return refuse(404, "评论不存在");
    auto& likes = world.state.account(world.viewerId()).commentLikes;
    const std::string key = std::to_string(id);
    // An entry that is already true answers false with changed false. Only entries missing or
    // false go on to be written.
    if (auto it = likes.find(key); it != likes.end() && it->second) return answer(false, false);
    if (!roomIn(likes, key)) return full();
    likes[key] = true;
    return answer(true);
}

// ---- comic groups and votes ----

WriteReply groupLike(World& world, const WriteRequest& request, bool liked) {
    // Taking a like back writes false instead of erasing the entry. The entry stays in the map,
    // and later writes for it always pass roomIn.
    const std::int64_t group = integerAt(request.value, "group_id");
    if (group <= 0) return refuse(400, "参数错误");
    if (!knownGroup(world, group)) return noSuchGroup();
    auto& likes = world.state.account(world.viewerId()).groupLikes;
    const std::string key = std::to_string(group);
    if (!roomIn(likes, key)) return full();
    likes[key] = liked;
    return answer(true);
}
WriteReply addGroupLike(World& world, const WriteRequest& request) { return groupLike(world, request, true); }
WriteReply removeGroupLike(World& world, const WriteRequest& request) { return groupLike(world, request, false); }

WriteReply setEmoticon(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    const std::int64_t emoticon = integerAt(request.value, "emoticon");
    // The post is checked before the emoticon's range, so an unknown post gets 404 even with a bad
    // emoticon. One emoticon is kept per post, and a later vote replaces the earlier one.
    if (!known(world, post)) return noSuchPost();
    if (emoticon < 1 || emoticon > 5) return refuse(400, "参数错误");
    auto& votes = world.state.account(world.viewerId()).emoticons;
    if (!roomIn(votes, std::to_string(post))) return full();
    votes[std::to_string(post)] = static_cast<int>(emoticon);
    return answer(true);
}

// ---- contest entries ----

WriteReply rateEntry(World& world, const WriteRequest& request) {
    const std::int64_t entry = integerAt(request.value, "article_id");
    if (!known(world, entry)) return noSuchPost();
    // "rate" must be an array of exactly three scores, each from 1 to 5, as converted by
    // values::integer. Rating the same entry again replaces its scores.
    const json rate = request.value.value("rate", json());
    std::vector<int> scores;
    if (rate.is_array()) {
        for (const auto& score : rate) scores.push_back(static_cast<int>(values::integer(score)));
    }
    if (scores.size() != 3 || std::any_of(scores.begin(), scores.end(), [](int s) { return s < 1 || s > 5; })) {
        return refuse(400, "评分需要三项，每项一到五星");
    }
    auto& all = world.state.account(world.viewerId()).scores;
    if (!roomIn(all, std::to_string(entry))) return full();
    all[std::to_string(entry)] = scores;
    // The reply names the next entry to rate: the first unrated one, starting from the entry after
    // this one.
    return answer(json{{"next", firstUnrated(world, nextEntry(world, entry))}});
}

// ---- follows, black list, reports ----

WriteReply addFriend(World& world, const WriteRequest& request) {
    const std::int64_t user = integerAt(request.value, "user_id");
    // The viewer's own id and non-positive ids share one 400 refusal.
    if (user <= 0 || user == world.viewerId()) return refuse(400, "不能关注自己");
    if (!knownUser(world, user)) return noSuchUser();
    // A missing "add" means follow. "add" 0 stores false (an unfollow), and any other number
    // stores true.
    const bool follow = !request.value.contains("add") || integerAt(request.value, "add") != 0;
    auto& follows = world.state.account(world.viewerId()).follows;
    if (!roomIn(follows, std::to_string(user))) return full();
    follows[std::to_string(user)] = follow;
    return answer(true);
}

WriteReply addUserBlackList(World& world, const WriteRequest& request) {
    const std::int64_t user = integerAt(request.value, "user_id");
    // Reply statuses: 0 for the viewer's own or a non-positive id, 3 when the user is already
    // listed, 1 when added. Only status 1 counts as a change.
    if (user <= 0 || user == world.viewerId()) return answer(json{{"status", 0}}, false);
    if (!knownUser(world, user)) return noSuchUser();
    if (viewerBlackListed(world, user)) return answer(json{{"status", 3}}, false);
    auto& list = world.state.account(world.viewerId()).blackList;
    if (!roomIn(list, std::to_string(user))) return full();
    list[std::to_string(user)] = true;
    return answer(json{{"status", 1}});
}

WriteReply delUserBlackList(World& world, const WriteRequest& request) {
    const std::int64_t user = integerAt(request.value, "user_id");
    // Replies 0 with no change when the user is not listed, and 1 after the entry is set to false
    // (kept, not erased).
    if (user <= 0 || !viewerBlackListed(world, user)) return answer(0, false);
    world.state.account(world.viewerId()).blackList[std::to_string(user)] = false;
    return answer(1);
}

// Hides a post from the reporter's lists; a report without a session is only recorded (the
// app keeps those on the device).
bool hideFor(World& world, std::int64_t post, const std::string& why) {
    // Without a session nothing is hidden and the call still succeeds, so the report is only
    // recorded. False means the viewer's hidden map is full.
    if (!world.viewer) return true;
    auto& hidden = world.state.account(*world.viewer).hidden;
    if (!roomIn(hidden, std::to_string(post))) return false;
    hidden.emplace(std::to_string(post), why);
    return true;
}

WriteReply reportPost(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!known(world, post)) return noSuchPost();
    if (world.viewer) {
        const AccountState* account = world.viewerState();
        // A signed-in viewer who has already hidden the post gets status 3, and no second report
        // is recorded.
        if (account && account->hidden.count(std::to_string(post))) return answer(json{{"status", 3}}, false);
    }
    // The report is recorded before hideFor runs. A full hidden map therefore still leaves a
    // report in the records while the reply is 507.
    keepRecord(world.state.records.userReports, json{{"reporter", world.viewerId()}, {"article_id", post}, {"time", values::nowText()}});
    if (!hideFor(world, post, "add_article_blacklist")) return full();
    return answer(json{{"status", 1}});
}

WriteReply reportUser(World& world, const WriteRequest& request) {
    // The post is optional here (0 for none). When present it must be known and is hidden for the
    // reporter like add_article_blacklist. Both kinds of report share the userReports list.
    const std::int64_t user = integerAt(request.value, "user_id");
    const std::int64_t post = integerAt(request.value, "article_id");
    if (user <= 0) return refuse(400, "参数错误");
    if (!knownUser(world, user)) return noSuchUser();
    if (post != 0 && !known(world, post)) return noSuchPost();
    keepRecord(world.state.records.userReports,
               json{{"reporter", world.viewerId()}, {"user_id", user}, {"article_id", post}, {"time", values::nowText()}});
    if (post != 0 && !hideFor(world, post, "report_user")) return full();
    return answer(true);
}

WriteReply coordinatorReport(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    // The right is checked before the post, so a non-administrator gets 403 even for an unknown
    // post. The record is marked with "administrator".
    if (!isAdministrator(world)) return noRight();
    if (!known(world, post)) return noSuchPost();
    keepRecord(world.state.records.userReports,
               json{{"reporter", world.viewerId()}, {"article_id", post}, {"administrator", true}, {"time", values::nowText()}});
    if (!hideFor(world, post, "coordinator_report")) return full();
    return answer(true);
}

WriteReply coordinatorRecommend(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    if (!isAdministrator(world)) return noRight();
    if (!known(world, post)) return noSuchPost();
    // The recommended flag lives in the shared posts map, so a post with no entry yet needs room
    // there. Each recommendation is also recorded.
    if (!roomIn(world.state.posts, std::to_string(post))) return full();
    world.state.posts[std::to_string(post)].recommended = true;
    keepRecord(world.state.records.recommendations, json{{"by", world.viewerId()}, {"article_id", post}, {"time", values::nowText()}});
    return answer(true);
}

// ---- visibility and deletion ----

bool mayChange(const World& world, std::int64_t post) { return postFacts(world, post).authorId == world.viewerId() || isAdministrator(world); }

WriteReply setPrivilege(World& world, const WriteRequest& request) {
    const std::int64_t post = integerAt(request.value, "article_id");
    const std::int64_t privilege = integerAt(request.value, "privilege");
    if (!known(world, post)) return noSuchPost();
    // Only privileges 0 and 2 are accepted, and anything else is a 400.
    if (privilege != 0 && privilege != 2) return refuse(400, "参数错误");
    // mayChange passes for the post's author as postFacts reports it, or for an administrator.
    // Anyone else gets false with no change instead of a refusal.
    if (!mayChange(world, post)) return answer(false, false);
    if (!roomIn(world.state.posts, std::to_string(post))) return full();
    world.state.posts[std::to_string(post)].privilege = static_cast<int>(privilege);
    return answer(true);
}

bool deletePost(World& world, std::int64_t post) {
    // Any failing check gives false without saying which. Deletion only sets the flag in the posts
    // map, and known() then rejects the post everywhere.
    if (!known(world, post) || !mayChange(world, post) || !roomIn(world.state.posts, std::to_string(post))) return false;
    world.state.posts[std::to_string(post)].deleted = true;
    return true;
}

WriteReply dropMySinglePic(World& world, const WriteRequest& request) {
    bool dropped = deletePost(world, integerAt(request.value, "article_id"));
    if (const json list = request.value.value("article_list", json()); list.is_array()) {
        // The deletion is written before `|| dropped`, so every listed id is attempted even after
        // an earlier one succeeded. For article_id 5 failing and article_list [7] succeeding, the
        // reply is true and changed.
        for (const auto& id : list) dropped = deletePost(world, values::integer(id)) || dropped;
    }
    return answer(dropped, dropped);
}

WriteReply dropMyArticle(World& world, const WriteRequest& request) {
    const bool dropped = deletePost(world, integerAt(request.value, "article_id"));
    return answer(dropped, dropped);
}

// ---- publishing ----

// The pixel size a JPEG, PNG or GIF declares in its header, read before anything is decoded;
// nothing when the header cannot be read.
std::optional<std::pair<int, int>> declaredPictureSize(const std::string& bytes) {
    // These readers do not check bounds themselves; each format's branch first checks the size it
    // needs.
    auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    auto be16 = [&](size_t i) { return static_cast<int>(byte(i) << 8 | byte(i + 1)); };
    // The check needs 24 bytes: the 8-byte PNG signature, then the first chunk's length and type,
    // then width and height as 4-byte big-endian numbers at offsets 16 and 20.
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        return std::pair{be16(16) << 16 | be16(18), be16(20) << 16 | be16(22)};
    }
    if (bytes.size() >= 10 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)) {
        // GIF keeps the logical screen's width and height as 16-bit little-endian numbers at
        // offsets 6 and 8, after the six-byte signature.
        return std::pair{static_cast<int>(byte(6) | byte(7) << 8), static_cast<int>(byte(8) | byte(9) << 8)};
    }
    // A JPEG must open with the start-of-image marker FF D8; any other start gives nothing.
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    // JPEG: walk the segments to the frame header (SOF0…SOF15 but DHT, JPG and DAC).
    for (size_t i = 2; i + 9 < bytes.size();) {
        // Each segment must begin with FF. The loop's bound i + 9 < size keeps the frame header's
        // height and width bytes (up to i + 8) within the data.
        if (byte(i) != 0xFF) return std::nullopt;
        const unsigned marker = byte(i + 1);
        // Fill bytes (extra FFs before a marker) are skipped one at a time.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // A frame header holds its 2-byte marker, a 2-byte length, a 1-byte precision, then
            // the height at i + 5 and the width at i + 7. The pair is returned as (width, height).
            return std::pair{be16(i + 7), be16(i + 5)};
        }
        // Reaching end-of-image or start-of-scan before any frame header gives no size.
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // The segment length counts its own two bytes but not the marker's, hence the added 2.
        i += 2 + static_cast<size_t>(be16(i + 2));
    }
    return std::nullopt;
}

// A picture the app uploaded: stored when it decodes; its size in pixels. Its header is read
// first, so a small file claiming a huge picture costs no decoding.
std::optional<StoredPicture> storePicture(World& world, const std::string& bytes, const std::string& name) {
    // Empty data and data over kMaxPictureBytes are refused before any parsing.
    if (bytes.empty() || bytes.size() > StateLimits::kMaxPictureBytes) return std::nullopt;
    const auto declared = declaredPictureSize(bytes);
    // Each declared side must lie between 1 and kMaxPictureSide. A missing or unreadable header
    // fails here as well.
    if (!declared || declared->first <= 0 || declared->second <= 0 || declared->first > StateLimits::kMaxPictureSide ||
        declared->second > StateLimits::kMaxPictureSide) {
        return std::nullopt;
    }
    // Decoding happens only after the header checks. The stored size is the decoded one, not the
    // declared one.
    const gfx::Image image = gfx::Image::fromData(std::string_view(bytes));
    if (image.isNull() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return std::nullopt;
    // A failed store also gives nothing, so callers see one outcome for a bad picture and for a
    // failed store.
    if (!world.store.storePicture(name, bytes)) return std::nullopt;
    return StoredPicture{name, image.pixelWidth(), image.pixelHeight()};
}

// The topic a check-in counts for: one whose check-in reply names it.
bool hasCheckIn(const World& world, std::int64_t topic) {
    // The sample's check_progress is asked with the topic. The topic counts only when the reply's
    // result echoes the same theme_id.
    const json progress = world.sample("check_progress", json{{"theme_id", topic}});
    return topic > 0 && progress.is_object() && integerAt(progress.value("result", json()), "theme_id") == topic;
}

// Counts the day's check-in of a topic; gives the check-in state after it.
json countCheckIn(World& world, std::int64_t topic) {
    // A topic without a check-in gives a zeroed state with join 0.
    if (!hasCheckIn(world, topic)) {
        return json{{"join", 0}, {"continue", 0}, {"valid", 0}, {"user_times", 0}, {"need_times", 0}, {"reward", 0}, {"reward_name", ""}, {"status", 0}};
    }
    json state = world.sample("check_progress", json{{"theme_id", topic}})["result"];
    CheckIn& run = world.state.account(world.viewerId()).checkIns[std::to_string(topic)];
    const std::string today = values::todayText();
    // A check-in counts once a day: the day text is compared with the run's last day. A second
    // post on the same day gives valid 0 and leaves the run's count unchanged.
    const bool counts = run.lastDay != today;
    if (counts) {
        ++run.times;
        run.lastDay = today;
    }
    // The sample's counts are the sample account's; another account starts from none.
    const std::int64_t before = world.viewerId() == world.sampleAccount.uid ? integerAt(state, "user_times") : 0;
    // The sample account adds its sample count. With a sample user_times of 3 and one counted day,
    // times is 4; another account gets just 1. With need_times 5 and times 4 the status is 0, and
    // it becomes 1 once times reaches 5. A need of 0 never gives 1.
    const std::int64_t times = before + run.times;
    const std::int64_t need = integerAt(state, "need_times");
    return json{{"join", 1},
                {"continue", integerAt(state, "continue")},
                {"valid", counts ? 1 : 0},
                {"user_times", times},
                {"need_times", need},
                {"reward", integerAt(state, "reward")},
                {"reward_name", state.value("reward_name", json(""))},
                {"status", need > 0 && times >= need ? 1 : 0}};
}

std::variant<PublishedPost, WriteReply> publish(World& world, int type, std::int64_t topic, std::int64_t activity, std::string description,
                                                std::string title, const std::vector<std::string>& pictures) {
    // Every limit and reference check runs before any picture is stored.
    if (world.state.published.size() >= StateLimits::kMaxPublished) return full();
    if (description.size() > StateLimits::kMaxTextBytes || title.size() > StateLimits::kMaxTextBytes) return refuse(413, "内容太长了");
    if (pictures.size() > StateLimits::kMaxPictures) return refuse(400, "图片太多了");
    if (topic != 0 && !knownTopic(world, topic)) return noSuchTopic();
    if (activity != 0 && !world.catalogue.knows(Catalogue::Kind::Activity, activity)) return refuse(404, "活动不存在");
    PublishedPost post;
    // nextPostId advances only after all the pictures are stored, so a refused publish uses up no
    // post id.
    post.id = world.state.nextPostId;
    post.authorId = world.viewerId();
    post.type = type;
    post.themeId = topic;
    post.themeName = world.catalogue.topicName(topic);
    post.activityId = activity;
    post.description = std::move(description);
    post.title = std::move(title);
    post.time = values::nowText();
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Pictures are stored as post_<id>_<n>.jpg, numbered from 1 in the order given. The first
        // one that fails to store refuses the whole publish.
        auto stored = storePicture(world, pictures[i], "post_" + std::to_string(post.id) + "_" + std::to_string(i + 1) + ".jpg");
        if (!stored) return refuse(400, "图片无法读取");
        post.pictures.push_back(*stored);
    }
    ++world.state.nextPostId;
    // The newest post goes to the front of the published list.
    world.state.published.insert(world.state.published.begin(), post);
    return post;
}

// The single-picture upload: the form field "data" holds the JSON the app writes with its
// texts put in unescaped, so a quote in a description can break it; the fields are then read
// from the text as the app lays it out.
json singlePictureData(const std::string& text) {
    // A strict parse comes first; with exceptions turned off, a broken text gives a non-object and
    // falls through.
    json data = json::parse(text, nullptr, false);
    if (data.is_object()) return data;
    data = json::object();
    // The greedy captures split at the last `","title":"` that still lets the rest match. Given
    // {"description":"a"b","title":"t","keyword_id_list":[],"theme_id":3}, the description is a"b,
    // the title is t and the topic is 3. Text that does not match leaves an empty object, which
    // later reads as empty texts and topic 0.
    static const std::regex layout(R"re(^\{"description":"([\s\S]*)","title":"([\s\S]*)","keyword_id_list":\[[^\]]*\](?:,"theme_id":(\d+))?\}$)re");
    std::smatch match;
    if (std::regex_match(text, match, layout)) {
        data["description"] = match[1].str();
        data["title"] = match[2].str();
        if (match[3].matched) data["theme_id"] = values::integer(json(match[3].str()));
    }
    return data;
}

WriteReply postSinglePicture(World& world, const WriteRequest& request) {
    auto field = request.upload.fields.find("data");
    // The data field is required. It may be up to twice kMaxTextBytes long, because its texts are
    // limited separately in publish.
    if (field == request.upload.fields.end() || field->second.size() > 2 * StateLimits::kMaxTextBytes) return refuse(400, "参数错误");
    const json data = singlePictureData(field->second);
    std::vector<std::string> pictures;
    for (const auto& [name, bytes] : request.upload.files) {
        // Only files named exactly "uploadfile" count, and there must be exactly one.
        if (name == "uploadfile") pictures.push_back(bytes);
    }
    if (pictures.size() != 1) return refuse(400, "没有收到图片");
    const std::int64_t topic = integerAt(data, "theme_id");
    // Type 4 with no activity. A description or title that is not a string is published as empty.
    auto made = publish(world, 4, topic, 0, data.value("description", json("")).is_string() ? data.value("description", "") : "",
                        data.value("title", json("")).is_string() ? data.value("title", "") : "", pictures);
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    WriteReply reply = answer(std::get<PublishedPost>(made).id);
    // "info" holds the check-in state as JSON text (a dumped string), not as an object.
    reply.body["info"] = countCheckIn(world, topic).dump();
    return reply;
}

WriteReply addMultArticle(World& world, const WriteRequest& request) {
    // A missing field reads as an empty string, which values::integer then converts for the topic
    // and activity ids.
    auto text = [&](const char* name) {
        auto it = request.upload.fields.find(name);
        return it == request.upload.fields.end() ? std::string() : it->second;
    };
    // uploadfile1 … uploadfile9, in their numbers' order.
    std::vector<std::pair<int, std::string>> numbered;
    for (const auto& [name, bytes] : request.upload.files) {
        // A name must be longer than "uploadfile", so a bare "uploadfile" is skipped. The suffix
        // is read as a number: uploadfile2 and uploadfile1 come out in the order 1, 2, and
        // uploadfile10 sorts after uploadfile9. stable_sort keeps upload order for equal numbers.
        if (name.rfind("uploadfile", 0) == 0 && name.size() > 10) numbered.emplace_back(static_cast<int>(values::integer(json(name.substr(10)))), bytes);
    }
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> pictures;
    for (auto& [number, bytes] : numbered) pictures.push_back(std::move(bytes));
    const std::string description = text("description");
    // A post needs at least one picture or a description that is not blank.
    if (pictures.empty() && description.find_first_not_of(" \t\r\n") == std::string::npos) return refuse(400, "内容不能为空");
    const std::int64_t topic = values::integer(json(text("theme_id")));
    // Type 6, with the activity taken from "hd_id" and no title.
    auto made = publish(world, 6, topic, values::integer(json(text("hd_id"))), description, "", pictures);
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    // The check-in is counted only for a topic that has one. Unlike post_singlepic2, its state is
    // not returned.
    if (topic > 0 && hasCheckIn(world, topic)) countCheckIn(world, topic);
    return answer(std::get<PublishedPost>(made).id);
}

// ---- profile and account ----

// Unicode code points of UTF-8 text; a broken sequence counts as one unit.
std::vector<std::uint32_t> codePoints(const std::string& text) {
    std::vector<std::uint32_t> out;
    // The lead byte sets how many continuation bytes follow, and each continuation adds its low
    // six bits. The bytes E4 B8 AD give extra 2, then cp 0x4, and end as U+4E2D. A stray
    // continuation byte counts as one unit with its own value. A sequence cut off by the end of
    // the text keeps the bits read so far.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra) && i + j < text.size(); ++j) cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3Fu);
        out.push_back(cp);
        i += j;
    }
    return out;
}

// The nickname weight, as the app's profile editor counts it: a character of three bytes of
// UTF-8 weighs 2, as does an emoji (a surrogate pair), letters and digits 1, everything else 2;
// at most 16.
int nicknameWeight(const std::string& nickname) {
    int weight = 0;
    for (std::uint32_t cp : codePoints(nickname)) {
        // Code points above U+FFFF weigh 2.
        if (cp > 0xFFFF) {
            weight += 2;
            continue;
        }
        // Below U+0800 only the low eight bits are looked at: 0x30–0x39 and 0x41–0x7A weigh 1, and
        // everything else weighs 2. "ab1" weighs 3, "_" (0x5F) weighs 1, "-" (0x2D) weighs 2, and
        // U+4E2D weighs 2. The limit of 16 is applied in nicknameRefusal.
        const std::uint32_t low = cp & 0xFF;
        if (cp >= 0x800) weight += 2;
        else if ((low >= 0x30 && low <= 0x39) || (low >= 0x41 && low <= 0x7A)) weight += 1;
        else weight += 2;
    }
    return weight;
}

// Both profile replies keep the outer status 1. The result's own status (1 or 0) and its message
// carry the outcome, and only acceptance counts as a change.
WriteReply acceptedProfile() { return WriteReply{json{{"status", 1}, {"result", {{"status", 1}, {"message", "修改成功"}}}, {"error", nullptr}}, {}, true}; }
WriteReply refusedProfile(const std::string& why) {
    return WriteReply{json{{"status", 1}, {"result", {{"status", 0}, {"message", why}}}, {"error", nullptr}}, {}, false};
}

// The nickname edit's text is written with the nickname put in unescaped: read it as written.
std::optional<std::string> nicknameIn(const WriteRequest& request) {
    // In an object, a string nickname is taken as is. A missing or non-string one gives nothing,
    // and modifyUserInfo then reads the gender form instead.
    if (request.value.is_object()) {
        if (auto it = request.value.find("nickname"); it != request.value.end() && it->is_string()) return it->get<std::string>();
        return std::nullopt;
    }
    const std::string& text = request.valueText;
    const std::string head = "{\"nickname\":\"";
    // The raw text must start with {"nickname":" and end with "}. Everything between is the
    // nickname, quotes included: {"nickname":"a"b"} gives a"b.
    if (text.rfind(head, 0) == 0 && text.size() >= head.size() + 2 && text.ends_with("\"}")) return text.substr(head.size(), text.size() - head.size() - 2);
    return std::nullopt;
}

WriteReply modifyUserInfo(World& world, const WriteRequest& request) {
    Profile& profile = world.state.account(world.viewerId()).profile;
    // A nickname takes precedence: when one is present, any gender or avatar in the same request
    // is ignored.
    if (auto nickname = nicknameIn(request)) {
        if (std::string why = nicknameRefusal(world, *nickname, world.viewerId()); !why.empty()) return refusedProfile(why);
        profile.nickname = *nickname;
        return acceptedProfile();
    }
    if (!request.value.is_object() || !request.value.contains("gender")) return refuse(400, "参数错误");
    const std::int64_t gender = integerAt(request.value, "gender");
    // A missing avatar reads as -1, which keeps the current one. The gender must be 0 to 2 and an
    // avatar 0 to 29, or the request gets 400.
    const std::int64_t avatar = request.value.contains("avatar") ? integerAt(request.value, "avatar") : -1;
    if (gender < 0 || gender > 2 || avatar < -1 || avatar > 29) return refuse(400, "参数错误");
    profile.gender = static_cast<int>(gender);
    if (avatar >= 0) {
        profile.avatar = static_cast<int>(avatar);
        profile.avatarPicture.clear();  // a default avatar replaces an own picture
    }
    return acceptedProfile();
}

WriteReply changeAvatar(World& world, const WriteRequest& request) {
    const std::string* bytes = nullptr;
    for (const auto& [name, content] : request.upload.files) {
        // If several files are named "uploadfile", the last one is used.
        if (name == "uploadfile") bytes = &content;
    }
    if (!bytes) return refuse(400, "没有收到图片");
    // The picture counter advances even when storing then fails, so a picture name is never
    // reused.
    const std::string name = "avatar_" + std::to_string(world.viewerId()) + "_" + std::to_string(world.state.nextPictureId++) + ".jpg";
    auto stored = storePicture(world, *bytes, name);
    if (!stored) return refuse(400, "图片无法读取");
    Profile& profile = world.state.account(world.viewerId()).profile;
    profile.avatarPicture = name;
    // -1 leaves no default avatar, so the own picture is the one shown; modifyUserInfo does the
    // reverse.
    profile.avatar = -1;
    return answer(json{{"avatar_path", "pictures/" + name}});
}

// The registration completion writes its text like the nickname edit: read it leniently.
json lenientObject(const WriteRequest& request) {
    if (request.value.is_object()) return request.value;
    json out = json::object();
    // The nickname runs lazily up to the first `","avatar"`, so it is found only when an avatar
    // field follows it. The numbers avatar, gender and class are taken wherever they appear.
    // {"nickname":"a"b","avatar":3,"gender":1} gives a"b, 3 and 1.
    static const std::regex nickname(R"re("nickname":"([\s\S]*?)","avatar")re");
    static const std::regex number(R"re("(avatar|gender|class)":(-?\d+))re");
    std::smatch match;
    if (std::regex_search(request.valueText, match, nickname)) out["nickname"] = match[1].str();
    for (auto it = std::sregex_iterator(request.valueText.begin(), request.valueText.end(), number); it != std::sregex_iterator(); ++it) {
        out[(*it)[1].str()] = values::integer(json((*it)[2].str()));
    }
    return out;
}

WriteReply finalizeRegister(World& world, const WriteRequest& request) {
    const json value = lenientObject(request);
    const json nickname = value.value("nickname", json());
    if (!nickname.is_string()) return refuse(400, "参数错误");
    // Unlike modify_user_info, a refused nickname here is an errno-1004 refusal.
    if (std::string why = nicknameRefusal(world, nickname.get<std::string>(), world.viewerId()); !why.empty()) return refuse(1004, why);
    Profile& profile = world.state.account(world.viewerId()).profile;
    profile.nickname = nickname.get<std::string>();
    // An out-of-range gender is clamped into 0–2, not refused. An avatar outside 0–29, or missing,
    // leaves the current one.
    if (value.contains("gender")) profile.gender = static_cast<int>(std::clamp<std::int64_t>(integerAt(value, "gender"), 0, 2));
    if (const std::int64_t avatar = integerAt(value, "avatar"); avatar >= 0 && avatar <= 29) profile.avatar = static_cast<int>(avatar);
    return answer(true);
}

bool phoneTaken(const World& world, const std::string& phone) {
    // The sample account's phone always counts as taken, as does any phone registered here.
    if (phone == world.sampleAccount.phone) return true;
    return std::any_of(world.state.registered.begin(), world.state.registered.end(), [&](const auto& a) { return a.phone == phone; });
}

WriteReply uploadAvatar(World& world, const WriteRequest& request) {
    const std::string* bytes = nullptr;
    // The last uploaded file is used, whatever its name. The returned id is the one register_phone
    // later takes as "avatar_id".
    for (const auto& [name, content] : request.upload.files) bytes = &content;
    if (!bytes) return refuse(400, "没有收到图片");
    const std::int64_t id = world.state.nextPictureId++;
    const std::string name = "avatar_upload_" + std::to_string(id) + ".jpg";
    if (!storePicture(world, *bytes, name)) return refuse(400, "图片无法读取");
    return answer(json{{"avatar", "pictures/" + name}, {"id", id}});
}

std::variant<RegisteredAccount, WriteReply> newAccount(World& world, const std::string& phone, const std::string& password) {
    // Phone and password must be non-empty and within 64 and 128 bytes. The account is only built
    // here; the caller adds it to the registered list.
    if (phone.empty() || phone.size() > 64 || password.empty() || password.size() > 128) return refuse(400, "参数错误");
    if (phoneTaken(world, phone)) return refuse(1002, "该手机号已注册");
    if (world.state.registered.size() >= StateLimits::kMaxRecords) return full();
    RegisteredAccount account;
    // The uid is taken here. A nickname refusal in registerPhone comes later, and that uid then
    // goes unused.
    account.uid = world.state.nextUserId++;
    account.phone = phone;
    account.password = password;
    return account;
}

WriteReply registerPhone(World& world, const WriteRequest& request) {
    const json& value = request.value;
    auto made = newAccount(world, value.value("phone", json("")).is_string() ? value.value("phone", "") : "",
                           value.value("password", json("")).is_string() ? value.value("password", "") : "");
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    RegisteredAccount account = std::get<RegisteredAccount>(made);
    const json nickname = value.value("nickname", json(""));
    account.nickname = nickname.is_string() ? nickname.get<std::string>() : "";
    // The new uid is passed as the owner, so the nickname is compared only with other accounts. An
    // empty or all-space nickname is refused, which makes a nickname required here.
    if (std::string why = nicknameRefusal(world, account.nickname, account.uid); !why.empty()) return refuse(1004, why);
    account.gender = static_cast<int>(std::clamp<std::int64_t>(integerAt(value, "gender"), 0, 2));
    world.state.registered.push_back(account);
    // An avatar uploaded during the registration becomes the account's picture.
    const std::string uploaded = "avatar_upload_" + std::to_string(integerAt(value, "avatar_id")) + ".jpg";
    // The name is built the same way as in uploadAvatar. It is used only for a positive id whose
    // picture the store holds.
    if (integerAt(value, "avatar_id") > 0 && world.store.picture(uploaded)) world.state.account(account.uid).profile.avatarPicture = uploaded;
    WriteReply reply = answer(accountRecord(world, account.uid, account.phone));
    // The new account is signed in through the session cookie in the reply's headers.
    reply.headers.emplace_back("Set-Cookie", world.openSession(account.uid));
    return reply;
}

// The first-generation e-mail registration: an account named by the address; its profile is
// completed afterwards.
WriteReply registerAccount(World& world, const WriteRequest& request) {
    const json& value = request.value;
    // The "username" is kept in the account's phone field, so it goes through phoneTaken and the
    // same length limits as a phone. No nickname is set here.
    auto made = newAccount(world, value.value("username", json("")).is_string() ? value.value("username", "") : "",
                           value.value("password", json("")).is_string() ? value.value("password", "") : "");
    if (auto* refused = std::get_if<WriteReply>(&made)) return std::move(*refused);
    RegisteredAccount account = std::get<RegisteredAccount>(made);
    world.state.registered.push_back(account);
    return answer(json{{"uid", account.uid}});
}

WriteReply changePassword(World& world, const WriteRequest& request) {
    const json phone = request.value.value("phone", json());
    const json password = request.value.value("password", json());
    // The password must be a string of 1 to 128 bytes. The phone must already be taken, or the
    // reply is errno 1003.
    if (!phone.is_string() || !password.is_string() || password.get_ref<const std::string&>().empty() ||
        password.get_ref<const std::string&>().size() > 128) {
        return refuse(400, "参数错误");
    }
    if (!phoneTaken(world, phone.get<std::string>())) return refuse(1003, "该手机号未注册");
    // Every registered account with this phone gets the new password. The sample account's is kept
    // in state.passwords under its phone.
    for (auto& account : world.state.registered) {
        if (account.phone == phone.get<std::string>()) account.password = password.get<std::string>();
    }
    if (phone.get<std::string>() == world.sampleAccount.phone) world.state.passwords[world.sampleAccount.phone] = password.get<std::string>();
    return answer(true);
}

// The captcha "sent" to a phone: always the one the sample replies accept.
WriteReply sendCaptcha(World& world, const WriteRequest& request) {
    const json phone = request.value.value("phone", json());
    // The phone must be a non-empty string. Sending again to the same phone rewrites its entry, so
    // it always passes roomIn.
    if (!phone.is_string() || phone.get_ref<const std::string&>().empty()) return refuse(400, "参数错误");
    if (!roomIn(world.state.records.captchas, phone.get<std::string>())) return full();
    world.state.records.captchas[phone.get<std::string>()] = "1234";
    world.log("sample-service: the captcha for the phone is 1234");
    return answer(true);
}

// ---- topic administrators ----

WriteReply topicAdmin(World& world, const WriteRequest& request, bool appointed) {
    // Only privilege 2 may appoint or remove; 3 is not enough here.
    if (privilegeOf(world) != 2) return noRight();
    const std::int64_t user = integerAt(request.value, "user_id");
    const std::int64_t topic = integerAt(request.value, "theme_id");
    if (user <= 0 || topic <= 0) return refuse(400, "参数错误");
    if (!knownUser(world, user)) return noSuchUser();
    if (!knownTopic(world, topic)) return noSuchTopic();
    // Each topic has its own map of users. Removal writes false instead of erasing, and roomIn is
    // checked per topic.
    auto& admins = world.state.topicAdmins[std::to_string(topic)];
    if (!roomIn(admins, std::to_string(user))) return full();
    admins[std::to_string(user)] = appointed;
    return answer(json{{"status", true}});
}
WriteReply addTopicAdmin(World& world, const WriteRequest& request) { return topicAdmin(world, request, true); }
WriteReply delTopicAdmin(World& world, const WriteRequest& request) { return topicAdmin(world, request, false); }

// ---- things only recorded ----

WriteReply saveArticleRecord(World& world, const WriteRequest&) {
    // Only a counter grows, and the request is not read at all.
    ++world.state.records.albumSaves;
    return answer(true);
}

WriteReply postStickerRecord(World& world, const WriteRequest& request) {
    // The request's value is kept as sent, inside a record that names the viewer.
    keepRecord(world.state.records.stickerUses, json{{"by", world.viewerId()}, {"value", request.value}});
    return answer(true);
}

WriteReply postFeedback(World& world, const WriteRequest& request) {
    // Written with its texts unescaped: kept as sent.
    keepRecord(world.state.records.feedback, json{{"by", world.viewerId()}, {"text", clipped(request.valueText)}, {"time", values::nowText()}});
    // The raw text is clipped to kMaxTextBytes on a character boundary. Unlike comments, long
    // feedback is never refused.
    return answer(true);
}

WriteReply countBannerShare(World& world, const WriteRequest& request) {
    // An unknown banner or a full map answers false with no change, not a refusal. The count is
    // keyed by the id text as sent.
    const std::string id = idAt(request.value, "id");
    if (!world.catalogue.knows(Catalogue::Kind::Banner, values::integer(json(id))) || !roomIn(world.state.records.bannerShares, id)) {
        return answer(false, false);
    }
    ++world.state.records.bannerShares[id];
    return answer(true);
}

WriteReply countPackageDownload(World& world, const WriteRequest& request) {
    const std::string id = idAt(request.value, "exp_cat_id");
    // An empty id or a full map gives 400, checked before the catalogue; an unknown package then
    // gives 404.
    if (id.empty() || !roomIn(world.state.records.packageDownloads, id)) return refuse(400, "参数错误");
    if (!world.catalogue.knows(Catalogue::Kind::Package, values::integer(json(id)))) return refuse(404, "表情包不存在");
    ++world.state.records.packageDownloads[id];
    return answer(1);
}

}  // namespace writes_detail

std::string nicknameRefusal(const World& world, const std::string& nickname, std::int64_t owner) {
    using namespace writes_detail;
    // Returns an empty string when the nickname is accepted, and otherwise the refusal message.
    // The checks run in order: only spaces (a tab counts as content), a '+', a weight over 16,
    // then a name already used.
    if (nickname.find_first_not_of(' ') == std::string::npos) return "昵称不能为空";
    if (nickname.find('+') != std::string::npos) return "昵称不能含有“+”";
    if (nicknameWeight(nickname) > 16) return "昵称太长了";
    // Registered accounts are compared by their current nickname as userView gives it. Kept
    // profiles are compared next. The owner is skipped in both, so saving one's own name again
    // passes.
    for (const auto& account : world.state.registered) {
        if (account.uid != owner && userView(world, account.uid).nickname == nickname) return "昵称已被占用";
    }
    for (const auto& [uid, account] : world.state.accounts) {
        if (values::integer(uid) != owner && account.profile.nickname == nickname) return "昵称已被占用";
    }
    return {};
}

const std::vector<WriteAction>& writeActions() {
    using namespace writes_detail;
    // The table is built once, on the first call, and keeps this order. Each entry holds the
    // action name, a flag, the handler and two descriptions.
    static const std::vector<WriteAction> table = {
        {"add_like", true, addLike, "the like (with \"type\" 0: the thumbs-down)", "post like flags and counts everywhere; the likers lists"},
        {"remove_like", true, removeLike, "the like taken back", "as add_like"},
        {"add_like_unlike", true, addLikeUnlike, "\"type\" 1 a like, else a thumbs-down", "as add_like"},
        {"add_article_like", true, addArticleLike, "\"status\" 1 toggles the like, 0 the thumbs-down", "as add_like (unlike_count too)"},
        {"add_group_article_like", true, addGroupArticleLike, "a comic chapter's like (once)", "show_group, show_article"},
        {"add_comment", true, addComment, "a comment or an answer", "comment_list, comment_count, show_article_detail's last_comment"},
        {"add_article_comment", true, addArticleComment, "a comment or an answer", "as add_comment"},
        {"add_comment_like", true, addCommentLike, "a comment's like (once)", "the comment's is_liked and like_count"},
        {"add_group_comment", true, addGroupComment, "a comic group comment", "list_group_comment"},
        {"add_group_like", true, addGroupLike, "a comic group's like", "list_group, list_rec_group, show_group_attr"},
        {"remove_group_like", true, removeGroupLike, "the group like taken back", "as add_group_like"},
        {"set_user_article_emoticon", true, setEmoticon, "the emoticon vote (one per comic)", "show_article's emoticon_id and emoticon_count_list"},
        {"hd_rate_article", true, rateEntry, "an entry's three scores", "show_hd_article_detail's hd_info; get_huodong_rate_article moves on"},
        {"add_friend", true, addFriend, "a follow or unfollow", "follow flags, list_m_friends, list_friends_m, the centre's counts, list_friend_article"},
        {"add_user_blacklist", true, addUserBlackList, "a user on the black list", "list_user_blacklist, is_in_blacklist; the feeds leave out the user's posts"},
        {"del_user_blacklist", true, delUserBlackList, "the user off the black list", "as add_user_blacklist"},
        {"add_article_blacklist", false, reportPost, "a report; signed in, the post is hidden for the reporter", "every list of the reporter leaves the post out"},
        {"report_user", false, reportUser, "a report of a user or a post; signed in, a reported post is hidden for the reporter", "as add_article_blacklist"},
        {"coordinator_report", true, coordinatorReport, "an administrator's report: the post is hidden for the reporter", "as add_article_blacklist"},
        {"coordinator_recommend", true, coordinatorRecommend, "an administrator's recommendation", "first in list_recommend_article; kind 1 in topic lists"},
        {"set_article_privilege", true, setPrivilege, "a post's visibility (by its author)", "the post's privilege; others' lists leave a private post out"},
        {"drop_my_singlepic2", true, dropMySinglePic, "a post deleted (by its author)", "gone from every list and detail; the counts"},
        {"drop_my_article", true, dropMyArticle, "a post deleted (by its author)", "as drop_my_singlepic2"},
        {"post_singlepic2", true, postSinglePicture, "a published comic with its picture; the day's check-in", "first in the own centre, the following feed and the topic's newest list; the counts; check_progress and the package it unlocks (show_expression_cat)"},
        {"add_mult_article", true, addMultArticle, "a published post with its pictures (or text only)", "as post_singlepic2; list_hd_article for an activity's entry"},
        {"modify_user_info", true, modifyUserInfo, "the nickname, or the gender and default avatar", "get_current_user_info, show_user_center_info, the user's posts and comments"},
        {"change_avatar", true, changeAvatar, "an own avatar picture", "as modify_user_info"},
        {"finalize_register", true, finalizeRegister, "the completed profile", "as modify_user_info"},
        {"register_phone", false, registerPhone, "a new account, signed in", "login, find_user_by_phone, its own centre"},
        {"register", false, registerAccount, "a new account (first-generation registration)", "login"},
        {"change_password", false, changePassword, "a new password", "login"},
        {"upload_avatar", false, uploadAvatar, "a registration's avatar picture", "register_phone's account"},
        {"captcha", false, sendCaptcha, "the captcha sent (always 1234)", "check_captcha"},
        {"admin/add_theme_admin", true, addTopicAdmin, "a topic administrator appointed", "list_theme_admin, show_theme, the posts' user_privilege"},
        {"admin/del_theme_admin", true, delTopicAdmin, "a topic administrator removed", "as admin/add_theme_admin"},
        {"save_article_record", false, saveArticleRecord, "a count of pictures saved to the album", "nothing the app reads"},
        {"post_sticker_record", false, postStickerRecord, "the stickers used", "nothing the app reads"},
        {"post_feedback", false, postFeedback, "the feedback text", "nothing the app reads"},
        {"tj_recommend_banner", false, countBannerShare, "a banner's share count", "nothing the app reads"},
        {"download_exp_cat", false, countPackageDownload, "a package's download count", "nothing the app reads"},
    };
    return table;
}

const WriteAction* findWriteAction(std::string_view name) {
    // A linear search for an exact match of the whole name, "admin/" prefix included. It returns
    // the first matching entry, or nullptr for an unknown name.
    for (const auto& action : writeActions()) {
        if (name == action.name) return &action;
    }
    return nullptr;
}

}  // namespace sample
