#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPNewEliteModel.h"
#include "model/ZPNewEliteSVImgModel.h"

// The first-generation featured screen's requests. Each read is a GET of the base address
// followed by the action, through a new operation manager with no "Cookie" header of its own
// (the shared cookie store's cookies go along); `back` runs on the main thread with the records,
// or with nothing after any failure (transport, unreadable reply, "status" 0).
class ZPNewEliteUtil {
public:
    using Topics = std::optional<std::vector<std::shared_ptr<ZPNewEliteModel>>>;
    using Pictures = std::optional<std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>>;

    // {"type": the integer value of `param`} (0 when it is null): the topics by tag.
    static void getNewEliteByApi(const std::string& action, const nlohmann::json& param, std::function<void(Topics)> back);
    // {"ostype":1}; `param` is not used.
    static void getNewEliteGameByApi(const std::string& action, const nlohmann::json& param, std::function<void(Topics)> back);
    // `param` (an object of parameters, or null for none) sent unchanged: the banner pictures.
    static void getScrollImageByApi(const std::string& action, const nlohmann::json& param, std::function<void(Pictures)> back);
    // POST {"article_id":<id>,"type":<type>} through a session manager on the base address:
    // "YES" when "status" reads true, else nothing; a transport failure is only logged.
    static void postUnlikeBy(const std::string& action, int32_t articleId, int32_t type,
                             std::function<void(std::optional<std::string>)> back);
};
