#pragma once

namespace account {

// Registers the account area's screens by the names the rest of the app makes them with:
// the interface files "LoginNewVC", "RegisterNewVC", "ForgetPassWordVC", "CheckPhoneNumVC",
// "RegisterNewSecVC" and "ResetPassWordVC"; the storyboard "Main" scenes "sbLoginRegisterVC",
// "sbLoginTVC" and "sbRegisterTVC"; and the container's avatar segue to "ZPChoosePortraitCVC".
// The user centre's screens these pages open (the agreement, the avatar chooser) are
// registered with usercenter::registerUserCenterScreens.
void registerAccountScreens();

}  // namespace account
