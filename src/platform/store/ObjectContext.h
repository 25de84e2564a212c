#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/ObjectEntities.h"
#include "platform/store/Result.h"

namespace store {

class ObjectStore;
struct ObjectStoreCore;

// packageID == x, in the chosen order.
struct PackageQuery {
    enum class Order { Stored, DownloadDateDescending, DownloadDateAscending };
    std::optional<std::int64_t> packageID;
    Order order = Order::Stored;
};

// expressionID == x and ownerPackage == p (the same object), in the chosen order.
struct ExpressionQuery {
    enum class Order { Stored, OrderIndexAscending, OrderIndexDescending };
    std::optional<std::int64_t> expressionID;
    std::shared_ptr<const PackageEntity> ownerPackage;
    Order order = Order::Stored;
};

// A scratch pad of objects over the store. A fetch reads the saved rows and gives, for each
// row, the one object this context holds for it (made on first sight), together with the
// objects inserted here and minus those deleted here; in-memory edits are what the predicate
// sees. "Stored" order is row order, then insertion order.
//
// Persisted context: save() writes inserts and edits in one transaction; deletions are written
// at once (so a delete survives a restart without a later save).
// Temporary context: never written. It sees rows saved by the persisted context; its own
// inserts, edits and deletions live in memory only.
//
// One thread at a time (the main thread in the app).
class ObjectContext {
public:
    enum class Kind { Persisted, Temporary };

    ~ObjectContext();
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    Kind kind() const { return kind_; }

    std::shared_ptr<PackageEntity> insertPackage();
    std::shared_ptr<ExpressionEntity> insertExpression();

    Result<std::vector<std::shared_ptr<PackageEntity>>> fetchPackages(const PackageQuery& query = {});
    Result<std::vector<std::shared_ptr<ExpressionEntity>>> fetchExpressions(const ExpressionQuery& query = {});

    // The last package with that packageID (in stored order), or a new one with packageID set
    // and everything else default. A failed fetch counts as none found.
    struct FoundPackage {
        std::shared_ptr<PackageEntity> package;
        bool inserted = false;
    };
    FoundPackage findOrInsertPackage(std::int64_t packageID);

    // Deleting a package deletes its stickers. In the persisted context the rows go at once;
    // an error means the deletion stays pending and the next save() retries it.
    Result<void> deleteObject(const std::shared_ptr<PackageEntity>& package);
    Result<void> deleteObject(const std::shared_ptr<ExpressionEntity>& expression);

    // Sets the sticker's owner and lists it among the package's stickers (once), taking it off
    // its former owner's list.
    static void relate(const std::shared_ptr<PackageEntity>& package, const std::shared_ptr<ExpressionEntity>& expression);

    // Persisted context only; a temporary context answers with an error and writes nothing.
    Result<void> save();
    bool hasChanges() const;

    // Whether the object is live in this context (fetched or inserted here, not deleted).
    bool contains(const PackageEntity* package) const;
    bool contains(const ExpressionEntity* expression) const;

    struct State;

private:
    friend class ObjectStore;
    ObjectContext(std::shared_ptr<ObjectStoreCore> core, Kind kind);
    Kind kind_;
    std::unique_ptr<State> state_;
};

}  // namespace store
