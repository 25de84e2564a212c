#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ext {

class QQAuthDelegate {
public:
    virtual ~QQAuthDelegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool cancelled) {}
    virtual void tencentDidNotNetWork() {}
};

// The QQ login client object a login screen makes per tap: the app id and the screen as its
// delegate. After a successful authorisation it holds the user's openId.
class QQAuth : public std::enable_shared_from_this<QQAuth> {
public:
    static std::shared_ptr<QQAuth> create(std::string appId, std::weak_ptr<QQAuthDelegate> delegate);
    ~QQAuth();

    // Asks QQ for the permissions; the answer comes back through the return address.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);

    const std::string& appId() const { return appId_; }
    const std::string& openId() const { return openId_; }
    const std::string& accessToken() const { return accessToken_; }
    std::shared_ptr<QQAuthDelegate> delegate() const { return delegate_.lock(); }

    // The QQ client's address handler (the "QQ…" and "tencent…" schemes).
    static bool HandleOpenURL(const std::string& url);

    // ---- the client's answers (called by the QQ login implementation)
    void didLogin(std::string openId, std::string accessToken);
    void didNotLogin(bool cancelled);
    void didNotNetWork();

private:
    QQAuth(std::string appId, std::weak_ptr<QQAuthDelegate> delegate);
    std::string appId_;
    std::weak_ptr<QQAuthDelegate> delegate_;
    std::string openId_;
    std::string accessToken_;
};

// The QQ login service behind the client objects.
class QQLogin {
public:
    virtual ~QQLogin() = default;
    static std::shared_ptr<QQLogin> shared();
    static void install(std::shared_ptr<QQLogin> login);

    virtual bool authorize(QQAuth& auth, const std::vector<std::string>& permissions, bool inSafari) = 0;
    virtual bool handleOpenURL(const std::string& url) = 0;
};

}  // namespace ext
