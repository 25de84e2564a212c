#pragma once

namespace topics {

// Registers the topic screens: "Main" / "HuaTiShouYeViewController" (the topic home) and "Main" /
// "SearchHuaTiFromShareViewController" (the topic chooser of the publish forms).
// Also "Main" / "HuaTiErJiViewController" (a topic's page; inputs "huaTiData", "strID"), "Main" /
// "TopicAdminListVC" (inputs "themeId", "headerData") and the row files "HuaTiShouYeTableViewCell",
// "HuaTiErJiTableViewCell", "AdminCell", "TopicMoreCell".
void registerTopicsScreens();

}  // namespace topics
