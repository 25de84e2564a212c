#pragma once
// What the user-centre, follow, post, like, comment, moderation and message operations of
// ZpApiUtil take and hand back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/FansListCountData.h"
#include "model/FriendsInfoData.h"
#include "model/LikedUserData.h"
#include "model/OtherPersonInfoData.h"
#include "model/PersonInfoData.h"
#include "model/PersonMessageCountData.h"
#include "model/PersonVidOraData.h"
#include "model/VidOraArticleInfo.h"
#include "service/ZpRequestFrame.h"

// What the nickname change's reply says, read on the worker that received it. `answered` is
// false when the reply is not a JSON object with members; `status` is its "status" as an integer;
// `hasResult` says "result" is an object with members, whose "status", "message" (as a text) and
// console excerpt follow.
struct NicknameChangeReply {
    bool answered = false;
    int64_t status = 0;
    bool hasResult = false;
    int64_t resultStatus = 0;
    std::string resultMessage;
    std::string resultExcerpt;
};
