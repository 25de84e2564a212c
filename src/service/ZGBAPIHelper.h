#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/LegacyRecords.h"
#include "platform/base/Error.h"

// The facade of the first-generation request path: the screens pass a ready parameter
// dictionary (as a rule {"value": JSON text}) and the key renames their records need, and get the
// reply as records on the main thread. The reply is read on the worker that received it
// (ResponseObject::fromReply: keys renamed as they are read, lists capped, the tree charged to the
// memory budget until the completion has run); no screen reads or rewrites reply text.
class ZGBAPIHelper {
public:
    using Completion = std::function<void(const LegacyReply& reply)>;
    using Failed = std::function<void(bool failed, const base::Error& error)>;

    // callAPINamed:withHttpMethod:parameters:afterCompletion:failed: — the action under the
    // base address with the method ("get"/"Post" are fine; any other sends nothing). A transport
    // failure, or a reply too large for the memory budget (BodyTooLarge), reaches `failed` (may
    // be empty) with YES; a reply reaches `completion`, whatever its "status" (records of
    // nothing when it is not a JSON object).
    static void callAPINamedWithHttpMethod(const std::string& action, const std::string& method,
                                           const nlohmann::json& parameters, DataTransform::Mapping mapping,
                                           Completion completion, Failed failed);
    // callAPINamed:parameters:afterCompletion:failed: — the same as a GET.
    static void callAPINamedParameters(const std::string& action, const nlohmann::json& parameters,
                                       DataTransform::Mapping mapping, Completion completion, Failed failed);
    // connectWithHeader:service:body:httpMethod:completion:failed: — `header` is not used.
    static void connectWithHeader(const std::string& header, const std::string& service, const nlohmann::json& body,
                                  const std::string& method, DataTransform::Mapping mapping, Completion completion,
                                  Failed failed);
    // As NetworkingManager::nestParametersFromDictionary.
    static std::string nestParametersFromDictionary(const nlohmann::json& dictionary);
};
