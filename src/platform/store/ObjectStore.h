#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/store/Database.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Result.h"

namespace store {

// The small object store: sticker packages and their stickers in one SQLite file
// (packages 1 -> n expressions, cascade delete), read and changed through contexts.
//
// open() always gives a store. When the file cannot be opened (missing folder, damaged file
// with OnDamage::Fail, a newer schema) openError() says why and every fetch and save of its
// contexts fails with that error; nothing touches the file.
class ObjectStore {
public:
    static std::shared_ptr<ObjectStore> open(const std::filesystem::path& path, OnDamage onDamage = OnDamage::Fail);
    ~ObjectStore();

    const std::filesystem::path& path() const { return path_; }
    const std::optional<Error>& openError() const { return openError_; }
    // Set when a damaged file was moved aside at open (OnDamage::SetAside).
    std::optional<Database::SetAsideFile> setAsideFile() const;

    // Each call makes a new context on this store.
    std::shared_ptr<ObjectContext> newContext(ObjectContext::Kind kind);

private:
    ObjectStore() = default;
    std::filesystem::path path_;
    std::optional<Error> openError_;
    std::shared_ptr<ObjectStoreCore> core_;
};

}  // namespace store
