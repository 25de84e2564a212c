#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base {

struct Notification {
    std::string name;
    // The sender, compared by identity only; may be null.
    const void* object = nullptr;
    // Reply-like information (texts, numbers, flags).
    std::shared_ptr<const nlohmann::json> info;
    // Things JSON cannot hold: a point, a picture.
    std::any attachment;

    const nlohmann::json& userInfo() const;
};

class NotificationCenter;

// Keeps an observation alive; dropping it (with its owner) removes the observer.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();
    void reset();
    explicit operator bool() const { return id_ != 0; }

private:
    friend class NotificationCenter;
    ObserverToken(NotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
    NotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
};

// Named notifications, delivered synchronously on the posting thread to every observer
// registered for the name (and, when one was given, for that sender only).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] ObserverToken addObserver(std::string name, Handler handler, const void* sender = nullptr);

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr);
    void post(std::string name, const void* object, nlohmann::json userInfo, std::any attachment = {});

    size_t observerCount(const std::string& name) const;
    // Every post, in order; tests read it to see what a screen announced.
    void setRecording(bool on);
    std::vector<Notification> recorded() const;
    void clearRecorded();
    // Drops every observer and recording (between test cases).
    void reset();

private:
    friend class ObserverToken;
    void remove(uint64_t id);

    struct Entry {
        uint64_t id;
        std::string name;
        const void* sender;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    bool recording_ = false;
    std::vector<Notification> recorded_;
};

}  // namespace base
