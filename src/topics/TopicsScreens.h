#pragma once

namespace topics {

// Registers the topic screens: "Main" / "HuaTiShouYeViewController" (the topic home).
void registerTopicsScreens();

}  // namespace topics
