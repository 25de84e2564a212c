#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

class Timer;

// The user-defaults store: one JSON object of key -> value, kept in memory and written as a
// whole by synchronize().
//
// - File: <dataRoot>/Library/Preferences/defaults.json for the process instance. It is
//   replaced atomically (temporary file, fsync, rename), mode 0600 in a 0700 folder, and
//   only when something changed since the last write.
// - A damaged file (not JSON, not an object, unreadable) is renamed to
//   "defaults.json.damaged-<yyyyMMdd-HHmmss>" beside it, a console line says so, and the
//   store starts empty. Temporary files left by a crash are ignored and removed.
// - Dates are stored as {"$date": <seconds since 1970>} (JsonDate.h), at the top level or
//   inside dictionaries.
// - Thread-safe: request queues read while the main thread writes.
// - Storing null removes the key, as storing nothing does on the phone.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    // A store backed by `file` (loaded now; the folder is created on the first write).
    static std::shared_ptr<UserDefaults> open(const std::filesystem::path& file);
    // A store without a file: synchronize() only counts (tests).
    static std::shared_ptr<UserDefaults> inMemory();

    // The process instance, opened at defaultPath() on first use.
    static UserDefaults& standard();
    static std::shared_ptr<UserDefaults> standardPtr();
    // Replaces the process instance; nullptr opens the default file again on next use.
    static void setStandard(std::shared_ptr<UserDefaults> defaults);
    static std::filesystem::path defaultPath();

    ~UserDefaults();

    std::optional<nlohmann::json> objectForKey(std::string_view key) const;
    // A text; a number as "%@" writes it; nullopt for anything else or nothing.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // As the reply readers read them: a flag, a number, or a text like "YES"/"12".
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<nlohmann::json> dictionaryForKey(std::string_view key) const;
    std::optional<nlohmann::json> arrayForKey(std::string_view key) const;
    std::optional<double> dateForKey(std::string_view key) const;

    // null removes the key.
    void setObject(std::string_view key, const nlohmann::json& value);
    void setString(std::string_view key, std::string_view value);
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, int64_t value);
    void setDouble(std::string_view key, double value);
    void setDate(std::string_view key, double wallSeconds);
    void removeObjectForKey(std::string_view key);

    // Writes the store when it changed since the last write; false when the write failed
    // (the change stays pending and the old file is intact).
    bool synchronize();
    // Writes done (or, in memory, that would have been done).
    int flushCount() const;
    bool hasUnsavedChanges() const;
    const std::filesystem::path& path() const { return path_; }

    // After a change, flush this many seconds later on the main run loop; 0 (the default)
    // leaves flushing to synchronize().
    void setAutosaveDelay(double seconds);

private:
    UserDefaults() = default;
    void load();
    void setAside(const std::string& why);
    void changed();
    void scheduleAutosave();

    std::filesystem::path path_;  // empty: in memory
    mutable std::mutex mutex_;
    std::unique_ptr<nlohmann::json> values_;
    uint64_t generation_ = 0;
    uint64_t savedGeneration_ = 0;
    int flushCount_ = 0;
    bool writable_ = true;
    double autosaveDelay_ = 0;
    std::mutex writeMutex_;
    std::weak_ptr<Timer> autosave_;  // main thread only
};

}  // namespace base
