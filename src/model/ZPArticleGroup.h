#pragma once
#include <memory>
#include <vector>

#include "model/ZPArticle.h"

// A list of comics; kept for the comic screens, nothing builds it yet.
struct ZPArticleGroup {
    std::vector<std::shared_ptr<ZPArticle>> articleGroup;
};
