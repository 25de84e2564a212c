#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sample {

// What the sample replies say about posts, users, comments and topics, read once when the
// service starts (the first reply that mentions a thing wins). It lets a write answer what the
// real service would (a like's new count), and lets reads take in things from other replies
// (a newly followed user's posts in the following feed, a liker's name and avatar).
struct SamplePost {
    std::int64_t authorId = 0;
    std::int64_t themeId = 0;
    std::int64_t likeCount = 0;
    bool liked = false;            // as the sample account sees it
    bool counted = false;          // a reply gave its like count
    nlohmann::json row;            // the post as a post row shows it (null when no reply has one)
};

struct SampleUser {
    std::string nickname;
    int gender = 0;
    std::string avatar;          // complete address
    std::string relativeAvatar;  // the path the app joins to its "/app/" address
    int privilege = 0;
};

// A topic as the topic lists show it.
struct SampleTopic {
    std::string name;
    std::string picture;            // complete address ("path2"); empty when no reply gives one
    std::int64_t articleCount = -1;  // -1 when no reply counts its posts
};

struct SampleComment {
    std::int64_t userId = 0;
    std::string nickname;
    std::string content;
};

// One user following another, with when it began ("yyyy-MM-dd HH:mm:ss"; empty when no reply says).
struct SampleFollow {
    std::int64_t user = 0;
    std::string since;
};

class Catalogue {
public:
    // Every reply of `root` and its sub-folders except the service's settings and the sticker
    // packages; `base` replaces "{{base}}" as in served replies. `sampleAccount` is the user the
    // plain replies are written for.
    void scan(const std::filesystem::path& root, const std::filesystem::path& settingsFile, std::string_view base,
              std::int64_t sampleAccount = 0);
    // One reply of `action` (its black list tells whom the sample account has black-listed).
    void learn(std::string_view action, const nlohmann::json& reply);

    const SamplePost* post(std::int64_t id) const;
    const SampleUser* user(std::int64_t id) const;
    const SampleComment* comment(std::int64_t id) const;
    std::string topicName(std::int64_t id) const;
    const SampleTopic* topic(std::int64_t id) const;
    // Every topic the samples name, by id.
    const std::map<std::int64_t, SampleTopic>& topics() const { return topics_; }
    // Other things the replies name by id, so that a write naming one that does not exist is
    // refused rather than kept.
    enum class Kind { Group, Package, Activity, Banner };
    bool knows(Kind kind, std::int64_t id) const;
    // Posts with a row, by author, newest id first.
    std::vector<const SamplePost*> postsBy(std::int64_t authorId) const;
    bool sampleFollows(std::int64_t userId) const;       // the sample account follows the user
    bool sampleBlackListed(std::int64_t userId) const;   // the user is on its black list

    // Who follows whom in the samples: the followee and fan lists (the plain ones are the sample
    // account's, a variant "user_id<id>" another user's; their "friend_m" and "m_friend" flags
    // say the other way) and the sample account's new-fan notices. Newest first.
    void learnFollows(std::string_view fileStem, const nlohmann::json& reply, std::int64_t sampleAccount);
    bool follows(std::int64_t follower, std::int64_t followee) const;
    std::vector<SampleFollow> followeesOf(std::int64_t userId) const;
    std::vector<SampleFollow> fansOf(std::int64_t userId) const;

private:
    std::map<std::int64_t, SamplePost> posts_;
    std::map<std::int64_t, SampleUser> users_;
    std::map<std::int64_t, SampleComment> comments_;
    std::map<std::int64_t, SampleTopic> topics_;
    std::map<Kind, std::set<std::int64_t>> known_;
    std::map<std::int64_t, bool> follows_;
    std::map<std::int64_t, bool> blackList_;
    std::map<std::pair<std::int64_t, std::int64_t>, std::string> followSince_;  // (follower, followee)
    std::string base_;
};

}  // namespace sample
