/*
 * Runs a GET request on a worker queue through the blocking HttpUtil transfer and turns the bytes
 * into either a success or a failure. syncRequestHandleBytes handles the reply: it reads the JSON,
 * checks "status", and lets the caller's builder make a delivery closure. Each failure path goes
 * through syncRequestFail, which posts the callback to the main run loop. The parsed tree is
 * released before delivery, and its charge is kept alive until the delivery closure has run.
 */
#include "service/ZpSyncRequest.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/net/JsonReply.h"
#include "service/HttpUtil.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"

namespace {

// Both arguments are copied into the posted closure, so it is independent of the caller's stack.
// An empty failure callback is allowed: nothing runs then.
void syncRequestFail(const ZpRequestFrame::Failure& failure, std::optional<base::Error> error) {
    base::RunLoop::main().post([failure, error = std::move(error)] {
        if (failure) failure(error);
    });
}

void syncRequestHandleBytes(const std::string& bytes, const std::string& addressTail, const ZpSyncRequest::Build& build,
                            const ZpRequestFrame::Failure& failure) {
    // Only the part of the tail before the first '?' is passed on, so "list?id=3" gives "list".
    // With no '?', find returns npos and the whole tail is kept.
    net::JsonReply read = net::readJsonReply(bytes, addressTail.substr(0, addressTail.find('?')));
    // A refusal is checked before the parse result, so a refused transfer is reported as a
    // transport error even when no tree was produced.
    if (read.refused) return syncRequestFail(failure, ServiceError::transport(*read.refused));
    if (!read.value) return syncRequestFail(failure, ServiceError::jsonParse(read.error));
    nlohmann::json* reply = read.value.get();
    if (!base::boolValue(*reply, "status")) return syncRequestFail(failure, ZpApiUtil::zgbServerError(*reply));
    std::function<void()> deliver;
    try {
        // An empty builder yields no delivery closure. A JSON access error thrown while building
        // becomes a parse failure; any other exception is not caught here.
        deliver = build ? build(*reply) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return syncRequestFail(failure, ServiceError::jsonParse("the reply has an unexpected shape"));
    }
    // The tree's charge stays until the records made from it have been handed over.
    read.value.reset();
    // When the builder returned an empty function, neither success nor failure is posted.
    if (deliver) {
        // The charge is moved into the main-thread closure, so it is released only after deliver()
        // has returned.
        base::RunLoop::main().post([deliver = std::move(deliver), charge = std::move(read.charge)] {
            base::creditTurn(deliver.target_type());
            deliver();
        });
    }
}

}  // namespace

void ZpSyncRequest::send(std::string addressTail, Build build, ZpRequestFrame::Failure failure) {
    // Each call creates its own concurrent queue.
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([addressTail = std::move(addressTail), build = std::move(build), failure = std::move(failure)] {
        HttpUtil util;
        util.setHttpUrl(ServiceAddress::baseAddress() + addressTail);
        util.setHttpMethod("GET");
        util.setHttpHead("Content-Type", "application/x-www-form-urlencoded");
        util.getStringFromHttpFailure([&](const std::string& bytes) { syncRequestHandleBytes(bytes, addressTail, build, failure); },
                                      [&](const base::Error& error) { syncRequestFail(failure, error); });
    });
}
