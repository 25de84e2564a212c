#pragma once

namespace posts {

// Registers the posts area's interface files: "ThemeDetailCell" (the post row) and
// "VidOraCommentEditViewController" (the comment editor, a screen).
void registerPostsScreens();

}  // namespace posts
