#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VidOraXiangQingUIButton;
struct VidOraXiangQingCellData;

namespace ui {
class ActionSheetDelegate;
class AlertViewDelegate;
class ImageView;
class Label;
class View;
class ViewController;
}  // namespace ui

// Pieces the post screens share with each other and with the contest entries.
namespace posts {

// The part a comment row of a post and a comment row of a contest entry share: the back, the
// featured mark, the author line (portrait, name, time), the like button, count and "+1", the
// quoted area, the text area and the bottom line. The row holds the views; these name them.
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

// What a post's share button and more menu do, for the screens that show posts with them (the
// post detail and the topic's post list).
// The confirmation alert's tag after a menu choice.
constexpr long kPostConfirmDelete = 1;
constexpr long kPostConfirmReportArticle = 2;
constexpr long kPostConfirmReportUser = 3;

// The more menu: "保存到相册" and "删除" for the viewer's own post, else "保存到相册", "举报该作品"
// and "举报该用户".
void showPostMenu(ui::View* on, std::shared_ptr<ui::ActionSheetDelegate> delegate, bool own);
// Asks to confirm a delete or report menu choice (tagged as above); false for any other title.
bool askToConfirmPostChoice(const std::string& title, std::shared_ptr<ui::AlertViewDelegate> delegate);
// Reports a post (`articleId`) or, with 0, its author; a progress notice on `on` says how it went.
void reportPostOrAuthor(ui::View* on, int64_t authorId, int64_t articleId);
// Fetches the post's picture at `path` and saves it to the album; `saved` runs with whether it
// failed (while `screen` lives). showSaveOutcome says it on a view.
void savePostPicture(const std::shared_ptr<ui::ViewController>& screen, const std::string& path,
                     std::function<void(ui::ViewController&, bool failed)> saved);
void showSaveOutcome(ui::View* on, bool failed);

}  // namespace posts
