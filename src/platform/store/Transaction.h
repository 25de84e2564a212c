#pragma once
#include <memory>

#include "platform/store/Database.h"
#include "platform/store/Result.h"

namespace store {

// Begins on creation; rolls back when it goes out of scope without commit().
class Transaction {
public:
    static Result<Transaction> begin(Database& database);

    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;
    ~Transaction();

    Result<void> commit();
    void rollback();
    bool active() const { return active_; }

private:
    explicit Transaction(std::shared_ptr<Database::Connection> connection);
    std::shared_ptr<Database::Connection> connection_;
    bool active_ = false;
};

}  // namespace store
