/*
 * Rewrites sample replies so they show the likes, follows and comments made in this process. learn
 * walks replies and records each post's original like count and flag the first time it is seen.
 * setLiked uses that base to compute the count to report. patch walks a reply, and patchObject
 * edits flags, counts and comment lists in place, keeping each field's JSON type. One mutex guards
 * every map; patchObject runs only from patch, which holds it. Each map stops taking new keys at
 * kMaxEntries.
 */
#include "sample-service/StateOverlay.h"

#include <array>
#include <charconv>

#include <nlohmann/json.hpp>

namespace sample {
namespace overlay_detail {

using nlohmann::json;

// Alternative field names, tried in this order. The first one present in an object decides.
constexpr std::array<const char*, 5> kLikeFlags = {"is_like", "is_liked", "has_liked", "liked", "isLike"};
constexpr std::array<const char*, 4> kFollowFlags = {"is_friend", "is_m_friend", "is_follow", "isFollow"};
constexpr std::array<const char*, 4> kUserIds = {"user_id", "author_id", "author_user_id", "uid"};

// A flag as the replies give it: true, a positive number, "1", "Y…"/"T…". The vote field's -1
// (thumbs down) is not a like.
bool flagValue(const json& value) {
    // "yes", true and 2 count as on. "0", -1, null and "" count as off.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() > 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        size_t a = text.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return false;
        char c = text[a];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

// Floats are truncated. Strings go through idText, so "12abc" gives 12 and unreadable text gives
// 0.
std::int64_t countValue(const json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
    std::string id = StateOverlay::idText(value);
    if (id.empty()) return 0;
    std::int64_t n = 0;
    std::from_chars(id.data(), id.data() + id.size(), n);
    return n;
}

// Writes a flag or count in the type the sample gave the field.
void setFlag(json& field, bool on) {
    // A bool stays a bool and a string becomes "1" or "0". Anything else, numbers or null, becomes
    // 1 or 0.
    if (field.is_boolean()) field = on;
    else if (field.is_string()) field = on ? "1" : "0";
    else field = on ? 1 : 0;
}

void setCount(json& field, std::int64_t n) {
    // A count never shows below zero. A sample of 0 likes with its own flag already on, then
    // unliked, shows 0.
    if (n < 0) n = 0;
    if (field.is_string()) field = std::to_string(n);
    else field = n;
}

bool hasAny(const json& object, const char* const* keys, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (object.contains(keys[i])) return true;
    }
    return false;
}

// The post an object stands for: its "article_id", or its "id" when it carries post fields.
std::string postIdOf(const json& object) {
    if (auto it = object.find("article_id"); it != object.end()) return StateOverlay::idText(*it);
    auto it = object.find("id");
    if (it == object.end()) return {};
    if (hasAny(object, kLikeFlags.data(), kLikeFlags.size()) || object.contains("like_count") ||
        object.contains("comment_count") || object.contains("comment_list")) {
        return StateOverlay::idText(*it);
    }
    return {};
}

// The first like key present decides, even when it is off.
bool likedIn(const json& object) {
    for (const char* key : kLikeFlags) {
        if (auto it = object.find(key); it != object.end()) return flagValue(*it);
    }
    return false;
}

}  // namespace overlay_detail

using namespace overlay_detail;

StateOverlay::StateOverlay() = default;
StateOverlay::~StateOverlay() = default;

// Floats count only when whole and below 9e15 in size, where a double is still exact. Strings skip
// leading spaces and tabs, may carry a minus sign, and ignore trailing text. "0042" gives "42";
// "abc" and 1.5 give "".
std::string StateOverlay::idText(const json& value) {
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (d > -9e15 && d < 9e15 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
            return std::to_string(static_cast<std::int64_t>(d));
        }
        return {};
    }
    if (!value.is_string()) return {};
    const auto& text = value.get_ref<const std::string&>();
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data() + a, text.data() + text.size(), n);
    if (ec != std::errc()) return {};
    return std::to_string(n);
}

// Only an object with both a post id and "like_count" is recorded. The first value seen wins, so
// later replies cannot move the base.
void StateOverlay::learn(const json& reply) {
    std::lock_guard lock(mutex_);
    // An explicit stack: sample files nest, and a deep one must not exhaust ours.
    std::vector<const json*> pending{&reply};
    while (!pending.empty()) {
        const json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            std::string id = postIdOf(*node);
            auto count = node->find("like_count");
            if (!id.empty() && count != node->end() && !base_.count(id) && base_.size() < kMaxEntries) {
                base_[id] = Base{countValue(*count), likedIn(*node)};
            }
        }
        if (node->is_structured()) {
            for (const auto& child : *node) pending.push_back(&child);
        }
    }
}

bool StateOverlay::hasLearned() const {
    std::lock_guard lock(mutex_);
    return learned_;
}

void StateOverlay::markLearned() {
    std::lock_guard lock(mutex_);
    learned_ = true;
}

std::int64_t StateOverlay::setLiked(const std::string& articleId, bool liked) {
    std::lock_guard lock(mutex_);
    // A new post is recorded only while there is room, but the count is computed either way.
    if (liked_.size() < kMaxEntries || liked_.count(articleId)) liked_[articleId] = liked;
    auto it = base_.find(articleId);
    Base base = it == base_.end() ? Base{} : it->second;
    // Count is base plus the new flag minus the sample's own. With a base of 10 not liked, liking
    // gives 11. With a base of 10 liked, unliking gives 9. An unknown post gives 0 or 1.
    std::int64_t count = base.likeCount + (liked ? 1 : 0) - (base.liked ? 1 : 0);
    return count < 0 ? 0 : count;
}

void StateOverlay::setFollowing(const std::string& userId, bool following) {
    std::lock_guard lock(mutex_);
    if (following_.size() < kMaxEntries || following_.count(userId)) following_[userId] = following;
}

void StateOverlay::addComment(const std::string& articleId, const json& comment) {
    std::lock_guard lock(mutex_);
    if (comments_.size() >= kMaxEntries && !comments_.count(articleId)) return;
    auto& list = comments_[articleId];
    // Newest first. Past kMaxCommentsPerPost the oldest added comment is dropped.
    list.push_front(comment);
    if (list.size() > kMaxCommentsPerPost) list.pop_back();
}

void StateOverlay::patchObject(json& object) const {
    std::string postId = postIdOf(object);
    if (!postId.empty()) {
        if (auto like = liked_.find(postId); like != liked_.end()) {
            // The sample's own flag is read before the flags are rewritten, so the count is
            // adjusted from the sample. A sample of 10, not liked, now liked, shows 11.
            const bool wasLiked = likedIn(object);
            for (const char* key : kLikeFlags) {
                if (auto it = object.find(key); it != object.end()) setFlag(*it, like->second);
            }
            if (auto it = object.find("like_count"); it != object.end()) {
                setCount(*it, countValue(*it) + (like->second ? 1 : 0) - (wasLiked ? 1 : 0));
            }
        }
        if (auto added = comments_.find(postId); added != comments_.end()) {
            if (auto it = object.find("comment_count"); it != object.end()) {
                setCount(*it, countValue(*it) + static_cast<std::int64_t>(added->second.size()));
            }
            if (auto it = object.find("comment_list"); it != object.end() && it->is_array()) {
                json list = json::array();
                // Added comments come before the sample's own, newest first, matching the order
                // addComment keeps.
                for (const auto& comment : added->second) list.push_back(comment);
                for (auto& comment : *it) list.push_back(std::move(comment));
                *it = std::move(list);
            }
        }
    }
    if (!following_.empty() && hasAny(object, kFollowFlags.data(), kFollowFlags.size())) {
        // The first user-id key whose user has a follow entry sets every follow flag in the
        // object.
        for (const char* idKey : kUserIds) {
            auto idIt = object.find(idKey);
            if (idIt == object.end()) continue;
            auto follow = following_.find(idText(*idIt));
            if (follow == following_.end()) continue;
            for (const char* key : kFollowFlags) {
                if (auto it = object.find(key); it != object.end()) setFlag(*it, follow->second);
            }
            break;
        }
    }
}

void StateOverlay::patch(json& reply) const {
    std::lock_guard lock(mutex_);
    // With nothing changed the reply is left untouched and not walked at all.
    if (liked_.empty() && following_.empty() && comments_.empty()) return;
    std::vector<json*> pending{&reply};
    while (!pending.empty()) {
        json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) patchObject(*node);
        if (node->is_structured()) {
            // Children are pushed after the object is patched, so comments just spliced into a
            // list are walked and patched too.
            for (auto& child : *node) pending.push_back(&child);
        }
    }
}

}  // namespace sample
