#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ext/QQLogin.h"

namespace ext {

// QQ on this system: an authorisation is answered through "tencent<app id>://qzapp?…" with
// the queued or standing answer a test gave, else "not logged in" (not cancelled). The answer
// goes to the client object that asked last, if it still lives.
class StandInQQLogin : public QQLogin {
public:
    bool authorize(QQAuth& auth, const std::vector<std::string>& permissions, bool inSafari) override;
    bool handleOpenURL(const std::string& url) override;

    enum class Outcome { Login, Cancel, Fail, NoNetwork };
    struct Answer {
        Outcome outcome = Outcome::Login;
        std::string openId;
    };
    void queueAnswer(Answer answer) { queued_.push_back(std::move(answer)); }
    void setAnswer(std::optional<Answer> answer) { standing_ = std::move(answer); }

private:
    std::weak_ptr<QQAuth> pending_;
    std::deque<Answer> queued_;
    std::optional<Answer> standing_;
};

}  // namespace ext
