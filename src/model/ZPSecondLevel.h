#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ZPArticle.h"
#include "model/ZPCartoonGroupDetail.h"

// A comic group's detail page: its comics, their ids and its entries. The lists start empty;
// a request that was not a success leaves nothing in its list.
struct ZPSecondLevel {
    std::optional<std::vector<std::shared_ptr<ZPArticle>>> articleArr = std::vector<std::shared_ptr<ZPArticle>>{};
    std::vector<std::string> articleIDArr;  // the entries' article ids as decimal texts
    std::optional<std::vector<std::shared_ptr<ZPCartoonGroupDetail>>> cartoonDetailArr =
        std::vector<std::shared_ptr<ZPCartoonGroupDetail>>{};
};
