#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "model/ZPCartoonGroup.h"

// The comic-group list page: the recommended groups and the normal ones. Both lists start
// empty; a request that was not a success leaves nothing in its list.
struct ZPFirstLevel {
    std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> recListArr = std::vector<std::shared_ptr<ZPCartoonGroup>>{};
    std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> normalListArr =
        std::vector<std::shared_ptr<ZPCartoonGroup>>{};
};
