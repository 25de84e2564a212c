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
