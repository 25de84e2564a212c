/*
 * Builds sticker records in a context from two JSON shapes and lists a package's stickers. Service
 * preview items are marked fromServer; "info.json" entries of an unpacked package are not. Each
 * create-or-refresh looks for a sticker of the same owner package under one key: "id" for a
 * preview, "order" for a local entry. It refuses when that look-up fails or matches two or more,
 * and otherwise refreshes the single match or inserts a new record. A preview item can be read
 * into a PreviewItem on a worker and applied later on the main thread through
 * expressionWithPreview. Relating the sticker to its package is left to the caller.
 */
#include "stickers/store/JExpressionFetcher.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "stickers/store/StickerPaths.h"

namespace {

// A text path of an "info.json" entry: empty is allowed (nothing to show), anything else must
// stay inside the package folder.
bool jexpPathIsAcceptable(const std::string& path) { return path.empty() || StickerPaths::isSafeRelativePath(path); }

// The store's message when the fetch itself failed, "(null)" when the fetch succeeded but matched
// two or more stickers.
void jexpLogLookUpError(const std::optional<store::Error>& error) {
    base::Log::line("expressionWithDictionary error:" + (error ? error->message : std::string("(null)")));
}

}  // namespace

std::shared_ptr<JExpression> JExpressionFetcher::expressionWithDictionary(const nlohmann::json& item,
                                                                          const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                                          const Context& context) {
    if (!item.is_object()) return nullptr;
    // previewItem only returns nothing for a non-object, which the line above has already turned
    // away, so the dereference always has a value here.
    return expressionWithPreview(*previewItem(item), ownerPackage, context);
}

std::optional<JExpressionFetcher::PreviewItem> JExpressionFetcher::previewItem(const nlohmann::json& item) {
    if (!item.is_object()) return std::nullopt;
    PreviewItem out;
    out.id = base::integerValue(item, "id");
    out.description = base::stringValue(item, "description");
    out.pathThumb = base::stringValue(item, "path_thumb");
    out.orderIndex = base::integerValue(item, "order_index");
    return out;
}

std::shared_ptr<JExpression> JExpressionFetcher::expressionWithPreview(PreviewItem item,
                                                                       const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                                       const Context& context) {
    // Without a package the look-up would match stickers of every package.
    if (!context || !ownerPackage) return nullptr;
    store::ExpressionQuery query;
    query.expressionID = item.id;
    query.ownerPackage = ownerPackage;
    auto found = context->fetchExpressions(query);
    // The count is logged before it is judged, so a refusal for duplicates still shows how many
    // were found.
    if (found.ok()) base::Log::linef("expressionWithDictionary found %zu", found.value().size());
    // Two or more matches for one id in one package leave it unclear which to refresh, so none is
    // touched and no new one is made.
    if (!found.ok() || found.value().size() >= 2) {
        jexpLogLookUpError(found.ok() ? std::nullopt : std::optional<store::Error>(found.error()));
        return nullptr;
    }
    // No match inserts a fresh record; expressionID is then set from the item below, so both
    // branches end with the same fields.
    auto expression = found.value().empty() ? context->insertExpression() : found.value().front();
    expression->expressionID = item.id;
    expression->expressionDescription = std::move(item.description);
    expression->pathThumb = std::move(item.pathThumb);
    expression->orderIndex = item.orderIndex;
    expression->fromServer = true;
    return expression;
}

namespace {

// The look-up half of expressionWithDictionaryInLocal: from the context, or from the stickers
// an import made so far.
std::shared_ptr<JExpression> jexpFillLocal(const nlohmann::json& entry, const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                           const JExpressionFetcher::Context& context,
                                           JExpressionFetcher::StickersByOrder* known) {
    if (!context || !ownerPackage || !entry.is_object()) return nullptr;
    std::string path = base::stringValue(entry, "path");
    std::string pathThumb = base::stringValue(entry, "path_thumb");
    if (!jexpPathIsAcceptable(path) || !jexpPathIsAcceptable(pathThumb)) {
        base::Log::line("expressionWithDictionaryInLocal: an entry names a file outside its package; left out");
        return nullptr;
    }
    const int64_t order = base::integerValue(entry, "order");
    std::shared_ptr<JExpression> expression;
    if (known) {
        // operator[] leaves an empty pointer for an order not seen yet in this import; the new
        // record is stored in that slot. A second entry with the same "order" (say two entries
        // with order 3) therefore refreshes that record, and the later entry's paths win.
        auto& slot = (*known)[order];
        if (!slot) {
            slot = context->insertExpression();
            // Set only on insertion: a record found in the map already has this id.
            slot->expressionID = order;
        }
        expression = slot;
    } else {
        store::ExpressionQuery query;
        query.expressionID = order;
        query.ownerPackage = ownerPackage;
        auto found = context->fetchExpressions(query);
        // The same refusal rule as for previews: a failed fetch or two or more stickers with this
        // order in the package gives nothing.
        if (!found.ok() || found.value().size() >= 2) {
            jexpLogLookUpError(found.ok() ? std::nullopt : std::optional<store::Error>(found.error()));
            return nullptr;
        }
        if (found.value().empty()) {
            expression = context->insertExpression();
            expression->expressionID = order;
        } else {
            expression = found.value().front();
        }
    }
    expression->pathThumb = std::move(pathThumb);
    expression->path = std::move(path);
    expression->pathThumbUrl = base::stringValue(entry, "path_thumb_url");
    expression->orderIndex = order;
    // Marks the sticker as imported from a package folder, as opposed to the service preview
    // records made above.
    expression->fromServer = false;
    return expression;
}

}  // namespace

std::shared_ptr<JExpression> JExpressionFetcher::expressionWithDictionaryInLocal(
    const nlohmann::json& entry, const std::shared_ptr<JExpressionPackage>& ownerPackage, const Context& context) {
    return jexpFillLocal(entry, ownerPackage, context, nullptr);
}

std::shared_ptr<JExpression> JExpressionFetcher::expressionWithDictionaryInLocal(
    const nlohmann::json& entry, const std::shared_ptr<JExpressionPackage>& ownerPackage, const Context& context,
    StickersByOrder& known) {
    return jexpFillLocal(entry, ownerPackage, context, &known);
}

std::vector<std::shared_ptr<JExpression>> JExpressionFetcher::expressionsInExpressionPackage(
    const std::shared_ptr<JExpressionPackage>& package, const Context& context) {
    if (!context || !package) return {};
    store::ExpressionQuery query;
    query.ownerPackage = package;
    query.order = store::ExpressionQuery::Order::OrderIndexAscending;
    auto found = context->fetchExpressions(query);
    // A failed fetch and a package without stickers both give an empty list.
    if (!found.ok()) return {};
    return std::move(found).value();
}
