/*
 * Sends the new-elite topic, game and scroll-image reads, and the unlike POST, each through
 * sendJson to the base address. The three reads share newEliteRead. Its worker-side callback
 * checks for a transport error and then for a zero integer "status", parses a good reply there,
 * and returns a call that hands `back` an optional list. The unlike POST reads a truth-valued
 * "status" instead and answers "YES" or nothing.
 */
#include "service/ZPNewEliteUtil.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZPNewEliteParser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "service/ServiceTransport.h"

namespace {

// A read: `parse` runs when the reply's "status" is a non-zero integer; every other outcome
// gives `back` nothing.
template <class T>
void newEliteRead(const std::string& action, net::Params params, bool logsFailure,
                  std::function<T(const nlohmann::json& reply)> parse, std::function<void(std::optional<T>)> back) {
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, "GET", params,
        [logsFailure, parse = std::move(parse), back = std::move(back)](
            nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                // Unlike ZPNetUtil's requests, a lost connection still calls `back` with nothing,
                // so callers can end their waiting state.
                return [logsFailure, back, description = error->description()] {
                    if (logsFailure) base::Log::line("请求失败" + description);
                    if (back) back(std::nullopt);
                };
            }
            // A missing reply or a "status" of 0 skips `parse` completely.
            if (!reply || base::integerValue(*reply, "status") == 0) {
                return [back] {
                    if (back) back(std::nullopt);
                };
            }
            // Made here, on the worker that read the reply: the main thread takes them over.
            auto records = std::make_shared<T>(parse(*reply));
            return [back, records] {
                // The shared_ptr keeps the lambda copyable; the list is moved out into `back`.
                if (back) back(std::move(*records));
            };
        });
}

// For example, ("type", 2) gives {"type":2}.
std::string newEliteValue(const char* key, int64_t number) {
    nlohmann::ordered_json value;
    value[key] = number;
    return base::jsonStringUTF8(value);
}

}  // namespace

void ZPNewEliteUtil::getNewEliteByApi(const std::string& action, const nlohmann::json& param,
                                      std::function<void(Topics)> back) {
    using List = std::vector<std::shared_ptr<ZPNewEliteModel>>;
    // `param` is read as a 32-bit integer, so a param of 2 sends {"type":2}.
    newEliteRead<List>(action, service_transport::valueParameter(newEliteValue("type", base::int32Value(param))), true,
                       [](const nlohmann::json& reply) {
                           auto topics = ZPNewEliteParser::parseNewEliteByDic(reply);
                           base::Log::linef("arr123=============%lu", static_cast<unsigned long>(topics.size()));
                           return topics;
                       },
                       std::move(back));
}

void ZPNewEliteUtil::getNewEliteGameByApi(const std::string& action, const nlohmann::json&,
                                          std::function<void(Topics)> back) {
    using List = std::vector<std::shared_ptr<ZPNewEliteModel>>;
    // `param` is ignored; every call sends {"ostype":1}.
    newEliteRead<List>(action, service_transport::valueParameter(newEliteValue("ostype", 1)), true,
                       [](const nlohmann::json& reply) { return ZPNewEliteParser::parseNewEliteByDic(reply); },
                       std::move(back));
}

void ZPNewEliteUtil::getScrollImageByApi(const std::string& action, const nlohmann::json& param,
                                         std::function<void(Pictures)> back) {
    using List = std::vector<std::shared_ptr<ZPNewEliteSVImgModel>>;
    net::Params params;
    // Each key of an object `param` becomes its own request parameter with its value as text, not
    // a JSON "value"; any other `param` sends no parameters.
    if (param.is_object()) {
        for (const auto& [key, value] : param.items()) params.emplace_back(key, base::stringValue(value));
    }
    // false: failures of this read are not logged, but `back` still gets nothing.
    newEliteRead<List>(action, std::move(params), false,
                       [](const nlohmann::json& reply) {
                           auto pictures = ZPNewEliteParser::parseSVImgByDic(reply);
                           base::Log::linef("arrsfwefwgfw=============%lu", static_cast<unsigned long>(pictures.size()));
                           return pictures;
                       },
                       std::move(back));
}

void ZPNewEliteUtil::postUnlikeBy(const std::string& action, int32_t articleId, int32_t type,
                                  std::function<void(std::optional<std::string>)> back) {
    nlohmann::ordered_json value;
    value["article_id"] = articleId;
    value["type"] = type;
    // The ids are 32-bit here, so the JSON carries them as numbers in that range.
    const std::string text = base::jsonStringUTF8(value);
    base::Log::line("======" + text);
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, "POST", service_transport::valueParameter(text),
        [back = std::move(back)](nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                // A lost connection is only logged: `back` is never called.
                return [description = error->description()] { base::Log::line("error:" + description); };
            }
            const std::string excerpt = reply ? base::jsonExcerpt(*reply) : std::string("(null)");
            // Accepted only with a reply whose "status" reads true; the excerpt and the flag are
            // worked out on the worker.
            const bool accepted = reply && base::boolValue(*reply, "status");
            return [back, excerpt, accepted] {
                base::Log::line("xxx:" + excerpt);
                if (!back) return;
                if (accepted) {
                    back(std::string("YES"));
                } else {
                    back(std::nullopt);
                }
            };
        });
}
