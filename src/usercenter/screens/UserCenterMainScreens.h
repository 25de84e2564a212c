#pragma once

namespace usercenter {

// Registers the centres: "Main" / "ZpPersonCenterVC" (the mine tab's root, the own centre).
void registerUserCenterMainScreens();

}  // namespace usercenter
