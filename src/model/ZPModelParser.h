#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPCartoonGroup.h"

class ZPModelParser {
public:
    // A comic-group list reply: nothing unless its "status" is true and its "result" is a list;
    // otherwise one group per object of "result" with a "group_id" that is a whole number or a
    // text of digits (others are no groups), in reply order, `group_id` the "%d" text of the
    // 32-bit value ("007" gives "7"), marked isRecList when `judgeRec` is set. Never fails.
    using CartoonGroups = std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>>;
    static CartoonGroups parseCartoonListByDic(const nlohmann::json& reply, bool judgeRec);
};
