#pragma once

namespace posts {

// Registers the posts area's interface files: "ThemeDetailCell" (the post row).
void registerPostsScreens();

}  // namespace posts
