/*
 * Opens an SQLite file through SQLiteCpp. When the file is damaged, it can rename the file and its
 * journal companions aside and start a fresh one at the same path. Every other operation goes
 * through the shared Connection: prepare uses the raw sqlite3 API to compile exactly one statement
 * and record its column names, execute and query build on prepare with Statement binding and
 * stepping, and scripts, transactions and lookups use the SQLiteCpp handle. SQLiteCpp exceptions
 * are caught and returned as Error values. A moved-from Database has no connection and answers
 * with a misuse error or an empty default.
 */
#include "platform/store/Database.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/base/Log.h"
#include "platform/store/Connection.h"
#include "platform/store/Statement.h"

namespace fs = std::filesystem;

namespace store {

namespace detail {
// SQLite extended codes keep the primary code in the low byte, so masking maps, say, 266 (an I/O
// read error) to 10 (the I/O error class). A code of 0 or below carries no SQLite result and is
// reported as misuse.
Error errorFrom(const SQLite::Exception& e) {
    int code = e.getErrorCode();
    return Error{code > 0 ? (code & 0xff) : Error::kMisuse, e.what()};
}
Error errorFrom(const std::exception& e) { return Error{Error::kError, e.what()}; }
}  // namespace detail

namespace {

Error storeDbNoConnection() { return Error{Error::kMisuse, "database is not open"}; }

// One open attempt. With create false, a missing file fails as kCantOpen before SQLite is touched.
// The error_code overload keeps exists from throwing; if the check itself fails, the file is
// treated as missing.
Result<std::shared_ptr<Database::Connection>> storeDbOpenOnce(const fs::path& path, bool create) {
    std::error_code ec;
    if (!create && !fs::exists(path, ec)) {
        return Error{Error::kCantOpen, "no database at " + path.string()};
    }
    try {
        auto conn = std::make_shared<Database::Connection>(
            path, SQLite::OPEN_READWRITE | (create ? SQLite::OPEN_CREATE : 0));
        // Waits up to 2000 ms for a lock held by another connection before a statement fails as
        // busy.
        conn->db.setBusyTimeout(2000);
        conn->db.exec("PRAGMA foreign_keys = ON");
        // The journal stays in DELETE mode, the commit point is the journal's removal, and
        // EXTRA syncs the folder after that removal: a commit that returned survives a power
        // cut. (A file that comes in WAL mode stays so; EXTRA is at least as safe there.)
        conn->db.exec("PRAGMA synchronous = EXTRA");
        // Reading the schema touches the header page: a file that is not a database fails here
        // rather than at the first real statement.
        SQLite::Statement probe(conn->db, "SELECT count(*) FROM sqlite_master");
        (void)probe.executeStep();
        return conn;
    } catch (const SQLite::Exception& e) {
        Error err = detail::errorFrom(e);
        // The file name is prefixed so that log lines and callers can tell which database failed.
        err.message = path.filename().string() + ": " + err.message;
        return err;
    } catch (const std::exception& e) {
        return detail::errorFrom(e);
    }
}

}  // namespace

Database::Database(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

// Flow: try once; return success or any error that is not damage; under OnDamage::Fail, log and
// return the damage error; otherwise rename the file aside and open again. The first error is kept
// as the reason recorded on the new connection.
Result<Database> Database::open(const fs::path& path, OpenOptions options) {
    auto first = storeDbOpenOnce(path, options.create);
    if (first.ok()) return Database(std::move(first.value()));
    if (!first.error().isDamage()) return first.error();
    if (options.onDamage == OnDamage::Fail) {
        base::Log::linef("store: %s is not a usable database (%s); left in place",
                         path.string().c_str(), first.error().message.c_str());
        return first.error();
    }
    Error reason = first.error();
    auto moved = setAside(path);
    if (!moved.ok()) return moved.error();
    base::Log::linef("store: %s is not a usable database (%s); set aside as %s",
                     path.string().c_str(), reason.message.c_str(), moved.value().filename().string().c_str());
    // create is forced to true because, after the rename, nothing is left at the path.
    auto second = storeDbOpenOnce(path, true);
    if (!second.ok()) return second.error();
    second.value()->setAside = SetAsideFile{moved.value(), reason};
    return Database(std::move(second.value()));
}

// Candidate suffixes run ".damaged", ".damaged-2", ".damaged-3" and so on: n=0 gives no number and
// n=1 gives "-2". The last candidate is ".damaged-1000", after which it gives up. symlink_status
// counts even a dangling link as a taken name.
Result<fs::path> Database::setAside(const fs::path& path) {
    std::error_code ec;
    fs::path target;
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = path;
        candidate += n == 0 ? std::string(".damaged") : ".damaged-" + std::to_string(n + 1);
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            target = candidate;
            break;
        }
    }
    if (target.empty()) return Error{Error::kCantOpen, "no free name to set " + path.string() + " aside"};
    fs::rename(path, target, ec);
    if (ec) return Error{Error::kCantOpen, "cannot set " + path.string() + " aside: " + ec.message()};
    // A journal left beside the old file must not be replayed into the fresh one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::path side = path;
        side += suffix;
        if (fs::exists(fs::symlink_status(side, ec))) {
            fs::path sideTarget = target;
            sideTarget += suffix;
            fs::rename(side, sideTarget, ec);
            // A companion that cannot be renamed is deleted instead. A failure in either step is
            // not reported, and the main file's new path is still returned.
            if (ec) fs::remove(side, ec);
        }
    }
    return target;
}

// The static empty path keeps the returned reference valid when there is no connection.
const fs::path& Database::path() const {
    static const fs::path none;
    return connection_ ? connection_->path : none;
}

const std::optional<Database::SetAsideFile>& Database::setAsideFile() const {
    static const std::optional<SetAsideFile> none;
    return connection_ ? connection_->setAside : none;
}

Result<Statement> Database::prepare(std::string_view sql) {
    if (!connection_) return storeDbNoConnection();
    // The cap keeps the byte count within the int that sqlite3_prepare_v2 takes.
    if (sql.size() > (1u << 30)) return Error{Error::kMisuse, "statement text too long"};
    sqlite3* handle = connection_->db.getHandle();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    if (rc != SQLITE_OK) {
        // Finalizing a null statement is a no-op in SQLite, so this is fine whether or not a
        // partial statement came back.
        sqlite3_finalize(raw);
        return Error{rc & 0xff, sqlite3_errmsg(handle)};
    }
    // SQLITE_OK with no statement means the text held only blanks or comments.
    if (!raw) return Error{Error::kMisuse, "empty statement"};
    // One statement per call: text after the first statement would otherwise be ignored.
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* extra = nullptr;
        const char* ignored = nullptr;
        // The remainder is compiled only to see whether it holds anything. Trailing blanks or
        // comments give no statement and pass, so "SELECT 1; -- note" is accepted, while "SELECT
        // 1; SELECT 2" is refused.
        int rc2 = sqlite3_prepare_v2(handle, tail, static_cast<int>(end - tail), &extra, &ignored);
        bool more = rc2 != SQLITE_OK || extra != nullptr;
        sqlite3_finalize(extra);
        if (more) {
            sqlite3_finalize(raw);
            return Error{Error::kMisuse, "one statement at a time (use executeScript for several)"};
        }
    }
    auto impl = std::make_unique<Statement::Impl>();
    impl->connection = connection_;
    impl->stmt = raw;
    auto names = std::make_shared<std::vector<std::string>>();
    // The column names are read once here and shared with the Statement, so each row does not copy
    // them.
    int columns = sqlite3_column_count(raw);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(raw, i);
        names->emplace_back(name ? name : "");
    }
    impl->names = std::move(names);
    return Statement(std::move(impl));
}

// prepare already refuses multi-statement text, so this runs exactly one statement.
Result<int> Database::execute(std::string_view sql, const Params& params) {
    auto st = prepare(sql);
    if (!st.ok()) return st.error();
    if (auto b = st->bindAll(params); !b.ok()) return b.error();
    return st->execute();
}

Result<std::vector<Row>> Database::query(std::string_view sql, const Params& params) {
    auto st = prepare(sql);
    if (!st.ok()) return st.error();
    if (auto b = st->bindAll(params); !b.ok()) return b.error();
    std::vector<Row> rows;
    for (;;) {
        auto more = st->step();
        if (!more.ok()) return more.error();
        if (!more.value()) break;
        // Each step's current row is copied out before the next step replaces it.
        rows.push_back(st->row());
    }
    return rows;
}

Result<void> Database::executeScript(std::string_view sql) {
    if (!connection_) return storeDbNoConnection();
    try {
        // Copied into a std::string because exec needs null-terminated text. This path runs every
        // statement in the text and binds nothing.
        connection_->db.exec(std::string(sql));
        return {};
    } catch (const SQLite::Exception& e) {
        return detail::errorFrom(e);
    }
}

Result<void> Database::beginTransaction() { return executeScript("BEGIN"); }
Result<void> Database::commit() { return executeScript("COMMIT"); }
Result<void> Database::rollback() { return executeScript("ROLLBACK"); }

bool Database::inTransaction() const {
    // SQLite reports autocommit 0 exactly while an explicit transaction is open.
    return connection_ && sqlite3_get_autocommit(connection_->db.getHandle()) == 0;
}

bool Database::isTable(std::string_view name) {
    // The name is bound as a parameter, never placed into the SQL text.
    auto rows = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)});
    return rows.ok() && !rows.value().empty();
}

std::int64_t Database::lastInsertRowId() const {
    // Gives 0 when there is no connection.
    return connection_ ? connection_->db.getLastInsertRowid() : 0;
}

}  // namespace store
