#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The console: plain lines, no levels. Every line passes the secret filter first, so a
// cookie, password or token registered with addSecret never reaches the output.
class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    static void line(std::string_view text);
    static void linef(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Masks every later occurrence of `secret` (texts shorter than 4 bytes are ignored:
    // masking them would garble ordinary words).
    static void addSecret(std::string_view secret);
    static void clearSecrets();
    static std::string redact(std::string_view text);

    // Replaces the console (nullptr restores standard error).
    static void setSink(Sink sink);
};

// Captures every console line while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

private:
    struct State;
    State* state_;
};

}  // namespace base
