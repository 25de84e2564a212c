#pragma once
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPNewEliteModel.h"
#include "model/ZPNewEliteSVImgModel.h"

// The first-generation featured replies as records. Neither looks at "status"; a reply
// without a "result" list gives an empty list.
class ZPNewEliteParser {
public:
    // "list_singlepic2_theme_with_tag": one topic per object of "result", measured for the
    // screen width, each run of one tag starting with isNeedShowTag.
    static std::vector<std::shared_ptr<ZPNewEliteModel>> parseNewEliteByDic(const nlohmann::json& reply);
    // "list_singlepic2_to_interest": one banner picture per object of "result".
    static std::vector<std::shared_ptr<ZPNewEliteSVImgModel>> parseSVImgByDic(const nlohmann::json& reply);
};
