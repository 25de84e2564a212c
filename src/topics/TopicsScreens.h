#pragma once

namespace topics {

// Registers the topic screens: "Main" / "HuaTiShouYeViewController" (the topic home) and "Main" /
// "SearchHuaTiFromShareViewController" (the topic chooser of the publish forms).
void registerTopicsScreens();

}  // namespace topics
