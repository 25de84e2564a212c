#pragma once

namespace home {

// Registers the featured tab's screens: "Main" / "JingXuanShouYeViewController".
void registerHomeScreens();

}  // namespace home
