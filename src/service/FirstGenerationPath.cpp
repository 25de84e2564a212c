/*
 * Carries the first-generation service requests. NetworkingManager turns a JSON dictionary into
 * client parameters and sends them through service_transport; ZGBAPIHelper builds on its reading
 * path to turn replies into records on the worker; CommitDetailData goes straight through the
 * transport's JSON path. In the reading and JSON paths, each handler reads the reply where it
 * arrives and returns a task, and the caller's callback runs only inside that task. Failed POST
 * requests are logged as "error networking", and an unknown method name sends nothing and calls
 * nothing back.
 */
#include <mutex>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/TurnWatch.h"
#include "platform/base/ReplyValue.h"
#include "platform/net/Request.h"
#include "service/CommitDetailData.h"
#include "service/NetworkingManager.h"
#include "service/ServiceError.h"
#include "service/ServiceTransport.h"
#include "service/ZGBAPIHelper.h"

namespace {

// Parameters as the HTTP client writes them: texts as they are, numbers as they print. The
// dictionary is the caller's own, not a reply: its texts are taken as they are.
net::Params firstGenerationParams(const nlohmann::json& dictionary) {
    net::Params params;
    // A dictionary that is not an object (null, array, scalar) gives no parameters at all.
    if (!dictionary.is_object()) return params;
    for (const auto& [key, value] : dictionary.items()) {
        // Numbers go through base::stringValue, so {"page":2} gives the pair ("page","2");
        // nlohmann::json objects iterate in sorted key order, so that is the order the pairs take.
        params.emplace_back(key, value.is_string() ? value.get<std::string>() : base::stringValue(value));
    }
    return params;
}

}  // namespace

std::shared_ptr<NetworkingManager> NetworkingManager::sharedManager() {
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and every caller gets this same pointer.
    static std::shared_ptr<NetworkingManager> shared(new NetworkingManager());
    return shared;
}

void NetworkingManager::connectUrlHeader(const std::string& baseAddress, const std::string& path, const std::string&,
                                         const nlohmann::json& body, const std::string& method, Completion completion) {
    auto parsed = net::methodFromName(method);
    // An unrecognised method name returns here, before anything is sent, and completion is never
    // called.
    if (!parsed) return;
    const bool isPost = *parsed == net::Method::Post;
    // The handler captures the shared manager so that completion can receive it as its first
    // argument.
    auto self = sharedManager();
    service_transport::send(baseAddress, path, method, firstGenerationParams(body),
                            [self, isPost, completion = std::move(completion)](const std::optional<std::string>& bytes,
                                                                               const std::optional<base::Error>& error) {
                                if (error && isPost) base::Log::line("error networking " + error->description());
                                if (!completion) return;
                                base::creditTurn(completion.target_type());
                                // On error the bytes are withheld even if some arrived, so
                                // completion sees either bytes or an error, never both.
                                completion(self, error ? std::nullopt : bytes, error);
                            });
}

void NetworkingManager::connectReading(const std::string& baseAddress, const std::string& path, const nlohmann::json& body,
                                       const std::string& method, Reader read) {
    auto parsed = net::methodFromName(method);
    if (!parsed) return;
    const bool isPost = *parsed == net::Method::Post;
    service_transport::sendReading(
        baseAddress, path, method, firstGenerationParams(body),
        [isPost, read = std::move(read)](std::optional<std::string> bytes,
                                         std::optional<base::Error> error) -> std::function<void()> {
            // The reader runs here, on the worker that received the reply, and returns the
            // follow-up task; with no reader there is no task.
            std::function<void()> then = read ? read(std::move(bytes), error) : nullptr;
            // Only a failed POST changes the task: it is wrapped so the log line comes first, and
            // the wrapper still runs when the reader returned none.
            if (!error || !isPost) return then;
            return [description = error->description(), then = std::move(then)] {
                base::Log::line("error networking " + description);
                if (then) then();
            };
        });
}

void NetworkingManager::connectUrlBodyCompletion(const std::string& baseAddress, const std::string& path,
                                                 const nlohmann::json& body, Completion completion) {
    connectUrlHeader(baseAddress, path, "", body, "GET", std::move(completion));
}

void NetworkingManager::connectUrlBodyWithHTTPMethod(const std::string& baseAddress, const std::string& path,
                                                     const nlohmann::json& body, const std::string& method,
                                                     Completion completion) {
    connectUrlHeader(baseAddress, path, "", body, method, std::move(completion));
}

std::string NetworkingManager::nestParametersFromDictionary(const nlohmann::json& dictionary) {
    std::string text;
    if (!dictionary.is_object()) return text;
    for (const auto& [key, value] : dictionary.items()) {
        if (!text.empty()) text += "&";
        // Unlike firstGenerationParams, strings also go through base::stringValue here;
        // {"b":2,"a":1} gives "a=1&b=2" because keys iterate sorted.
        text += key + "=" + base::stringValue(value);
    }
    return text;
}

void ZGBAPIHelper::callAPINamedWithHttpMethod(const std::string& action, const std::string& method,
                                              const nlohmann::json& parameters, DataTransform::Mapping mapping,
                                              Completion completion, Failed failed) {
    connectWithHeader("", action, parameters, method, mapping, std::move(completion), std::move(failed));
}

void ZGBAPIHelper::callAPINamedParameters(const std::string& action, const nlohmann::json& parameters,
                                          DataTransform::Mapping mapping, Completion completion, Failed failed) {
    callAPINamedWithHttpMethod(action, "GET", parameters, mapping, std::move(completion), std::move(failed));
}

void ZGBAPIHelper::connectWithHeader(const std::string&, const std::string& service, const nlohmann::json& body,
                                     const std::string& method, DataTransform::Mapping mapping, Completion completion,
                                     Failed failed) {
    // The path is the service name joined onto an empty root, and it is resolved against
    // ServiceAddress::baseAddress.
    const std::string path = base::appendingPathComponent("", service);
    NetworkingManager::sharedManager()->connectReading(
        ServiceAddress::baseAddress(), path, body, method,
        [body, service, mapping, completion = std::move(completion), failed = std::move(failed)](
            std::optional<std::string> bytes, std::optional<base::Error> error) -> std::function<void()> {
            // Read here, on the worker: the screens get records, never the text.
            std::optional<LegacyReply> reply;
            if (!error && bytes) {
                LegacyReply read = ResponseObject::fromReply(*bytes, mapping, service);
                // The raw text is dropped as soon as it is parsed, so only the records are carried
                // into the task.
                bytes.reset();
                if (read.tooLarge) {
                    // A reply too large to read becomes a transport error, so failed receives it
                    // and completion does not.
                    error = ServiceError::transport(*read.tooLarge);
                } else {
                    reply = std::move(read);
                }
            }
            // The records stay charged to the budget until this task (and the completion) is done.
            return [body, error = std::move(error), reply = std::move(reply), completion, failed] {
                if (completion) base::creditTurn(completion.target_type());
                base::Log::line(base::jsonExcerpt(body));
                // An error and a reply never come together, since reply is set only when there was
                // no error; when neither arrived, only the body excerpt is logged.
                if (error) {
                    if (failed) failed(true, *error);
                    base::Log::line("network error ---> throw by APIHelper");
                }
                if (reply && completion) completion(*reply);
            };
        });
}

std::string ZGBAPIHelper::nestParametersFromDictionary(const nlohmann::json& dictionary) {
    return NetworkingManager::nestParametersFromDictionary(dictionary);
}

void CommitDetailData::getCommitDetailByApi(const std::string& action, const nlohmann::json& param,
                                            std::function<void(const std::optional<nlohmann::json>& reply)> back) {
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, "GET", firstGenerationParams(param),
        [back = std::move(back)](nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                // The error path logs and calls back inside the task with nothing, without
                // crediting the turn as the success path does.
                return [back, description = error->description()] {
                    base::Log::line("请求失败" + description);
                    if (back) back(std::nullopt);
                };
            }
            // With no callback, a successful reply needs no follow-up task at all.
            if (!back) return nullptr;
            // The tree is taken over from the worker that read it, not copied.
            auto taken = std::make_shared<std::optional<nlohmann::json>>();
            // Only an object or array is kept, even though JsonTopLevel::Any accepts any top
            // level; a scalar reply reaches back as nothing.
            if (reply && reply->is_structured()) *taken = std::move(*reply);
            // The shared pointer lets the moved tree ride in a copyable std::function without
            // being copied itself.
            return [back, taken] {
                base::creditTurn(back.target_type());
                back(*taken);
            };
        },
        base::JsonTopLevel::Any);
}
