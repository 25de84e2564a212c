/*
 * Reads a reply body into a JSON tree within caps and a memory budget, and wires that read into a
 * transfer. readJsonReply copies the caller's limits onto the base reader's caps, charges the
 * tree's bytes to the budget through the reserve hook, and logs each kind of cut. sendReadingJson
 * runs it on the reply, frees the body text once the tree exists, and hands both to the caller's
 * reader, keeping the charge alive inside the delivery it returns.
 */
#include "platform/net/JsonReply.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/net/FrameRequest.h"

namespace net {

namespace {
// Only bodies above 64 KiB read on the main thread are logged; smaller ones pass silently.
constexpr size_t kMainThreadReplyNoticeBytes = 64 * 1024;
}  // namespace

JsonReplyLimits JsonReplyLimits::wholeLists() {
    JsonReplyLimits limits;
    // Casting -1 gives the largest size_t, so no list is cut by its element count; every other cap
    // keeps its default.
    limits.maxListElements = static_cast<size_t>(-1);
    return limits;
}

JsonReply readJsonReply(std::string_view body, std::string_view what, const JsonReplyLimits& limits) {
    // With no budget in the limits, the shared budget is charged.
    MemoryBudget& budget = limits.budget ? *limits.budget : MemoryBudget::shared();
    JsonReply reply;
    reply.textBytes = body.size();
    base::JsonReadLimits caps;
    caps.maxListElements = limits.maxListElements;
    caps.maxValues = limits.maxValues;
    caps.fitListsToValues = limits.fitListsToValues;
    caps.maxTextBytes = limits.maxTextBytes;
    caps.renameKey = limits.renameKey;
    // Each call replaces reply.charge, and a null hold makes the hook return false to the reader.
    caps.reserve = [&](size_t bytes) {
        reply.charge = budget.hold(bytes);
        return reply.charge != nullptr;
    };
    // Replies are read on workers; one read where the screen waits is named, so it is found.
    if (base::RunLoop::isMainThread() && body.size() > kMainThreadReplyNoticeBytes) {
        base::Log::line(base::stringf("reply %.*s: %zu bytes read on the main thread", static_cast<int>(what.size()),
                                      what.data(), body.size()));
    }
    auto read = base::readJsonCapped(body, caps, limits.top);
    if (!read.value) {
        // A failed read gives back any charge taken before it failed.
        reply.charge.reset();
        reply.error = read.error;
        if (read.refused) reply.refused = NetError{ErrorCode::BodyTooLarge, read.error, 0};
        return reply;
    }
    reply.leftOut = read.leftOut;
    reply.listsCutTo = read.listsCutTo;
    // A cut to fit maxValues is logged instead of the per-element note, so one reply logs at most
    // one line about its lists.
    if (read.listsCutTo > 0) {
        base::Log::line(base::stringf("reply %.*s: more than %zu values: every list keeps its first %zu elements, %zu left out",
                                      static_cast<int>(what.size()), what.data(), limits.maxValues, read.listsCutTo,
                                      read.leftOut));
    } else if (read.leftOut > 0) {
        base::Log::line(base::stringf("reply %.*s: %zu list elements left out (a list keeps its first %zu)",
                                      static_cast<int>(what.size()), what.data(), read.leftOut, limits.maxListElements));
    }
    reply.textsCut = read.textsCut;
    if (read.textsCut > 0) {
        base::Log::line(base::stringf("reply %.*s: %zu texts cut (a text keeps its first %zu bytes)",
                                      static_cast<int>(what.size()), what.data(), read.textsCut, limits.maxTextBytes));
    }
    if (read.outOfRange > 0) {
        base::Log::line(base::stringf("reply %.*s: %zu numbers out of range read as null", static_cast<int>(what.size()),
                                      what.data(), read.outOfRange));
    }
    reply.value = std::make_shared<nlohmann::json>(std::move(*read.value));
    return reply;
}

TransferHandle sendReadingJson(HttpClient& client, Request request, std::string what, JsonReader read,
                               JsonReplyLimits limits) {
    // Named by the address without its query, when the caller names nothing.
    if (what.empty()) what = request.url.substr(0, request.url.find('?'));
    // The tree is charged where the reply's own bytes were.
    if (!limits.budget) limits.budget = client.config().budget;
    return client.sendReading(
        std::move(request),
        [what = std::move(what), read = std::move(read), limits](Response response) -> std::function<void()> {
            response = acceptOnly2xx(std::move(response));
            JsonReply reply;
            // A reply with an error skips the read and reaches `read` with an empty JsonReply.
            if (!response.error) {
                reply = readJsonReply(response.body, what, limits);
                std::string().swap(response.body);  // read: the tree is what is kept
            }
            // With no reader nothing is delivered; the tree and its charge are released when
            // `reply` goes out of scope.
            if (!read) return {};
            // Copied before `reply` is moved into `read`, so the hold lasts as long as the
            // delivery closure does.
            std::shared_ptr<BudgetHold> charge = reply.charge;
            std::function<void()> deliver = read(std::move(response), std::move(reply));
            if (!deliver) return {};
            return [deliver = std::move(deliver), charge = std::move(charge)] {
                base::creditTurn(deliver.target_type());
                deliver();
            };
        });
}

}  // namespace net
