#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A comment-detail request of the first generation: a GET of the base address joined with the
// action, with the given parameters, no "Cookie" header of its own. `back` gets the reply
// parsed as JSON, or nothing when it is not JSON or the transfer failed (logged "请求失败").
class CommitDetailData {
public:
    static void getCommitDetailByApi(const std::string& action, const nlohmann::json& param,
                                     std::function<void(const std::optional<nlohmann::json>& reply)> back);
};
