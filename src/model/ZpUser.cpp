/*
 * Builds the signed-in user from a login reply or from the saved defaults dictionary, saves it
 * back and signs it out. fromLoginReply and currentZpUser each make a fresh object, so callers
 * always edit a copy. synchronize compares the seven stored fields with the object and rewrites
 * the dictionary only when one differs. logout removes the dictionary, the host's cookies and the
 * app-wide lists. Texts are optional in memory but saved as plain strings; zpUserStoredText and
 * checkStringNilOrNull convert between the two forms.
 */
#include "model/ZpUser.h"

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ReplyText.h"
#include "model/ServiceAddress.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"

namespace {

// Reads a saved text field. A missing key or any non-string value gives nullopt, so only entries
// actually written as strings come back as texts.
std::optional<std::string> zpUserStoredText(const nlohmann::json& stored, const char* key) {
    const nlohmann::json& value = base::valueForKey(stored, key);
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

}  // namespace

std::shared_ptr<ZpUser> ZpUser::user() { return std::make_shared<ZpUser>(); }

std::shared_ptr<ZpUser> ZpUser::fromLoginReply(const nlohmann::json& reply, std::string cookie) {
    const nlohmann::json& result = base::valueForKey(reply, "result");
    auto user = ZpUser::user();
    user->user_id = base::integerValue(result, "uid");
    user->user_gender = base::integerValue(result, "gender");
    const nlohmann::json& avatarPath = base::valueForKey(result, "avatar_path");
    user->user_portrait =
        avatarPath.is_string() ? ServiceAddress::baseAddress() + avatarPath.get_ref<const std::string&>() : std::string();
    user->user_nick = model::replyText(result, "nickname");
    user->user_privilege = base::integerValue(result, "privilege");
    user->finished_register = base::integerValue(result, "finished_register");
    user->avatar = base::integerValue(result, "avatar");
    user->phoneNum = model::replyText(result, "phone");
    user->emailNum = model::replyText(result, "email");
    user->user_cookie = std::move(cookie);
    return user;
}

std::shared_ptr<ZpUser> ZpUser::currentZpUser() {
    auto stored = base::UserDefaults::standard().dictionaryForKey(kDefaultsKey);
    if (!stored) return nullptr;
    // Only the seven saved fields are restored: avatar, phoneNum and emailNum keep their defaults
    // (0 and nullopt) in every object built here.
    auto user = std::make_shared<ZpUser>();
    user->user_id = base::integerValue(*stored, "user_id");
    user->user_gender = base::integerValue(*stored, "user_gender");
    user->user_privilege = base::integerValue(*stored, "user_privilege");
    user->finished_register = base::integerValue(*stored, "finished_register");
    user->user_nick = zpUserStoredText(*stored, "user_nick");
    user->user_portrait = zpUserStoredText(*stored, "user_portrait");
    user->user_cookie = zpUserStoredText(*stored, "user_cookie");
    return user;
}

void ZpUser::synchronize() {
    auto& defaults = base::UserDefaults::standard();
    auto stored = defaults.dictionaryForKey(kDefaultsKey);
    // Normalized before both the comparison and the write. The dictionary below dereferences each
    // text, which is valid because these assignments leave every optional holding a value.
    user_nick = checkStringNilOrNull(user_nick);
    user_portrait = checkStringNilOrNull(user_portrait);
    user_cookie = checkStringNilOrNull(user_cookie);
    if (stored) {
        const nlohmann::json& s = *stored;
        // Texts compare as optionals, so a saved key that is not a string (read as nullopt) never
        // equals the normalized "" and forces a rewrite.
        bool same = base::integerValue(s, "user_id") == user_id &&
                    base::integerValue(s, "user_gender") == user_gender &&
                    base::integerValue(s, "user_privilege") == user_privilege &&
                    base::integerValue(s, "finished_register") == finished_register &&
                    zpUserStoredText(s, "user_nick") == user_nick &&
                    zpUserStoredText(s, "user_portrait") == user_portrait &&
                    zpUserStoredText(s, "user_cookie") == user_cookie;
        if (same) return;
    }
    // Integers are saved as decimal texts (a user_id of 42 becomes "42"), so all seven values in
    // the dictionary are strings.
    nlohmann::json saved = {
        {"user_id", base::stringf("%ld", static_cast<long>(user_id))},
        {"user_nick", *user_nick},
        {"user_gender", base::stringf("%ld", static_cast<long>(user_gender))},
        {"user_portrait", *user_portrait},
        {"user_privilege", base::stringf("%ld", static_cast<long>(user_privilege))},
        {"finished_register", base::stringf("%ld", static_cast<long>(finished_register))},
        {"user_cookie", *user_cookie},
    };
    defaults.setObject(kDefaultsKey, saved);
    defaults.synchronize();
}

void ZpUser::logout() {
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey(kDefaultsKey);
    // Flushed here: the store is a file, and an exit before the next flush would bring the
    // user back signed in.
    defaults.synchronize();
    // Removes the jar's cookies for the service root address; the saved user_cookie already went
    // with the dictionary above.
    net::CookieJar::shared().deleteCookiesForHost(ServiceAddress::rootAddress());
    AppState::shared().initGlobalArray();
}

// nullopt becomes "", and any held text is returned unchanged.
std::string ZpUser::checkStringNilOrNull(const std::optional<std::string>& text) { return text.value_or(""); }

std::string ZpUser::checkStringNilOrNull(const nlohmann::json& value) {
    // Numbers, null, arrays and objects all give "".
    return value.is_string() ? value.get<std::string>() : std::string();
}
