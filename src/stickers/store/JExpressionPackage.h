#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/store/ObjectContext.h"
#include "platform/store/ObjectEntities.h"

// The two entities of the zip-package sticker store. They are the platform object store's own
// records, under the names the sticker screens and the package download use:
//   JExpressionPackage: packageID, name, iconName, iconPath, thumbPath, packagePath, localPath,
//                       packageDescription, fromServer, expPackState, downloadDate,
//                       expressions, and jVersion (kept in memory only);
//   JExpression:        expressionID, expressionDescription, path, pathThumb, pathThumbUrl,
//                       orderIndex, fromServer, localPath, ownerPackage.
using JExpressionPackage = store::PackageEntity;
using JExpression = store::ExpressionEntity;
using JManagedObjectContext = store::ObjectContext;

// The package version as a list entry or "info.json" gives it (a number or a text), kept as
// received.
store::TransientValue jVersionFromJson(const nlohmann::json& value);
// The integer value of a kept version: a number truncated, a text by its leading digits
// ("3" and "3.5" give 3), nothing 0.
int64_t jVersionIntegerValue(const store::TransientValue& version);

// The two user-defaults keys of a package. "download_" followed by the id (a flag: downloaded
// and imported) and the id as a 32-bit decimal followed by "_version" (the version last
// downloaded).
std::string expressionPackageDownloadKey(int64_t packageID);
std::string expressionPackageVersionKey(int64_t packageID);
