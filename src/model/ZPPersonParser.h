#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPPersonLoginInfo.h"

class ZPPersonParser {
public:
    // A new login record from the "result" object of a whole reply; "status" is not looked
    // at (callers only call it when it was true). Missing or wrong-kind entries give 0 or
    // nothing.
    static std::shared_ptr<ZPPersonLoginInfo> parseLoginInfoByDic(const nlohmann::json& reply);
};
