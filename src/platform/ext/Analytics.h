#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ext {

// The first usage-analytics client: events, page timing, a device identifier and the online
// configuration.
class Analytics {
public:
    virtual ~Analytics() = default;
    static std::shared_ptr<Analytics> shared();
    static void install(std::shared_ptr<Analytics> analytics);

    // `channelId` empty: no channel.
    virtual void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) = 0;
    virtual void setAppVersion(const std::string& version) = 0;
    virtual void event(const std::string& eventId) = 0;
    virtual void event(const std::string& eventId, const nlohmann::json& attributes) = 0;
    virtual void beginLogPageView(const std::string& page) = 0;
    virtual void endLogPageView(const std::string& page) = 0;
    // A stable identifier of this installation (never a login token).
    virtual std::string deviceId() = 0;
    // A value of the online configuration, or nothing.
    virtual std::optional<std::string> getConfigParams(const std::string& key) = 0;
};

// The second usage-analytics client.
class Analytics2 {
public:
    virtual ~Analytics2() = default;
    static std::shared_ptr<Analytics2> shared();
    static void install(std::shared_ptr<Analytics2> analytics);

    virtual void sessionStarted(const std::string& appId, const std::string& channelId) = 0;
    virtual void setLogEnabled(bool enabled) = 0;
    virtual void trackPageBegin(const std::string& page) = 0;
    virtual void trackPageEnd(const std::string& page) = 0;
};

// Page timing as both stand-ins keep it: begin and end on the clock, the finished durations
// per page in order. An end without a begin is dropped.
class PageTimer {
public:
    void begin(const std::string& page);
    // The seconds since the page's begin, or nothing.
    std::optional<double> end(const std::string& page);
    const std::vector<std::pair<std::string, double>>& finished() const { return finished_; }
    bool isOpen(const std::string& page) const { return open_.count(page) > 0; }

private:
    std::map<std::string, double, std::less<>> open_;
    std::vector<std::pair<std::string, double>> finished_;
};

// Nothing leaves this machine: the stand-in records every event and timing in the call log.
// The device id is made once per data folder (a random value kept under the app's
// Application Support folder); the online configuration holds only what a test sets.
class StandInAnalytics : public Analytics {
public:
    void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) override;
    void setAppVersion(const std::string& version) override;
    void event(const std::string& eventId) override;
    void event(const std::string& eventId, const nlohmann::json& attributes) override;
    void beginLogPageView(const std::string& page) override;
    void endLogPageView(const std::string& page) override;
    std::string deviceId() override;
    std::optional<std::string> getConfigParams(const std::string& key) override;

    void setConfigParam(const std::string& key, std::optional<std::string> value);
    const std::vector<std::string>& events() const { return events_; }
    const PageTimer& pages() const { return pages_; }
    bool isStarted() const { return started_; }
    const std::string& appVersion() const { return appVersion_; }

private:
    bool started_ = false;
    std::string appVersion_;
    std::vector<std::string> events_;
    PageTimer pages_;
    std::string deviceId_;
    std::map<std::string, std::optional<std::string>, std::less<>> config_;
};

class StandInAnalytics2 : public Analytics2 {
public:
    void sessionStarted(const std::string& appId, const std::string& channelId) override;
    void setLogEnabled(bool enabled) override;
    void trackPageBegin(const std::string& page) override;
    void trackPageEnd(const std::string& page) override;

    const PageTimer& pages() const { return pages_; }
    bool isStarted() const { return started_; }
    bool logEnabled() const { return logEnabled_; }

private:
    bool started_ = false;
    bool logEnabled_ = true;
    PageTimer pages_;
};

}  // namespace ext
