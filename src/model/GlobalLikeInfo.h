#pragma once
#include <cstdint>

// An entry of the like change list: this run's latest like state of one post.
struct GlobalLikeInfo {
    int64_t vidOra_id = 0;
    bool isLike = false;
};
