#pragma once

namespace usercenter {

// The settings list and the screens it opens, the profile and nickname editors.
void registerSettingsScreens();

}  // namespace usercenter
