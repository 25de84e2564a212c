#pragma once

namespace posts {

// Registers the posts area's interface files: "ThemeDetailCell" (the post row),
// "VidOraXiangQingTableViewCell" (a comment row), "VidOraXiangQingMoreTableViewCell" and
// "VidOraXiangQingMoreViewController" (the more menu) and "VidOraCommentEditViewController"
// (the comment editor, a screen that can be opened by name).
void registerPostsScreens();

}  // namespace posts
