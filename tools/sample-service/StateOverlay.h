#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sample {

// What likes, follows and comments changed since the service started, laid over every reply
// it serves: an object that names a post ("article_id", or "id" beside like or comment
// fields) gets that post's like flag, like count, comment count and comment list patched; an
// object that names a user ("user_id", "author_id", "author_user_id", "uid") beside a follow
// flag gets the flag. Only fields the sample object already has are changed, with the type it
// gives them (a text "1" stays a text).
class StateOverlay {
public:
    StateOverlay();
    ~StateOverlay();

    // Learns each post's sample like count and flag from a sample reply (the first seen wins),
    // so a like can answer the post's new count.
    void learn(const nlohmann::json& reply);
    bool hasLearned() const;
    void markLearned();

    // Sets the viewer's like of a post; gives its like count afterwards.
    std::int64_t setLiked(const std::string& articleId, bool liked);
    void setFollowing(const std::string& userId, bool following);
    // Adds a comment to a post (newest first).
    void addComment(const std::string& articleId, const nlohmann::json& comment);

    void patch(nlohmann::json& reply) const;

    // An id as the replies give it (12, "12", " 12") as canonical decimal text; empty when the
    // value holds no integer.
    static std::string idText(const nlohmann::json& value);

    static constexpr std::size_t kMaxCommentsPerPost = 200;
    static constexpr std::size_t kMaxEntries = 10000;

private:
    struct Base {
        std::int64_t likeCount = 0;
        bool liked = false;
    };
    void patchObject(nlohmann::json& object) const;

    mutable std::mutex mutex_;
    bool learned_ = false;
    std::map<std::string, Base> base_;
    std::map<std::string, bool> liked_;
    std::map<std::string, bool> following_;
    std::map<std::string, std::deque<nlohmann::json>> comments_;
};

}  // namespace sample
