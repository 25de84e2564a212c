/*
 * Signs in with the demo account unless ZpUser already has a current user. It sends the "login"
 * request with the saved push device token, and the reply arrives as either login info or a
 * refusal message. On login info it stores the record in AppState, asks the user centre to reload,
 * and reports true. A refusal or a request error writes one log line and reports false.
 */
#include "app/AppRunSignIn.h"

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "service/ZPPersonUtil.h"

namespace app {

void signInDemoAccount(const DemoAccount& demo, std::function<void(bool signedIn)> done) {
    if (ZpUser::currentZpUser()) {
        // Even when no request is needed, `done` is posted to the main run loop rather than called
        // here, so the caller never hears back during this call.
        base::RunLoop::main().post([done = std::move(done)] {
            if (done) done(true);
        });
        return;
    }
    // Both reply handlers need the same callback, so it is moved once into shared ownership
    // instead of being copied into each lambda.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    ZPPersonUtil::postLoginByApi(
        "login", {demo.account, demo.password}, base::UserDefaults::standard().stringForKey("PushDeviceToken"),
        [finish](const ZPPersonUtil::LoginResult& result) {
            if (auto info = std::get_if<std::shared_ptr<ZPPersonLoginInfo>>(&result)) {
                // What the login screen does after a login: the record, then the user centre reloads.
                AppState::shared().myPersonLoginInfo = *info;
                base::NotificationCenter::defaultCenter().post("personCenterNotification", nullptr,
                                                               nlohmann::json{{"fromFlag", "needReload"}});
                if (*finish) (*finish)(true);
                return;
            }
            const std::string& message = std::get<std::string>(result);
            // An empty refusal message is logged as "no reason given"; anything else is logged
            // through base::textExcerpt.
            base::Log::line("demo sign-in refused: " + (message.empty() ? std::string("no reason given") : base::textExcerpt(message)));
            if (*finish) (*finish)(false);
        },
        [finish](const base::Error& error) {
            base::Log::line("demo sign-in failed: " + error.description());
            if (*finish) (*finish)(false);
        });
}

}  // namespace app
