#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace store {

struct ExpressionEntity;

// A value kept only in memory, as it was received (a number or a text).
using TransientValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A sticker package of the object store (table "packages").
struct PackageEntity {
    std::int64_t packageID = 0;
    std::string name;
    std::string iconName;
    std::string iconPath;
    std::string thumbPath;
    std::string packagePath;
    std::string localPath;
    std::string packageDescription;
    bool fromServer = false;
    std::int64_t expPackState = 0;
    double downloadDate = 0;  // seconds since 1970 UTC

    // The package's stickers. Filled from the store when the package is fetched; the context
    // keeps it and each sticker's ownerPackage agreeing (see ObjectContext::relate). What is
    // saved is the sticker's ownerPackage; a listed sticker without an owner takes this one.
    std::vector<std::shared_ptr<ExpressionEntity>> expressions;

    // Never stored.
    TransientValue jVersion;
};

// A sticker of a package (table "expressions"; deleted with its package).
struct ExpressionEntity {
    std::int64_t expressionID = 0;
    std::string expressionDescription;
    std::string path;
    std::string pathThumb;
    std::string pathThumbUrl;
    std::int64_t orderIndex = 0;
    bool fromServer = false;
    std::string localPath;
    // The stored side of the relation; the context keeps the package alive.
    std::weak_ptr<PackageEntity> ownerPackage;
};

}  // namespace store
