#pragma once
#include <deque>
#include <optional>
#include <string>

#include "platform/ext/WeiboApi.h"

namespace ext {

// Weibo on this system: a request is answered through "wb<app key>://response?…" with the
// queued or standing answer a test gave, else with "unsupported" (nothing is posted then).
class StandInWeiboApi : public WeiboApi {
public:
    bool registerApp(const std::string& appKey) override;
    bool sendRequest(const WeiboAuthorizeRequest& request) override;
    bool handleOpenURL(const std::string& url, WeiboApiDelegate* delegate) override;

    struct Answer {
        WeiboResponse::Kind kind = WeiboResponse::Kind::Authorize;
        int statusCode = WeiboStatusSuccess;
        std::string userID;
    };
    void queueAnswer(Answer answer) { queued_.push_back(std::move(answer)); }
    void setAnswer(std::optional<Answer> answer) { standing_ = std::move(answer); }

private:
    std::string appKey_;
    std::deque<Answer> queued_;
    std::optional<Answer> standing_;
};

}  // namespace ext
