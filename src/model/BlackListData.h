#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One user on the signed-in user's black list.
struct BlackListData {
    int64_t iUserID = 0;     // "user_id"
    std::string strImgURL;   // "path_square", the avatar address as sent
    std::string strName;     // "nickname"
    int64_t iGender = 0;     // "gender_id": 1 male, 2 female, otherwise not stated

    // One record per object of a reply's "result" list; values of the wrong kind read as absent.
    static std::vector<std::shared_ptr<BlackListData>> listFromResult(const nlohmann::json& result);
};
