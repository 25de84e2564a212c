#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The signed-in user, saved as one dictionary of seven texts under the user default "ZpUSer".
// Request sets read it (for the "Cookie" header) from their work queues as well as from the
// main thread; it is saved and forgotten on the main thread only.
struct ZpUser {
    static constexpr const char* kDefaultsKey = "ZpUSer";

    int64_t user_id = 0;
    std::optional<std::string> user_nick;
    // 1 male, 2 female, any other value not stated.
    int64_t user_gender = 0;
    // The full avatar address: the base address followed by the login reply's "avatar_path".
    std::optional<std::string> user_portrait;
    // 2 senior administrator, 3 administrator.
    int64_t user_privilege = 0;
    int64_t finished_register = 0;
    // The raw "Set-Cookie" value of the login reply, "" when there was none.
    std::optional<std::string> user_cookie;
    // Only in a user filled from the login reply; never saved.
    int64_t avatar = 0;
    std::optional<std::string> phoneNum;
    std::optional<std::string> emailNum;

    // A new, empty user.
    static std::shared_ptr<ZpUser> user();
    // The user a successful login reply describes (the password, provider and phone-account
    // logins alike), read from its "result" on the worker that read the reply: "uid",
    // "gender", "privilege", "finished_register" and "avatar" as integers, "nickname", "phone"
    // and "email" as texts, the portrait the base address followed directly by "avatar_path"
    // (empty, never the bare base address, when there is no text path), and `cookie` (the
    // reply's "Set-Cookie" lines joined, "" for none). Nothing is saved.
    static std::shared_ptr<ZpUser> fromLoginReply(const nlohmann::json& reply, std::string cookie);
    // The saved user as a new object on every call (changing it changes nothing saved until
    // synchronize), or nothing when no user is saved. Any thread.
    static std::shared_ptr<ZpUser> currentZpUser();
    // Saves this user: missing texts become "" (in this object too); when the seven saved
    // fields are unchanged nothing is written, otherwise the whole dictionary is replaced and
    // the store is flushed at once.
    void synchronize();
    // Forgets the signed-in user on this device: removes "ZpUSer" (and flushes, so the user
    // does not come back signed in after an exit), deletes the service host's cookies from the
    // shared cookie store and empties the app-wide change lists. "cookie_key", "uid" and the
    // login record are left to the callers.
    static void logout();

    // The text, or "" for nothing.
    static std::string checkStringNilOrNull(const std::optional<std::string>& text);
    // A JSON text, or "" for null and every other kind.
    static std::string checkStringNilOrNull(const nlohmann::json& value);
};
