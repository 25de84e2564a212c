#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stickers/store/JExpressionPackage.h"

// The class operations of JExpressionPackage (its "fetcher" extension). A null context gives
// nothing. Main thread only, like the contexts.
class JExpressionPackageFetcher {
public:
    using Context = std::shared_ptr<JManagedObjectContext>;

    // Every package of the context, newest download first; empty when the fetch fails.
    static std::vector<std::shared_ptr<JExpressionPackage>> expressionPackagesInContext(const Context& context);

    // The first package with that id, or nothing.
    static std::shared_ptr<JExpressionPackage> expressionPackageWithPackageID(int64_t packageID, const Context& context);

    // Creates or refreshes a package from an entry of the service's package list ("id",
    // "name", "package_path", "icon_path", "thumb_path", "description", "status", "version").
    // An existing package (the last with that id) keeps its packageID and downloadDate; a new
    // one is dated now. Nothing is saved. Nothing when the entry is not an object.
    static std::shared_ptr<JExpressionPackage> expressionPackageWithDictionary(const nlohmann::json& entry,
                                                                              const Context& context);
    // The same for the entries of the service's package list ("get_exp_list"'s "result"), in
    // order, in time linear in the list: the context is read once and packages are found by
    // id. The list comes whole and is taken whole (its reply's caps bound it).
    static std::vector<std::shared_ptr<JExpressionPackage>> expressionPackagesWithList(const nlohmann::json& list,
                                                                                      const Context& context);

    // An entry of the package list read into plain values, on any thread (the worker that read
    // the reply), so that the main thread only moves them into the packages.
    struct ListedPackage {
        int64_t id = 0;
        std::string name, packagePath, iconPath, thumbPath, packageDescription;
        int64_t status = 0;
        store::TransientValue version;
    };
    // The objects of the list, in order; nothing for a value that is not a list.
    static std::vector<ListedPackage> listedPackages(const nlohmann::json& list);
    // expressionPackagesWithList of entries read already: their texts are moved in.
    static std::vector<std::shared_ptr<JExpressionPackage>> expressionPackagesWithList(std::vector<ListedPackage> entries,
                                                                                      const Context& context);

    // Imports an unpacked package from its "info.json" object under the folder name
    // `localPath` (a plain name inside JResources). The id is `packageID`, or the object's
    // "order_index" when none is given. Gives the new package with its stickers, or nothing
    // when none was made: the id is already there (that package stays as it is), the look-up
    // failed, the object or its "entries" has the wrong shape, or the folder name is not
    // plain. Entries naming files outside the package folder are left out. Nothing is saved.
    static std::shared_ptr<JExpressionPackage> expressionPackageInLocalWithDictionary(const nlohmann::json& info,
                                                                                     std::string_view localPath,
                                                                                     std::optional<int64_t> packageID,
                                                                                     const Context& context);

    // Deletes every package of the context with the package's id (their stickers go with
    // them), saves a persisted context so the deletion outlives the process, and removes the
    // downloaded archive JResources/<last component of packagePath> when that is a plain file
    // name and a regular file. The unpacked folder stays.
    static void deleteExpressionPackage(const std::shared_ptr<JExpressionPackage>& package, const Context& context);
};
