#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPMarkUploadReturn.h"

class ZPCameraToolParser {
public:
    // A new record from the check-in object of an upload reply; absent or wrong-kind entries
    // give 0 or nothing.
    static std::shared_ptr<ZPMarkUploadReturn> parseUploadReturnByDic(const nlohmann::json& checkIn);
};
