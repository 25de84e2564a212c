#pragma once
// Inside the store module only: what an ObjectStore shares with its contexts.
#include <cstdint>
#include <optional>

#include "platform/store/Database.h"
#include "platform/store/Result.h"

namespace store {

struct ObjectStoreCore {
    std::optional<Database> db;
    std::optional<Error> openError;
    // Bumped by every write through this store, so a context reloads rows only after a change.
    std::uint64_t generation = 0;

    Database* database() { return db ? &*db : nullptr; }
    Error unavailable() const { return openError ? *openError : Error{Error::kCantOpen, "object store is not open"}; }
};

}  // namespace store
