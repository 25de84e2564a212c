/*
 * Wraps one prepared sqlite3_stmt, which Impl owns and finalizes when Impl is destroyed. Values go
 * in through bind or bindAll, and bindAll resets the statement first. step advances and records in
 * hasRow whether a row is current; row() then copies that row's columns into Values tagged with
 * the shared column names. execute steps to the end and reports SQLite's change count. Failures
 * become an Error that carries SQLite's primary result code.
 */
#include "platform/store/Statement.h"

#include <sqlite3.h>

#include "platform/base/FileManager.h"
#include "platform/store/Connection.h"

namespace store {

Statement::Impl::~Impl() {
    if (stmt) sqlite3_finalize(stmt);
}

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

namespace {
// rc may be an extended code, and its low byte is the primary code that the Error carries. The
// message comes from the statement's connection when there is one, and otherwise from SQLite's
// generic text for the code.
Error storeStmtError(sqlite3_stmt* stmt, int rc) {
    sqlite3* db = sqlite3_db_handle(stmt);
    return Error{rc & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}
}  // namespace

int Statement::parameterCount() const { return impl_ ? sqlite3_bind_parameter_count(impl_->stmt) : 0; }

Result<void> Statement::bind(int index, const Value& value) {
    if (!impl_) return Error{Error::kMisuse, "statement is gone"};
    sqlite3_stmt* s = impl_->stmt;
    int rc = SQLITE_OK;
    switch (value.type()) {
        case Value::Type::Null: rc = sqlite3_bind_null(s, index); break;
        case Value::Type::Integer: rc = sqlite3_bind_int64(s, index, value.asInteger()); break;
        case Value::Type::Real: rc = sqlite3_bind_double(s, index, value.asReal()); break;
        case Value::Type::Text: {
            std::string text = value.asText();
            // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because text is a local
            // string that is destroyed when this case ends.
            rc = sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case Value::Type::Blob: {
            const auto* bytes = value.blob();
            // An empty blob bound from a null pointer would read back as NULL.
            rc = bytes->empty() ? sqlite3_bind_zeroblob(s, index, 0)
                                : sqlite3_bind_blob64(s, index, bytes->data(), bytes->size(), SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) return storeStmtError(s, rc);
    return {};
}

Result<void> Statement::bindAll(const Params& params) {
    if (!impl_) return Error{Error::kMisuse, "statement is gone"};
    // Resetting first lets a statement that was already stepped be bound again, and drops any
    // bindings left from its last run.
    reset();
    int expected = parameterCount();
    if (static_cast<int>(params.size()) != expected) {
        return Error{Error::kMisuse, "statement takes " + std::to_string(expected) + " parameters, given " +
                                         std::to_string(params.size())};
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // The loop stops at the first bind that fails, leaving the earlier parameters bound.
        if (auto r = bind(static_cast<int>(i) + 1, params[i]); !r.ok()) return r;
    }
    return {};
}

Result<bool> Statement::step() {
    if (!impl_) return Error{Error::kMisuse, "statement is gone"};
    int rc = sqlite3_step(impl_->stmt);
    if (rc == SQLITE_ROW) {
        impl_->hasRow = true;
        return true;
    }
    // hasRow is cleared both on done and on error, so row() then gives an empty Row.
    impl_->hasRow = false;
    if (rc == SQLITE_DONE) return false;
    Error err = storeStmtError(impl_->stmt, rc);
    // The statement is reset after an error so that it can be bound and stepped again.
    sqlite3_reset(impl_->stmt);
    return err;
}

Row Statement::row() const {
    if (!impl_ || !impl_->hasRow) return Row();
    sqlite3_stmt* s = impl_->stmt;
    int n = sqlite3_column_count(s);
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, i))); break;
            case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(s, i)); break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                int len = sqlite3_column_bytes(s, i);
                // A null text pointer is read as empty text and nothing is copied.
                values.emplace_back(std::string(text ? text : "", text ? static_cast<std::size_t>(len) : 0));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
                int len = sqlite3_column_bytes(s, i);
                // A zero-length blob may come back as a null pointer; the length is then ignored
                // and the blob is empty.
                values.emplace_back(Blob{std::vector<std::uint8_t>(data, data + (data ? len : 0))});
                break;
            }
            default: values.emplace_back(); break;
        }
    }
    return Row(impl_->names, std::move(values));
}

// Any rows produced along the way are discarded. The result is sqlite3_changes for the connection,
// which counts the rows changed by its latest insert, update or delete.
Result<int> Statement::execute() {
    for (;;) {
        auto more = step();
        if (!more.ok()) return more.error();
        if (!more.value()) break;
    }
    base::StopPoints::stop("db.statement-done");
    return sqlite3_changes(sqlite3_db_handle(impl_->stmt));
}

void Statement::reset() {
    if (!impl_) return;
    impl_->hasRow = false;
    sqlite3_reset(impl_->stmt);
    sqlite3_clear_bindings(impl_->stmt);
}

}  // namespace store
