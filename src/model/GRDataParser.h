#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ExpressionBannerListItem.h"
#include "model/ExpressionDetailListItem.h"
#include "model/ExpressionDetails.h"
#include "model/ExpressionListItem.h"

// Sticker-shop records from reply objects. Numbers are read from numbers or numeric texts; a
// missing key gives 0 or nothing; an argument that is not an object gives no record.
class GRDataParser {
public:
    static std::shared_ptr<ExpressionListItem> parseExpressionArrayToItem(const nlohmann::json& object);
    static std::shared_ptr<ExpressionDetails> parseExpressDetialWithDictionary(const nlohmann::json& object);

    // The shop's replies made into the records its screens take, on the worker that read the
    // reply ("status" is not examined; the shape is). `reply` is nullptr when the body was not JSON.

    // "list_expression_kind": one kind per element of "result"."list" (any element: one that is
    // not an object gives kind 0 without a name); nothing when that is not a list.
    struct Kind {
        int64_t kindId = 0;
        std::optional<std::string> kindName;
    };
    static std::optional<std::vector<Kind>> kindsOfReply(const nlohmann::json* reply);

    // "list_expression_cat": the packages of "result"."list" (objects with an "exp_cat_id" that
    // is a number or a text of digits; others are no packages) and the banners of
    // "result"."banner_list" (nothing when that is not a list); nothing when the reply is not a
    // JSON object.
    struct ListPage {
        std::vector<std::shared_ptr<ExpressionListItem>> packages;
        std::optional<std::vector<std::shared_ptr<ExpressionBannerListItem>>> banners;
    };
    static std::optional<ListPage> listPageOfReply(const nlohmann::json* reply);

    // "show_expression_cat": the package of "result" (nothing when that is not an object or
    // reads as no package) and its stickers, one per object of "result"."list" (nothing when
    // that is not a list).
    struct DetailPage {
        std::shared_ptr<ExpressionDetails> details;
        std::optional<std::vector<std::shared_ptr<ExpressionDetailListItem>>> stickers;
    };
    static DetailPage detailPageOfReply(const nlohmann::json* reply);
};
