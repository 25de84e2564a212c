/*
 * Implements StandInAnalytics and StandInAnalytics2, which send nothing anywhere and serve as the
 * default behind each interface's shared slot. Each call is recorded in CallLog::shared() under
 * "analytics" or "analytics2", and its effect is kept in fields that tests read. Both classes time
 * pages with PageTimer and log the measured duration at the end call. App keys pass through
 * keyArg, so only a placeholder reaches the log. The device id is read from a file under the
 * application support folder, or created there.
 */
#include "platform/ext/Analytics.h"

#include <fstream>
#include <random>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/Shared.h"

namespace ext {

using AnalyticsSlot = detail::SharedSlot<Analytics, StandInAnalytics>;
using Analytics2Slot = detail::SharedSlot<Analytics2, StandInAnalytics2>;

// Both interfaces defer to detail::SharedSlot, each given its own StandIn class.
std::shared_ptr<Analytics> Analytics::shared() { return AnalyticsSlot::get(); }
void Analytics::install(std::shared_ptr<Analytics> analytics) { AnalyticsSlot::install(std::move(analytics)); }
std::shared_ptr<Analytics2> Analytics2::shared() { return Analytics2Slot::get(); }
void Analytics2::install(std::shared_ptr<Analytics2> analytics) { Analytics2Slot::install(std::move(analytics)); }

namespace {

// Durations are logged with three decimals: 1.23456 seconds becomes "1.235".
std::string analyticsDuration(double seconds) { return base::stringf("%.3f", seconds); }

// Accepts only 32 hex digits, the shape deviceId() writes. Anything else, including an empty or
// truncated file, leads to a new id. The cast to unsigned char keeps isxdigit defined for negative
// char values.
bool analyticsIsHex(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Beginning a page that is already open restarts its clock, so only the later begin counts.
void PageTimer::begin(const std::string& page) { open_[page] = base::Clock::shared().now(); }

// A matched end moves the page from open_ to finished_, so a second end for it returns nothing and
// adds no entry.
std::optional<double> PageTimer::end(const std::string& page) {
    const auto it = open_.find(page);
    if (it == open_.end()) {
        return std::nullopt;
    }
    const double seconds = base::Clock::shared().now() - it->second;
    open_.erase(it);
    finished_.emplace_back(page, seconds);
    return seconds;
}

void StandInAnalytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    CallLog::shared().record("analytics", "startWithAppkey",
                             {keyArg("appKey", appKey, "analyticsAppKey"), numberArg("reportPolicy", reportPolicy),
                              textArg("channelId", channelId)});
    started_ = true;
}

void StandInAnalytics::setAppVersion(const std::string& version) {
    CallLog::shared().record("analytics", "setAppVersion", {textArg("version", version)});
    appVersion_ = version;
}

void StandInAnalytics::event(const std::string& eventId) {
    CallLog::shared().record("analytics", "event", {textArg("eventId", eventId)});
    events_.push_back(eventId);
}

// The attributes reach only the call log, as their JSON dump; events_ keeps just the id.
void StandInAnalytics::event(const std::string& eventId, const nlohmann::json& attributes) {
    CallLog::shared().record("analytics", "event", {textArg("eventId", eventId), textArg("attributes", attributes.dump())});
    events_.push_back(eventId);
}

void StandInAnalytics::beginLogPageView(const std::string& page) {
    CallLog::shared().record("analytics", "beginLogPageView", {textArg("page", page)});
    pages_.begin(page);
}

void StandInAnalytics::endLogPageView(const std::string& page) {
    // The end is logged after timing, so a page that was never begun shows duration "none".
    const auto seconds = pages_.end(page);
    CallLog::shared().record("analytics", "endLogPageView",
                             {textArg("page", page), textArg("duration", seconds ? analyticsDuration(*seconds) : "none")});
}

// The id is computed once per object and cached, but every request is logged, cached or not.
std::string StandInAnalytics::deviceId() {
    if (deviceId_.empty()) {
        const auto file = base::Paths::applicationSupport() / "analytics-device-id";
        std::string stored;
        {
            std::ifstream in(file);
            std::getline(in, stored);
        }
        if (analyticsIsHex(stored)) {
            deviceId_ = stored;
        } else {
            // Four random 32-bit values printed with %08x give exactly 32 hex digits, which
            // analyticsIsHex accepts on the next run; 0x1a2b, for instance, prints as "00001a2b".
            std::random_device random;
            for (int i = 0; i < 4; ++i) {
                deviceId_ += base::stringf("%08x", static_cast<unsigned>(random()));
            }
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream out(file, std::ios::trunc);
            out << deviceId_ << "\n";
        }
    }
    CallLog::shared().record("analytics", "deviceId");
    return deviceId_;
}

// Storing nullopt keeps the key with no value, which getConfigParams reports as not found, the
// same as a missing key.
void StandInAnalytics::setConfigParam(const std::string& key, std::optional<std::string> value) {
    config_[key] = std::move(value);
}

std::optional<std::string> StandInAnalytics::getConfigParams(const std::string& key) {
    std::optional<std::string> value;
    if (const auto it = config_.find(key); it != config_.end()) {
        value = it->second;
    }
    // Only whether the key was found is logged, as YES or NO, never the value.
    CallLog::shared().record("analytics", "getConfigParams", {textArg("key", key), flagArg("found", value.has_value())});
    return value;
}

void StandInAnalytics2::sessionStarted(const std::string& appId, const std::string& channelId) {
    CallLog::shared().record("analytics2", "sessionStarted",
                             {keyArg("appId", appId, "analyticsAppId"), textArg("channelId", channelId)});
    started_ = true;
}

void StandInAnalytics2::setLogEnabled(bool enabled) {
    CallLog::shared().record("analytics2", "setLogEnabled", {flagArg("enabled", enabled)});
    logEnabled_ = enabled;
}

void StandInAnalytics2::trackPageBegin(const std::string& page) {
    CallLog::shared().record("analytics2", "trackPageBegin", {textArg("page", page)});
    pages_.begin(page);
}

// Mirrors endLogPageView for the second interface, logging "none" when the page was never begun.
void StandInAnalytics2::trackPageEnd(const std::string& page) {
    const auto seconds = pages_.end(page);
    CallLog::shared().record("analytics2", "trackPageEnd",
                             {textArg("page", page), textArg("duration", seconds ? analyticsDuration(*seconds) : "none")});
}

}  // namespace ext
