#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sample {

// Everything the app changed through the service. Ids are kept as canonical decimal text
// (StateIds::idText), the way every reply may give them.

// One check-in run of a topic: publishing under the topic counts once a day.
struct CheckIn {
    int times = 0;
    std::string lastDay;  // "yyyy-MM-dd" of the last counted check-in
};

// Profile edits; the empty text and -1 mean "as the samples say".
struct Profile {
    std::string nickname;
    int gender = -1;
    int avatar = -1;            // default avatar number 0..29; -1 untouched or an own picture
    std::string avatarPicture;  // name of an uploaded avatar in the picture store
};

// What one account did. Maps of flags keep explicit "no" entries too: an unfollow of a user
// the samples show as followed is a change of its own.
struct AccountState {
    std::map<std::string, int> votes;  // post id -> 1 liked, -1 thumbs down, 0 neither
    std::map<std::string, bool> commentLikes;
    std::map<std::string, bool> groupLikes;
    std::map<std::string, int> emoticons;  // comic id -> 1..5
    std::map<std::string, std::vector<int>> scores;  // contest entry id -> stars per category
    std::map<std::string, bool> follows;
    std::map<std::string, bool> blackList;
    std::map<std::string, std::string> hidden;  // post id -> the report that hid it
    std::map<std::string, CheckIn> checkIns;    // topic id -> run
    Profile profile;
};

struct Comment {
    std::int64_t id = 0;
    std::int64_t postId = 0;  // the post, or for group comments the group
    std::int64_t userId = 0;
    std::string content;
    std::string time;  // "yyyy-MM-dd HH:mm:ss"
    std::int64_t toCommentId = 0;
    std::int64_t toUserId = 0;
};

struct StoredPicture {
    std::string name;  // in the picture store, served as /pictures/<name>
    int width = 0;
    int height = 0;
};

// A post published through the service.
struct PublishedPost {
    std::int64_t id = 0;
    std::int64_t authorId = 0;
    int type = 4;  // 4 a single comic picture, 6 several pictures or text only
    std::int64_t themeId = 0;
    std::string themeName;
    std::int64_t activityId = 0;
    std::string description;
    std::string title;
    std::string time;
    std::vector<StoredPicture> pictures;
};

// Changes to any post, whoever made them.
struct PostChange {
    int privilege = -1;  // -1: as published or sampled
    bool deleted = false;
    bool recommended = false;
};

// An account made by a registration; the settings' account needs no entry.
struct RegisteredAccount {
    std::int64_t uid = 0;
    std::string phone;
    std::string password;
    std::string nickname;
    int gender = 0;
    int avatar = 0;
};

// Things the service only records (nothing the app reads shows them).
struct Records {
    std::vector<nlohmann::json> feedback;
    std::vector<nlohmann::json> stickerUses;
    std::vector<nlohmann::json> userReports;
    std::vector<nlohmann::json> recommendations;
    int albumSaves = 0;
    std::map<std::string, int> bannerShares;
    std::map<std::string, int> packageDownloads;
    std::map<std::string, std::string> captchas;  // phone -> the captcha sent
};

struct ServiceState {
    std::map<std::string, AccountState> accounts;  // by user id
    std::map<std::string, PostChange> posts;
    std::vector<PublishedPost> published;  // newest first
    std::map<std::string, std::vector<Comment>> comments;       // post id -> oldest first
    std::map<std::string, std::vector<Comment>> groupComments;  // group id -> oldest first
    std::map<std::string, std::map<std::string, bool>> topicAdmins;  // topic id -> user id -> appointed
    std::vector<RegisteredAccount> registered;
    std::map<std::string, std::string> passwords;  // phone -> password set by a reset
    Records records;
    std::int64_t nextPostId = 800001;
    std::int64_t nextCommentId = 900001;
    std::int64_t nextPictureId = 1;
    std::int64_t nextUserId = 20001;

    AccountState& account(std::int64_t uid) { return accounts[std::to_string(uid)]; }
    const AccountState* findAccount(std::int64_t uid) const;
    const PublishedPost* findPublished(std::int64_t id) const;
    const PostChange* findChange(std::int64_t id) const;
    bool isDeleted(std::int64_t id) const;
};

// Caps on what one client can make the service keep; beyond them a write is refused.
struct StateLimits {
    static constexpr std::size_t kMaxPublished = 500;
    static constexpr std::size_t kMaxCommentsPerPost = 500;
    static constexpr std::size_t kMaxEntries = 20000;  // per map
    static constexpr std::size_t kMaxRecords = 1000;   // per record list
    static constexpr std::size_t kMaxTextBytes = 4000;
    static constexpr std::size_t kMaxPictureBytes = 8u << 20;
    static constexpr int kMaxPictureSide = 4096;  // pixels
    static constexpr std::size_t kMaxStateBytes = 64u << 20;  // the loader refuses a bigger file: no write passes it
    static constexpr std::size_t kMaxPictures = 9;
    static constexpr std::size_t kMaxStoredPictureBytes = 256u << 20;  // the in-memory store
};

// How a change was kept.
enum class SaveResult {
    Saved,     // in the file and on the disk (or in memory, without a file)
    TooLarge,  // the state would be larger than the service can read back: not written
    Failed,    // the file could not be written or synced: the old one is in place
};

// The state with its lock, kept in a JSON file (written whole through a temporary file that is
// synced and renamed, then the folder synced; owner-only) with the uploaded pictures in a
// folder beside it; without a file both live in memory.
class StateStore {
public:
    StateStore() = default;
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // The largest state text kept and read back (the loader refuses a larger file); tests set a
    // small one. Set before keepIn.
    void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
    std::size_t maxBytes() const { return maxBytes_; }

    // Keeps the state in `file` (and pictures in "<file>.pictures/") from now on: a state
    // already there is read. A file that cannot be read as state is moved aside to
    // "<file>.broken" and the service starts empty. False (with a message) when the file
    // cannot be written.
    bool keepIn(const std::filesystem::path& file, std::string& message);
    const std::filesystem::path& file() const { return file_; }

    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
    // Both need the lock.
    ServiceState& state() { return state_; }
    const ServiceState& state() const { return state_; }
    // Writes the state; `why` says what failed. With the lock held.
    SaveResult save(std::string* why = nullptr);

    // Uploaded pictures (names of letters, digits, "_", "-" and "." only), written durably.
    bool storePicture(const std::string& name, const std::string& bytes);
    std::optional<std::string> picture(const std::string& name) const;
    // Removes pictures a refused write had stored.
    void removePictures(const std::vector<std::string>& names);
    // The names stored since the last call (with the state's lock held, by one write).
    std::vector<std::string> takeStoredNames();

private:
    mutable std::mutex mutex_;
    std::filesystem::path file_;
    ServiceState state_;
    std::size_t maxBytes_ = StateLimits::kMaxStateBytes;
    mutable std::mutex pictureMutex_;
    std::map<std::string, std::string> memoryPictures_;
    std::size_t memoryBytes_ = 0;
    std::vector<std::string> storedNames_;
};

nlohmann::json stateToJson(const ServiceState& state);
// Nothing when the text is not a state this service wrote.
std::optional<ServiceState> stateFromJson(const nlohmann::json& json);

}  // namespace sample
