/*
 * Builds an in-memory catalogue from a folder of JSON sample replies. `scan` gathers the reply
 * files in sorted path order and hands each parsed reply to `learn` and `learnFollows`. `learn`
 * visits every object inside a reply and fills the post, user, comment, topic and known-id maps.
 * `learnFollows` fills the follower/followee pairs. The lookup methods only read these maps, so
 * they see nothing until `scan` or `learn` has run, and each map stops taking new keys at
 * `kMaxEntries`.
 */
#include "sample-service/Catalogue.h"

#include <algorithm>

#include "sample-service/ReplyFolder.h"
#include "sample-service/Values.h"

namespace sample {
namespace catalogue_detail {

namespace fs = std::filesystem;
using nlohmann::json;
using values::idAt;
using values::integerAt;

// 8 << 20 is 8,388,608 bytes; larger files are skipped before they are read.
constexpr size_t kMaxFileBytes = 8u << 20;
// Once a map or set holds this many keys, new ids are dropped, though fields of entries already
// held can still be filled in.
constexpr size_t kMaxEntries = 20000;

// A null member counts as missing, so the next key in the list is tried; the pointer returned
// points into `object`.
const json* member(const json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

// A number or any other non-string yields an empty string rather than its text.
std::string textOf(const json* value) { return value && value->is_string() ? value->get<std::string>() : std::string(); }

}  // namespace catalogue_detail

void Catalogue::scan(const std::filesystem::path& root, const std::filesystem::path& settingsFile, std::string_view base,
                     std::int64_t sampleAccount) {
    using namespace catalogue_detail;
    base_ = std::string(base);
    std::error_code ec;
    std::vector<fs::path> files;
    // An iterator error ends the walk; errors on a single entry go to `entryError` and only affect
    // that entry.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        const std::string name = it->path().filename().string();
        // These folders are not descended into; `disable_recursion_pending` affects only the
        // directory just reached.
        if (it->is_directory(entryError) && (name == "packages" || name == "pages" || name == "pictures")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(entryError) || it->path().extension() != ".json") continue;
        // Matches the settings file even when it is reached by another path; if the comparison
        // fails (for example, no settings file exists), the file is kept.
        if (fs::equivalent(it->path(), settingsFile, entryError)) continue;
        if (it->file_size(entryError) > kMaxFileBytes) continue;
        files.push_back(it->path());
    }
    // The plain reply of an action before its variants, whatever the folder's order.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Files that `ReplyFolder::read` gives nothing for are skipped.
        auto text = ReplyFolder::read(file, base);
        if (!text) continue;
        // Parsing without exceptions: invalid JSON comes back discarded and the file is skipped.
        json parsed = json::parse(*text, nullptr, false);
        if (parsed.is_discarded()) continue;
        const std::string name = file.filename().string();
        // Drops ".json" (5 characters). For example, "get_fans.user_id42.json" gives stem
        // "get_fans.user_id42" and action "get_fans".
        const std::string stem = name.substr(0, name.size() - 5);
        learn(stem.substr(0, stem.find('.')), parsed);
        learnFollows(stem, parsed, sampleAccount);
    }
}

void Catalogue::learnFollows(std::string_view fileStem, const nlohmann::json& reply, std::int64_t sampleAccount) {
    using namespace catalogue_detail;
    const std::string_view action = fileStem.substr(0, fileStem.find('.'));
    // A followees list says the owner follows each entry, while a fans list says each entry
    // follows the owner.
    const bool followees = action == "list_m_friends";
    const bool fans = action == "list_friends_m" || action == "get_fans";
    if (!followees && !fans) return;
    // The list's owner: the variant's "user_id<id>" part, else the sample account.
    std::int64_t owner = sampleAccount;
    // Walks the dot-separated parts after the action. For "list_m_friends.user_id42.x", the part
    // "user_id42" sets the owner to 42; a later user_id part would win. "get_fans" always keeps
    // the sample account.
    for (size_t at = fileStem.find('.'); at != std::string_view::npos;) {
        const size_t end = fileStem.find('.', at + 1);
        const std::string_view part = fileStem.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
        if (part.starts_with("user_id") && action != "get_fans") owner = values::integer(json(std::string(part.substr(7))));
        at = end;
    }
    const auto list = reply.find("result");
    // With the default sample account of 0 and no user_id part, the owner is 0 and nothing is
    // learned.
    if (owner <= 0 || list == reply.end() || !list->is_array()) return;
    // Pairs with a non-positive id or a self-follow are ignored. A pair first stored with an empty
    // date takes the first non-empty date a later entry gives; a date already kept is never
    // replaced.
    auto add = [&](std::int64_t follower, std::int64_t followee, std::string since) {
        if (follower <= 0 || followee <= 0 || follower == followee) return;
        const auto key = std::pair{follower, followee};
        if (!followSince_.count(key) && followSince_.size() >= kMaxEntries) return;
        std::string& kept = followSince_[key];
        if (kept.empty()) kept = std::move(since);
    };
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        const std::int64_t other = integerAt(entry, "user_id");
        const std::string since = textOf(member(entry, {"createtime", "datetime"}));
        if (followees) {
            add(owner, other, since);
            // The back flag means the other user also follows the owner, with no date known.
            if (const json* back = member(entry, {"friend_m"}); back && values::flag(*back)) add(other, owner, "");
        } else {
            add(other, owner, since);
            if (const json* back = member(entry, {"m_friend"}); back && values::flag(*back)) add(owner, other, "");
        }
    }
}

bool Catalogue::follows(std::int64_t follower, std::int64_t followee) const { return followSince_.count({follower, followee}) > 0; }

namespace catalogue_detail {

// Newest first; those no reply dates last, by id.
void newestFirst(std::vector<SampleFollow>& follows) {
    // Dates in "yyyy-MM-dd HH:mm:ss" form compare as strings in time order, and the empty string
    // is less than any date, so undated follows sort last. Ties are broken by ascending user id.
    std::sort(follows.begin(), follows.end(), [](const SampleFollow& a, const SampleFollow& b) {
        return a.since != b.since ? a.since > b.since : a.user < b.user;
    });
}

}  // namespace catalogue_detail

std::vector<SampleFollow> Catalogue::followeesOf(std::int64_t userId) const {
    std::vector<SampleFollow> out;
    // Keys sort by follower first, so lower_bound({userId, 0}) starts this follower's run;
    // followee ids are always positive, so none are skipped.
    for (auto it = followSince_.lower_bound({userId, 0}); it != followSince_.end() && it->first.first == userId; ++it) {
        out.push_back({it->first.second, it->second});
    }
    catalogue_detail::newestFirst(out);
    return out;
}

std::vector<SampleFollow> Catalogue::fansOf(std::int64_t userId) const {
    std::vector<SampleFollow> out;
    // Fans are the second half of the key, so the whole map is scanned.
    for (const auto& [key, since] : followSince_) {
        if (key.second == userId) out.push_back({key.first, since});
    }
    catalogue_detail::newestFirst(out);
    return out;
}

void Catalogue::learn(std::string_view action, const nlohmann::json& reply) {
    using namespace catalogue_detail;
    // Banner ids are learned only from this action's top-level "result" list.
    if (action == "list_recommend_banner") {
        if (auto list = reply.find("result"); list != reply.end() && list->is_array()) {
            for (const auto& banner : *list) {
                if (banner.is_object() && integerAt(banner, "id") > 0 && known_[Kind::Banner].size() < kMaxEntries) {
                    known_[Kind::Banner].insert(integerAt(banner, "id"));
                }
            }
        }
    }
    // An explicit stack: sample files nest, and a deep one must not exhaust ours.
    std::vector<const json*> pending{&reply};
    // Depth-first over every value, including array elements and object members; children are
    // visited in reverse order.
    while (!pending.empty()) {
        const json& node = *pending.back();
        pending.pop_back();
        if (node.is_structured()) {
            for (const auto& child : node) pending.push_back(&child);
        }
        if (!node.is_object()) continue;

        // A post already held keeps being updated even once the cap is reached.
        if (std::int64_t id = values::postIdOf(node); id > 0 && (posts_.size() < kMaxEntries || posts_.count(id))) {
            SamplePost& post = posts_[id];
            // The like count and liked state come together from the first node that has
            // "like_count".
            if (!post.counted && node.contains("like_count")) {
                post.likeCount = integerAt(node, "like_count");
                post.liked = values::voteIn(node) == 1;
                post.counted = true;
            }
            // A post row has "article_id", "user_id" and an object "article"; the first row seen
            // is kept whole.
            const bool isRow = node.contains("article_id") && node.contains("user_id") && node.value("article", json()).is_object();
            // A post row names its author plainly; other shapes only when no row does.
            if (isRow && post.row.is_null()) {
                post.row = node;
                post.authorId = integerAt(node, "user_id");
            }
            // Author keys on other shapes only fill an author still unknown.
            if (post.authorId == 0) {
                if (const json* author = member(node, {"author_user_id", "author_id"})) post.authorId = values::integer(*author);
            }
            // Uses the node's own "theme_id", else the one inside its "article" object; 0 counts
            // as unknown, so a later node can still fill it.
            if (post.themeId == 0) {
                if (node.contains("theme_id")) post.themeId = integerAt(node, "theme_id");
                else if (auto article = node.find("article"); article != node.end() && article->is_object()) {
                    post.themeId = integerAt(*article, "theme_id");
                }
            }
        }

        // Users: an id beside a name (a post's author, a commenter, a liker, a fan, ...).
        const json* uid = member(node, {"user_id", "uid"});
        const json* name = member(node, {"nickname"});
        // Falls back to the author pair only when the user_id/uid and nickname pair is incomplete.
        if (!uid || !name) {
            uid = member(node, {"author_user_id", "author_id"});
            name = member(node, {"author"});
        }
        // The name must be a string and the id positive.
        if (uid && name && name->is_string() && values::integer(*uid) > 0) {
            const std::int64_t id = values::integer(*uid);
            if (users_.size() < kMaxEntries || users_.count(id)) {
                SampleUser& user = users_[id];
                if (user.nickname.empty()) user.nickname = name->get<std::string>();
                if (const json* gender = member(node, {"gender_id", "gender", "author_gender"}); gender && user.gender == 0) {
                    user.gender = static_cast<int>(values::integer(*gender));
                }
                for (const char* key : {"path_square", "avatar_path", "author_avatar_path"}) {
                    std::string address = textOf(member(node, {key}));
                    if (address.empty()) continue;
                    const bool complete = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
                    std::string& slot = complete ? user.avatar : user.relativeAvatar;
                    if (slot.empty()) slot = address;
                }
                // "user_privilege" overwrites on every node. A plain "privilege" is ignored on
                // post rows and only fills a zero.
                if (node.contains("user_privilege")) user.privilege = static_cast<int>(integerAt(node, "user_privilege"));
                else if (!node.contains("article_id") && node.contains("privilege") && user.privilege == 0) {
                    user.privilege = static_cast<int>(integerAt(node, "privilege"));
                }
            }
            // Whom the sample account follows, as the replies flag it.
            if (const json* follows = member(node, {"is_friend", "is_m_friend", "myfriend", "is_follow", "isFollow"});
                follows && !follows_.count(id) && follows_.size() < kMaxEntries) {
                // The first flag seen wins, even a false one.
                follows_[id] = values::flag(*follows);
            }
            // Every user named anywhere in a black-list reply is listed, not only top-level
            // entries.
            if (action == "list_user_blacklist" && blackList_.size() < kMaxEntries) blackList_[id] = true;
        }

        // Either id key counts, but only on a node that also has "content"; the first comment seen
        // for an id wins.
        if (const json* commentId = member(node, {"comment_id", "commment_id"}); commentId && node.contains("content")) {
            const std::int64_t id = values::integer(*commentId);
            if (id > 0 && !comments_.count(id) && comments_.size() < kMaxEntries) {
                SampleComment comment;
                if (const json* author = member(node, {"user_id", "author_id"})) comment.userId = values::integer(*author);
                comment.nickname = textOf(member(node, {"nickname", "author"}));
                comment.content = textOf(member(node, {"content"}));
                comments_[id] = std::move(comment);
            }
        }

        // Nodes that carry "exp_cat_id" are skipped here even if they have a theme id.
        if (node.contains("theme_id") && !node.contains("exp_cat_id")) {
            std::string name = textOf(member(node, {"theme_name", "name"}));
            const std::int64_t id = integerAt(node, "theme_id");
            if (!name.empty() && id > 0 && (topics_.count(id) || topics_.size() < kMaxEntries)) {
                SampleTopic& topic = topics_[id];
                if (topic.name.empty()) topic.name = name;
                // A post row names its topic too, but only a topic's own entry has its picture and count.
                if (!node.contains("article_id")) {
                    if (topic.picture.empty()) topic.picture = textOf(member(node, {"path2"}));
                    if (topic.articleCount < 0 && node.contains("article_count")) topic.articleCount = integerAt(node, "article_count");
                }
            }
        }

        // Any positive id under one of these keys, anywhere in any reply, marks that thing as
        // known.
        for (auto [key, kind] : {std::pair{"group_id", Kind::Group}, std::pair{"exp_cat_id", Kind::Package}, std::pair{"hd_id", Kind::Activity}}) {
            if (const json* id = member(node, {key}); id && values::integer(*id) > 0 && known_[kind].size() < kMaxEntries) {
                known_[kind].insert(values::integer(*id));
            }
        }
    }
}

// The pointer stays valid across later learning, since map nodes do not move on insert; it is null
// when the id is unknown.
const SamplePost* Catalogue::post(std::int64_t id) const {
    auto it = posts_.find(id);
    return it == posts_.end() ? nullptr : &it->second;
}

const SampleUser* Catalogue::user(std::int64_t id) const {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : &it->second;
}

const SampleComment* Catalogue::comment(std::int64_t id) const {
    auto it = comments_.find(id);
    return it == comments_.end() ? nullptr : &it->second;
}

std::string Catalogue::topicName(std::int64_t id) const {
    auto it = topics_.find(id);
    return it == topics_.end() ? std::string() : it->second.name;
}

const SampleTopic* Catalogue::topic(std::int64_t id) const {
    auto it = topics_.find(id);
    return it == topics_.end() ? nullptr : &it->second;
}

bool Catalogue::knows(Kind kind, std::int64_t id) const {
    auto it = known_.find(kind);
    return it != known_.end() && it->second.count(id) > 0;
}

// Reverse map order gives descending post ids. Posts known only from other shapes, with no row,
// are left out.
std::vector<const SamplePost*> Catalogue::postsBy(std::int64_t authorId) const {
    std::vector<const SamplePost*> out;
    for (auto it = posts_.rbegin(); it != posts_.rend(); ++it) {
        if (it->second.authorId == authorId && !it->second.row.is_null()) out.push_back(&it->second);
    }
    return out;
}

bool Catalogue::sampleFollows(std::int64_t userId) const {
    auto it = follows_.find(userId);
    // False both for users never flagged and for users flagged as not followed.
    return it != follows_.end() && it->second;
}

bool Catalogue::sampleBlackListed(std::int64_t userId) const { return blackList_.count(userId) > 0; }

}  // namespace sample
