#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Error.h"

// The account's requests: the current profile, the login check, login and logout, the two
// registration steps, the profile change and the avatar upload. They stand outside the request
// frame: each call makes its own HTTP client on the calling thread (the main thread) and starts
// at once; completions arrive on the main thread. Replies other than 2xx count as transport
// failures. "value" texts are written by the JSON writer in the keys' fixed order, so a quote
// or line break in a name, password or nickname cannot break the text or add keys. Nothing
// here logs "value", a password or a cookie.
class ZPPersonUtil {
public:
    // A picture's JPEG bytes in a parameter array, told apart from a text.
    struct Data {
        std::string bytes;
    };
    // An element of a parameter array. Integers are taken out of texts by their integer value,
    // so "2" and 2 make the same request; a missing element reads as the empty text.
    using Param = std::variant<std::string, int64_t, Data>;
    using Params = std::vector<Param>;

    // A login answers the login record, or on refusal the service's message ("" when none).
    using LoginResult = std::variant<std::shared_ptr<ZPPersonLoginInfo>, std::string>;
    // A registration answers {"注册成功"}, or the message of the step that failed ("error" when
    // a step failed in transport), or nothing when a refusal carried no message.
    using RegisterResult = std::variant<std::monostate, std::string, std::vector<std::string>>;

    // What "get_current_user_info" says of the user, read from its "result" on the worker.
    struct UserInfo {
        int64_t user_id = 0;
        int64_t gender = 0;
        std::string avatar_path;  // as sent: a path under the base address
        std::string nickname;
        int64_t privilege = 0;
        int64_t finished_register = 0;
    };
    // "get_current_user_info" (GET) with the saved user's cookie: success gets what "result"
    // says; a refusal or a reply that is not JSON gets an error with the base address as domain,
    // the "errno" as code and {"message": ...} as user information (code 0 and no message when
    // the reply has no "error" object); a transport failure gets the transport error.
    static void getUserInfoTask(std::function<void(UserInfo info)> success, std::function<void(const base::Error&)> failure);

    // "check_login", then on results 1-3 "get_current_user_info" through the same client and
    // header. `back` gets the fresh login record (which also becomes the app's login record
    // when its registration is finished), or nothing when the service answers 4 or -1 or the
    // check fails in transport; it is not called for other answers or a failed second request.
    static void getCheckUserLoginedAndBack(std::function<void(std::shared_ptr<ZPPersonLoginInfo>)> back);

    // `action` ("modify_user_info", POST) with {"gender","avatar","class"} as numbers from the
    // three elements. `back` gets "YES" when "status" is true, nothing otherwise, also after a
    // transport failure (logged "error:..."), so a waiting screen always hears back.
    static void postModifyInfoByApi(const std::string& action, const Params& param,
                                    std::function<void(const std::optional<std::string>&)> back);

    // `action` ("logout", POST) with no parameters and the shared store's cookies for it as
    // they are at the call (callers sign out locally right after). `back` gets "1" when the
    // integer value of "result" is 1 (then "uid" is removed and the app's login record
    // cleared), else "0". A transport failure is logged and calls only `failure`.
    static void postLogOutByApi(const std::string& action, std::function<void(const std::string&)> back,
                                std::function<void(const base::Error&)> failure = nullptr);

    // `action` ("login", POST) with user name and password (elements 0 and 1), "os_type" "1"
    // and `deviceToken` as "j_token" ("" when there is none), and an empty "Cookie" header.
    // On success the user is saved under "ZpUSer" (cookie = the reply's Set-Cookie lines
    // joined with ", ", "" when none), "uid" is written as decimal text, the app is marked as
    // logged in and the host's cookies are saved under "cookie_key", in that order, before
    // `back` gets the login record. A transport failure does not reach `back`: it goes to
    // `failure` when one is given (unlogged), and so does a 2xx reply that is not JSON (an error
    // page of a proxy or the server: nothing about the account), so a login screen can tell a
    // request that got no answer from a refusal and report only the former as a network
    // problem. Without `failure`, such a reply reaches `back` as a refusal without a message.
    static void postLoginByApi(const std::string& action, const Params& param, const std::optional<std::string>& deviceToken,
                               std::function<void(const LoginResult&)> back,
                               std::function<void(const base::Error&)> failure = nullptr);

    // Registration from seven elements: user name, password, nickname, avatar number, gender,
    // class, picture bytes (or the empty text for none). `flag` 0 first sends `action`
    // ("register") with user name and password and keeps the reply's "uid" as it comes; a
    // `flag` not 0 starts at "finalize_register". After it agreed, "change_avatar" with the
    // picture, and {"注册成功"} whatever the upload gave. The signed-in user is not written.
    static void postRegisterFirstByApi(const std::string& action, const Params& param, int64_t flag,
                                       std::function<void(const RegisterResult&)> back);

    // `action` ("finalize_register", POST): nickname, then avatar, gender and class as numbers,
    // "os_type" "1" and the stored push registration id. `back` gets "YES" when "status" is
    // true, else the service's message (nothing when none), or "error" after a transport
    // failure (logged).
    static void postRegisterSecondByApi(const std::string& action, const Params& param,
                                        std::function<void(const std::optional<std::string>&)> back);

    // `action` ("change_avatar"): a multipart POST of element 0 as the file part "uploadfile"
    // ("user_upload_avatar.jpg", content type "file"). `back` gets "YES" when the transfer
    // succeeds (the reply is not read), "avatar_error" when it fails, and "" at once, with no
    // request, when element 0 is not picture bytes.
    static void postChangeAvatarByApi(const std::string& action, const Params& param,
                                      std::function<void(const std::string&)> back);
};
