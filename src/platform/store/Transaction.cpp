/*
 * Scopes one SQLite transaction on a database connection. begin opens it and commit ends it. Any
 * transaction still active when it is destroyed or assigned over is rolled back. The active_ flag
 * makes each transaction end at most once.
 */
#include "platform/store/Transaction.h"

#include "platform/base/FileManager.h"
#include "platform/store/Connection.h"

namespace store {

Transaction::Transaction(std::shared_ptr<Database::Connection> connection)
    : connection_(std::move(connection)), active_(true) {}

// The moved-from object is left inactive, so its destructor rolls nothing back.
Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::move(other.connection_)), active_(std::exchange(other.active_, false)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        rollback();
        connection_ = std::move(other.connection_);
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}

Transaction::~Transaction() { rollback(); }

Result<Transaction> Transaction::begin(Database& database) {
    if (!database.connection_) return Error{Error::kMisuse, "database is not open"};
    if (auto r = database.beginTransaction(); !r.ok()) return r.error();
    return Transaction(database.connection_);
}

Result<void> Transaction::commit() {
    if (!active_ || !connection_) return Error{Error::kMisuse, "no transaction to commit"};
    try {
        base::StopPoints::stop("db.before-commit");
        connection_->db.exec("COMMIT");
        // active_ is cleared only after COMMIT succeeds, so a failed commit stays active.
        active_ = false;
        base::StopPoints::stop("db.committed");
        return {};
    } catch (const SQLite::Exception& e) {
        // Still active: the destructor rolls it back.
        return detail::errorFrom(e);
    }
}

void Transaction::rollback() {
    if (!active_ || !connection_) return;
    // active_ is cleared before the ROLLBACK runs, so the destructor does not try a failed
    // rollback a second time.
    active_ = false;
    // Nothing to report: SQLite may already have rolled back after an error.
    (void)connection_->db.tryExec("ROLLBACK");
}

}  // namespace store
