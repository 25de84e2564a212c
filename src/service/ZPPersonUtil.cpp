/*
 * Implements the account requests declared in ZPPersonUtil. Each method builds a request, usually
 * through frameRequest on the base address (the avatar uses a multipart form), and sends it
 * through zpPersonSend. The reply is read as JSON on a worker, and the method's reader turns it
 * into a closure that the main thread runs. Only those closures write the user defaults, the saved
 * user and AppState, and only they call the callbacks. Registration chains register,
 * finalize_register and change_avatar. The login check chains two requests on one shared client.
 */
#include "service/ZPPersonUtil.h"

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ReplyText.h"
#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
#include "model/ZPPersonParser.h"
#include "model/ZpUser.h"
#include "platform/base/TurnWatch.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Url.h"
#include "service/ServiceError.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The push registration id read from the user defaults into "j_token" by finalize_register.
constexpr const char* kZpPersonDeviceTokenKey = "PushDeviceToken";
// User defaults key written by login (decimal text) and by register (the reply's number), and
// removed by a successful logout.
constexpr const char* kZpPersonUidKey = "uid";

// The text of a parameter: a text as it is, an integer in decimal (2 gives "2"), and "" for
// picture bytes or an index past the end.
std::string zpPersonText(const ZPPersonUtil::Params& params, size_t index) {
    if (index >= params.size()) return {};
    const auto& param = params[index];
    if (auto text = std::get_if<std::string>(&param)) return *text;
    if (auto number = std::get_if<int64_t>(&param)) return std::to_string(*number);
    return {};
}

// The "%d" of a parameter: its integer value, as a 32-bit number.
int32_t zpPersonInt32(const ZPPersonUtil::Params& params, size_t index) {
    // Past the end or picture bytes give 0; a text goes through base::int32Value as a JSON string,
    // and an int64_t is narrowed by static_cast.
    if (index >= params.size()) return 0;
    const auto& param = params[index];
    if (auto text = std::get_if<std::string>(&param)) return base::int32Value(json(*text));
    if (auto number = std::get_if<int64_t>(&param)) return static_cast<int32_t>(*number);
    return 0;
}

// "value" as the JSON writer makes it, keys in the order given.
std::string zpPersonValue(const ordered_json& value) { return base::jsonStringUTF8(value); }

// `value` goes to frameRequest as the request's value text; nullopt sends none, as the logout
// does.
net::Request zpPersonPost(const std::string& action, std::optional<std::string> value) {
    return net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), action,
                             value ? std::optional<std::string_view>(*value) : std::nullopt);
}

// The saved user's cookie as the header, "" when that user has none; no header of our own
// when nobody is signed in (the shared store's cookies go then).
void zpPersonSetUserCookie(net::Request& request) {
    // With no current user nothing is set, so the request carries whatever the shared store adds.
    if (auto user = ZpUser::currentZpUser()) request.setCookieHeader(user->user_cookie.value_or(""));
}

// The reply body is read as JSON on a worker and handed to the reader there: `reply` is nullptr
// when it is not a JSON object (then it counts as refused); a reply too large for the memory
// budget arrives as a transport error. The reader takes what its operation needs and returns
// what the main thread does with it (the user defaults and the app-wide state are written
// there only).
using ZpPersonReader = std::function<std::function<void()>(const net::Response& response, const json* reply)>;

// The client is taken by reference so getCheckUserLoginedAndBack can send both of its requests
// through one client. With no reader, nothing is queued for the main thread.
void zpPersonSendWith(net::HttpClient& client, net::Request request, ZpPersonReader read) {
    net::sendReadingJson(client, std::move(request), "",
                         [read = std::move(read)](net::Response response, net::JsonReply reply) -> std::function<void()> {
                             // A refused body becomes the response's error only when there is no
                             // transport error already, so readers see a single error path and
                             // always get a null reply with it.
                             if (!response.error && reply.refused) response.error = reply.refused;
                             return read ? read(response, response.error ? nullptr : reply.value.get()) : nullptr;
                         });
}

// A new client for each call.
void zpPersonSend(net::Request request, ZpPersonReader read) {
    net::HttpClient client;
    zpPersonSendWith(client, std::move(request), std::move(read));
}

// The "error:..." line that the modify, logout and finalize paths log on a transport failure.
std::string zpPersonTransportLine(const net::Response& response) {
    return "error:" + ServiceError::transport(*response.error, response.status).description();
}

// "error"."message" when "error" is an object holding one; nothing otherwise.
std::optional<std::string> zpPersonErrorMessage(const json* reply) {
    // A null reply (refused or failed) has no message.
    if (!reply) return std::nullopt;
    const json& error = base::valueForKey(*reply, "error");
    if (!error.is_object()) return std::nullopt;
    return model::replyText(error, "message");
}

// The code is 0 and the info is empty when the reply is null or "error" is not an object. For
// example, {"error":{"errno":12,"message":"x"}} gives code 12 and info {"message":"x"}, and a null
// "message" is left out.
base::Error zpPersonUserInfoError(const json* reply) {
    int64_t code = 0;
    json info = json::object();
    if (reply) {
        const json& error = base::valueForKey(*reply, "error");
        if (error.is_object()) {
            code = base::integerValue(error, "errno");
            const json& message = base::valueForKey(error, "message");
            if (!message.is_null()) info["message"] = message;
        }
    }
    return base::Error(ServiceAddress::baseAddress(), code, info);
}

// nullopt adds no header; "" sets an empty one.
net::Request zpPersonCurrentUserInfoRequest(const std::optional<std::string>& cookieHeader) {
    net::Request request = net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "get_current_user_info");
    if (cookieHeader) request.setCookieHeader(*cookieHeader);
    return request;
}

}  // namespace

void ZPPersonUtil::getUserInfoTask(std::function<void(UserInfo info)> success,
                                   std::function<void(const base::Error&)> failure) {
    net::Request request = net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "get_current_user_info");
    zpPersonSetUserCookie(request);
    zpPersonSend(std::move(request), [success = std::move(success), failure = std::move(failure)](
                                         const net::Response& response, const json* reply) -> std::function<void()> {
        std::optional<base::Error> error;
        // A body that is not a JSON object was folded into response.error by zpPersonSendWith, so
        // it takes this transport branch. A JSON reply whose "status" is false takes the next one.
        if (response.error) {
            error = ServiceError::transport(*response.error, response.status);
        } else if (!reply || !base::boolValue(*reply, "status")) {
            error = zpPersonUserInfoError(reply);
        }
        if (error) {
            return [failure, error = *error] {
                if (failure) failure(error);
            };
        }
        // Reached only with a non-null reply whose "status" is true.
        const json& result = base::valueForKey(*reply, "result");
        UserInfo info;
        info.user_id = base::integerValue(result, "user_id");
        info.gender = base::integerValue(result, "gender");
        info.avatar_path = base::stringValue(result, "avatar_path");
        info.nickname = base::stringValue(result, "nickname");
        info.privilege = base::integerValue(result, "privilege");
        info.finished_register = base::integerValue(result, "finished_register");
        return [success, info = std::move(info)]() mutable {
            if (!success) return;
            base::creditTurn(success.target_type());
            success(std::move(info));
        };
    });
}

void ZPPersonUtil::getCheckUserLoginedAndBack(std::function<void(std::shared_ptr<ZPPersonLoginInfo>)> back) {
    // Set only when a user is saved, so the second request can repeat exactly the same header (or
    // none).
    std::optional<std::string> cookieHeader;
    if (auto user = ZpUser::currentZpUser()) cookieHeader = user->user_cookie.value_or("");
    net::Request request = net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "check_login");
    if (cookieHeader) request.setCookieHeader(*cookieHeader);
    // One client for both requests, the second with the same header.
    auto client = std::make_shared<net::HttpClient>();
    zpPersonSendWith(*client, std::move(request), [client, cookieHeader, back = std::move(back)](
                                                      const net::Response& response, const json* reply) -> std::function<void()> {
        // Builds the main-thread closure that answers nothing to `back`.
        auto answer = [back]() -> std::function<void()> {
            return [back] {
                if (back) back(nullptr);
            };
        };
        // This includes a body that was not JSON, since zpPersonSendWith made it an error.
        if (response.error) return answer();
        if (!reply) return nullptr;
        const json& result = base::valueForKey(*reply, "result");
        // When "result" does not read as true, no closure is returned and `back` is never called.
        if (!base::boolValue(result)) return nullptr;
        // For example, 2 starts the profile request, 4 or -1 answers nullptr, and 5 or 0 answers
        // nothing at all.
        int64_t code = base::integerValue(result);
        if (code == 4 || code == -1) return answer();
        if (code < 1 || code > 3) return nullptr;
        // The second request starts from the main thread, after the check has been accepted.
        return [client, cookieHeader, back] {
            base::Log::line("用户已登录");
            zpPersonSendWith(*client, zpPersonCurrentUserInfoRequest(cookieHeader),
                             [client, back](const net::Response& second, const json* reply) -> std::function<void()> {
                                 // Any failure of the second request leaves `back` uncalled.
                                 if (second.error) return nullptr;
                                 if (!reply || !base::boolValue(*reply, "status")) return nullptr;
                                 auto info = ZPPersonParser::parseLoginInfoByDic(*reply);
                                 return [back, info] {
                                     // Only a finished registration replaces the app's login
                                     // record, but `back` gets the record either way.
                                     if (info->finished_register != 0) AppState::shared().myPersonLoginInfo = info;
                                     if (back) back(info);
                                 };
                             });
        };
    });
}

void ZPPersonUtil::postModifyInfoByApi(const std::string& action, const Params& param,
                                       std::function<void(const std::optional<std::string>&)> back) {
    // Keys keep this order, and missing elements give 0. For example, {"2","5",1} sends
    // {"gender":2,"avatar":5,"class":1}.
    ordered_json value = {{"gender", zpPersonInt32(param, 0)}, {"avatar", zpPersonInt32(param, 1)}, {"class", zpPersonInt32(param, 2)}};
    net::Request request = zpPersonPost(action, zpPersonValue(value));
    zpPersonSetUserCookie(request);
    zpPersonSend(std::move(request), [back = std::move(back)](const net::Response& response,
                                                               const json* reply) -> std::function<void()> {
        if (response.error) {
            return [back, line = zpPersonTransportLine(response)] {
                base::Log::line(line);
                // Answered like a refusal: the profile editor waits under a progress overlay.
                if (back) back(std::nullopt);
            };
        }
        // A null reply or a false "status" both answer nothing.
        const bool accepted = reply && base::boolValue(*reply, "status");
        return [back, accepted] {
            if (back) back(accepted ? std::optional<std::string>("YES") : std::nullopt);
        };
    });
}

void ZPPersonUtil::postLogOutByApi(const std::string& action, std::function<void(const std::string&)> back,
                                   std::function<void(const base::Error&)> failure) {
    net::Request request = zpPersonPost(action, std::nullopt);
    // The store's cookies are taken now: callers sign the user out (which empties the store)
    // right after this call, before the network thread would read it.
    const std::string cookies = net::CookieJar::shared().cookieHeaderForUrl(request.url);
    // An empty store leaves the request without a header of its own.
    if (!cookies.empty()) request.setCookieHeader(cookies);
    // The sign-in this logout is for: a late answer must not sign out a newer one.
    const std::optional<nlohmann::json> uidAtCall = base::UserDefaults::standard().objectForKey(kZpPersonUidKey);
    zpPersonSend(std::move(request), [back = std::move(back), failure = std::move(failure),
                                      uidAtCall](const net::Response& response, const json* reply) -> std::function<void()> {
        if (response.error) {
            return [failure, line = zpPersonTransportLine(response), error = ServiceError::transport(*response.error, response.status)] {
                base::Log::line(line);
                if (failure) failure(error);
            };
        }
        // For example, {"result":1} answers "1", while {"result":0} or a missing "result" answers
        // "0" and leaves the local sign-in alone.
        const bool done = reply && base::integerValue(*reply, "result") == 1;
        return [back, uidAtCall, done] {
            if (!done) {
                if (back) back("0");
                return;
            }
            // `back` hears "1" even when the uid changed and the local state is kept.
            if (back) back("1");
            auto& defaults = base::UserDefaults::standard();
            if (defaults.objectForKey(kZpPersonUidKey) != uidAtCall) return;  // signed in again meanwhile
            defaults.removeObjectForKey(kZpPersonUidKey);
            AppState::shared().myPersonLoginInfo = nullptr;
        };
    });
}

void ZPPersonUtil::postLoginByApi(const std::string& action, const Params& param, const std::optional<std::string>& deviceToken,
                                  std::function<void(const LoginResult&)> back,
                                  std::function<void(const base::Error&)> failure) {
    // The saved user's cookie is emptied before the request, so the login sends an empty Cookie
    // header instead of an earlier account's cookie.
    auto user = ZpUser::user();
    user->user_cookie = "";
    ordered_json value = {{"username", zpPersonText(param, 0)},
                          {"password", zpPersonText(param, 1)},
                          {"os_type", "1"},
                          {"j_token", deviceToken.value_or("")}};
    net::Request request = zpPersonPost(action, zpPersonValue(value));
    request.setCookieHeader(*user->user_cookie);
    zpPersonSend(std::move(request), [user, back = std::move(back), failure = std::move(failure)](
                                         const net::Response& response, const json* reply) -> std::function<void()> {
        if (response.error) {
            return [failure, error = ServiceError::transport(*response.error, response.status)] {
                if (failure) failure(error);
            };
        }
        // Only when `failure` exists; otherwise a null reply falls through to the refusal below
        // with the message "".
        if (!reply && failure) {
            return [failure] { failure(ServiceError::jsonParse("the login reply is not JSON")); };
        }
        if (!reply || !base::boolValue(*reply, "status")) {
            return [back, message = zpPersonErrorMessage(reply).value_or("")] {
                if (back) back(message);
            };
        }
        // The user's fields are read here, on the worker; the user is saved on the main thread.
        // Several Set-Cookie lines arrive joined with ", ", as the platform hands them over.
        auto signedIn = ZpUser::fromLoginReply(*reply, response.setCookieJoined().value_or(""));
        // Parsed on the worker from the same reply that the user's fields were read from.
        auto info = ZPPersonParser::parseLoginInfoByDic(*reply);
        return [user, signedIn, info, back] {
            *user = std::move(*signedIn);
            user->synchronize();
            auto& defaults = base::UserDefaults::standard();
            // Written before glUserLogined and the cookie save, and before `back`, in the order
            // the declaration promises.
            defaults.setString(kZpPersonUidKey, base::stringf("%d", info->uid));
            defaults.synchronize();
            AppState::shared().glUserLogined = true;
            ServiceCookies::saveHostCookies();
            if (back) back(info);
        };
    });
}

void ZPPersonUtil::postRegisterFirstByApi(const std::string& action, const Params& param, int64_t flag,
                                          std::function<void(const RegisterResult&)> back) {
    // Steps two and three: finalize with elements 2-5, then the picture (element 6).
    auto finish = [param, back](void) {
        // Elements 2 to 5 are padded with "". For example, a four-element array gives {param[2],
        // param[3], "", ""}, so finalize sends gender 0 and class 0.
        Params profile;
        for (size_t i = 2; i < 6; ++i) profile.push_back(i < param.size() ? param[i] : Param(std::string()));
        postRegisterSecondByApi("finalize_register", profile, [param, back](const std::optional<std::string>& answer) {
            // Any answer but "YES" ends the registration: a message (including "error") as text,
            // or nothing as the empty result.
            if (answer != "YES") {
                if (back) back(answer ? RegisterResult(*answer) : RegisterResult());
                return;
            }
            // With no seventh element, the empty text makes the upload answer "" at once without a
            // request.
            Params picture{param.size() > 6 ? param[6] : Param(std::string())};
            // The upload's answer is ignored, so registration reports success whichever way the
            // upload went.
            postChangeAvatarByApi("change_avatar", picture, [back](const std::string&) {
                if (back) back(std::vector<std::string>{"注册成功"});
            });
        });
    };
    // A nonzero flag skips the first step and leaves "uid" untouched.
    if (flag != 0) {
        finish();
        return;
    }
    ordered_json value = {{"username", zpPersonText(param, 0)}, {"password", zpPersonText(param, 1)}};
    zpPersonSend(zpPersonPost(action, zpPersonValue(value)), [back, finish](const net::Response& response,
                                                                             const json* reply) -> std::function<void()> {
        if (response.error) {
            return [back] {
                if (back) back(std::string("error"));
            };
        }
        if (!reply || !base::boolValue(*reply, "status")) {
            return [back, message = zpPersonErrorMessage(reply)] {
                if (back) back(message ? RegisterResult(*message) : RegisterResult());
            };
        }
        // Kept as the reply gives it (a number), unlike the login's text.
        return [finish, uid = base::valueForKey(base::valueForKey(*reply, "result"), "uid")] {
            auto& defaults = base::UserDefaults::standard();
            defaults.setObject(kZpPersonUidKey, uid);
            defaults.synchronize();
            finish();
        };
    });
}

void ZPPersonUtil::postRegisterSecondByApi(const std::string& action, const Params& param,
                                           std::function<void(const std::optional<std::string>&)> back) {
    // The push id is read when the request is built; "" when none is stored.
    ordered_json value = {{"nickname", zpPersonText(param, 0)},
                          {"avatar", zpPersonInt32(param, 1)},
                          {"gender", zpPersonInt32(param, 2)},
                          {"class", zpPersonInt32(param, 3)},
                          {"os_type", "1"},
                          {"j_token", base::UserDefaults::standard().stringForKey(kZpPersonDeviceTokenKey).value_or("")}};
    zpPersonSend(zpPersonPost(action, zpPersonValue(value)), [back = std::move(back)](const net::Response& response,
                                                                                       const json* reply) -> std::function<void()> {
        if (response.error) {
            return [back, line = zpPersonTransportLine(response)] {
                base::Log::line(line);
                // Answered like the first step's transport failure, so the registration ends.
                if (back) back(std::string("error"));
            };
        }
        if (reply && base::boolValue(*reply, "status")) {
            return [back] {
                if (back) back(std::string("YES"));
            };
        }
        // nullopt when the refusal had no message or the reply was null.
        return [back, message = zpPersonErrorMessage(reply)] {
            if (back) back(message);
        };
    });
}

void ZPPersonUtil::postChangeAvatarByApi(const std::string& action, const Params& param,
                                         std::function<void(const std::string&)> back) {
    // Only picture bytes in element 0 qualify; a text, an integer or an empty array answers ""
    // synchronously on the calling thread.
    const Data* picture = param.empty() ? nullptr : std::get_if<Data>(&param[0]);
    if (!picture) {
        if (back) back("");
        return;
    }
    net::MultipartForm form;
    form.addFile("uploadfile", "user_upload_avatar.jpg", "file", picture->bytes);
    zpPersonSend(form.request(net::joinUrl(ServiceAddress::baseAddress(), action)),
                 [back = std::move(back)](const net::Response& response, const json*) -> std::function<void()> {
                     // Only the presence of a response error decides the answer; the body is never
                     // looked at.
                     return [back, failed = response.error.has_value()] {
                         if (back) back(failed ? "avatar_error" : "YES");
                     };
                 });
}
