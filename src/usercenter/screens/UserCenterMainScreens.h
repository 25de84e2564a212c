#pragma once

namespace usercenter {

// Registers the centres: "Main" / "ZpPersonCenterVC" (the mine tab's root, the own centre)
// and "Main" / "otherUserCenterVC" (any user's public centre; input `user_id`).
void registerUserCenterMainScreens();

}  // namespace usercenter
