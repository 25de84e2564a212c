#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"
#include "platform/base/TurnWatch.h"
#include "platform/net/Request.h"

// The frame that the request sets' operations stand on. An operation describes its call
// (action, method, parameter dictionary, time-out) and how a successful reply becomes what its
// success callback receives; the frame does the rest:
//
//  1. On the caller's thread it only makes a new concurrent queue "ZGBComics.queue" and hands
//     the preparation to it, then returns.
//  2. On that queue: the parameter dictionary is written as compact JSON into the one
//     parameter "value" (query for GET, form body for POST), the "Cookie" header is the saved
//     user's cookie ("" when that user has none; no header when nobody is signed in, so only
//     the shared cookie store's cookies go), and a fresh HTTP client sends it.
//  3. On a pool worker, with the reply: a transport failure (including any status outside
//     200-299, whose body is not read) goes to the main thread, which writes "请求错误 <error>"
//     and calls failure at once. Otherwise the body is read there (net::readJsonReply: every
//     list keeps its first 1,000 elements, or all of them for a call of whole lists, the tree
//     is charged to the memory budget, a reply too large for it fails as a transport
//     BodyTooLarge); a body that is not a JSON object calls failure with the parse error;
//     "status" true runs the operation's reading there too, on the worker: it makes the
//     records from the tree, which is then let go on the worker, and returns the call that
//     hands the records over on the main thread (where the app-wide change lists are written,
//     then success runs); "status" false or missing calls failure with
//     ZpApiUtil::zgbServerError of the reply (nothing when the reply has none). Reading
//     should use the non-throwing readers (base/ReplyValue.h); one that throws a JSON
//     exception ends in the parse failure. So the main thread's share of a reply is moving its
//     finished records, whatever the reply's size.
//
// Exactly one callback runs, on the main thread, never inside the call that started the
// request. Requests cannot be cancelled: a callback may run after the screen that asked has
// gone away, so callbacks capture their screen weakly (base::weakly) and do nothing when it
// died. An empty callback is skipped.
class ZpRequestFrame {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    // On the worker that read the reply ("status" true, or false for `refused`): makes the
    // records and returns the call that delivers them on the main thread (or an empty task when
    // there is nothing to deliver). It runs off the main thread, so it reads the reply and what
    // it captured only: no views, no app-wide state (what it needs of the signed-in user or
    // the change lists is captured when the request starts, or applied by the returned call).
    // The tree is the reader's: it may move parts out of it rather than copy them.
    using Accept = std::function<std::function<void()>(nlohmann::json& reply)>;
    // What the reading found beyond the tree, for the operations whose screens show it.
    struct ReplyShape {
        // 0; or the reply held more values than a reply may (Call::fitListsToValues) and every
        // list in it kept its first this many elements.
        size_t listsCutTo = 0;
    };
    using ShapedAccept = std::function<std::function<void()>(nlohmann::json& reply, const ReplyShape& shape)>;

    struct Call {
        std::string action;  // relative to the base address, e.g. "show_article"
        net::Method method = net::Method::Get;
        // Runs on the request's queue and returns the parameter dictionary (an object; keys
        // whose value is absent are left out, never null). Unset: no "value" parameter at all.
        std::function<nlohmann::json()> parameters;
        // Whole-request limit for the operations that have one (5 s); unset: the HTTP
        // client's default.
        std::optional<double> timeout;
        // The few operations that depart from the envelope rules:
        // sees every reply that parses, on the worker that read it, before "status" is read
        // (the operations that log the reply "before deciding"; it must only read);
        std::function<void(const nlohmann::json& reply)> inspect;
        // set: "status" false runs this instead of failing with the service's error record
        // (the operations that answer a refusal through success, e.g. with NO);
        Accept refused;
        // false: a transport failure reaches failure without the "请求错误" line.
        bool logsTransportFailure = true;
        // Runs on the request's queue and returns the exact text of "value", for the few
        // operations whose text is a fixed format (key order and blanks are part of it). Set,
        // it replaces `parameters`.
        std::function<std::string()> valueText;
        // true: the reply's lists come whole, not by pages (a user's fans, a post's comments),
        // and are read whole (net::JsonReplyLimits::wholeLists): a list too long for the caps
        // fails as a transport BodyTooLarge rather than losing its rows past the 1,000th.
        bool wholeLists = false;
        // with wholeLists, for a reply whose lists are worth showing in part (a post's comments):
        // one over the values cap keeps the first elements of its lists that fit, the same
        // number of each, and the build hears how many (ReplyShape); too large even so, or too
        // large for the memory budget, it fails as BodyTooLarge.
        bool fitListsToValues = false;
    };

    static void send(Call call, Accept accept, Failure failure);
    static void send(Call call, ShapedAccept accept, Failure failure);

    // The common shape: `build` turns the reply into the value success receives, on the worker
    // that read it (`build(reply)`, or `build(reply, shape)` where the reply's shape matters);
    // success gets the value moved, on the main thread.
    template <class T, class Build>
    static void request(Call call, Build build, std::function<void(T)> success, Failure failure) {
        request<T>(std::move(call), std::move(build), [](T&) {}, std::move(success), std::move(failure));
    }

    // The same with `apply` run on the main thread with the value just before success: where an
    // operation writes the app-wide change lists (model::AppState), which only the main thread
    // touches.
    template <class T, class Build, class Apply>
    static void request(Call call, Build build, Apply apply, std::function<void(T)> success, Failure failure) {
        send(std::move(call),
             ShapedAccept([build = std::move(build), apply = std::move(apply), success = std::move(success)](
                              nlohmann::json& reply, const ReplyShape& shape) -> std::function<void()> {
                 std::shared_ptr<T> value;
                 if constexpr (std::is_invocable_v<Build&, nlohmann::json&, const ReplyShape&>) {
                     value = std::make_shared<T>(build(reply, shape));
                 } else {
                     value = std::make_shared<T>(build(reply));
                 }
                 return [apply, success, value] {
                     apply(*value);
                     if (!success) return;
                     base::creditTurn(success.target_type());
                     success(std::move(*value));
                 };
             }),
             std::move(failure));
    }

    // Tests: sees every prepared request just before it is sent (on the request's queue).
    static void setRequestObserverForTesting(std::function<void(const net::Request&)> observer);
};
