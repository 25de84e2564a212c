#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "model/ExpressionDetails.h"
#include "model/ExpressionListItem.h"

// Sticker-shop records from reply objects. Numbers are read from numbers or numeric texts; a
// missing key gives 0 or nothing; an argument that is not an object gives no record.
class GRDataParser {
public:
    static std::shared_ptr<ExpressionListItem> parseExpressionArrayToItem(const nlohmann::json& object);
    static std::shared_ptr<ExpressionDetails> parseExpressDetialWithDictionary(const nlohmann::json& object);
};
