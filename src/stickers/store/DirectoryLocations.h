#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/base/Error.h"

// The file manager's "DirectoryLocations" operations: the application's folders, found and
// made when missing.
class DirectoryLocations {
public:
    // The phone's numbering of the standard folders and domains; only the user domain has
    // folders here.
    enum class SearchPathDirectory : int { Documents = 9, Caches = 13, ApplicationSupport = 14 };
    enum class SearchPathDomain : int { User = 1, Local = 2, Network = 4, System = 8 };

    static constexpr const char* kErrorDomain = "DirectoryLocationDomain";

    // The standard folder, joined with `component` when one is given, created with its parents
    // (an existing folder is fine). On failure nothing, and `error` (when given) says why: the
    // creation error, or "No path found for directory in domain." in kErrorDomain with the
    // folder kind and domain under "NSSearchPathDirectory" and "NSSearchPathDomainMask".
    // `component` must stay inside the folder.
    static std::optional<std::filesystem::path> findOrCreateDirectory(SearchPathDirectory directory,
                                                                      SearchPathDomain domain,
                                                                      std::optional<std::string_view> component,
                                                                      std::optional<base::Error>* error = nullptr);

    // Application Support/"ZGB/pavo", created.
    static std::optional<std::filesystem::path> applicationSupportDirectory();
    // Documents, as found.
    static std::optional<std::filesystem::path> applicationDocumentsDirectory();
    // Documents/"ExpDownload"/<name>, created; `name` must be a plain folder name.
    static std::optional<std::filesystem::path> applicationExpDownloadDirectory(std::string_view name);
    // Documents/"DataBase", created.
    static std::optional<std::filesystem::path> applicationDataBaseDirectory();
};
