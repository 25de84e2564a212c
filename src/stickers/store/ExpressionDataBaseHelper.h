#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "stickers/store/ExpCatInfo.h"
#include "stickers/store/ExpHistoryInfo.h"
#include "stickers/store/ExpItemsInfo.h"

namespace store {
class Database;
}

// The shop sticker database, Documents/"DataBase"/"ExpressionDb.sqlite": packages
// ("ExpCatTbl"), downloaded stickers ("ExpItemsTbl") and sticker uses ("ExpHistoryTbl").
//
// Every public operation opens the file, works and closes it again. When the file cannot be
// opened (its folder was removed, it is damaged) the operation does nothing and gives its empty
// result, with a log line; the file itself is never moved or replaced. Values reach SQL only as
// bound parameters. A sticker and a use are one row per (exp_id, exp_cat_id), a package one
// row per exp_cat_id. Main thread only; several helpers may exist at once.
class ExpressionDataBaseHelper {
public:
    static constexpr const char* kCatTable = "ExpCatTbl";
    static constexpr const char* kItemsTable = "ExpItemsTbl";
    static constexpr const char* kHistoryTable = "ExpHistoryTbl";
    // Recently used lists at most this many stickers.
    static constexpr int kRecentLimit = 36;
    // addExpItemsUseTransaction wraps more than this many stickers in one transaction.
    static constexpr size_t kTransactionThreshold = 9;

    // A helper whose tables exist (createTable has run).
    static std::shared_ptr<ExpressionDataBaseHelper> initWithCreateTable();
    ExpressionDataBaseHelper();
    ~ExpressionDataBaseHelper();

    void createTable();

    void addSingleExpCat(const ExpCatInfo& category);
    // The package (when given), then each sticker: updated when its (exp_id, exp_cat_id) is
    // there, inserted otherwise.
    void addEntireExpCatAndItems(const std::optional<ExpCatInfo>& category,
                                 const std::vector<std::shared_ptr<ExpItemsInfo>>& items);
    void addSingleExpItem(const ExpItemsInfo& item);
    // Inserts every sticker without looking for an existing row; 10 or more go in one
    // transaction when `useTransaction` is set.
    void addExpItemsUseTransaction(const std::vector<std::shared_ptr<ExpItemsInfo>>& items, bool useTransaction);

    // The stored sticker, or nothing.
    std::shared_ptr<ExpItemsInfo> queryExpItemByCatId(int64_t expCatId, int64_t expId);
    // The package's stored stickers in row order.
    std::vector<std::shared_ptr<ExpItemsInfo>> queryAllExpItemsByCatId(int64_t expCatId);

    // Records a use now: the pair's row gets the current time, or a row is added.
    void addExpUsedHistory(const ExpHistoryInfo& history);
    // The most recently used stickers, newest first, at most kRecentLimit, with their ids and
    // local paths. A use whose sticker row is gone comes back with ids 0 and no paths.
    std::vector<std::shared_ptr<ExpItemsInfo>> queryExpUsed();

    // The file this helper uses (fixed at its first use); nothing when the folder could not be
    // made then.
    std::optional<std::filesystem::path> databasePath();

private:
    std::optional<store::Database> open();

    // Steps inside an open database.
    bool checkExpCatById(store::Database& db, int64_t expCatId);
    void updateExpCatById(store::Database& db, const ExpCatInfo& category);
    void insertExpCat(store::Database& db, const ExpCatInfo& category);
    void addExpCat(store::Database& db, const ExpCatInfo& category);
    bool checkExpItemById(store::Database& db, const ExpItemsInfo& item);
    void updateExpItemById(store::Database& db, const ExpItemsInfo& item);
    void insertExpItem(store::Database& db, const ExpItemsInfo& item);
    void addExpItems(store::Database& db, const std::vector<std::shared_ptr<ExpItemsInfo>>& items);
    bool checkExpUsedById(store::Database& db, const ExpHistoryInfo& history);
    void updateExpUsedById(store::Database& db, const ExpHistoryInfo& history);
    void insertExpUsedHistory(store::Database& db, const ExpHistoryInfo& history);

    bool pathResolved_ = false;
    std::optional<std::filesystem::path> path_;
};
