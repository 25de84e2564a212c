#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"

// The facade of the first-generation request path: the screens pass a ready parameter
// dictionary (as a rule {"value": JSON text}) and get the raw reply bytes back on the main
// thread, which they map themselves (DataTransform, ResponseObject). No reply is read here.
class ZGBAPIHelper {
public:
    using Completion = std::function<void(const std::string& bytes)>;
    using Failed = std::function<void(bool failed, const base::Error& error)>;

    // callAPINamed:withHttpMethod:parameters:afterCompletion:failed: — the action under the
    // base address with the method ("get"/"Post" are fine; any other sends nothing). A transport
    // failure reaches `failed` (may be empty) with YES; a reply reaches `completion`.
    static void callAPINamedWithHttpMethod(const std::string& action, const std::string& method,
                                           const nlohmann::json& parameters, Completion completion, Failed failed);
    // callAPINamed:parameters:afterCompletion:failed: — the same as a GET.
    static void callAPINamedParameters(const std::string& action, const nlohmann::json& parameters, Completion completion,
                                       Failed failed);
    // connectWithHeader:service:body:httpMethod:completion:failed: — `header` is not used.
    static void connectWithHeader(const std::string& header, const std::string& service, const nlohmann::json& body,
                                  const std::string& method, Completion completion, Failed failed);
    // As NetworkingManager::nestParametersFromDictionary.
    static std::string nestParametersFromDictionary(const nlohmann::json& dictionary);
};
