#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Result;
class UITapGestureRecognizerForUser;
class ZPSubLayerCell;
class ZPSubLayerEliteMainCell;
namespace ui {
class Button;
class Control;
class RefreshAutoFooter;
class RefreshHeader;
class TableView;
class ViewController;
}  // namespace ui

// The table side of the first-generation post rows, as every screen hosting them sets it up: the
// row classes by reuse identifier, each section's row kinds, the shared kinds' heights, the
// author tap of a main row and the pull-down and pull-up controls.
namespace first_gen_post {

// The classes of the row kinds 0–10 under their reuse identifiers.
void registerRowClasses(ui::TableView& table);
// The reuse identifier of a row kind 0–10.
const char* rowIdentifier(int kind);
// Each post's row kinds in row order; `extraBits` (optional) adds a section's own rows.
std::vector<std::vector<int>> rowKindsOfPosts(const std::vector<std::shared_ptr<Result>>& posts,
                                              const std::function<unsigned(long section)>& extraBits = nullptr);

// The rows of a section in such a list (0 beyond it) and the kind of a row (nothing beyond).
long rowCountOf(const std::vector<std::vector<int>>& kinds, long section);
std::optional<int> kindAt(const std::vector<std::vector<int>>& kinds, long section, long row);

// What the heights of the shared kinds depend on.
struct RowMetrics {
    double viewWidth = 0;
    double showAllHeight = 26;
    std::function<long(const std::string&)> descriptionLines;
    std::function<long(const std::string&)> commentLines;
};
// The height of a row of a shared kind (0–10); 0 for any other kind.
double sharedRowHeight(int kind, const Result& post, const RowMetrics& metrics);
// The lines of a post's description in its row of a table `tableWidth` wide (the text runs 24
// narrower, "多谢" measures a line) and of a comment in a comment row (12 narrower, " ").
long descriptionLineCount(const std::string& text, double tableWidth);
long commentLineCount(const std::string& text, double tableWidth);
// The metrics of a table `tableWidth` wide in a view `viewWidth` wide, with those line counts.
RowMetrics tableRowMetrics(double viewWidth, double tableWidth, double showAllHeight);

// A shared row filled for `post` in `section` as the own works list and the topic detail fill it:
// the main row without the download button and with the date, the liked row's screen `host`
// (once), the comment row's comment, no accessory nor selection, the post, the section as tag.
void fillRow(ZPSubLayerCell& row, const Result& post, int kind, long section, const std::shared_ptr<ui::ViewController>& host);
// The same with the screen's own step for the main row (run before the row takes the post) in place
// of the one above.
void fillRow(ZPSubLayerCell& row, const Result& post, int kind, long section, const std::shared_ptr<ui::ViewController>& host,
             const std::function<void(ZPSubLayerEliteMainCell&)>& fillMain);

// The main row's author picture opens that author's centre: one tap action, for the post
// shown now (a reused row drops the one it had).
void attachAuthorTap(ZPSubLayerEliteMainCell& main, int64_t authorId, std::function<void(UITapGestureRecognizerForUser&)> onTap);
// The button runs `action` alone (the targets of an earlier use go).
void wire(ui::Button& button, std::function<void(ui::Control&)> action, const char* name);

// The pull-down header ("下拉刷新", "释放刷新", "加载中", no time, 14-pt state) and the automatic
// footer (no titles) installed on the table.
struct RefreshControls {
    std::shared_ptr<ui::RefreshHeader> header;
    std::shared_ptr<ui::RefreshAutoFooter> footer;
};
RefreshControls installRefresh(ui::TableView& table, std::function<void()> onHeader, std::function<void()> onFooter);

}  // namespace first_gen_post
