/*
 * Finds the app's standard folders, optionally joins a subfolder kept inside them, creates the
 * result, and reports any failure through an optional error out-parameter. findOrCreateDirectory
 * does the work. The public helpers call it with fixed subfolders and log a failure with the
 * error's description. applicationSupportDirectory also logs the home folder, but only when it
 * differs from the last one logged; it keeps that in static state under a mutex shared by all
 * callers.
 */
#include "stickers/store/DirectoryLocations.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace {

// Only the user domain has folders. Any other domain, or a directory value outside the three
// cases, gives nothing.
std::optional<std::filesystem::path> dirlocStandardFolder(DirectoryLocations::SearchPathDirectory directory,
                                                          DirectoryLocations::SearchPathDomain domain) {
    if (domain != DirectoryLocations::SearchPathDomain::User) return std::nullopt;
    switch (directory) {
        case DirectoryLocations::SearchPathDirectory::Documents: return base::Paths::documents();
        case DirectoryLocations::SearchPathDirectory::Caches: return base::Paths::caches();
        case DirectoryLocations::SearchPathDirectory::ApplicationSupport: return base::Paths::applicationSupport();
    }
    // Reached when a directory value was cast from an int that matches none of the cases.
    return std::nullopt;
}

std::string dirlocDescribe(const std::optional<base::Error>& error) {
    return error ? error->description() : std::string("(null)");
}

}  // namespace

std::optional<std::filesystem::path> DirectoryLocations::findOrCreateDirectory(SearchPathDirectory directory,
                                                                               SearchPathDomain domain,
                                                                               std::optional<std::string_view> component,
                                                                               std::optional<base::Error>* error) {
    auto folder = dirlocStandardFolder(directory, domain);
    // A missing standard folder is error code 0 in kErrorDomain, with the raw enum numbers stored
    // so the log shows what was asked for.
    if (!folder) {
        if (error) {
            *error = base::Error(kErrorDomain, 0,
                                 nlohmann::json{{base::Error::kLocalizedDescriptionKey, "No path found for directory in domain."},
                                                {"NSSearchPathDirectory", static_cast<int>(directory)},
                                                {"NSSearchPathDomainMask", static_cast<int>(domain)}});
        }
        return std::nullopt;
    }
    std::filesystem::path path = *folder;
    // An absent or empty component means the standard folder itself is created and returned.
    if (component && !component->empty()) {
        auto joined = base::confine(*folder, *component);
        // A component that confine refuses, for example one climbing out with "..", is error code
        // 1 and nothing is created.
        if (!joined) {
            if (error) {
                *error = base::Error(kErrorDomain, 1,
                                     nlohmann::json{{base::Error::kLocalizedDescriptionKey, "The folder name leaves its parent."}});
            }
            return std::nullopt;
        }
        path = *joined;
    }
    std::error_code ec;
    // A failure here carries the system error code and message under "NSCocoaErrorDomain" instead
    // of kErrorDomain.
    if (!base::FileManager::createDirectory(path, 0700, &ec)) {
        if (error) {
            *error = base::Error("NSCocoaErrorDomain", ec.value(),
                                 nlohmann::json{{base::Error::kLocalizedDescriptionKey, ec.message()}});
        }
        return std::nullopt;
    }
    // Success clears the error, so a caller reusing one variable never sees an earlier failure.
    if (error) error->reset();
    return path;
}

std::optional<std::filesystem::path> DirectoryLocations::applicationSupportDirectory() {
    // One line says where home is; start-up asks twice, and the answer only changes with the
    // data root.
    {
        // Shared by every call. The home path is read before locking, and the lock covers only the
        // compare-and-store, so concurrent callers log a given home at most once between changes.
        static std::mutex mutex;
        static std::string logged;
        const std::string home = base::Paths::home().string();
        std::lock_guard lock(mutex);
        if (home != logged) {
            logged = home;
            base::Log::line("home dir = " + home);
        }
    }
    std::optional<base::Error> error;
    auto path = findOrCreateDirectory(SearchPathDirectory::ApplicationSupport, SearchPathDomain::User, "ZGB/pavo", &error);
    if (!path) base::Log::line("Unable to find or create application support directory:\n" + dirlocDescribe(error));
    return path;
}

std::optional<std::filesystem::path> DirectoryLocations::applicationDocumentsDirectory() {
    // Only looked up, never created, unlike the other helpers.
    auto folder = dirlocStandardFolder(SearchPathDirectory::Documents, SearchPathDomain::User);
    if (!folder) base::Log::line("Unable to find application directory");
    return folder;
}

std::optional<std::filesystem::path> DirectoryLocations::applicationExpDownloadDirectory(std::string_view name) {
    std::optional<base::Error> error;
    std::optional<std::filesystem::path> path;
    // A name with separators is refused before any path is built and reported as code 1, like a
    // component that leaves its parent. For example, name "12" gives Documents/ExpDownload/12.
    if (base::isPlainFileName(name)) {
        path = findOrCreateDirectory(SearchPathDirectory::Documents, SearchPathDomain::User, "ExpDownload/" + std::string(name),
                                     &error);
    } else {
        error = base::Error(kErrorDomain, 1, nlohmann::json{{base::Error::kLocalizedDescriptionKey, "Not a plain folder name."}});
    }
    if (!path) base::Log::line("Unable to find or create application directory:\n" + dirlocDescribe(error));
    return path;
}

std::optional<std::filesystem::path> DirectoryLocations::applicationDataBaseDirectory() {
    std::optional<base::Error> error;
    auto path = findOrCreateDirectory(SearchPathDirectory::Documents, SearchPathDomain::User, "DataBase", &error);
    if (!path) base::Log::line("Unable to find or create application directory:\n" + dirlocDescribe(error));
    return path;
}
