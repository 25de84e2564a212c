#pragma once
// What the featured, topic-home, sticker-kind, post-detail, report and black-list operations
// of ZpApiUtil take and hand back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/BlackListData.h"
#include "model/ExpDetailList.h"
#include "model/ExpressionKind.h"
#include "model/ExpressionNameList.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/JingXuanTuiJianBannerData.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/Error.h"

// A page of a post feed as the featured tab's pages take it, made on the worker that read the
// reply: one row per post of "result" that can be read (built with the page's display flags).
struct PostRowsPage {
    std::vector<std::shared_ptr<VidoraAndShareData>> posts;
};

// What the operations that answer with their reply's outcome hand over, read on the worker:
// whether "status" is the JSON value true (not merely a value read as true), and an excerpt of
// the whole reply for the console.
struct ReplyOutcome {
    bool statusIsTrue = false;
    std::string excerpt;

    static ReplyOutcome of(const nlohmann::json& reply);
};
