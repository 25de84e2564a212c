/*
 * Routes PushClient::shared and install through a shared slot and implements StandInPushClient.
 * Each of its calls writes one CallLog entry and otherwise only updates flags and counters that
 * tests read back. Registering stores the types asked for, but the types the system allows come
 * only from setAllowedTypes.
 */
#include "platform/ext/PushClient.h"

#include <nlohmann/json.hpp>

#include "platform/ext/CallLog.h"
#include "platform/ext/Shared.h"

namespace ext {

using PushSlot = detail::SharedSlot<PushClient, StandInPushClient>;

std::shared_ptr<PushClient> PushClient::shared() { return PushSlot::get(); }
void PushClient::install(std::shared_ptr<PushClient> client) { PushSlot::install(std::move(client)); }

void StandInPushClient::registerForRemoteNotificationTypes(unsigned types, const std::vector<std::string>& categories) {
    CallLog::shared().record("push", "registerForRemoteNotificationTypes",
                             {numberArg("types", types), numberArg("categories", static_cast<long long>(categories.size()))});
    registeredTypes_ = types;
}

void StandInPushClient::setupWithOption(const nlohmann::json& launchOptions) {
    // Only the shape goes on record: a payload may carry a person's message.
    std::string keys;
    // Records only the top-level key names: {"a":1,"b":2} gives "{a,b}", null gives "none", and
    // any other non-object value gives "{}".
    if (launchOptions.is_object()) {
        for (const auto& item : launchOptions.items()) {
            keys += (keys.empty() ? "" : ",") + item.key();
        }
    }
    CallLog::shared().record("push", "setupWithOption",
                             {textArg("launchOptions", launchOptions.is_null() ? "none" : "{" + keys + "}")});
}

void StandInPushClient::setLogOFF() {
    CallLog::shared().record("push", "setLogOFF");
    logging_ = false;
}

void StandInPushClient::registerDeviceToken(const std::vector<std::uint8_t>& deviceToken) {
    // Only the token's length goes on record, never its bytes.
    CallLog::shared().record("push", "registerDeviceToken",
                             {numberArg("bytes", static_cast<long long>(deviceToken.size()))});
}

std::string StandInPushClient::registrationID() {
    const std::string id = registrationId_;
    // The log says whether an id is known but never records the id itself.
    CallLog::shared().record("push", "registrationID", {flagArg("known", !id.empty())});
    return id;
}

void StandInPushClient::handleRemoteNotification(const nlohmann::json& payload) {
    CallLog::shared().record("push", "handleRemoteNotification", {flagArg("payload", !payload.is_null())});
    ++notifications_;
}

unsigned StandInPushClient::enabledRemoteNotificationTypes() {
    CallLog::shared().record("push", "enabledRemoteNotificationTypes", {numberArg("types", allowedTypes_)});
    // Both readings return the same allowedTypes_, whatever types were registered.
    return allowedTypes_;
}

unsigned StandInPushClient::currentUserNotificationSettingsTypes() {
    CallLog::shared().record("push", "currentUserNotificationSettingsTypes", {numberArg("types", allowedTypes_)});
    return allowedTypes_;
}

}  // namespace ext
