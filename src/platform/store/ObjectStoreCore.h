#pragma once
// Inside the store module only: what an ObjectStore shares with its contexts.
#include <optional>

#include "platform/store/Database.h"
#include "platform/store/Result.h"

namespace store {

struct ObjectStoreCore {
    std::optional<Database> db;
    std::optional<Error> openError;

    Database* database() { return db ? &*db : nullptr; }
    Error unavailable() const { return openError ? *openError : Error{Error::kCantOpen, "object store is not open"}; }
};

}  // namespace store
