#include "account/LoginOrRegisterUtil.h"

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ReplyText.h"
#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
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

enum class PhoneAccountCookie {
    SavedUser,    // the saved user's cookie ("" when it has none); no header when nobody is saved
    AlwaysEmpty,  // the new, empty user of a registration: always present and empty
};

// The main-thread half of a call: the reply read on a worker (a transport failure and an
// unreadable reply already turned away), shared so that handing it on copies nothing.
using PhoneAccountReplyHandler =
    std::function<void(const net::Response& response, const std::shared_ptr<const json>& reply)>;

void phoneAccountPost(std::string action, ordered_json value, PhoneAccountCookie cookie,
                      LoginOrRegisterUtil::Failure failure, PhoneAccountReplyHandler handler) {
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([action = std::move(action), value = std::move(value), cookie, failure = std::move(failure),
                  handler = std::move(handler)]() mutable {
        const std::string text = base::jsonStringUTF8(value);
        net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), action, text);
        if (cookie == PhoneAccountCookie::AlwaysEmpty) {
            request.setCookieHeader("");
        } else if (auto user = ZpUser::currentZpUser()) {
            request.setCookieHeader(user->user_cookie.value_or(""));
        }
        net::HttpClient client;
        net::sendForJson(client, std::move(request), action,
                         [failure = std::move(failure), handler = std::move(handler)](net::Response response,
                                                                                      net::JsonReply reply) {
                             if (response.error || reply.refused) {
                                 base::Error error = ServiceError::transport(
                                     response.error ? *response.error : *reply.refused, response.status);
                                 base::Log::line("请求错误 " + error.description());
                                 base::RunLoop::main().post([failure, error] {
                                     if (failure) failure(error);
                                 });
                                 return;
                             }
                             if (!reply) {
                                 base::RunLoop::main().post([failure, error = ServiceError::jsonParse(reply.error)] {
                                     if (failure) failure(error);
                                 });
                                 return;
                             }
                             handler(response, reply.value);
                         });
    });
}

// The three questions answered YES or NO.
void phoneAccountAsk(std::string action, ordered_json value, LoginOrRegisterUtil::Answer success,
                     LoginOrRegisterUtil::Failure failure) {
    phoneAccountPost(std::move(action), std::move(value), PhoneAccountCookie::SavedUser, std::move(failure),
                     [success = std::move(success)](const net::Response&, const std::shared_ptr<const json>& reply) {
                         const bool yes = base::boolValue(*reply, "status") && base::boolValue(*reply, "result");
                         base::RunLoop::main().post([success, yes] {
                             if (success) success(yes);
                         });
                     });
}

void phoneAccountRefused(const json& reply, const LoginOrRegisterUtil::Failure& failure) {
    base::RunLoop::main().post([failure, error = ZpApiUtil::zgbServerError(reply)] {
        if (failure) failure(error);
    });
}

// The registered user as the reply describes it, saved with its cookie.
void phoneAccountStoreRegisteredUser(const net::Response& response, const json& reply) {
    const json& result = base::valueForKey(reply, "result");
    auto user = ZpUser::user();
    user->user_cookie = "";
    user->user_id = base::integerValue(result, "uid");
    user->user_gender = base::integerValue(result, "gender");
    // Joined with nothing between them, as the service writes its paths; without a path the
    // portrait stays empty rather than naming the bare base address.
    const json& avatarPath = base::valueForKey(result, "avatar_path");
    user->user_portrait = avatarPath.is_string() ? ServiceAddress::baseAddress() + avatarPath.get<std::string>() : "";
    user->user_nick = model::replyText(result, "nickname");
    user->user_privilege = base::integerValue(result, "privilege");
    user->finished_register = base::integerValue(result, "finished_register");
    user->avatar = base::integerValue(result, "avatar");
    user->phoneNum = model::replyText(result, "phone");
    user->emailNum = model::replyText(result, "email");
    auto cookie = response.setCookieJoined();
    // Only that it came: the cookie itself never reaches the log.
    base::Log::line(cookie && !cookie->empty() ? "cookie = (received)" : "cookie = (none)");
    user->user_cookie = cookie.value_or("");
    user->synchronize();
    auto& defaults = base::UserDefaults::standard();
    defaults.setString("uid", base::stringf("%lld", static_cast<long long>(user->user_id)));
    defaults.synchronize();
    AppState::shared().glUserLogined = true;
    ServiceCookies::saveHostCookies();
}

}  // namespace

void LoginOrRegisterUtil::phoneRegisterNum(const std::string& phone, Answer success, Failure failure) {
    phoneAccountAsk("captcha", ordered_json{{"phone", phone}}, std::move(success), std::move(failure));
}

void LoginOrRegisterUtil::checkCaptchaNum(const std::string& phone, const std::string& captcha, Answer success,
                                          Failure failure) {
    phoneAccountAsk("check_captcha", ordered_json{{"phone", phone}, {"captcha", captcha}}, std::move(success),
                    std::move(failure));
}

void LoginOrRegisterUtil::checkPhoneNum(const std::string& phone, Answer success, Failure failure) {
    phoneAccountAsk("find_user_by_phone", ordered_json{{"phone", phone}}, std::move(success), std::move(failure));
}

void LoginOrRegisterUtil::resetPassWordNum(const std::string& phone, const std::string& password, Reply success,
                                           Failure failure) {
    phoneAccountPost("change_password", ordered_json{{"phone", phone}, {"password", password}},
                     PhoneAccountCookie::SavedUser, failure,
                     [success = std::move(success), failure](const net::Response&, const std::shared_ptr<const json>& reply) {
                         if (!base::boolValue(*reply, "status")) {
                             phoneAccountRefused(*reply, failure);
                             return;
                         }
                         base::RunLoop::main().post([success, reply] {
                             if (success) success(*reply);
                         });
                     });
}

void LoginOrRegisterUtil::phoneRegisterNumPassword(const std::string& phone, const std::string& password,
                                                   int64_t avatarId, const std::string& nickname, int64_t gender,
                                                   const std::string& token, Reply success, Failure failure) {
    // " j_token" with its leading blank is the key the service reads for this action.
    ordered_json value = {{"phone", phone},           {"password", password}, {"avatar_id", avatarId},
                          {"nickname", nickname},     {"gender", gender},     {"os_type", "1"},
                          {" j_token", token}};
    phoneAccountPost("register_phone", std::move(value), PhoneAccountCookie::AlwaysEmpty, failure,
                     [success = std::move(success), failure](const net::Response& response,
                                                             const std::shared_ptr<const json>& reply) {
                         if (!base::boolValue(*reply, "status")) {
                             phoneAccountRefused(*reply, failure);
                             return;
                         }
                         phoneAccountStoreRegisteredUser(response, *reply);
                         base::RunLoop::main().post([success, reply] {
                             if (success) success(*reply);
                         });
                     });
}

void LoginOrRegisterUtil::postAvatarByApi(const std::string& action, const std::vector<std::string>& param,
                                          Reply success, Failure failure) {
    std::string picture = param.empty() ? std::string() : param.front();
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([action, picture = std::move(picture), success = std::move(success),
                  failure = std::move(failure)]() mutable {
        net::MultipartForm form;
        form.addFile("uploadfile", "uploadfile.jpeg", "file", std::move(picture));
        net::Request request = form.request(net::joinUrl(ServiceAddress::baseAddress(), action));
        request.cookieMode = net::CookieMode::None;
        // The service labels its JSON "text/html"; any other type is refused.
        request.acceptContentTypes = {"text/html"};
        net::HttpClient client;
        net::sendForJson(client, std::move(request), action, [success, failure](net::Response response, net::JsonReply read) {
            std::optional<base::Error> error;
            if (response.error || read.refused) {
                error = ServiceError::transport(response.error ? *response.error : *read.refused, response.status);
            } else if (!read) {
                error = ServiceError::jsonParse(read.error);
            }
            if (error) {
                base::Log::line("failureA:" + error->description());
                base::RunLoop::main().post([failure, error] {
                    if (failure) failure(error);
                });
                return;
            }
            base::Log::line("successA: the upload was answered");
            if (!base::boolValue(*read.value, "status")) return;
            base::RunLoop::main().post([success, reply = std::shared_ptr<const json>(read.value)] {
                if (success) success(*reply);
            });
        });
    });
}
