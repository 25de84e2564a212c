/*
 * Delivers named notifications synchronously to observers kept in one mutex-guarded list, each
 * matched by name and optionally by sender identity. addObserver returns a token whose reset or
 * destruction calls remove. post snapshots the matching handlers under the lock and calls them
 * unlocked, re-checking before each call that the observer is still registered. When recording is
 * on, each post is kept in order, whether or not anything observed it.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace base {

const nlohmann::json& Notification::userInfo() const {
    static const nlohmann::json kEmpty = nlohmann::json::object();
    // With no info attached, a shared empty JSON object is returned, so callers can look up keys
    // without checking for null.
    return info ? *info : kEmpty;
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(other.center_), id_(other.id_) {
    // The moved-from token is emptied so its destructor removes nothing; id 0 never names an
    // observer because ids start at 1.
    other.center_ = nullptr;
    other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        center_ = other.center_;
        id_ = other.id_;
        other.center_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
    if (center_ && id_) center_->remove(id_);
    center_ = nullptr;
    id_ = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated once and never deleted, so tokens reset during program exit still reach a live
    // center.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, Handler handler, const void* sender) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    entries_.push_back(Entry{id, std::move(name), sender, std::make_shared<Handler>(std::move(handler))});
    return ObserverToken(this, id);
}

void NotificationCenter::remove(uint64_t id) {
    // Declared before the lock guard, so the handler and whatever it captured are destroyed after
    // the mutex is unlocked.
    std::shared_ptr<Handler> doomed;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it != entries_.end()) {
        doomed = std::move(it->handler);
        entries_.erase(it);
    }
}

void NotificationCenter::post(const Notification& n) {
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(mutex_);
        if (recording_) recorded_.push_back(n);
        for (auto& e : entries_) {
            // A null sender on the entry matches any posting object; otherwise the two pointers
            // must be equal. Observers added by a handler during this post are not in the
            // snapshot.
            if (e.name == n.name && (!e.sender || e.sender == n.object)) targets.emplace_back(e.id, e.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        // An observer removed by an earlier handler of this post receives nothing.
        bool live;
        {
            std::lock_guard lock(mutex_);
            live = std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        if (live && *handler) (*handler)(n);
    }
}

void NotificationCenter::post(std::string name, const void* object) {
    Notification n;
    n.name = std::move(name);
    n.object = object;
    post(n);
}

void NotificationCenter::post(std::string name, const void* object, nlohmann::json userInfo, std::any attachment) {
    Notification n;
    n.name = std::move(name);
    n.object = object;
    n.info = std::make_shared<const nlohmann::json>(std::move(userInfo));
    n.attachment = std::move(attachment);
    post(n);
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

void NotificationCenter::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

std::vector<Notification> NotificationCenter::recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

void NotificationCenter::clearRecorded() {
    std::lock_guard lock(mutex_);
    recorded_.clear();
}

void NotificationCenter::reset() {
    std::vector<Entry> doomed;
    {
        std::lock_guard lock(mutex_);
        doomed.swap(entries_);
        recorded_.clear();
        recording_ = false;
    }
}

}  // namespace base
