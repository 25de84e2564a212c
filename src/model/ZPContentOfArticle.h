#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "model/ZPImageOfArticle.h"

// The body of a comic: its blocks in reply order (an empty list when made).
struct ZPContentOfArticle {
    std::vector<std::shared_ptr<ZPImageOfArticle>> imageArr;
    int64_t typeOfContent = 0;
};
