#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/ZPUserMarkState.h"

// Check-in states of sticker packages.
class ZPMarkUtil {
public:
    using Back = std::function<void(const std::shared_ptr<ZPUserMarkState>& state)>;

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
