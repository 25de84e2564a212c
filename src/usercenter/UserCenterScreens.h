#pragma once

namespace usercenter {

// Registers the user centre's screens that other areas open by name: "Main" /
// "ProtocolViewController" (the user agreement) and "Main" / "ZPChoosePortraitCVC" (the
// default-avatar chooser). The centres and the message centre register in usercenter/screens.
void registerUserCenterScreens();

}  // namespace usercenter
