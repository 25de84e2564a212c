#pragma once
#include <functional>

#include "app/AppRunOptions.h"

namespace app {

// Signs in with the demo account through the login request the login screens send (the
// same user record, cookie and login record afterwards), unless a user is already saved.
// `done` hears on the main thread whether the run is signed in; a refusal or a lost
// connection leaves it signed out with one log line (never the password).
void signInDemoAccount(const DemoAccount& demo, std::function<void(bool signedIn)> done);

}  // namespace app
