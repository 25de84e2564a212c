#pragma once
#include <memory>

class VidOraXiangQingUIButton;
struct VidOraXiangQingCellData;

namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// The part a comment row of a post and a comment row of a contest entry share: the back, the
// featured mark, the author line (portrait, name, time), the like button, count and "+1", the
// quoted area, the text area and the bottom line. The row holds the views; these name them.
namespace posts {

struct CommentRowViews {
    std::shared_ptr<ui::View>& back;
    std::shared_ptr<ui::ImageView>& featuredMark;
    std::shared_ptr<ui::ImageView>& portrait;
    std::shared_ptr<ui::Label>& name;
    std::shared_ptr<ui::Label>& date;
    std::shared_ptr<VidOraXiangQingUIButton>& like;
    std::shared_ptr<ui::Label>& count;
    std::shared_ptr<ui::Label>& plusOne;
    std::shared_ptr<ui::View>& quoted;
    std::shared_ptr<ui::View>& text;
    std::shared_ptr<ui::View>& line;
};

// Makes the views and adds them to `content` in the order above (the quoted and text areas
// are left empty for the row's own labels).
void addCommentRowViews(ui::View& content, const CommentRowViews& views);
// Fills the back, the mark, the line and the author line for `d`; returns the top offset of a
// featured comment (23) or 0.
double fillCommentRowHead(const CommentRowViews& views, const VidOraXiangQingCellData& d);
// Places the mark, the author line and the like part under `top`, the like part `trail` points
// from the right edge of a row `sw` wide, and the bottom line at the row's `height`.
void layoutCommentRowHead(const CommentRowViews& views, double sw, double top, double trail, double height);

}  // namespace posts
