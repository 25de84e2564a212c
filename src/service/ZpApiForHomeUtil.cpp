/*
 * Builds post lists by handing the JSON list to VidOraBuilder with every list key.
 */
#include "service/ZpApiForHomeUtil.h"

#include <nlohmann/json.hpp>

#include "model/VidOraBuilder.h"

std::vector<std::shared_ptr<VidOraArticleInfo>> ZpApiForHomeUtil::listNormalVidOra(const nlohmann::json& list) {
    return VidOraBuilder::fromList(list, VidOraBuilder::ListKeys::All);
}
