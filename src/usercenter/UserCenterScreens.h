#pragma once

namespace usercenter {

// Registers the user centre's screens that other areas open by name: "Main" /
// "ProtocolViewController" (the user agreement) and "Main" / "ZPChoosePortraitCVC" (the
// default-avatar chooser), and the roots of the messages and mine tabs, "Main" /
// "MessageListVC" and "Main" / "ZpPersonCenterVC".
void registerUserCenterScreens();

}  // namespace usercenter
