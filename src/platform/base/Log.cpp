/*
 * Masks registered secrets in every console line and hands the result either to one replaceable
 * sink or to standard error. One mutex guards both the secret list and the sink. line redacts the
 * text, copies the sink under the lock and then calls it unlocked, so a sink may itself log.
 * LogCapture installs a sink that appends to its own locked list, and puts the earlier sink back
 * when it is destroyed.
 */
#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/base/Strings.h"

namespace base {
namespace {
std::mutex gLogMutex;
Log::Sink gSink;
std::vector<std::string> gSecrets;
}  // namespace

std::string Log::redact(std::string_view text) {
    std::string out(text);
    std::lock_guard lock(gLogMutex);
    for (const auto& secret : gSecrets) {
        // Searching resumes three bytes on, just past the inserted "***", so the mask is never
        // searched again; a secret of at least four bytes cannot occur inside it.
        for (size_t pos = out.find(secret); pos != std::string::npos; pos = out.find(secret, pos + 3)) {
            out.replace(pos, secret.size(), "***");
        }
    }
    return out;
}

void Log::line(std::string_view text) {
    std::string clean = redact(text);
    Sink sink;
    {
        std::lock_guard lock(gLogMutex);
        // Copied under the lock and called outside it: a sink that logs again would otherwise
        // deadlock on the non-recursive gLogMutex.
        sink = gSink;
    }
    if (sink) {
        sink(clean);
    } else {
        clean.push_back('\n');
        std::fwrite(clean.data(), 1, clean.size(), stderr);
    }
}

void Log::linef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vstringf(format, args);
    va_end(args);
    line(text);
}

void Log::addSecret(std::string_view secret) {
    if (secret.size() < 4) return;
    std::lock_guard lock(gLogMutex);
    for (const auto& s : gSecrets) {
        if (s == secret) return;
    }
    gSecrets.emplace_back(secret);
    // Longer secrets first, so a secret that contains another is masked whole.
    std::stable_sort(gSecrets.begin(), gSecrets.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void Log::clearSecrets() {
    std::lock_guard lock(gLogMutex);
    gSecrets.clear();
}

void Log::setSink(Sink sink) {
    std::lock_guard lock(gLogMutex);
    gSink = std::move(sink);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    Log::Sink previous;
};

LogCapture::LogCapture() : state_(new State) {
    {
        std::lock_guard lock(gLogMutex);
        // The current sink is saved before the capture is installed, so the destructor restores
        // whatever was active, including an empty sink that means standard error.
        state_->previous = gSink;
    }
    State* s = state_;
    Log::setSink([s](const std::string& line) {
        std::lock_guard lock(s->mutex);
        s->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    Log::setSink(state_->previous);
    delete state_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& l : state_->lines) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace base
