#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Result.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"

namespace store {

class Statement;
class Transaction;

// What to do when the file at the path is not a usable database.
enum class OnDamage {
    // Leave the file where it is and fail with an error whose isDamage() is true. The caller
    // decides: keep failing (empty results), or call Database::setAside and open again.
    Fail,
    // Move the file (and its journal) aside under "<name>.damaged[-N]", log it, and start a
    // fresh database at the path. Database::setAside() on the result tells what was moved.
    SetAside,
};

struct OpenOptions {
    bool create = true;  // create the file when missing (its folder must exist)
    OnDamage onDamage = OnDamage::Fail;
};

// A connection to one SQLite file. Values reach SQL only as bound parameters ("?" marks);
// there is no operation that places a value into statement text. Every failure comes back
// as an Error; nothing throws. One thread at a time.
class Database {
public:
    struct SetAsideFile {
        std::filesystem::path movedTo;
        Error reason;
    };

    // Opens (and by default creates) the file. Foreign keys are enforced on the connection.
    static Result<Database> open(const std::filesystem::path& path, OpenOptions options = {});

    // Renames a damaged file and its "-journal"/"-wal"/"-shm" companions to a free
    // "<name>.damaged[-N]" name next to it; gives the new path of the main file.
    static Result<std::filesystem::path> setAside(const std::filesystem::path& path);

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    const std::filesystem::path& path() const;
    // Set when this open moved a damaged file aside (OnDamage::SetAside).
    const std::optional<SetAsideFile>& setAsideFile() const;

    // One statement with its parameters; gives the number of rows changed.
    Result<int> execute(std::string_view sql, const Params& params = {});
    // One statement with its parameters; every row it returns.
    Result<std::vector<Row>> query(std::string_view sql, const Params& params = {});
    // Several statements without parameters (schema set-up).
    Result<void> executeScript(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);

    Result<void> beginTransaction();
    Result<void> commit();
    Result<void> rollback();
    bool inTransaction() const;

    // Whether a table of that name exists (false when the check itself fails).
    bool isTable(std::string_view name);

    std::int64_t lastInsertRowId() const;

    struct Connection;

private:
    explicit Database(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> connection_;
    friend class Statement;
    friend class Transaction;
};

}  // namespace store
