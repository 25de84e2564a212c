/*
 * Builds a shared check-in state from the "result" object of a whole reply, reading each number
 * and text entry into the field of the same name. The service's "continue" goes into continue_1.
 */
#include "model/ZPMarkParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ZPUserMarkState> ZPMarkParser::parseMarkStateByDic(const nlohmann::json& reply) {
    auto state = std::make_shared<ZPUserMarkState>();
    const nlohmann::json& result = base::valueForKey(reply, "result");
    // A result that is not an object returns the fresh record, so callers get zeros rather than
    // nothing.
    if (!result.is_object()) return state;
    state->act_type = base::int32Value(result, "act_type");
    state->continue_1 = base::int32Value(result, "continue");
    state->join = base::int32Value(result, "join");
    state->need_times = base::int32Value(result, "need_times");
    state->reward = base::int32Value(result, "reward");
    state->status = base::int32Value(result, "status");
    state->user_times = base::int32Value(result, "user_times");
    state->valid = base::int32Value(result, "valid");
    state->reward_name = model::replyText(result, "reward_name");
    state->theme_id = model::replyText(result, "theme_id");
    state->theme_name = model::replyText(result, "theme_name");
    return state;
}
