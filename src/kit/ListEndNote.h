#pragma once
#include <memory>
#include <string>

namespace ui {
class View;
}

// A short line under a list's rows, as the table's footer view: why the list ends where it does
// (more rows than can be shown, a reply too large to read). 13-pt grey text, centred, 44 pt
// high, across `width`.
std::shared_ptr<ui::View> listEndNote(double width, const std::string& text);

// What the comment lists say under the comments that were read when a reply held more than a
// reply may (the first of them are shown), or in their place when even those could not be read,
// and what a screen says of a reply too large to read at all: asking again brings the same, so
// not "check the network".
inline constexpr const char* kCommentsCutNote = "评论太多，暂时无法全部显示";
inline constexpr const char* kCommentsTooLargeNote = "评论太多，暂时无法显示";
inline constexpr const char* kReplyTooLargeText = "内容太多，暂时无法显示";
