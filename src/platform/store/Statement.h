#pragma once
#include <memory>
#include <string_view>

#include "platform/store/Database.h"
#include "platform/store/Result.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"

namespace store {

// A prepared statement, reusable: bind, step through rows or execute, reset, bind again.
// It keeps its connection open for as long as it lives.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    int parameterCount() const;
    // Parameters are numbered from 1.
    Result<void> bind(int index, const Value& value);
    // Binds every "?" in order; the count must match the statement's.
    Result<void> bindAll(const Params& params);

    // Advances to the next row: true when there is one.
    Result<bool> step();
    // The current row (after step() gave true).
    Row row() const;
    // Runs to completion; gives the rows changed.
    Result<int> execute();
    // Ready to run again; clears the bound values.
    void reset();

private:
    struct Impl;
    explicit Statement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend class Database;
};

}  // namespace store
