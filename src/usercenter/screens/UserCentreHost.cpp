/*
 * Provides the table plumbing shared by the user centres. The screen's view is a plain table that
 * fills the screen, with this screen as its data source and delegate, both held weakly. Post rows
 * in section 1 are looked up through shownPostAt, which checks bounds on the list returned by
 * shownPosts(). postRowCell, postRowHeight, identityForRowAtIndexPath and row selection all go
 * through that lookup, so a row past the list yields no post.
 */
#include "usercenter/screens/UserCentreHost.h"

#include "model/VidoraAndShareData.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/ThemeDetailCell.h"
#include "posts/ThemeDetailCellDelegate.h"

UserCentreHost::UserCentreHost() = default;

UserCentreHost::~UserCentreHost() = default;

std::shared_ptr<ui::TableView> UserCentreHost::tableView() {
    // Touching view() triggers loadView the first time, so the returned table is never the
    // pre-load null.
    view();
    return tableView_;
}

void UserCentreHost::loadView() {
    // Autoresizing keeps the table filling the screen when the bounds change.
    tableView_ = std::make_shared<ui::TableView>(ui::Device::screenBounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // A screen made outside a shared pointer cannot be held weakly: its table answers nothing.
    if (auto self = std::static_pointer_cast<UserCentreHost>(weak_from_this().lock())) {
        // The links are weak, so the table, which the screen owns, does not keep the screen alive.
        tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    setView(tableView_);
}

void UserCentreHost::viewWillAppear(bool animated) {
    // The base class runs first. The check guards the case where the view has not been loaded yet.
    ThemeDetailCellHost::viewWillAppear(animated);
    if (!tableView_) return;
    if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRowAtIndexPath(*selected, animated);
}

std::shared_ptr<ui::View> UserCentreHost::viewForHeaderInSection(ui::TableView&, long) {
    // A clear header fills each 0.01 pt section header, so the sections show no visible gap.
    auto header = std::make_shared<ui::View>();
    header->setBackgroundColor(gfx::Color::clear());
    return header;
}

std::string UserCentreHost::identityForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Only post rows get an identity. Section 0 and rows past the list get an empty string.
    if (indexPath.section != kPostSection) return {};
    auto post = shownPostAt(indexPath.row);
    return post ? std::to_string(post->article_id) : std::string();
}

std::shared_ptr<VidoraAndShareData> UserCentreHost::shownPostAt(long row) {
    auto& shown = shownPosts();
    // Negative rows and rows at or past the end return null; with 3 posts, rows 3 and −1 both give
    // null.
    if (row < 0 || static_cast<size_t>(row) >= shown.size()) return nullptr;
    return shown[static_cast<size_t>(row)];
}

std::shared_ptr<ThemeDetailCell> UserCentreHost::postRowCell(ui::TableView& tableView, long row) {
    // Three sources are tried in order: a reused cell, the last top-level object from the row's
    // interface file, then a plain construction.
    auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier));
    if (!cell) cell = ui::ScreenRegistry::shared().lastTopLevelObject<ThemeDetailCell>(ThemeDetailCell::kInterfaceFile);
    if (!cell) cell = std::make_shared<ThemeDetailCell>();
    // The host is reset on every call because a dequeued cell may still point at whichever host
    // used it last; the link is weak.
    cell->setThemeDetail_pvc(std::weak_ptr<ThemeDetailCellDelegate>(std::static_pointer_cast<ThemeDetailCellDelegate>(hostSelf())));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Past the list, the cell keeps whatever post data it already had.
    if (auto post = shownPostAt(row)) cell->setVidOraAndShareData(post);
    return cell;
}

double UserCentreHost::postRowHeight(ui::TableView& tableView, long row) {
    auto post = shownPostAt(row);
    // A missing post gives a zero-height row.
    return post ? ThemeDetailCell::getCellHeight(&tableView, *post) : 0;
}

void UserCentreHost::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Deselection happens first, so rows in every section lose their highlight even when nothing
    // opens.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != kPostSection) return;
    if (auto post = shownPostAt(indexPath.row)) openPostDetail(post->article_id);
}
