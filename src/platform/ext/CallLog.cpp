/*
 * Collects calls as Call records in one process-wide, mutex-guarded list, and renders them as
 * texts and component.operation names for tests to compare. The log is created on first use, and
 * the reset hooks clear it. The argument helpers turn flags, numbers and keys into CallArg values,
 * and keyArg masks a key by comparing it with the configured settings.
 */
#include "platform/ext/CallLog.h"

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/Settings.h"

namespace ext {

// Returns the first argument with that name, so later duplicates are never reached.
std::optional<std::string> Call::arg(std::string_view name) const {
    for (const auto& a : args) {
        if (a.name == name) {
            return a.value;
        }
    }
    return std::nullopt;
}

// Component "share", operation "post" and args a=1, b=x give "share.post(a=1, b=x)".
std::string Call::text() const {
    std::string out = component + "." + operation + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += args[i].name + "=" + args[i].value;
    }
    out += ")";
    return out;
}

// Allocated once and never deleted by this code, so calls recorded late in shutdown still find the
// log. The reset hook is registered only by this initializer.
CallLog& CallLog::shared() {
    static CallLog* log = [] {
        auto* created = new CallLog();
        base::addResetHook([created] { created->clear(); });
        return created;
    }();
    return *log;
}

void CallLog::record(std::string component, std::string operation, std::vector<CallArg> args) {
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{std::move(component), std::move(operation), std::move(args)});
}

// Returns a copy, so callers iterate without holding the lock.
std::vector<Call> CallLog::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Call> CallLog::callsOf(std::string_view component) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const auto& c : calls_) {
        if (c.component == component) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> CallLog::texts() const {
    std::vector<std::string> out;
    // texts(), operations() and contains() work on such a snapshot, so calls recorded meanwhile
    // are not seen.
    for (const auto& c : calls()) {
        out.push_back(c.text());
    }
    return out;
}

std::vector<std::string> CallLog::operations() const {
    std::vector<std::string> out;
    for (const auto& c : calls()) {
        out.push_back(c.component + "." + c.operation);
    }
    return out;
}

bool CallLog::contains(std::string_view fragment) const {
    for (const auto& t : texts()) {
        if (t.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CallLog::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// An empty value is never registered as a secret. Any other value is added to the log's filter
// first. With settingsKey "analyticsAppKey", the value "abc" shows as "<analyticsAppKey>" when the
// settings hold "abc", and as "<other>" otherwise.
CallArg keyArg(std::string name, std::string_view value, std::string_view settingsKey) {
    if (value.empty()) {
        return {std::move(name), "<empty>"};
    }
    base::Log::addSecret(value);
    auto& settings = base::Settings::shared();
    // The sharing key falls back to the analytics key; the accessor knows.
    const std::string configured =
        settingsKey == "shareAppKey" ? settings.shareAppKey() : settings.string(std::string(settingsKey));
    if (configured == value) {
        return {std::move(name), "<" + std::string(settingsKey) + ">"};
    }
    return {std::move(name), "<other>"};
}

CallArg flagArg(std::string name, bool value) { return {std::move(name), value ? "YES" : "NO"}; }

CallArg numberArg(std::string name, long long value) { return {std::move(name), std::to_string(value)}; }

CallArg textArg(std::string name, std::string value) { return {std::move(name), std::move(value)}; }

}  // namespace ext
