#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"

// The transport of the first-generation request path: one object for the whole process,
// holding no state. A GET or POST (method compared without regard to case) of the base
// address text joined with the path, the parameters in the query or a form body, the reply
// taken as raw bytes (any status outside 200-299 is a transport error) and no header of its
// own: the shared cookie store's cookies go along. Completions run on the main thread. Any
// other method sends nothing and calls nothing.
class NetworkingManager {
public:
    using Completion = std::function<void(const std::shared_ptr<NetworkingManager>& manager,
                                          const std::optional<std::string>& bytes,
                                          const std::optional<base::Error>& error)>;

    static std::shared_ptr<NetworkingManager> sharedManager();
    NetworkingManager(const NetworkingManager&) = delete;
    NetworkingManager& operator=(const NetworkingManager&) = delete;

    // connect:url:header:body:withHTTPMethod:completion: — `header` is not used; `body` is the
    // parameter dictionary (texts and numbers; null for none). A failed POST is logged.
    void connectUrlHeader(const std::string& baseAddress, const std::string& path, const std::string& header,
                          const nlohmann::json& body, const std::string& method, Completion completion);
    // The same request with the outcome read off the main thread: `read` gets the body of a 2xx
    // reply (still charged to the memory budget) or the transport error on a pool worker, and
    // the task it returns runs on the main thread (after the log line of a failed POST).
    using Reader = std::function<std::function<void()>(std::optional<std::string> bytes,
                                                       std::optional<base::Error> error)>;
    void connectReading(const std::string& baseAddress, const std::string& path, const nlohmann::json& body,
                        const std::string& method, Reader read);
    // connect:url:body:completion: — a GET.
    void connectUrlBodyCompletion(const std::string& baseAddress, const std::string& path, const nlohmann::json& body,
                                  Completion completion);
    // connect:url:body:withHTTPMethod:completion:
    void connectUrlBodyWithHTTPMethod(const std::string& baseAddress, const std::string& path, const nlohmann::json& body,
                                      const std::string& method, Completion completion);

    // "key=value" of every entry in the dictionary's key order, joined by "&", nothing escaped.
    static std::string nestParametersFromDictionary(const nlohmann::json& dictionary);

private:
    NetworkingManager() = default;
};
