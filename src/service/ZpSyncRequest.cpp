#include "service/ZpSyncRequest.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "service/HttpUtil.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"

namespace {

void syncRequestFail(const ZpRequestFrame::Failure& failure, std::optional<base::Error> error) {
    base::RunLoop::main().post([failure, error = std::move(error)] {
        if (failure) failure(error);
    });
}

void syncRequestHandleBytes(const std::string& bytes, const ZpSyncRequest::Build& build,
                            const ZpRequestFrame::Failure& failure) {
    std::string why;
    auto reply = base::parseJson(bytes, &why, base::JsonTopLevel::Object);
    if (!reply) return syncRequestFail(failure, ServiceError::jsonParse(why));
    if (!base::boolValue(*reply, "status")) return syncRequestFail(failure, ZpApiUtil::zgbServerError(*reply));
    std::function<void()> deliver;
    try {
        deliver = build ? build(*reply) : nullptr;
    } catch (const nlohmann::json::exception&) {
        return syncRequestFail(failure, ServiceError::jsonParse("the reply has an unexpected shape"));
    }
    if (deliver) base::RunLoop::main().post(std::move(deliver));
}

}  // namespace

void ZpSyncRequest::send(std::string addressTail, Build build, ZpRequestFrame::Failure failure) {
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([addressTail = std::move(addressTail), build = std::move(build), failure = std::move(failure)] {
        HttpUtil util;
        util.setHttpUrl(ServiceAddress::baseAddress() + addressTail);
        util.setHttpMethod("GET");
        util.setHttpHead("Content-Type", "application/x-www-form-urlencoded");
        util.getStringFromHttpFailure([&](const std::string& bytes) { syncRequestHandleBytes(bytes, build, failure); },
                                      [&](const base::Error& error) { syncRequestFail(failure, error); });
    });
}
