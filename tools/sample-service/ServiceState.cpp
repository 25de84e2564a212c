/*
 * Turns the service state into a versioned JSON document and back, and runs StateStore, which
 * keeps that document in one file beside a folder of uploaded pictures, or keeps both in memory
 * when there is no file. keepIn loads the file, moves a file it cannot read aside, and then saves
 * straight away. save and every later write go through the same size limit. Pictures are written
 * one by one as separate files. Their names are collected so that a refused write can remove them
 * again. The lookup helpers turn numeric ids into the decimal text used as map keys.
 */
#include "sample-service/ServiceState.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "sample-service/DurableFile.h"

namespace sample {

// Each macro maps the listed fields to JSON keys of the same name. With the _WITH_DEFAULT form, a
// missing key keeps the struct's default, so a file without "nextUserId" loads with 20001.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CheckIn, times, lastDay)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Profile, nickname, gender, avatar, avatarPicture)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AccountState, votes, commentLikes, groupLikes, emoticons, scores, follows,
                                                blackList, hidden, checkIns, profile)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Comment, id, postId, userId, content, time, toCommentId, toUserId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StoredPicture, name, width, height)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PublishedPost, id, authorId, type, themeId, themeName, activityId, description,
                                                title, time, pictures)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PostChange, privilege, deleted, recommended)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RegisteredAccount, uid, phone, password, nickname, gender, avatar)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Records, feedback, stickerUses, userReports, recommendations, albumSaves,
                                                bannerShares, packageDownloads, captchas)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServiceState, accounts, posts, published, comments, groupComments, topicAdmins,
                                                registered, passwords, records, nextPostId, nextCommentId, nextPictureId,
                                                nextUserId)

namespace {

// stateFromJson refuses a document whose format or version differs. keepIn then moves such a file
// to ".broken" instead of half-reading it into defaults.
constexpr const char* kFormat = "zgb-sample-service-state";
constexpr int kVersion = 1;

// Accepts 1 to 120 letters, digits, "_", "-" or ".". A leading dot or any ".." is refused, and
// there is no separator, so the name stays one entry inside the picture folder. "p1.png" passes;
// ".p" and "a..b" fail.
bool isStoreName(const std::string& name) {
    if (name.empty() || name.size() > 120 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

// Appends to the whole file name instead of swapping the extension: "state.json" gives
// "state.json.pictures".
std::filesystem::path pictureFolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file;
    folder += ".pictures";
    return folder;
}

}  // namespace

// Keys are std::to_string(uid), so 42 is found under "42". Unlike account(), this never inserts an
// entry.
const AccountState* ServiceState::findAccount(std::int64_t uid) const {
    auto it = accounts.find(std::to_string(uid));
    return it == accounts.end() ? nullptr : &it->second;
}

// A linear scan that returns the first post with that id.
const PublishedPost* ServiceState::findPublished(std::int64_t id) const {
    for (const auto& post : published) {
        if (post.id == id) return &post;
    }
    return nullptr;
}

const PostChange* ServiceState::findChange(std::int64_t id) const {
    auto it = posts.find(std::to_string(id));
    return it == posts.end() ? nullptr : &it->second;
}

// A post with no change entry counts as not deleted.
bool ServiceState::isDeleted(std::int64_t id) const {
    const PostChange* change = findChange(id);
    return change && change->deleted;
}

// The format and version keys are added after the conversion, so they sit at the top level beside
// the state's own keys.
nlohmann::json stateToJson(const ServiceState& state) {
    nlohmann::json out = state;
    out["format"] = kFormat;
    out["version"] = kVersion;
    return out;
}

// The object check comes first because json::value throws on anything but an object. A missing
// "format" yields null, which never equals kFormat.
std::optional<ServiceState> stateFromJson(const nlohmann::json& json) {
    if (!json.is_object() || json.value("format", nlohmann::json()) != kFormat || json.value("version", 0) != kVersion) {
        return std::nullopt;
    }
    try {
        return json.get<ServiceState>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

namespace {

// The text kept in the file: the loader reads back exactly this.
std::string stateText(const ServiceState& state) {
    // One-space indent, non-ASCII kept as UTF-8. Invalid UTF-8 in stored text is replaced with
    // U+FFFD instead of making dump throw.
    return stateToJson(state).dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// mutex_ is held for the whole load and the first save. file_ is set first so that save writes to
// the new file.
bool StateStore::keepIn(const std::filesystem::path& file, std::string& message) {
    std::lock_guard lock(mutex_);
    file_ = file;
    std::error_code ec;
    // A temporary file is never the state: one left by a stop during a write goes.
    std::filesystem::remove(temporaryOf(file), ec);
    if (std::filesystem::exists(file, ec)) {
        std::optional<ServiceState> loaded;
        // A file larger than maxBytes_ is not read at all and is treated as broken. If file_size
        // fails, ec is set and the file is not read either.
        if (std::filesystem::file_size(file, ec) <= maxBytes_ && !ec) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Parsing without exceptions gives a discarded value on bad text. That value is not an
            // object, so stateFromJson returns nothing.
            loaded = stateFromJson(nlohmann::json::parse(text.str(), nullptr, false));
        }
        if (loaded) {
            state_ = std::move(*loaded);
        } else {
            std::filesystem::path aside = file;
            aside += ".broken";
            std::filesystem::rename(file, aside, ec);
            message = "the state file " + file.string() + " is not a state of this service; moved to " + aside.string() +
                      ", starting empty";
        }
    }
    // The picture folder is made even for a fresh state, so storePicture can write into it at
    // once.
    std::filesystem::create_directories(pictureFolderOf(file), ec);
    // The same limit as every later write: a state read back whole but written out larger (a
    // compact file rewritten with its indentation) stays as it was read, or the next start
    // would refuse what this one wrote and begin empty.
    std::string why;
    // On TooLarge the start still succeeds: the state read stays in memory, and the file stays as
    // it was.
    switch (save(&why)) {
        case SaveResult::Saved:
            return true;
        case SaveResult::TooLarge:
            message = "the state file " + file.string() + " is kept as it was read: " + why;
            return true;
        case SaveResult::Failed:
            break;
    }
    message = "cannot write the state file " + file.string() + " (" + why + ")";
    return false;
}

// The size check comes before the file check, so a memory-only store also refuses a state over
// maxBytes_.
SaveResult StateStore::save(std::string* why) {
    const std::string text = stateText(state_);
    if (text.size() > maxBytes_) {
        if (why) *why = "the state would take " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxBytes_) + " it reads back";
        return SaveResult::TooLarge;
    }
    if (file_.empty()) return SaveResult::Saved;
    return replaceFileDurably(file_, text, why) ? SaveResult::Saved : SaveResult::Failed;
}

bool StateStore::storePicture(const std::string& name, const std::string& bytes) {
    // In file mode each picture is written at once and durably, with only the per-picture limit.
    // In memory the total is capped at kMaxStoredPictureBytes.
    if (!isStoreName(name) || bytes.size() > StateLimits::kMaxPictureBytes) return false;
    if (!file_.empty()) {
        if (!replaceFileDurably(pictureFolderOf(file_) / name, bytes)) return false;
    } else {
        std::lock_guard lock(pictureMutex_);
        if (memoryBytes_ + bytes.size() > StateLimits::kMaxStoredPictureBytes) return false;
        memoryBytes_ += bytes.size();
        memoryPictures_[name] = bytes;
    }
    // Recorded so that the write that stored it can hand the names to removePictures if it is
    // refused.
    storedNames_.push_back(name);
    return true;
}

// Names that fail isStoreName are skipped. In memory the removed bytes are subtracted from the
// running total.
void StateStore::removePictures(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (!isStoreName(name)) continue;
        if (!file_.empty()) {
            std::error_code ec;
            std::filesystem::remove(pictureFolderOf(file_) / name, ec);
            continue;
        }
        std::lock_guard lock(pictureMutex_);
        if (auto it = memoryPictures_.find(name); it != memoryPictures_.end()) {
            memoryBytes_ -= it->second.size();
            memoryPictures_.erase(it);
        }
    }
}

// Returns the collected names and leaves the list empty for the next write.
std::vector<std::string> StateStore::takeStoredNames() { return std::exchange(storedNames_, {}); }

std::optional<std::string> StateStore::picture(const std::string& name) const {
    if (!isStoreName(name)) return std::nullopt;
    if (!file_.empty()) {
        const auto path = pictureFolderOf(file_) / name;
        std::error_code ec;
        // A missing file, or a path that is not a regular file, gives nothing.
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::lock_guard lock(pictureMutex_);
    auto it = memoryPictures_.find(name);
    if (it == memoryPictures_.end()) return std::nullopt;
    return it->second;
}

}  // namespace sample
