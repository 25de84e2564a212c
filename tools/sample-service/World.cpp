/*
 * Answers what replies need from the service's own state laid over the sample catalogue, for one
 * request's World: user views with profile edits, follow relations, vote-adjusted like counts,
 * post facts, and JSON shapes for posts and comments made through the service. Entries in the
 * state generally override the catalogue's: a registered account or profile edit replaces sample
 * user fields, a follow or blacklist entry recorded here beats the samples, and a post change sets
 * its privilege. A like count is the sample count plus a delta over every account's recorded vote,
 * less the sample account's own vote when the sample already counted it. The post shapes leave
 * like and comment counts at 0.
 */
#include "sample-service/World.h"

#include "sample-service/Values.h"

namespace sample {

using nlohmann::json;

const RegisteredAccount* registeredAccount(const ServiceState& state, std::int64_t uid) {
    // Linear scan; the first match is returned, so a repeated uid resolves to its earliest entry.
    for (const auto& account : state.registered) {
        if (account.uid == uid) return &account;
    }
    return nullptr;
}

bool hasProfileEdits(const World& world, std::int64_t uid) {
    if (registeredAccount(world.state, uid)) return true;
    const AccountState* account = world.state.findAccount(uid);
    if (!account) return false;
    const Profile& p = account->profile;
    // A negative gender or avatar means unset; any set field counts as an edit, and a registered
    // account always does.
    return !p.nickname.empty() || p.gender >= 0 || p.avatar >= 0 || !p.avatarPicture.empty();
}

UserView userView(const World& world, std::int64_t uid) {
    // Layers apply in order, each overriding the one before: catalogue user, the sample account's
    // nickname as a fallback, registered account, profile edits, then filling in whichever avatar
    // form is missing.
    UserView view;
    view.id = uid;
    if (const SampleUser* user = world.catalogue.user(uid)) {
        view.nickname = user->nickname;
        view.gender = user->gender;
        view.avatar = user->avatar;
        view.relativeAvatar = user->relativeAvatar;
        view.privilege = user->privilege;
    }
    if (uid == world.sampleAccount.uid && view.nickname.empty()) view.nickname = world.sampleAccount.nickname;
    auto defaultAvatar = [&](int number) {
        view.avatarNumber = number;
        // Avatar numbers are zero-based while file names are one-based: number 0 gives
        // "pictures/avatar_default_1.jpg".
        view.relativeAvatar = "pictures/avatar_default_" + std::to_string(number + 1) + ".jpg";
        view.avatar = world.base + "/" + view.relativeAvatar;
    };
    if (const RegisteredAccount* account = registeredAccount(world.state, uid)) {
        view.nickname = account->nickname;
        view.gender = account->gender;
        defaultAvatar(account->avatar);
    }
    if (const AccountState* account = world.state.findAccount(uid)) {
        const Profile& p = account->profile;
        if (!p.nickname.empty()) view.nickname = p.nickname;
        if (p.gender >= 0) view.gender = p.gender;
        // An uploaded picture beats a chosen default number; avatarNumber -1 marks that no default
        // applies.
        if (!p.avatarPicture.empty()) {
            view.avatarNumber = -1;
            view.relativeAvatar = "pictures/" + p.avatarPicture;
            view.avatar = world.base + "/" + view.relativeAvatar;
        } else if (p.avatar >= 0) {
            defaultAvatar(p.avatar);
        }
    }
    // Both forms of the avatar address, from whichever the samples give.
    const std::string appPrefix = world.base + "/app/";
    // A relative path becomes a complete one under base + "/app/", e.g. "pictures/x.jpg" gives
    // base + "/app/pictures/x.jpg".
    if (view.avatar.empty() && !view.relativeAvatar.empty()) view.avatar = appPrefix + view.relativeAvatar;
    if (view.relativeAvatar.empty() && !view.avatar.empty()) {
        // The "/app/" prefix must be tried first because it also starts with base + "/". An
        // address under neither prefix is kept whole as the relative form.
        if (view.avatar.rfind(appPrefix, 0) == 0) view.relativeAvatar = view.avatar.substr(appPrefix.size());
        else if (view.avatar.rfind(world.base + "/", 0) == 0) view.relativeAvatar = view.avatar.substr(world.base.size() + 1);
        else view.relativeAvatar = view.avatar;
    }
    // Last resort when no layer gave any avatar: uid 42 gets "pictures/avatar_42.jpg", joined to
    // base + "/" rather than the "/app/" prefix.
    if (view.avatar.empty()) {
        view.relativeAvatar = "pictures/avatar_" + std::to_string(uid) + ".jpg";
        view.avatar = world.base + "/" + view.relativeAvatar;
    }
    return view;
}

json accountRecord(const World& world, std::int64_t uid, const std::string& phone) {
    const UserView user = userView(world, uid);
    // "avatar" carries the default number, not the address, so it is 0 unless a registered account
    // or profile edit set a number, and -1 for an uploaded picture.
    return json{{"uid", uid},
                {"user_id", uid},
                {"nickname", user.nickname},
                {"gender", user.gender},
                {"avatar", user.avatarNumber},
                {"avatar_path", user.relativeAvatar},
                {"privilege", user.privilege},
                {"personClass", 1},
                {"finished_register", 1},
                {"phone", phone},
                {"email", ""}};
}

std::optional<int> voteOf(const World& world, std::int64_t account, std::int64_t post) {
    const AccountState* state = world.state.findAccount(account);
    if (!state) return std::nullopt;
    // Votes are keyed by the post id's decimal text. nullopt separates never voted from a stored
    // 0.
    auto it = state->votes.find(std::to_string(post));
    if (it == state->votes.end()) return std::nullopt;
    return it->second;
}

namespace {
// Each account whose recorded vote equals `counted` adds one. The sample account's entry also
// takes one away when the sample reply already counted its vote. Example with counted 1 and
// sampleVote 1: the sample account recorded 0 gives -1, and another account recorded 1 gives +1.
// An account with no entry for the post changes nothing.
std::int64_t voteDelta(const World& world, std::int64_t post, int sampleVote, int counted) {
    std::int64_t delta = 0;
    const std::string key = std::to_string(post);
    for (const auto& [uid, account] : world.state.accounts) {
        auto it = account.votes.find(key);
        if (it == account.votes.end()) continue;
        // Account keys are texts, read back as integers to compare with the sample account's uid.
        const bool wasCounted = values::integer(uid) == world.sampleAccount.uid && sampleVote == counted;
        delta += (it->second == counted ? 1 : 0) - (wasCounted ? 1 : 0);
    }
    return delta;
}
}  // namespace

std::int64_t likeDelta(const World& world, std::int64_t post, int sampleVote) { return voteDelta(world, post, sampleVote, 1); }
std::int64_t unlikeDelta(const World& world, std::int64_t post, int sampleVote) { return voteDelta(world, post, sampleVote, -1); }

std::int64_t likeCountNow(const World& world, std::int64_t post) {
    std::int64_t base = 0;
    int sampleVote = 0;
    // A post published here has no sample count, so base and sampleVote stay 0 and only recorded
    // votes count. A post in neither place also counts from 0.
    if (!world.state.findPublished(post)) {
        if (const SamplePost* sampled = world.catalogue.post(post)) {
            base = sampled->likeCount;
            sampleVote = sampled->liked ? 1 : 0;
        }
    }
    const std::int64_t count = base + likeDelta(world, post, sampleVote);
    // Removed votes can push the sum below zero; it is clamped to 0.
    return count < 0 ? 0 : count;
}

PostFacts postFacts(const World& world, std::int64_t post) {
    PostFacts facts;
    // Privilege is 0 for a post published here, and the sample row's "privilege" (0 when absent)
    // otherwise. A change with privilege >= 0 overrides either. A post found nowhere keeps
    // authorId 0 and privilege -1 unless a change sets it.
    if (const PublishedPost* published = world.state.findPublished(post)) {
        facts.authorId = published->authorId;
        facts.themeId = published->themeId;
        facts.privilege = 0;
    } else if (const SamplePost* sampled = world.catalogue.post(post)) {
        facts.authorId = sampled->authorId;
        facts.themeId = sampled->themeId;
        if (sampled->row.is_object()) facts.privilege = static_cast<int>(values::integerAt(sampled->row, "privilege"));
    }
    if (const PostChange* change = world.state.findChange(post); change && change->privilege >= 0) facts.privilege = change->privilege;
    return facts;
}

// False when no one is signed in.
bool viewerFollows(const World& world, std::int64_t userId) { return world.viewer && follows(world, *world.viewer, userId); }

namespace world_detail {

// The samples' follows of a user: their lists, and for the sample account its replies' flags.
bool sampleFollow(const World& world, std::int64_t follower, std::int64_t followee) {
    return world.catalogue.follows(follower, followee) || (follower == world.sampleAccount.uid && world.catalogue.sampleFollows(followee));
}

}  // namespace world_detail

bool follows(const World& world, std::int64_t follower, std::int64_t followee) {
    // No one follows themselves, whatever the records say.
    if (follower == followee) return false;
    if (const AccountState* account = world.state.findAccount(follower)) {
        auto it = account->follows.find(std::to_string(followee));
        // A recorded false hides a sample follow; only a missing entry falls back to the samples.
        if (it != account->follows.end()) return it->second;
    }
    return world_detail::sampleFollow(world, follower, followee);
}

std::vector<SampleFollow> followeesOf(const World& world, std::int64_t userId) {
    std::vector<SampleFollow> out;
    if (const AccountState* account = world.state.findAccount(userId)) {
        // Follows made here come first, with an empty second member. False entries, self-follows
        // and those the samples already list are skipped, so none appears twice.
        for (const auto& [other, on] : account->follows) {
            const std::int64_t id = values::integer(nlohmann::json(other));
            if (on && id != userId && !world_detail::sampleFollow(world, userId, id)) out.push_back({id, {}});
        }
    }
    for (auto& follow : world.catalogue.followeesOf(userId)) {
        // Sample follows pass through follows(), so an unfollow recorded here drops them.
        if (follows(world, userId, follow.user)) out.push_back(std::move(follow));
    }
    return out;
}

std::vector<SampleFollow> fansOf(const World& world, std::int64_t userId) {
    std::vector<SampleFollow> out;
    for (const auto& [uid, account] : world.state.accounts) {
        // Mirror of followeesOf: every account's record of following userId, then the catalogue's
        // fans that still follow.
        const std::int64_t id = values::integer(nlohmann::json(uid));
        auto it = account.follows.find(std::to_string(userId));
        if (it != account.follows.end() && it->second && id != userId && !world_detail::sampleFollow(world, id, userId)) out.push_back({id, {}});
    }
    for (auto& follow : world.catalogue.fansOf(userId)) {
        if (follows(world, follow.user, userId)) out.push_back(std::move(follow));
    }
    return out;
}

bool viewerBlackListed(const World& world, std::int64_t userId) {
    if (const AccountState* account = world.viewerState()) {
        auto it = account->blackList.find(std::to_string(userId));
        // A recorded entry decides, true or false. Otherwise only the sample account inherits the
        // catalogue's blacklist.
        if (it != account->blackList.end()) return it->second;
    }
    return world.viewerId() == world.sampleAccount.uid && world.catalogue.sampleBlackListed(userId);
}

std::int64_t nextEntry(const World& world, std::int64_t entry) {
    const json detail = world.sample ? world.sample("show_hd_article_detail", json{{"article_id", entry}}) : json();
    // A missing sample function, a non-object reply or a "result" that is not an object all give
    // 0, which ends the chain.
    return detail.is_object() ? values::integerAt(detail.value("result", json()), "next") : 0;
}

std::int64_t firstUnrated(const World& world, std::int64_t entry) {
    const AccountState* account = world.viewerState();
    const std::int64_t start = entry;
    // Walks at most 100 steps. It stops at 0, the chain's end, or on returning to the start. A
    // viewer with no state has rated nothing, so `entry` comes straight back. Example: 5→6→5 with
    // both rated: 5 is rated so it moves to 6; 6 is rated so it moves to 5, which equals start,
    // and the result is 0.
    for (int step = 0; step < 100 && entry > 0; ++step) {
        if (!account || !account->scores.count(std::to_string(entry))) return entry;
        entry = nextEntry(world, entry);
        if (entry == start) break;
    }
    return 0;
}

json pictureAddress(const World& world, const StoredPicture& picture) { return world.base + "/pictures/" + picture.name; }

json postRow(const World& world, const PublishedPost& post) {
    const UserView author = userView(world, post.authorId);
    json pictures = json::array();
    for (const auto& picture : post.pictures) {
        pictures.push_back({{"path", pictureAddress(world, picture)},
                            {"path_t", pictureAddress(world, picture)},
                            {"width_t", picture.width},
                            {"height_t", picture.height},
                            {"oversize", picture.height >= 2 * picture.width ? 1 : 0}});
    }
    // Counts, flags and privilege start at 0. "hd_id" is added only for a post tied to an
    // activity.
    json row = {{"article_id", post.id},
                {"type", post.type},
                {"theme_id", post.themeId},
                {"name", post.themeName},
                {"is_liked", 0},
                {"like_count", 0},
                {"unlike_count", 0},
                {"comment_count", 0},
                {"share_count", 0},
                {"path_square", author.avatar},
                {"nickname", author.nickname},
                {"user_id", post.authorId},
                {"privilege", 0},
                {"is_friend", 0},
                {"user_privilege", author.privilege},
                {"is_in_blacklist", 0},
                {"article",
                 {{"description", post.description},
                  {"createtime", post.time},
                  {"file_count", post.pictures.size()},
                  {"pic_list", std::move(pictures)}}}};
    if (post.activityId != 0) row["hd_id"] = post.activityId;
    return row;
}

json postInfo(const World& world, const PublishedPost& post) {
    const UserView author = userView(world, post.authorId);
    // The first picture's address, or an empty text for a post without pictures.
    const std::string picture = post.pictures.empty() ? std::string() : pictureAddress(world, post.pictures.front()).get<std::string>();
    return {{"id", post.id},
            {"title", post.themeName},
            {"theme_id", post.themeId},
            {"thumb_image", picture},
            {"image", picture},
            {"kind", 0},
            {"type", post.type},
            {"author_user_id", post.authorId},
            {"author", author.nickname},
            {"author_gender", author.gender},
            {"author_avatar_path", author.avatar},
            {"description", post.description},
            {"datetime", post.time},
            {"online_datetime", post.time},
            {"like_count", 0},
            {"read_count", 0},
            {"has_liked", 0},
            {"liked_user", json::array()},
            {"comment_count", 0},
            {"comment_list", json::array()},
            {"is_friend_m", 0},
            {"is_m_friend", 0}};
}

json postPicture(const World& world, const PublishedPost& post) {
    return {{"article_id", post.id},
            {"path", post.pictures.empty() ? json("") : pictureAddress(world, post.pictures.front())},
            {"datetime", post.time},
            {"privilege", 0}};
}

json postDetail(const World& world, const PublishedPost& post) {
    const UserView author = userView(world, post.authorId);
    // Without pictures "image" is an empty object rather than null.
    json image = json::object();
    if (!post.pictures.empty()) {
        image = {{"url", pictureAddress(world, post.pictures.front())},
                 {"width", post.pictures.front().width},
                 {"height", post.pictures.front().height}};
    }
    return {{"id", post.id},
            {"datetime", post.time},
            {"description", post.description},
            {"author_id", post.authorId},
            {"author", author.nickname},
            {"author_gender", author.gender},
            {"author_avatar_path", author.avatar},
            {"like_count", 0},
            {"liked", 0},
            {"is_friend_m", 0},
            {"is_m_friend", 0},
            {"article", {{"title", post.themeName}, {"theme_id", post.themeId}, {"image", std::move(image)}}},
            {"like_list", json::array()},
            {"comment_list", json::array()}};
}

namespace {

// The comment a reply answers: made through the service or one of the samples'.
struct Answered {
    std::string nickname;
    std::string content;
};
// The nickname comes from toUserId when set, else from the answered comment's author. Comments
// made here, in both stores, are searched before the catalogue. When nothing matches, content
// stays empty.
Answered answered(const World& world, const Comment& comment) {
    Answered out;
    if (comment.toUserId != 0) out.nickname = userView(world, comment.toUserId).nickname;
    if (comment.toCommentId == 0) return out;
    // Linear search over every post's list; the first comment with the id wins.
    for (const auto* comments : {&world.state.comments, &world.state.groupComments}) {
        for (const auto& [post, list] : *comments) {
            for (const auto& earlier : list) {
                if (earlier.id == comment.toCommentId) {
                    if (out.nickname.empty()) out.nickname = userView(world, earlier.userId).nickname;
                    out.content = earlier.content;
                    return out;
                }
            }
        }
    }
    if (const SampleComment* earlier = world.catalogue.comment(comment.toCommentId)) {
        if (out.nickname.empty()) out.nickname = earlier->nickname;
        out.content = earlier->content;
    }
    return out;
}

}  // namespace

json commentOfDetail(const World& world, const Comment& comment) {
    const UserView author = userView(world, comment.userId);
    json out = {{"comment_id", comment.id},
                {"user_id", comment.userId},
                {"nickname", author.nickname},
                {"path_square", author.avatar},
                {"content", comment.content},
                {"createtime", comment.time},
                {"like_count", 0},
                {"is_liked", 0}};
    // The answer fields appear only on replies to a comment or user.
    if (comment.toCommentId != 0 || comment.toUserId != 0) {
        const Answered to = answered(world, comment);
        out["to_comment_id"] = comment.toCommentId;
        out["to_nickname"] = to.nickname;
        out["to_content"] = to.content;
    }
    return out;
}

json commentOfList(const World& world, const Comment& comment) {
    const UserView author = userView(world, comment.userId);
    return {{"comment_id", comment.id},
            {"nickname", author.nickname},
            {"gender", author.gender},
            {"datetime", comment.time},
            {"content", comment.content},
            {"author_id", comment.userId},
            {"to_id", comment.toCommentId},
            {"to_user_id", comment.toUserId},
            {"to_user_name", answered(world, comment).nickname},
            {"author", author.nickname},
            {"avatar_path", author.relativeAvatar}};
}

json groupCommentOf(const World& world, const Comment& comment, bool listSpelling) {
    const UserView author = userView(world, comment.userId);
    // listSpelling picks the key spelled "commment_id" instead of "comment_id" and leaves out
    // "to_comment_id".
    json out = {{listSpelling ? "commment_id" : "comment_id", comment.id},
                {"user_id", comment.userId},
                {"nickname", author.nickname},
                {"content", comment.content},
                {"createtime", comment.time},
                {"path_square", author.avatar},
                {"to_user_id", comment.toUserId},
                {"to_nickname", answered(world, comment).nickname}};
    if (!listSpelling) out["to_comment_id"] = comment.toCommentId;
    return out;
}

}  // namespace sample
