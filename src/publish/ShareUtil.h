#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ThemeList.h"
#include "platform/base/Error.h"

// The publishing request set. Every operation returns at once and calls exactly one callback
// later, on the main thread.
class ShareUtil {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;

    // "get_theme_list", GET with no parameters, with the signed-in user's "Cookie" header: the
    // topics a post can be published into, one per object of "result" in reply order (an empty
    // or missing "result" gives an empty list). Failure: the parse error, the service's error
    // record (nothing when it has none) or the transport error.
    static void getThemeListSuccess(std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                    Failure failure);
};
