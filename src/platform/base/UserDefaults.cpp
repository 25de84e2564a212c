/*
 * Keeps one JSON object of preferences in memory behind mutex_. It is loaded from path_ once at
 * open() and written back whole by synchronize(). Every setter goes through setObject or
 * removeObjectForKey, which advance generation_ only when the stored content really changes.
 * synchronize() compares generation_ with savedGeneration_ to skip needless writes, and records
 * the generation it serialized, so a change made during the write stays pending. When an autosave
 * delay is set, changed() turns each change into one timer on the main run loop, and a file that
 * cannot be read or parsed is renamed aside before anything is written over it.
 */
#include "platform/base/UserDefaults.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/base/Date.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"

namespace base {
namespace fs = std::filesystem;

namespace defaults_detail {

// Read limit handed to FileManager::readFile: 32 << 20 = 33,554,432 bytes.
constexpr size_t kDefaultsFileCap = size_t(32) << 20;

// Guards only gDefaultsStandard; each store's contents are guarded by its own mutex_.
std::mutex gDefaultsMutex;
std::shared_ptr<UserDefaults> gDefaultsStandard;

}  // namespace defaults_detail

// Built with new because the constructor is private. The JSON starts as an empty object, so a
// missing or set-aside file still leaves a usable, empty store. load() runs before the pointer
// escapes, so it needs no lock.
std::shared_ptr<UserDefaults> UserDefaults::open(const fs::path& file) {
    std::shared_ptr<UserDefaults> defaults(new UserDefaults);
    defaults->values_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
    defaults->path_ = file;
    defaults->load();
    return defaults;
}

// With path_ empty, load() never runs, and synchronize() skips the disk but still advances
// savedGeneration_ and flushCount_.
std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
    std::shared_ptr<UserDefaults> defaults(new UserDefaults);
    defaults->values_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
    return defaults;
}

UserDefaults::~UserDefaults() = default;

fs::path UserDefaults::defaultPath() {
    return Settings::shared().dataRoot() / "Library" / "Preferences" / "defaults.json";
}

// The reference stays valid only while gDefaultsStandard or some other owner holds the store, so a
// later setStandard() may release it.
UserDefaults& UserDefaults::standard() { return *standardPtr(); }

// Creating under the lock gives concurrent first callers the same instance and loads the file
// once.
std::shared_ptr<UserDefaults> UserDefaults::standardPtr() {
    std::lock_guard lock(defaults_detail::gDefaultsMutex);
    if (!defaults_detail::gDefaultsStandard) defaults_detail::gDefaultsStandard = open(defaultPath());
    return defaults_detail::gDefaultsStandard;
}

// Pointers already handed out by standardPtr() keep their store alive; only later calls see the
// replacement.
void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    std::lock_guard lock(defaults_detail::gDefaultsMutex);
    defaults_detail::gDefaultsStandard = std::move(defaults);
}

void UserDefaults::load() {
    // A crash between writing the temporary file and the rename leaves the old file whole
    // and a stray temporary beside it.
    FileManager::removeStaleTemporaries(path_);
    // A missing file is the normal first run and leaves the store empty and writable. Any other
    // read error, or a parse failure, moves the file aside instead.
    std::error_code ec;
    auto bytes = FileManager::readFile(path_, defaults_detail::kDefaultsFileCap, &ec);
    if (!bytes) {
        if (ec == std::errc::no_such_file_or_directory) return;
        setAside("cannot be read (" + ec.message() + ")");
        return;
    }
    std::string error;
    auto value = parseJson(*bytes, &error);
    if (!value) {
        setAside("is damaged (" + error + ")");
        return;
    }
    *values_ = std::move(*value);
}

// Renames the file to <path>.damaged-<stamp>. If that name exists, it tries <stamp>-1, <stamp>-2
// and so on, at most 999 suffixes.
void UserDefaults::setAside(const std::string& why) {
    std::string stamp = Date::format(Date::now(), "yyyyMMdd-HHmmss");
    fs::path aside = path_;
    aside += ".damaged-" + stamp;
    for (int n = 1; FileManager::fileExists(aside) && n < 1000; ++n) {
        aside = path_;
        aside += ".damaged-" + stamp + "-" + std::to_string(n);
    }
    // On success writable_ stays true, so the next synchronize() creates a fresh file in the old
    // one's place.
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        // Writing over it would lose it: keep this run's changes in memory only.
        writable_ = false;
        Log::line("user defaults: " + path_.string() + " " + why +
                  " and could not be set aside; changes will not be saved");
        return;
    }
    Log::line("user defaults: " + path_.string() + " " + why + "; set aside as " + aside.filename().string() +
              ", starting empty");
}

// Returns a copy made under the lock, so the caller may keep it while other threads change the
// store.
std::optional<nlohmann::json> UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    if (it == values_->end()) return std::nullopt;
    return *it;
}

// Numbers come back as text through describeNumber; booleans, arrays, objects and missing keys
// give nullopt.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return describeNumber(*value);
    return std::nullopt;
}

// A missing key reads as false, 0 or 0.0; a present value of any type is converted by boolValue,
// integerValue or doubleValue.
bool UserDefaults::boolForKey(std::string_view key) const {
    auto value = objectForKey(key);
    return value ? boolValue(*value) : false;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto value = objectForKey(key);
    return value ? integerValue(*value) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    auto value = objectForKey(key);
    return value ? doubleValue(*value) : 0;
}

std::optional<nlohmann::json> UserDefaults::dictionaryForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::optional<nlohmann::json> UserDefaults::arrayForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_array()) return std::nullopt;
    return value;
}

// Whether a value counts as a date is decided by jsonToDate.
std::optional<double> UserDefaults::dateForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    return jsonToDate(*value);
}

// Storing a value equal to the current one returns before generation_ moves, so the store is not
// marked dirty and no autosave is scheduled.
void UserDefaults::setObject(std::string_view key, const nlohmann::json& value) {
    if (value.is_null() || value.is_discarded()) {
        removeObjectForKey(key);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        auto it = values_->find(key);
        if (it != values_->end() && *it == value) return;
        (*values_)[std::string(key)] = value;
        ++generation_;
    }
    // Called after the lock is released, because changed() takes mutex_ itself and std::mutex is
    // not recursive.
    changed();
}

void UserDefaults::setString(std::string_view key, std::string_view value) { setObject(key, nlohmann::json(std::string(value))); }
void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, nlohmann::json(value)); }
void UserDefaults::setInteger(std::string_view key, int64_t value) { setObject(key, nlohmann::json(value)); }
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, nlohmann::json(value)); }
void UserDefaults::setDate(std::string_view key, double wallSeconds) { setObject(key, dateToJson(wallSeconds)); }

// Removing an absent key does nothing: no generation change and no autosave.
void UserDefaults::removeObjectForKey(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        auto it = values_->find(key);
        if (it == values_->end()) return;
        values_->erase(it);
        ++generation_;
    }
    changed();
}

// writeMutex_ keeps two writes from overlapping. mutex_ is held only to take the snapshot, so
// readers and setters carry on during the disk I/O.
bool UserDefaults::synchronize() {
    std::lock_guard writing(writeMutex_);
    std::string text;
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (generation_ == savedGeneration_) return true;
        // A set made during the write moves generation_ past this captured value, so
        // hasUnsavedChanges() stays true and the next call writes again.
        generation = generation_;
        if (!path_.empty()) {
            // Texts that are not UTF-8 are written with U+FFFD rather than failing the whole
            // store.
            text = values_->dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
            text.push_back('\n');
        }
    }
    if (!path_.empty()) {
        // A store whose damaged file could not be set aside refuses every write and keeps
        // reporting unsaved changes.
        if (!writable_) return false;
        std::error_code ec;
        if (!FileManager::createDirectory(path_.parent_path(), 0700, &ec) ||
            !FileManager::writeAtomically(path_, text, 0600, &ec)) {
            Log::line("user defaults: cannot write " + path_.string() + " (" + ec.message() + ")");
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    savedGeneration_ = generation;
    ++flushCount_;
    return true;
}

int UserDefaults::flushCount() const {
    std::lock_guard lock(mutex_);
    return flushCount_;
}

bool UserDefaults::hasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return generation_ != savedGeneration_;
}

// A negative delay is stored as 0, which stops new timers; a timer already scheduled still fires
// and calls synchronize().
void UserDefaults::setAutosaveDelay(double seconds) {
    std::lock_guard lock(mutex_);
    autosaveDelay_ = seconds > 0 ? seconds : 0;
}

void UserDefaults::changed() {
    double delay;
    {
        std::lock_guard lock(mutex_);
        delay = autosaveDelay_;
    }
    if (delay > 0) scheduleAutosave();
}

// Timers are armed only on the main thread; other threads post back to it through a weak pointer,
// so a destroyed store is skipped. While a valid timer is pending, further changes add nothing:
// with a 2-second delay, a burst of sets is written once, 2 seconds after the first.
void UserDefaults::scheduleAutosave() {
    std::weak_ptr<UserDefaults> weak = weak_from_this();
    if (!RunLoop::isMainThread()) {
        RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->scheduleAutosave();
        });
        return;
    }
    if (auto pending = autosave_.lock(); pending && pending->isValid()) return;
    // Read again here, because setAutosaveDelay may have turned autosave off before the posted
    // call ran.
    double delay;
    {
        std::lock_guard lock(mutex_);
        delay = autosaveDelay_;
    }
    if (delay <= 0) return;
    autosave_ = RunLoop::main().after(delay, [weak] {
        if (auto self = weak.lock()) self->synchronize();
    });
}

}  // namespace base
