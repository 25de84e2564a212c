/*
 * Sets up a comic with empty keyword and emoticon lists and five "0" marks, and marks one emoticon
 * as chosen by its index.
 */
#include "model/ZPArticle.h"

#include <nlohmann/json.hpp>

ZPArticle::ZPArticle()
    : keyword_list(std::make_shared<nlohmann::json>(nlohmann::json::array())),
      emoticon_count_list(std::make_shared<nlohmann::json>(nlohmann::json::array())),
      markFiveArr(5, "0") {}

void ZPArticle::markClickUpWithTag(int64_t index) {
    if (index < 0 || index >= int64_t(markFiveArr.size())) return;
    markFiveArr[size_t(index)] = std::string(1, '1');
}
