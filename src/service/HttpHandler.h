#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"

// The sticker shop's request set. Every request goes to the base address followed by the
// action, with the parameters as JSON text in "value" and the signed-in user's cookie in
// "Cookie" (present and empty when nobody is signed in or the cookie is empty). Requests start
// on the calling thread; callbacks run on the main thread.
//
// The three GET actions hand success the whole reply parsed as JSON, or nothing when the body
// is not JSON; "status" is not examined (the screens test the shape with GRUtil). A transport
// failure, or a status outside 200-299, goes to failure.
class HttpHandler {
public:
    using Success = std::function<void(const std::optional<nlohmann::json>& reply)>;
    using Failure = std::function<void(const std::optional<base::Error>& error)>;

    // "list_expression_kind", value {"view":1,"exp_cat_id":0}.
    static void getExpressionKindSuccess(Success success, Failure failure);
    // "list_expression_cat", value {"view":<view type>,"page":<page>,"kind_id":<kind id>}.
    static void getExpressionListWithKindID(int64_t kindId, int64_t pageNumber, int64_t viewType, Success success,
                                            Failure failure);
    // "show_expression_cat", value {"exp_cat_id":<package id>}.
    static void getExpressionDetailWithExpPackageID(int64_t expPackageId, Success success, Failure failure);

    // "post_sticker_record" (POST): "article_id" (the post id as text), "ostype" "1", then each
    // list that is given under its own name. Nothing is reported back; a failure is logged.
    static void postTickerRecorderTask(int64_t articleId, const std::optional<std::vector<int64_t>>& exp_id_arr,
                                       const std::optional<std::vector<int64_t>>& exp_cat_id_arr,
                                       const std::optional<std::vector<int64_t>>& textarea_id_arr,
                                       const std::optional<std::vector<int64_t>>& frame_id_arr,
                                       const std::optional<std::vector<int64_t>>& filter_id_arr);
};
