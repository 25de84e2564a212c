#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPUserMarkState.h"

class ZPMarkParser {
public:
    // A new check-in state from the "result" object of a whole reply; the reply's own
    // "status" is not looked at. No "result": a record of zeros and nothings.
    static std::shared_ptr<ZPUserMarkState> parseMarkStateByDic(const nlohmann::json& reply);
};
