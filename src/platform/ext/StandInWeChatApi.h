#pragma once
#include <deque>
#include <optional>
#include <string>

#include "platform/ext/WeChatApi.h"

namespace ext {

// WeChat on this system: no WeChat app unless a test says it is installed. A request is
// answered through the return address "<app id>://oauth?…" with the queued or standing
// answer a test gave, else with "unsupported" (the login screens treat it like a refusal).
class StandInWeChatApi : public WeChatApi {
public:
    bool registerApp(const std::string& appId) override;
    bool isWXAppInstalled() override;
    bool sendReq(const WeChatAuthRequest& request) override;
    bool handleOpenURL(const std::string& url, WeChatApiDelegate* delegate) override;

    struct Answer {
        int errCode = WeChatSuccess;
        std::string code;
    };
    void setInstalled(bool installed) { installed_ = installed; }
    // Answers the next request (queued answers go first, in order).
    void queueAnswer(Answer answer) { queued_.push_back(std::move(answer)); }
    // Answers every request without a queued answer; nullopt: "unsupported".
    void setAnswer(std::optional<Answer> answer) { standing_ = std::move(answer); }
    const std::string& appId() const { return appId_; }

private:
    std::string appId_;
    bool installed_ = false;
    std::deque<Answer> queued_;
    std::optional<Answer> standing_;
};

}  // namespace ext
