#pragma once
// Inside the store module only: the SQLiteCpp handle behind Database, Statement and
// Transaction. Not for inclusion outside src/platform/store.
#include <filesystem>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include "platform/store/Database.h"
#include "platform/store/Statement.h"

namespace store {

struct Database::Connection {
    Connection(const std::filesystem::path& p, int flags) : path(p), db(p.string(), flags) {}
    std::filesystem::path path;
    SQLite::Database db;
    std::optional<Database::SetAsideFile> setAside;
};

namespace detail {
Error errorFrom(const SQLite::Exception& e);
Error errorFrom(const std::exception& e);
}  // namespace detail

}  // namespace store

struct sqlite3_stmt;

namespace store {

struct Statement::Impl {
    ~Impl();
    std::shared_ptr<Database::Connection> connection;
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const std::vector<std::string>> names;
    bool hasRow = false;
};

}  // namespace store
