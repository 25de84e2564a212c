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

#include "model/ExpDetailList.h"
#include "model/ExpressionKind.h"
#include "model/ExpressionNameList.h"
#include "platform/base/Error.h"
