#pragma once
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/PersonVidOraData.h"
#include "model/TopicDataInfo.h"
#include "model/ZPCartoonGroup.h"

// Records of the second-generation home feeds, from the "result" lists of their replies.
// Elements that are not objects are skipped; wrong-kind entries read as empty.
class HomeFeedBuilder {
public:
    // "list_singlepic2_theme_with_tag": the picture and icon addresses are the base address
    // followed by "path" and "src".
    static std::vector<std::shared_ptr<TopicDataInfo>> topicsWithTag(const nlohmann::json& result);
    // "list_singlepic2_to_interest": article_id, and vidOra_path = base address + "path".
    static std::vector<std::shared_ptr<PersonVidOraData>> interestingPictures(const nlohmann::json& result);
    // The comic groups of the elite feed ("list_group" with "mainpage"): the first five, with
    // group_id as sent and is_liked from "liked".
    static std::vector<std::shared_ptr<ZPCartoonGroup>> eliteCartoonGroups(const nlohmann::json& result);
};
