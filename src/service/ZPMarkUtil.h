#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/ZPUserMarkState.h"

// Check-in requests of topics and sticker packages, and the once-a-day reminder gate. Every
// request is a GET of the base address and the action with one "value" JSON text, sent
// without a "Cookie" header of its own; callbacks run on the main thread.
class ZPMarkUtil {
public:
    using Back = std::function<void(const std::shared_ptr<ZPUserMarkState>& state)>;

    // `api` with {"<key>":1} ("check_info" with "no_join" or "no_finish"). A reply holding a
    // "status" entry and a non-empty "result" gives `back` the parsed state first; then, in
    // every case (failures included), `back` gets nullptr once more.
    static void getRecMarkWithApi(const std::string& api, const std::string& key, Back back);

    // YES when the reminder under "record_nojoin_date" or "record_nofinish_date" was already
    // handled today (local "yyyy-MM-dd" of the clock); otherwise today's date is stored under
    // `key` and the answer is NO. Any other key answers NO every time.
    static bool judgeTodayIsMarkedWithType(const std::string& key);

    // "check_info" with {"theme_id":<largest topic id seen>}: `back` gets "result"."new_theme"
    // as a flag, false when missing, not JSON or on a transport failure.
    static void checkNewestTopicUpdate(int64_t maxTopicID, std::function<void(bool hasNew)> back);

    // "get_exp_info" (GET, value {"exp_cat_id":<id>}, no "Cookie" header of its own; the
    // first argument is not used). A reply whose "status" reads non-zero gives `back` a new
    // state from "result": type, user_times, need_times, act_type, status, continue_1 (from
    // "continue") and join, every other field 0. Nothing reaches `back` otherwise: "status" 0,
    // a reply that is not JSON, or a transport failure (logged "请求失败..."). Screens that
    // wait on the answer pass `nothing`, which runs exactly in those cases, so that a waiting
    // overlay never stays. Callbacks run on the main thread.
    // getMarkStateWithApi:andThemeID:withBack: — the base address and `api` (the topic pages
    // pass "check_progress"), value {"theme_id":N} with the id text read as an integer; no
    // "Cookie" header of its own. Any reply gives `back` a state from ZPMarkParser (all zero
    // when the reply is not JSON or has no "result"); a transport failure is logged
    // "请求失败..." and gives `failed` (the text "error" of the earlier screens).
    static void getMarkStateWithApi(const std::string& api, const std::string& themeID, Back back,
                                    std::function<void(const std::string& error)> failed);
    static void getReadyShowMarkStateWithApi(const std::string& api, int64_t packID, Back back,
                                             std::function<void()> nothing = nullptr);
};
