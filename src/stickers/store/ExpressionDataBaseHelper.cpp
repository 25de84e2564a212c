/*
 * Keeps shop packages, their stickers and sticker uses in one SQLite file under
 * Documents/DataBase. Each public operation calls open(), works through private check, update and
 * insert steps that receive the open database, and lets the connection go when it returns. Writes
 * pick UPDATE or INSERT from a LIMIT 1 look-up by exp_cat_id, or by the (exp_id, exp_cat_id) pair.
 * Tables and indexes come from createTable, which initWithCreateTable runs before handing the
 * helper out.
 */
#include "stickers/store/ExpressionDataBaseHelper.h"

#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/store/Database.h"
#include "platform/store/Transaction.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

// Table names are constants of this file; values are never placed into statement text.
const std::string kExpCatCreate =
    "CREATE TABLE IF NOT EXISTS 'ExpCatTbl' ('_id' INTEGER PRIMARY KEY AUTOINCREMENT, 'exp_cat_id' INTEGER, "
    "'exp_kind_id' INTEGER, 'exp_cat_name' TEXT, 'exp_cat_desc' TEXT, 'exp_cat_icon_path' TEXT)";
// Rows are found by the (exp_id, exp_cat_id) pair. No statement here filters by the AUTOINCREMENT
// _id.
const std::string kExpItemsCreate =
    "CREATE TABLE IF NOT EXISTS 'ExpItemsTbl' ('_id' INTEGER PRIMARY KEY AUTOINCREMENT, 'exp_id' INTEGER, "
    "'exp_cat_id' INTEGER, 'exp_path' TEXT, 'exp_path_t' TEXT, 'exp_local_path' TEXT, 'exp_local_path_t' TEXT)";
// exp_used_time is TEXT. Sorting it works only because expdbNow writes a fixed-width, zero-padded
// format.
const std::string kExpHistoryCreate =
    "CREATE TABLE IF NOT EXISTS 'ExpHistoryTbl' ('_id' INTEGER PRIMARY KEY AUTOINCREMENT, 'exp_id' INTEGER, "
    "'exp_cat_id' INTEGER, 'exp_used_time' TEXT)";
// Every look-up and update goes by these pairs.
const char* const kExpIndexes[] = {
    "CREATE INDEX IF NOT EXISTS 'ExpItemsTbl_ids' ON 'ExpItemsTbl' (exp_id, exp_cat_id)",
    "CREATE INDEX IF NOT EXISTS 'ExpHistoryTbl_ids' ON 'ExpHistoryTbl' (exp_id, exp_cat_id)",
    "CREATE INDEX IF NOT EXISTS 'ExpCatTbl_ids' ON 'ExpCatTbl' (exp_cat_id)",
};

// Largest unit first and zero-padded, so text order equals time order: on one day "09:05:00" sorts
// before "10:00:00" because both hours have two digits.
std::string expdbNow() { return base::Date::format(base::Date::now(), "yyyy-MM-dd HH:mm:ss"); }

// Each row gets its own shared ExpItemsInfo, so a caller filling in local paths changes no other
// result. _id is not copied.
std::shared_ptr<ExpItemsInfo> expdbItemFromRow(const store::Row& row) {
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_id = row.int32("exp_id");
    item->exp_cat_id = row.int32("exp_cat_id");
    item->exp_path = row.optionalText("exp_path");
    item->exp_path_t = row.optionalText("exp_path_t");
    item->exp_local_path = row.optionalText("exp_local_path");
    item->exp_local_path_t = row.optionalText("exp_local_path_t");
    return item;
}

// Paths come from the service's replies: a console line shows an excerpt.
std::string expdbText(const std::optional<std::string>& text) { return text ? base::textExcerpt(*text) : "(null)"; }

// Only success or failure is logged. The int in the result is not read.
void expdbLogUpdate(const store::Result<int>& result) {
    base::Log::line(result.ok() ? "success to update self.database table" : "error when update self.database table");
}

}  // namespace

std::shared_ptr<ExpressionDataBaseHelper> ExpressionDataBaseHelper::initWithCreateTable() {
    auto helper = std::make_shared<ExpressionDataBaseHelper>();
    helper->createTable();
    return helper;
}

ExpressionDataBaseHelper::ExpressionDataBaseHelper() = default;
ExpressionDataBaseHelper::~ExpressionDataBaseHelper() = default;

// The flag is set before the look-up, so an unmakeable folder is tried once per helper. path_ then
// stays empty and every later open() on this helper returns nothing.
std::optional<std::filesystem::path> ExpressionDataBaseHelper::databasePath() {
    if (!pathResolved_) {
        pathResolved_ = true;
        if (auto folder = DirectoryLocations::applicationDataBaseDirectory()) path_ = *folder / "ExpressionDb.sqlite";
    }
    return path_;
}

std::optional<store::Database> ExpressionDataBaseHelper::open() {
    auto path = databasePath();
    if (!path) return std::nullopt;
    // A damaged file is left for the user: the operations come back empty instead.
    auto db = store::Database::open(*path, store::OpenOptions{true, store::OnDamage::Fail});
    if (!db.ok()) {
        base::Log::line("ExpressionDb: cannot open: " + db.error().message);
        return std::nullopt;
    }
    return std::move(db).value();
}

void ExpressionDataBaseHelper::createTable() {
    auto db = open();
    if (!db) return;
    // Tables come first because the indexes refer to them. Only the package table's result is
    // logged, and IF NOT EXISTS lets a second run keep existing data.
    auto first = db->execute(kExpCatCreate);
    base::Log::line(first.ok() ? "success to creating self.database table" : "error when creating self.database table");
    (void)db->execute(kExpItemsCreate);
    (void)db->execute(kExpHistoryCreate);
    for (const char* index : kExpIndexes) (void)db->execute(index);
}

// ---- packages

bool ExpressionDataBaseHelper::checkExpCatById(store::Database& db, int64_t expCatId) {
    // A failed query counts as no row, so addExpCat goes on to INSERT.
    auto rows = db.query("SELECT * FROM ExpCatTbl where exp_cat_id = ? LIMIT 1", {expCatId});
    return rows.ok() && !rows.value().empty();
}

void ExpressionDataBaseHelper::updateExpCatById(store::Database& db, const ExpCatInfo& category) {
    expdbLogUpdate(db.execute(
        "UPDATE ExpCatTbl SET exp_kind_id = ?, exp_cat_name = ?, exp_cat_desc = ?, exp_cat_icon_path = ? WHERE exp_cat_id = ?",
        {category.exp_kind_id, category.exp_cat_name, category.exp_cat_desc, category.exp_cat_icon_path,
         category.exp_cat_id}));
}

void ExpressionDataBaseHelper::insertExpCat(store::Database& db, const ExpCatInfo& category) {
    (void)db.execute(
        "INSERT INTO 'ExpCatTbl' (exp_cat_id, exp_kind_id, exp_cat_name, exp_cat_desc, exp_cat_icon_path) VALUES (?, ?, ?, ?, ?)",
        {category.exp_cat_id, category.exp_kind_id, category.exp_cat_name, category.exp_cat_desc,
         category.exp_cat_icon_path});
}

void ExpressionDataBaseHelper::addExpCat(store::Database& db, const ExpCatInfo& category) {
    // The look-up and the write are separate statements with no transaction. Every package write
    // here goes through this check, which keeps one row per exp_cat_id.
    if (checkExpCatById(db, category.exp_cat_id)) {
        base::Log::line("已经存在贴纸包，即将更新");
        updateExpCatById(db, category);
    } else {
        base::Log::line("不存在贴纸包，即将新增");
        insertExpCat(db, category);
    }
}

// ---- stickers

bool ExpressionDataBaseHelper::checkExpItemById(store::Database& db, const ExpItemsInfo& item) {
    auto rows = db.query("SELECT * FROM ExpItemsTbl where exp_id = ? and exp_cat_id = ? LIMIT 1", {item.exp_id, item.exp_cat_id});
    return rows.ok() && !rows.value().empty();
}

void ExpressionDataBaseHelper::updateExpItemById(store::Database& db, const ExpItemsInfo& item) {
    // The row is the one the check found: both ids, so a sticker id that another package uses
    // too never rewrites that package's row.
    expdbLogUpdate(db.execute(
        "UPDATE ExpItemsTbl SET exp_path = ?, exp_path_t = ?, exp_local_path = ?, exp_local_path_t = ? "
        "WHERE exp_id = ? AND exp_cat_id = ?",
        {item.exp_path, item.exp_path_t, item.exp_local_path, item.exp_local_path_t, item.exp_id, item.exp_cat_id}));
}

void ExpressionDataBaseHelper::insertExpItem(store::Database& db, const ExpItemsInfo& item) {
    (void)db.execute(
        "INSERT INTO 'ExpItemsTbl' (exp_id, exp_cat_id, exp_path, exp_path_t, exp_local_path, exp_local_path_t) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {item.exp_id, item.exp_cat_id, item.exp_path, item.exp_path_t, item.exp_local_path, item.exp_local_path_t});
}

// Each sticker is checked and written on its own, so a failure part-way leaves the earlier ones
// stored. Null entries are skipped.
void ExpressionDataBaseHelper::addExpItems(store::Database& db, const std::vector<std::shared_ptr<ExpItemsInfo>>& items) {
    for (const auto& item : items) {
        if (!item) continue;
        if (checkExpItemById(db, *item)) {
            base::Log::line("已经存在贴纸，即将更新");
            updateExpItemById(db, *item);
        } else {
            base::Log::line("不存在贴纸，即将新增");
            insertExpItem(db, *item);
        }
    }
}

void ExpressionDataBaseHelper::addSingleExpCat(const ExpCatInfo& category) {
    auto db = open();
    if (!db) return;
    addExpCat(*db, category);
}

void ExpressionDataBaseHelper::addEntireExpCatAndItems(const std::optional<ExpCatInfo>& category,
                                                       const std::vector<std::shared_ptr<ExpItemsInfo>>& items) {
    auto db = open();
    if (!db) return;
    // Without a package only the stickers are written; nothing requires the package row to exist.
    if (category) addExpCat(*db, *category);
    addExpItems(*db, items);
}

void ExpressionDataBaseHelper::addSingleExpItem(const ExpItemsInfo& item) {
    auto db = open();
    if (!db) return;
    // The copy goes into a one-element list so it takes the same check-and-write path as a batch.
    addExpItems(*db, {std::make_shared<ExpItemsInfo>(item)});
}

void ExpressionDataBaseHelper::addExpItemsUseTransaction(const std::vector<std::shared_ptr<ExpItemsInfo>>& items,
                                                         bool useTransaction) {
    auto db = open();
    if (!db) return;
    std::optional<store::Transaction> transaction;
    // "More than" nine means ten items share one transaction and nine are inserted one at a time.
    // If begin fails, the inserts still run without one.
    if (useTransaction && items.size() > kTransactionThreshold) {
        auto begun = store::Transaction::begin(*db);
        if (begun.ok()) transaction.emplace(std::move(begun).value());
    }
    for (const auto& item : items) {
        if (item) insertExpItem(*db, *item);
    }
    if (transaction) {
        // A failed commit is only logged; the caller is not told.
        if (auto committed = transaction->commit(); !committed.ok()) {
            base::Log::line("addExpItems: commit failed: " + committed.error().message);
        }
    }
}

std::shared_ptr<ExpItemsInfo> ExpressionDataBaseHelper::queryExpItemByCatId(int64_t expCatId, int64_t expId) {
    auto db = open();
    if (!db) return nullptr;
    // The arguments arrive as (package, sticker) but exp_id is bound first. queryExpItemByCatId(7,
    // 42) looks for exp_id 42 in package 7.
    auto rows = db->query("SELECT * FROM ExpItemsTbl where exp_id = ? and exp_cat_id = ?", {expId, expCatId});
    // An open failure, a query failure and no match all give null. Otherwise only the first row is
    // used.
    if (!rows.ok() || rows.value().empty()) return nullptr;
    auto item = expdbItemFromRow(rows.value().front());
    base::Log::linef("exp_id = %d, exp_path = %s, exp_local_path = %s", static_cast<int>(item->exp_id),
                     expdbText(item->exp_path).c_str(), expdbText(item->exp_local_path).c_str());
    return item;
}

std::vector<std::shared_ptr<ExpItemsInfo>> ExpressionDataBaseHelper::queryAllExpItemsByCatId(int64_t expCatId) {
    std::vector<std::shared_ptr<ExpItemsInfo>> items;
    auto db = open();
    if (!db) return items;
    // There is no ORDER BY, and a failed query looks the same as a package with no stickers.
    auto rows = db->query("SELECT * FROM ExpItemsTbl where exp_cat_id = ?", {expCatId});
    if (!rows.ok()) return items;
    for (const auto& row : rows.value()) {
        auto item = expdbItemFromRow(row);
        base::Log::linef("exp_id = %d, exp_path = %s, exp_local_path = %s", static_cast<int>(item->exp_id),
                         expdbText(item->exp_path).c_str(), expdbText(item->exp_local_path).c_str());
        items.push_back(std::move(item));
    }
    return items;
}

// ---- uses

bool ExpressionDataBaseHelper::checkExpUsedById(store::Database& db, const ExpHistoryInfo& history) {
    auto rows = db.query("SELECT * FROM ExpHistoryTbl where exp_id = ? and exp_cat_id = ? LIMIT 1",
                         {history.exp_id, history.exp_cat_id});
    return rows.ok() && !rows.value().empty();
}

void ExpressionDataBaseHelper::updateExpUsedById(store::Database& db, const ExpHistoryInfo& history) {
    // Both ids, as the check: the same sticker id in another package is another use.
    expdbLogUpdate(db.execute("UPDATE ExpHistoryTbl SET exp_used_time = ? WHERE exp_id = ? AND exp_cat_id = ?",
                              {expdbNow(), history.exp_id, history.exp_cat_id}));
}

// The time always comes from expdbNow, so a new use sorts as the most recent.
void ExpressionDataBaseHelper::insertExpUsedHistory(store::Database& db, const ExpHistoryInfo& history) {
    (void)db.execute("INSERT INTO 'ExpHistoryTbl' (exp_id, exp_cat_id, exp_used_time) VALUES (?, ?, ?)",
                     {history.exp_id, history.exp_cat_id, expdbNow()});
}

void ExpressionDataBaseHelper::addExpUsedHistory(const ExpHistoryInfo& history) {
    auto db = open();
    if (!db) return;
    // A failed look-up reads as no row and leads to an insert.
    if (checkExpUsedById(*db, history)) {
        base::Log::line("已经存在履历，即将更新");
        updateExpUsedById(*db, history);
    } else {
        base::Log::line("不存在履历，即将新增");
        insertExpUsedHistory(*db, history);
    }
}

std::vector<std::shared_ptr<ExpItemsInfo>> ExpressionDataBaseHelper::queryExpUsed() {
    std::vector<std::shared_ptr<ExpItemsInfo>> items;
    auto db = open();
    if (!db) return items;
    // The join starts from the history, so each recent use yields a row even without its sticker.
    // Only ids and local paths are selected, so exp_path and exp_path_t stay unset. The limit is
    // bound as kRecentLimit (36).
    auto rows = db->query(
        "select b.exp_id, b.exp_cat_id, b.exp_local_path, b.exp_local_path_t from ExpHistoryTbl a left join ExpItemsTbl b "
        "on a.exp_id = b.exp_id and a.exp_cat_id = b.exp_cat_id order by a.exp_used_time desc limit ?",
        {kRecentLimit});
    if (!rows.ok()) return items;
    for (const auto& row : rows.value()) {
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = row.int32("exp_id");
        item->exp_cat_id = row.int32("exp_cat_id");
        item->exp_local_path = row.optionalText("exp_local_path");
        item->exp_local_path_t = row.optionalText("exp_local_path_t");
        base::Log::linef("exp_id = %d, exp_local_path = %s, exp_local_path_t = %s", static_cast<int>(item->exp_id),
                         expdbText(item->exp_local_path).c_str(), expdbText(item->exp_local_path_t).c_str());
        items.push_back(std::move(item));
    }
    return items;
}
