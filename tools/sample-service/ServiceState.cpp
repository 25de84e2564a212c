#include "sample-service/ServiceState.h"

#include <fstream>
#include <sstream>

namespace sample {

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

constexpr const char* kFormat = "zgb-sample-service-state";
constexpr int kVersion = 1;

bool isStoreName(const std::string& name) {
    if (name.empty() || name.size() > 120 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

// Written beside and renamed into place (owner-only): a reader never sees half a file.
bool writeAtomically(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

std::filesystem::path pictureFolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file;
    folder += ".pictures";
    return folder;
}

}  // namespace

const AccountState* ServiceState::findAccount(std::int64_t uid) const {
    auto it = accounts.find(std::to_string(uid));
    return it == accounts.end() ? nullptr : &it->second;
}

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

bool ServiceState::isDeleted(std::int64_t id) const {
    const PostChange* change = findChange(id);
    return change && change->deleted;
}

nlohmann::json stateToJson(const ServiceState& state) {
    nlohmann::json out = state;
    out["format"] = kFormat;
    out["version"] = kVersion;
    return out;
}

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

bool StateStore::keepIn(const std::filesystem::path& file, std::string& message) {
    std::lock_guard lock(mutex_);
    file_ = file;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::optional<ServiceState> loaded;
        if (std::filesystem::file_size(file, ec) <= StateLimits::kMaxStateBytes && !ec) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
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
    std::filesystem::create_directories(pictureFolderOf(file), ec);
    if (!writeAtomically(file_, stateToJson(state_).dump(1))) {
        message = "cannot write the state file " + file.string();
        return false;
    }
    return true;
}

bool StateStore::save() {
    if (file_.empty()) return true;
    return writeAtomically(file_, stateToJson(state_).dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool StateStore::storePicture(const std::string& name, const std::string& bytes) {
    if (!isStoreName(name) || bytes.size() > StateLimits::kMaxPictureBytes) return false;
    if (!file_.empty()) return writeAtomically(pictureFolderOf(file_) / name, bytes);
    std::lock_guard lock(pictureMutex_);
    if (memoryBytes_ + bytes.size() > StateLimits::kMaxStoredPictureBytes) return false;
    memoryBytes_ += bytes.size();
    memoryPictures_[name] = bytes;
    return true;
}

std::optional<std::string> StateStore::picture(const std::string& name) const {
    if (!isStoreName(name)) return std::nullopt;
    if (!file_.empty()) {
        const auto path = pictureFolderOf(file_) / name;
        std::error_code ec;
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
