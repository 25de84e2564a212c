/*
 * Opens the object store's SQLite file, brings its schema to version 1 inside one transaction, and
 * gives every context a shared core that holds either the open database or the reason it could not
 * be opened. The database is placed in the core only after the schema step succeeds, so a core
 * never holds a half-prepared database. A failure is kept in two places: in the store for
 * openError(), and in the core for the contexts.
 */
#include "platform/store/ObjectStore.h"

#include "platform/base/Log.h"
#include "platform/store/ObjectStoreCore.h"
#include "platform/store/Transaction.h"

namespace store {
namespace {

constexpr int kObjectStoreSchemaVersion = 1;

// AUTOINCREMENT: a row id is never reused, so a context that still holds the object of a
// deleted row can never take a later row for it.
constexpr const char* kObjectStoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS packages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    packageID INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    iconName TEXT NOT NULL DEFAULT '',
    iconPath TEXT NOT NULL DEFAULT '',
    thumbPath TEXT NOT NULL DEFAULT '',
    packagePath TEXT NOT NULL DEFAULT '',
    localPath TEXT NOT NULL DEFAULT '',
    packageDescription TEXT NOT NULL DEFAULT '',
    fromServer INTEGER NOT NULL DEFAULT 0,
    expPackState INTEGER NOT NULL DEFAULT 0,
    downloadDate REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS packages_packageID ON packages(packageID);
CREATE TABLE IF NOT EXISTS expressions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    expressionID INTEGER NOT NULL DEFAULT 0,
    expressionDescription TEXT NOT NULL DEFAULT '',
    path TEXT NOT NULL DEFAULT '',
    pathThumb TEXT NOT NULL DEFAULT '',
    pathThumbUrl TEXT NOT NULL DEFAULT '',
    orderIndex INTEGER NOT NULL DEFAULT 0,
    fromServer INTEGER NOT NULL DEFAULT 0,
    localPath TEXT NOT NULL DEFAULT '',
    ownerPackage INTEGER REFERENCES packages(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS expressions_ownerPackage ON expressions(ownerPackage);
)sql";

Result<void> objectStorePrepareSchema(Database& db) {
    auto version = db.query("PRAGMA user_version");
    if (!version.ok()) return version.error();
    // A query that returns no row is read as version 0, the same as a new file. 0 is below 1, so
    // the tables are created and user_version is set to 1.
    std::int64_t current = version.value().empty() ? 0 : version.value().front().at(0).asInteger();
    // This check runs before the transaction starts, so a file with a newer schema is refused
    // without any write.
    if (current > kObjectStoreSchemaVersion) {
        return Error{Error::kError, "object store was written by a newer version (schema " + std::to_string(current) + ")"};
    }
    // On any early return below, the Transaction destructor rolls back, so tables created here
    // never stay without the version being set.
    auto tx = Transaction::begin(db);
    if (!tx.ok()) return tx.error();
    if (auto r = db.executeScript(kObjectStoreSchema); !r.ok()) return r;
    // When the file is already at version 1, the script above only reruns its IF NOT EXISTS
    // statements and the version is left as it is.
    if (current < kObjectStoreSchemaVersion) {
        if (auto r = db.executeScript("PRAGMA user_version = " + std::to_string(kObjectStoreSchemaVersion)); !r.ok()) {
            return r;
        }
    }
    return tx->commit();
}

}  // namespace

std::shared_ptr<ObjectStore> ObjectStore::open(const std::filesystem::path& path, OnDamage onDamage) {
    std::shared_ptr<ObjectStore> store(new ObjectStore());
    store->path_ = path;
    store->core_ = std::make_shared<ObjectStoreCore>();
    auto db = Database::open(path, OpenOptions{true, onDamage});
    if (db.ok()) {
        if (auto schema = objectStorePrepareSchema(db.value()); schema.ok()) {
            store->core_->db.emplace(std::move(db.value()));
        } else {
            store->openError_ = schema.error();
        }
    } else {
        store->openError_ = db.error();
    }
    if (store->openError_) {
        store->core_->openError = store->openError_;
        base::Log::linef("store: object store %s unavailable: %s", path.string().c_str(),
                         store->openError_->message.c_str());
    }
    return store;
}

ObjectStore::~ObjectStore() = default;

std::optional<Database::SetAsideFile> ObjectStore::setAsideFile() const {
    if (core_ && core_->db) return core_->db->setAsideFile();
    return std::nullopt;
}

// Every context gets the same core, so all of them share one connection and one generation
// counter.
std::shared_ptr<ObjectContext> ObjectStore::newContext(ObjectContext::Kind kind) {
    return std::shared_ptr<ObjectContext>(new ObjectContext(core_, kind));
}

}  // namespace store
