/*
 * Sends check-in GET requests through service_transport::sendJson, each with one "value" JSON text
 * built from an ordered_json. It also keeps the daily reminder gate in UserDefaults. Each reader
 * parses the reply where it was read. It returns a closure that holds only copied results, such as
 * a state pointer, a flag or error text, and that closure is what calls the caller's callbacks.
 */
#include "service/ZPMarkUtil.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZPMarkParser.h"
#include "model/LegacyValue.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Json.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "service/ServiceTransport.h"

void ZPMarkUtil::getReadyShowMarkStateWithApi(const std::string& /*api*/, int64_t packID, Back back,
                                              std::function<void()> nothing) {
    // ordered_json keeps the keys in insertion order within the value text.
    nlohmann::ordered_json value;
    value["exp_cat_id"] = packID;
    service_transport::sendJson(
        ServiceAddress::baseAddress(), "get_exp_info", "GET",
        service_transport::valueParameter(base::jsonStringUTF8(value)),
        [back = std::move(back), nothing = std::move(nothing)](nlohmann::json* reply,
                                                                std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                return [nothing, description = error->description()] {
                    base::Log::line("请求失败" + description);
                    if (nothing) nothing();
                };
            }
            // A null reply and a "status" that reads 0 both end in `nothing`, and `back` is not
            // called.
            if (!reply || base::integerValue(*reply, "status") == 0) {
                return [nothing] {
                    if (nothing) nothing();
                };
            }
            // Fields not set below keep their defaults.
            const nlohmann::json& result = base::valueForKey(*reply, "result");
            auto state = std::make_shared<ZPUserMarkState>();
            state->type = base::int32Value(result, "type");
            state->user_times = base::int32Value(result, "user_times");
            state->need_times = base::int32Value(result, "need_times");
            state->act_type = base::int32Value(result, "act_type");
            state->status = base::int32Value(result, "status");
            // The reply key "continue" is stored as continue_1.
            state->continue_1 = base::int32Value(result, "continue");
            state->join = base::int32Value(result, "join");
            return [back, state] {
                if (back) back(state);
            };
        });
}

namespace {

// Shared by getRecMarkWithApi and checkNewestTopicUpdate; the other requests call sendJson
// directly with their own action.
void sendMarkRequest(const std::string& action, const nlohmann::ordered_json& value, service_transport::JsonReader read) {
    service_transport::sendJson(ServiceAddress::baseAddress(), action, "GET",
                                service_transport::valueParameter(base::jsonStringUTF8(value)), std::move(read));
}

}  // namespace

void ZPMarkUtil::getRecMarkWithApi(const std::string& api, const std::string& key, Back back) {
    nlohmann::ordered_json value;
    // The key itself names the request; "no_join" sends {"no_join":1}.
    value[key] = 1;
    sendMarkRequest(api, value,
                    [back = std::move(back)](nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
                        std::optional<std::string> failed;
                        std::shared_ptr<ZPUserMarkState> state;
                        if (error) {
                            failed = error->description();
                        } else if (reply) {
                            const nlohmann::json& result = base::valueForKey(*reply, "result");
                            // A null, scalar or empty container counts as having no entries.
                            const bool hasEntries = (result.is_object() || result.is_array()) && !result.empty();
                            // For {"status":1,"result":{}} no state is parsed, so `back` gets only
                            // nullptr.
                            if (reply->contains("status") && hasEntries) state = ZPMarkParser::parseMarkStateByDic(*reply);
                        }
                        // Order in the closure: log any failure, hand over the parsed state, then
                        // the closing nullptr.
                        return [back, failed, state] {
                            if (failed) base::Log::line("请求失败" + *failed);
                            if (state && back) back(state);
                            // Callers rely on this closing call after every reply.
                            if (back) back(nullptr);
                        };
                    });
}

bool ZPMarkUtil::judgeTodayIsMarkedWithType(const std::string& key) {
    // The wall clock formatted as local date text, for example "2024-01-31" in form.
    const std::string today = base::DateFormatter("yyyy-MM-dd").stringFromDate(base::Clock::shared().wallNow());
    auto& defaults = base::UserDefaults::standard();
    std::string stored;
    // For any other key, stored stays empty and never matches today's date text, yet today is
    // still written under that key.
    if (key == "record_nojoin_date" || key == "record_nofinish_date") stored = defaults.stringForKey(key).value_or("");
    // Already handled today: answer true and leave the stored date as it is.
    if (stored == today) return true;
    // The first call of a day stores today, so a second call that day answers true.
    defaults.setString(key, today);
    return false;
}

void ZPMarkUtil::checkNewestTopicUpdate(int64_t maxTopicID, std::function<void(bool hasNew)> back) {
    nlohmann::ordered_json value;
    value["theme_id"] = maxTopicID;
    sendMarkRequest("check_info", value,
                    [back = std::move(back)](nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
                        std::optional<std::string> failed;
                        bool hasNew = false;
                        if (error) {
                            failed = error->description();
                        } else if (reply) {
                            // With a null reply, hasNew stays false.
                            hasNew = base::boolValue(base::valueForKey(*reply, "result"), "new_theme");
                        }
                        return [back, failed, hasNew] {
                            if (failed) base::Log::line("请求失败" + *failed);
                            if (back) back(hasNew);
                        };
                    });
}

void ZPMarkUtil::getMarkStateWithApi(const std::string& api, const std::string& themeID, Back back,
                                     std::function<void(const std::string& error)> failed) {
    nlohmann::ordered_json value;
    // The theme id text is read as an integer through LegacyValue.
    value["theme_id"] = LegacyValue(themeID).integerValue();
    service_transport::sendJson(
        ServiceAddress::baseAddress(), api, "GET", service_transport::valueParameter(base::jsonStringUTF8(value)),
        [back = std::move(back), failed = std::move(failed)](nlohmann::json* reply,
                                                              std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                return [failed, description = error->description()] {
                    base::Log::line("请求失败" + description);
                    // `failed` gets the literal text "error", not the transport description.
                    if (failed) failed("error");
                };
            }
            // A null reply is parsed as an empty object, so `back` still gets a state.
            auto state = ZPMarkParser::parseMarkStateByDic(reply ? *reply : nlohmann::json::object());
            return [back, state] {
                if (back) back(state);
            };
        });
}
