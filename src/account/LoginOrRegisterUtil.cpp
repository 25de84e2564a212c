/*
 * Sends the phone account's requests to the service and hands each outcome back on the main
 * thread. Each call builds its JSON "value" and uses a new concurrent queue to send the request.
 * The worker that receives the reply reads it and returns a task, and that task is what runs on
 * the main thread. phoneAccountPost is the shared path for the JSON calls: it turns away transport
 * failures and replies that are not JSON, then leaves the reading to a per-call reader. The avatar
 * upload has its own multipart path. Only the main-thread tasks write the user, the defaults and
 * the app-wide login flag.
 */
#include "account/LoginOrRegisterUtil.h"

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
#include "model/ZPPersonParser.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Url.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Chooses what phoneAccountPost puts in the "Cookie" header, so a registration never carries a
// previously saved user's cookie.
enum class PhoneAccountCookie {
    SavedUser,    // the saved user's cookie ("" when it has none); no header when nobody is saved
    AlwaysEmpty,  // the new, empty user of a registration: always present and empty
};

// What reads a call's reply on the worker that received it (a transport failure and an
// unreadable reply already turned away) and returns what the main thread does with it: the
// user, the defaults and the app-wide state are written there only.
using PhoneAccountReader = std::function<std::function<void()>(const net::Response& response, const json& reply)>;

// Shared by every JSON call here. `failure` covers the transport and parse errors found in this
// function. Everything else in the reply, including the service's own refusals, is left to `read`.
void phoneAccountPost(std::string action, ordered_json value, PhoneAccountCookie cookie,
                      LoginOrRegisterUtil::Failure failure, PhoneAccountReader read) {
    // Each call gets its own queue, so building and serialising the request stays off the caller's
    // thread.
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([action = std::move(action), value = std::move(value), cookie, failure = std::move(failure),
                  read = std::move(read)]() mutable {
        // The whole value is serialised by the JSON writer, so quotes or braces typed into a field
        // stay inside their string.
        const std::string text = base::jsonStringUTF8(value);
        net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), action, text);
        // With AlwaysEmpty the header is set to "" whether or not a user is saved. With SavedUser,
        // a saved user without a cookie also gets "", and with no saved user the header is not set
        // at all.
        if (cookie == PhoneAccountCookie::AlwaysEmpty) {
            request.setCookieHeader("");
        } else if (auto user = ZpUser::currentZpUser()) {
            request.setCookieHeader(user->user_cookie.value_or(""));
        }
        net::HttpClient client;
        // The callback runs on the worker that received the reply. The task it returns is what
        // later runs on the main thread.
        net::sendReadingJson(client, std::move(request), action,
                             [failure = std::move(failure), read = std::move(read)](
                                 net::Response response, net::JsonReply reply) -> std::function<void()> {
                                 // Either kind of transport failure becomes one transport error
                                 // carrying the HTTP status. When both are present, the response's
                                 // own error is used rather than the refusal.
                                 if (response.error || reply.refused) {
                                     base::Error error = ServiceError::transport(
                                         response.error ? *response.error : *reply.refused, response.status);
                                     return [failure, error] {
                                         base::Log::line("请求错误 " + error.description());
                                         if (failure) failure(error);
                                     };
                                 }
                                 // The reply arrived but is not JSON. The failure gets the parse
                                 // error, and unlike a transport error, it is not logged.
                                 if (!reply) {
                                     return [failure, error = ServiceError::jsonParse(reply.error)] {
                                         if (failure) failure(error);
                                     };
                                 }
                                 // Only a readable JSON reply reaches the per-call reader, which
                                 // decides between success and refusal.
                                 return read(response, *reply.value);
                             });
    });
}

// The three questions answered YES or NO.
void phoneAccountAsk(std::string action, ordered_json value, LoginOrRegisterUtil::Answer success,
                     LoginOrRegisterUtil::Failure failure) {
    // The three yes/no questions read the saved user's cookie. A "status" false is a NO here, not
    // a failure.
    phoneAccountPost(std::move(action), std::move(value), PhoneAccountCookie::SavedUser, std::move(failure),
                     [success = std::move(success)](const net::Response&, const json& reply) -> std::function<void()> {
                         // Both flags must read as true. For example,
                         // {"status":true,"result":false} gives NO, and so does {"status":false}
                         // with no "result".
                         const bool yes = base::boolValue(reply, "status") && base::boolValue(reply, "result");
                         return [success, yes] {
                             if (success) success(yes);
                         };
                     });
}

// The service's error record is built from the reply on the worker. Only the failure callback runs
// on the main thread.
std::function<void()> phoneAccountRefused(const json& reply, const LoginOrRegisterUtil::Failure& failure) {
    return [failure, error = ZpApiUtil::zgbServerError(reply)] {
        if (failure) failure(error);
    };
}

// The registered user as the reply describes it, read on the worker (its cookie included).
std::shared_ptr<ZpUser> phoneAccountRegisteredUser(const net::Response& response, const json& reply) {
    // The cookie is the reply's joined Set-Cookie header, or "" when the reply sets none.
    return ZpUser::fromLoginReply(reply, response.setCookieJoined().value_or(""));
}

// The registered user saved with its cookie, on the main thread.
void phoneAccountStoreRegisteredUser(const std::shared_ptr<ZpUser>& user) {
    // Only that it came: the cookie itself never reaches the log.
    base::Log::line(user->user_cookie && !user->user_cookie->empty() ? "cookie = (received)" : "cookie = (none)");
    // The user is saved before "uid" and the login flag, so anything reacting to the flag finds
    // the stored user.
    user->synchronize();
    auto& defaults = base::UserDefaults::standard();
    // The id is written as decimal text. For example, a user_id of 42 is stored as "42".
    defaults.setString("uid", base::stringf("%lld", static_cast<long long>(user->user_id)));
    defaults.synchronize();
    AppState::shared().glUserLogined = true;
    // Keeps the host's cookies from this reply for later requests.
    ServiceCookies::saveHostCookies();
}

}  // namespace

// Asks the service to send the SMS captcha. The answer is YES only when it reports both flags
// true.
void LoginOrRegisterUtil::phoneRegisterNum(const std::string& phone, Answer success, Failure failure) {
    phoneAccountAsk("captcha", ordered_json{{"phone", phone}}, std::move(success), std::move(failure));
}

// Sends the number and the typed captcha together, so the service checks the pair.
void LoginOrRegisterUtil::checkCaptchaNum(const std::string& phone, const std::string& captcha, Answer success,
                                          Failure failure) {
    phoneAccountAsk("check_captcha", ordered_json{{"phone", phone}, {"captcha", captcha}}, std::move(success),
                    std::move(failure));
}

// YES means a user already has this number, which a registration flow can use to stop early.
void LoginOrRegisterUtil::checkPhoneNum(const std::string& phone, Answer success, Failure failure) {
    phoneAccountAsk("find_user_by_phone", ordered_json{{"phone", phone}}, std::move(success), std::move(failure));
}

void LoginOrRegisterUtil::resetPassWordNum(const std::string& phone, const std::string& password, Done success,
                                           Failure failure) {
    // `failure` is copied rather than moved, because the reader also needs it for the service's
    // refusal.
    phoneAccountPost("change_password", ordered_json{{"phone", phone}, {"password", password}},
                     PhoneAccountCookie::SavedUser, failure,
                     [success = std::move(success), failure](const net::Response&, const json& reply) -> std::function<void()> {
                         // A false "status" goes to the failure with the service's error record.
                         // Any other reply is success, whatever else it holds.
                         if (!base::boolValue(reply, "status")) return phoneAccountRefused(reply, failure);
                         return [success] {
                             if (success) success();
                         };
                     });
}

void LoginOrRegisterUtil::phoneRegisterNumPassword(const std::string& phone, const std::string& password,
                                                   int64_t avatarId, const std::string& nickname, int64_t gender,
                                                   const std::string& token, Registered success, Failure failure) {
    // " j_token" with its leading blank is the key the service reads for this action.
    ordered_json value = {{"phone", phone},           {"password", password}, {"avatar_id", avatarId},
                          {"nickname", nickname},     {"gender", gender},     {"os_type", "1"},
                          {" j_token", token}};
    // AlwaysEmpty sends an empty "Cookie" header, so the registration is never tied to whoever was
    // signed in before.
    phoneAccountPost("register_phone", std::move(value), PhoneAccountCookie::AlwaysEmpty, failure,
                     [success = std::move(success), failure](const net::Response& response,
                                                             const json& reply) -> std::function<void()> {
                         // A refusal stores nothing and only calls the failure.
                         if (!base::boolValue(reply, "status")) return phoneAccountRefused(reply, failure);
                         // The user and the login record are both made from the reply on the
                         // worker. The main thread only stores and forwards them.
                         auto user = phoneAccountRegisteredUser(response, reply);
                         auto info = ZPPersonParser::parseLoginInfoByDic(reply);
                         return [success, user, info] {
                             // Storing happens before `success`, so the caller already sees the
                             // new user saved and the app marked as logged in.
                             phoneAccountStoreRegisteredUser(user);
                             if (success) success(info);
                         };
                     });
}

// Unlike the JSON calls, the upload does not use phoneAccountPost. It sends a multipart form
// instead of a "value" and reports a "status" false by logging only.
void LoginOrRegisterUtil::postAvatarByApi(const std::string& action, const std::vector<std::string>& param,
                                          AvatarUploaded success, Failure failure) {
    // Only the first element is sent. An empty list uploads an empty file part.
    std::string picture = param.empty() ? std::string() : param.front();
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([action, picture = std::move(picture), success = std::move(success),
                  failure = std::move(failure)]() mutable {
        net::MultipartForm form;
        form.addFile("uploadfile", "uploadfile.jpeg", "file", std::move(picture));
        net::Request request = form.request(net::joinUrl(ServiceAddress::baseAddress(), action));
        // No cookie goes with the upload, whether or not a user is saved.
        request.cookieMode = net::CookieMode::None;
        // The service labels its JSON "text/html"; any other type is refused.
        request.acceptContentTypes = {"text/html"};
        net::HttpClient client;
        net::sendReadingJson(client, std::move(request), action,
                             [success, failure](net::Response response, net::JsonReply read) -> std::function<void()> {
                                 std::optional<base::Error> error;
                                 // This uses the same transport rule as the JSON calls, but the
                                 // error is kept so both kinds of error take one logged path.
                                 if (response.error || read.refused) {
                                     error = ServiceError::transport(response.error ? *response.error : *read.refused,
                                                                     response.status);
                                 } else if (!read) {
                                     error = ServiceError::jsonParse(read.error);
                                 }
                                 if (error) {
                                     return [failure, error] {
                                         base::Log::line("failureA:" + error->description());
                                         if (failure) failure(error);
                                     };
                                 }
                                 // A "status" false calls neither callback and only logs.
                                 if (!base::boolValue(*read.value, "status")) {
                                     return [] { base::Log::line("successA: the upload was answered"); };
                                 }
                                 // "result" is taken out of the reply here, not copied on the main thread.
                                 json result = json::object();
                                 auto found = read.value->find("result");
                                 if (found != read.value->end() && found->is_object()) result = std::move(*found);
                                 // The result is kept behind a shared pointer so the copyable task
                                 // can move it into `success` once, without copying the JSON.
                                 return [success, result = std::make_shared<json>(std::move(result))] {
                                     base::Log::line("successA: the upload was answered");
                                     if (success) success(std::move(*result));
                                 };
                             });
    });
}
