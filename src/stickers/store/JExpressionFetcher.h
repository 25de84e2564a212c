#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stickers/store/JExpressionPackage.h"

// The class operations of JExpression (its "fetcher" extension). Main thread only.
class JExpressionFetcher {
public:
    using Context = std::shared_ptr<JManagedObjectContext>;

    // Creates or refreshes a preview sticker of `ownerPackage` from a preview item ("id",
    // "description", "path_thumb", "order_index"); fromServer is set. The caller relates it
    // to the package. Nothing when the look-up fails or finds two or more, or the item is not
    // an object.
    static std::shared_ptr<JExpression> expressionWithDictionary(const nlohmann::json& item,
                                                                 const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                                 const Context& context);
    // A preview item read into plain values, on any thread (the worker that read the reply);
    // nothing when the item is not an object.
    struct PreviewItem {
        int64_t id = 0;
        std::string description, pathThumb;
        int64_t orderIndex = 0;
    };
    static std::optional<PreviewItem> previewItem(const nlohmann::json& item);
    // expressionWithDictionary of an item read already: its texts are moved in.
    static std::shared_ptr<JExpression> expressionWithPreview(PreviewItem item,
                                                              const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                              const Context& context);

    // Creates or refreshes an imported sticker of `ownerPackage` from an "info.json" entry
    // ("order", "path", "path_thumb", "path_thumb_url"). An earlier sticker of the package
    // with the same "order" is refreshed, so each distinct "order" gives one sticker. Nothing
    // when the look-up fails or finds two or more, the entry is not an object, or "path" or
    // "path_thumb" would leave the package folder. The caller relates it to the package.
    static std::shared_ptr<JExpression> expressionWithDictionaryInLocal(const nlohmann::json& entry,
                                                                        const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                                        const Context& context);
    // The same for a package that gained its stickers only from this import: the earlier
    // sticker of an "order" is looked up in `known` (the stickers made so far, by order; the
    // one made is added) instead of the context, so an import of n entries costs n look-ups,
    // not n fetches through every sticker of every package.
    using StickersByOrder = std::unordered_map<int64_t, std::shared_ptr<JExpression>>;
    static std::shared_ptr<JExpression> expressionWithDictionaryInLocal(const nlohmann::json& entry,
                                                                        const std::shared_ptr<JExpressionPackage>& ownerPackage,
                                                                        const Context& context, StickersByOrder& known);

    // The package's stickers by orderIndex, ascending; empty when the fetch fails.
    static std::vector<std::shared_ptr<JExpression>> expressionsInExpressionPackage(
        const std::shared_ptr<JExpressionPackage>& package, const Context& context);
};
