/*
 * Turns the service's package list and a package's "info.json" into package records of a context,
 * looks packages up and deletes them. List entries are first read into ListedPackage values, then
 * expressionPackagesWithList finds or inserts one record per id and refills it. A local import
 * makes a package only when no record of its id exists, then builds its stickers through
 * JExpressionFetcher with a per-import order map and relates each one. Deletion removes every
 * record of the id, saves a persisted context at once, and then removes the archive named by the
 * package's packagePath from JResources.
 */
#include "stickers/store/JExpressionPackageFetcher.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/base/Date.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/ReplyValue.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/StickerPaths.h"

namespace {

// Text of a kept version for the import log line; a version that was absent or of another JSON
// type prints as "(null)".
std::string jpkgVersionText(const store::TransientValue& version) {
    if (const auto* n = std::get_if<std::int64_t>(&version)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&version)) return base::stringValue(nlohmann::json(*d));
    if (const auto* s = std::get_if<std::string>(&version)) return *s;
    return "(null)";
}

// An icon or sticker file named by "info.json" is later read inside the package folder only.
std::string jpkgConfinedName(const nlohmann::json& info, std::string_view key) {
    std::string name = base::stringValue(info, key);
    // An empty name passes unchanged; a name that would leave the package folder is logged and
    // replaced by empty, so the package simply has no icon.
    if (name.empty() || StickerPaths::isSafeRelativePath(name)) return name;
    base::Log::line("expressionPackageInLocalWithDictionary: \"" + std::string(key) +
                    "\" names a file outside the package; ignored");
    return {};
}

}  // namespace

std::vector<std::shared_ptr<JExpressionPackage>> JExpressionPackageFetcher::expressionPackagesInContext(
    const Context& context) {
    if (!context) return {};
    store::PackageQuery query;
    // Newest download first; a failed fetch gives an empty list, the same as a store with no
    // packages.
    query.order = store::PackageQuery::Order::DownloadDateDescending;
    auto found = context->fetchPackages(query);
    if (!found.ok()) return {};
    return std::move(found).value();
}

std::shared_ptr<JExpressionPackage> JExpressionPackageFetcher::expressionPackageWithPackageID(int64_t packageID,
                                                                                              const Context& context) {
    if (!context) return nullptr;
    store::PackageQuery query;
    query.packageID = packageID;
    auto found = context->fetchPackages(query);
    // With several records of one id, the first the fetch returns is used; a failed fetch counts
    // as not found.
    if (!found.ok() || found.value().empty()) return nullptr;
    return found.value().front();
}

namespace {

JExpressionPackageFetcher::ListedPackage jpkgListed(const nlohmann::json& entry) {
    JExpressionPackageFetcher::ListedPackage listed;
    listed.id = base::integerValue(entry, "id");
    listed.name = base::stringValue(entry, "name");
    listed.packagePath = base::stringValue(entry, "package_path");
    listed.iconPath = base::stringValue(entry, "icon_path");
    listed.thumbPath = base::stringValue(entry, "thumb_path");
    listed.packageDescription = base::stringValue(entry, "description");
    listed.status = base::integerValue(entry, "status");
    // The version is kept as received (number or text) rather than forced to an integer.
    listed.version = jVersionFromJson(base::valueForKey(entry, "version"));
    return listed;
}

void jpkgFill(JExpressionPackage& package, JExpressionPackageFetcher::ListedPackage&& listed, bool inserted) {
    package.name = std::move(listed.name);
    package.packagePath = std::move(listed.packagePath);
    package.iconPath = std::move(listed.iconPath);
    package.thumbPath = std::move(listed.thumbPath);
    package.packageDescription = std::move(listed.packageDescription);
    package.expPackState = listed.status;
    package.jVersion = std::move(listed.version);
    package.fromServer = true;
    // Only a newly inserted record gets a download date, so refreshing a known package from the
    // list keeps its place in the DownloadDateDescending order.
    if (inserted) package.downloadDate = base::Date::now();
}

}  // namespace

std::shared_ptr<JExpressionPackage> JExpressionPackageFetcher::expressionPackageWithDictionary(const nlohmann::json& entry,
                                                                                               const Context& context) {
    if (!context || !entry.is_object()) return nullptr;
    // The record is created when the id is unknown; `inserted` tells jpkgFill whether to stamp the
    // date.
    auto found = context->findOrInsertPackage(base::integerValue(entry, "id"));
    jpkgFill(*found.package, jpkgListed(entry), found.inserted);
    return found.package;
}

std::vector<JExpressionPackageFetcher::ListedPackage> JExpressionPackageFetcher::listedPackages(const nlohmann::json& list) {
    // Every package the service offers comes in one reply, read whole within its caps.
    std::vector<ListedPackage> out;
    // Anything but a list gives no packages; entries that are not objects are skipped without a
    // log.
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        if (entry.is_object()) out.push_back(jpkgListed(entry));
    }
    return out;
}

std::vector<std::shared_ptr<JExpressionPackage>> JExpressionPackageFetcher::expressionPackagesWithList(
    const nlohmann::json& list, const Context& context) {
    if (!context || !list.is_array()) return {};
    return expressionPackagesWithList(listedPackages(list), context);
}

std::vector<std::shared_ptr<JExpressionPackage>> JExpressionPackageFetcher::expressionPackagesWithList(
    std::vector<ListedPackage> entries, const Context& context) {
    std::vector<std::shared_ptr<JExpressionPackage>> out;
    if (!context) return out;
    // The last package of each id in stored order, as findOrInsertPackage finds it, read once.
    std::unordered_map<int64_t, std::shared_ptr<JExpressionPackage>> byId;
    // One fetch replaces a look-up per entry. Later records overwrite earlier ones in the map, so
    // it holds the last of each id. If the fetch fails the map stays empty and every entry inserts
    // a new record.
    if (auto all = context->fetchPackages(); all.ok()) {
        for (auto& package : all.value()) byId[package->packageID] = package;
    }
    for (auto& entry : entries) {
        // The inserted record is stored in this slot, so a repeated id later in the list refills
        // the same record with inserted false. For a list [id 4, id 4], the first entry inserts
        // and dates it, the second refreshes it, and `out` holds it twice.
        auto& package = byId[entry.id];
        const bool inserted = !package;
        if (inserted) {
            package = context->insertPackage();
            package->packageID = entry.id;
        }
        jpkgFill(*package, std::move(entry), inserted);
        out.push_back(package);
    }
    return out;
}

std::shared_ptr<JExpressionPackage> JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(
    const nlohmann::json& info, std::string_view localPath, std::optional<int64_t> packageID, const Context& context) {
    if (!context) return nullptr;
    // Only an object whose "entries" is a list is a package; the loop below relies on that when it
    // calls at("entries").
    if (!info.is_object() || !base::isList(base::valueForKey(info, "entries"))) {
        base::Log::line("expressionPackageInLocalWithDictionary error: not a package description");
        return nullptr;
    }
    // The folder name is stored as localPath on the package and on each sticker, so only a plain
    // name is accepted.
    if (!base::isPlainFileName(localPath)) {
        base::Log::line("expressionPackageInLocalWithDictionary error: the package folder is not a plain name");
        return nullptr;
    }
    // An explicit id wins; otherwise "order_index" is the id, so with no packageID and
    // "order_index" 2 the package gets id 2.
    const int64_t id = packageID ? *packageID : base::integerValue(info, "order_index");
    store::PackageQuery query;
    query.packageID = id;
    auto found = context->fetchPackages(query);
    // Two or more records of the id leave the store ambiguous; the log then shows "(null)" since
    // the fetch itself succeeded.
    if (!found.ok() || found.value().size() >= 2) {
        base::Log::line("expressionPackageInLocalWithDictionary error:" +
                        (found.ok() ? std::string("(null)") : found.error().message));
        return nullptr;
    }
    if (found.value().size() == 1) {
        // An existing package is left as it is: its stickers are not re-imported, and the caller
        // gets nothing.
        base::Log::line("expressionPackageInLocalWithDictionary exists");
        return nullptr;
    }

    auto package = context->insertPackage();
    package->packageID = id;
    package->name = base::stringValue(info, "name");
    package->iconName = jpkgConfinedName(info, "icon");
    package->fromServer = false;
    package->localPath = std::string(localPath);
    package->downloadDate = base::Date::now();
    package->jVersion = jVersionFromJson(base::valueForKey(info, "version"));
    base::Log::line("pID:" + std::to_string(id) + "  version:" + jpkgVersionText(package->jVersion));

    // The package is new: its stickers are the ones this loop makes.
    JExpressionFetcher::StickersByOrder made;
    // Entries are refused one by one: an entry the sticker import rejects is skipped and the rest
    // still become stickers of the package.
    for (const auto& entry : info.at("entries")) {
        auto expression = JExpressionFetcher::expressionWithDictionaryInLocal(entry, package, context, made);
        if (!expression) continue;
        JManagedObjectContext::relate(package, expression);
        expression->localPath = std::string(localPath);
    }
    return package;
}

void JExpressionPackageFetcher::deleteExpressionPackage(const std::shared_ptr<JExpressionPackage>& package,
                                                        const Context& context) {
    if (!context || !package) return;
    // Read before the loop deletes the matching records, `package` among them; the steps after the
    // deletion use only these copies.
    const int64_t id = package->packageID;
    const std::string packagePath = package->packagePath;
    base::Log::line("删除的packageID:" + std::to_string(id));

    store::PackageQuery query;
    query.packageID = id;
    auto found = context->fetchPackages(query);
    if (found.ok()) {
        for (const auto& each : found.value()) {
            base::Log::line("deleteA:" + std::to_string(each->packageID));
            // A failed delete is logged and the remaining records of the id are still deleted.
            if (auto deleted = context->deleteObject(each); !deleted.ok()) {
                base::Log::line("deleteExpressionPackage: " + deleted.error().message);
            }
        }
    }
    // Written now rather than with the next import: the screens clear "download_<id>" and
    // remove the archive at the same moment, and a quit before another import must not bring
    // the package back.
    if (context->kind() == JManagedObjectContext::Kind::Persisted) {
        if (auto saved = context->save(); !saved.ok()) base::Log::line("deleteExpressionPackage save: " + saved.error().message);
    }

    // The archive's name comes from the service's "package_path": only a plain file name
    // directly inside JResources, and only a regular file, is ever removed.
    const std::string archive = base::lastPathComponent(packagePath);
    if (!base::isPlainFileName(archive)) return;
    auto path = base::confine(StickerPaths::jResourcesDirectory(), archive);
    if (!path) return;
    std::error_code ignored;
    // Errors from the removal are dropped, so a missing or unremovable archive leaves the record
    // deletion and save in effect.
    if (base::FileManager::fileExists(*path)) base::FileManager::removeRegularFile(*path, &ignored);
}
