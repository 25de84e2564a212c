#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ext {

struct CallArg {
    std::string name;
    std::string value;
};

// One call an outside component received, as the stand-ins record it.
struct Call {
    std::string component;  // "wechat", "share", "push", ...
    std::string operation;  // the component's operation name ("registerApp")
    std::vector<CallArg> args;

    std::optional<std::string> arg(std::string_view name) const;
    // "wechat.registerApp(appId=<wechatAppId>)"
    std::string text() const;
};

// Every call the outside components receive, in order, from any thread. Keys and secrets
// never enter it in the clear (see keyArg), so tests and logs may show it freely.
class CallLog {
public:
    static CallLog& shared();

    void record(std::string component, std::string operation, std::vector<CallArg> args = {});
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(std::string_view component) const;
    // The calls as texts, in order.
    std::vector<std::string> texts() const;
    // "component.operation" of every call, in order (what start-up order tests compare).
    std::vector<std::string> operations() const;
    bool contains(std::string_view fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// A key, secret or account identifier as the call log shows it: "<settingsKey>" when it
// equals the value the settings hold under that name, "<other>" for any other value,
// "<empty>" for none. The value is registered with the log's secret filter as well, so it
// never reaches the console either.
CallArg keyArg(std::string name, std::string_view value, std::string_view settingsKey);
CallArg flagArg(std::string name, bool value);
CallArg numberArg(std::string name, long long value);
CallArg textArg(std::string name, std::string value);

}  // namespace ext
