#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ext {

// Remote-notification kinds, as bits.
enum PushTypes : unsigned {
    PushTypeNone = 0,
    PushTypeBadge = 1u << 0,
    PushTypeSound = 1u << 1,
    PushTypeAlert = 1u << 2,
};

// The push client: registration at start-up, the device token, the registration id that
// logins send, remote notifications, and the permission the system gives.
class PushClient {
public:
    virtual ~PushClient() = default;
    static std::shared_ptr<PushClient> shared();
    static void install(std::shared_ptr<PushClient> client);

    // `categories` empty: none.
    virtual void registerForRemoteNotificationTypes(unsigned types, const std::vector<std::string>& categories) = 0;
    // The launch options (null when the app was not launched with any).
    virtual void setupWithOption(const nlohmann::json& launchOptions) = 0;
    virtual void setLogOFF() = 0;
    virtual void registerDeviceToken(const std::vector<std::uint8_t>& deviceToken) = 0;
    // Empty until the push service knows the device.
    virtual std::string registrationID() = 0;
    virtual void handleRemoteNotification(const nlohmann::json& payload) = 0;
    // What the system lets the app show: the older and the newer reading (both PushTypes bits).
    virtual unsigned enabledRemoteNotificationTypes() = 0;
    virtual unsigned currentUserNotificationSettingsTypes() = 0;
};

// On this system there is no push service: the registration id stays empty unless a test
// gives one, and the system allows no notification kinds unless a test says otherwise.
// Every call is recorded.
class StandInPushClient : public PushClient {
public:
    void registerForRemoteNotificationTypes(unsigned types, const std::vector<std::string>& categories) override;
    void setupWithOption(const nlohmann::json& launchOptions) override;
    void setLogOFF() override;
    void registerDeviceToken(const std::vector<std::uint8_t>& deviceToken) override;
    std::string registrationID() override;
    void handleRemoteNotification(const nlohmann::json& payload) override;
    unsigned enabledRemoteNotificationTypes() override;
    unsigned currentUserNotificationSettingsTypes() override;

    void setRegistrationID(std::string id) { registrationId_ = std::move(id); }
    void setAllowedTypes(unsigned types) { allowedTypes_ = types; }
    unsigned registeredTypes() const { return registeredTypes_; }
    bool loggingOn() const { return logging_; }
    size_t notificationsHandled() const { return notifications_; }

private:
    std::string registrationId_;
    unsigned allowedTypes_ = PushTypeNone;
    unsigned registeredTypes_ = PushTypeNone;
    bool logging_ = true;
    size_t notifications_ = 0;
};

}  // namespace ext
