#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"
#include "platform/base/TurnWatch.h"

// The sticker shop's request set. Every request goes to the base address followed by the
// action, with the parameters as JSON text in "value" and the signed-in user's cookie in
// "Cookie" (present and empty when nobody is signed in or the cookie is empty). Requests start
// on the calling thread; callbacks run on the main thread.
//
// The three GET actions hand the whole reply parsed as JSON (nullptr when the body is not JSON)
// to the caller's `read` on the worker that received it, which makes the records there (the
// screens' shapes are read by model/GRDataParser); success gets them on the main thread, moved.
// "status" is not examined. A transport failure, a status outside 200-299, or a reader that
// throws a JSON error (base::requireList) goes to failure.
class HttpHandler {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    // Runs on a worker: reads the reply and what it captured only, never views or app-wide state.
    template <class T>
    using Read = std::function<T(const nlohmann::json* reply)>;

    // "list_expression_kind", value {"view":1,"exp_cat_id":0}.
    template <class T>
    static void getExpressionKindSuccess(Read<T> read, std::function<void(T)> success, Failure failure) {
        get("list_expression_kind", R"({"view":1,"exp_cat_id":0})", delivering(std::move(read), std::move(success)),
            std::move(failure));
    }
    // "list_expression_cat", value {"view":<view type>,"page":<page>,"kind_id":<kind id>}.
    template <class T>
    static void getExpressionListWithKindID(int64_t kindId, int64_t pageNumber, int64_t viewType, Read<T> read,
                                            std::function<void(T)> success, Failure failure) {
        get("list_expression_cat", listValue(kindId, pageNumber, viewType), delivering(std::move(read), std::move(success)),
            std::move(failure));
    }
    // "show_expression_cat", value {"exp_cat_id":<package id>}.
    template <class T>
    static void getExpressionDetailWithExpPackageID(int64_t expPackageId, Read<T> read, std::function<void(T)> success,
                                                    Failure failure) {
        get("show_expression_cat", detailValue(expPackageId), delivering(std::move(read), std::move(success)),
            std::move(failure));
    }

    // "post_sticker_record" (POST): "article_id" (the post id as text), "ostype" "1", then each
    // list that is given under its own name. Nothing is reported back; a failure is logged.
    static void postTickerRecorderTask(int64_t articleId, const std::optional<std::vector<int64_t>>& exp_id_arr,
                                       const std::optional<std::vector<int64_t>>& exp_cat_id_arr,
                                       const std::optional<std::vector<int64_t>>& textarea_id_arr,
                                       const std::optional<std::vector<int64_t>>& frame_id_arr,
                                       const std::optional<std::vector<int64_t>>& filter_id_arr);

private:
    // On the worker: the reply made into the task that hands its records over on the main thread.
    using Reader = std::function<std::function<void()>(const nlohmann::json* reply)>;

    template <class T>
    static Reader delivering(Read<T> read, std::function<void(T)> success) {
        return [read = std::move(read), success = std::move(success)](const nlohmann::json* reply) -> std::function<void()> {
            if (!success || !read) return nullptr;
            auto made = std::make_shared<T>(read(reply));
            return [success, made] {
                base::creditTurn(success.target_type());
                success(std::move(*made));
            };
        };
    }
    static void get(std::string_view action, const std::string& value, Reader read, Failure failure);
    static std::string listValue(int64_t kindId, int64_t pageNumber, int64_t viewType);
    static std::string detailValue(int64_t expPackageId);
};
