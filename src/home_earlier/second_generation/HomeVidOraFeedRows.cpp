// The post sections of the earlier home feeds: which rows a post has, and how each row is
// filled from the post.
#include <string>

#include "home_earlier/second_generation/HomeVidOraFeedTableVC.h"
#include "home_earlier/second_generation/UITapGestureRecognizerForTopicDetail.h"
#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "posts/VidOraDetailCells.h"
#include "posts/VidOraListCells.h"

namespace {

// The application frame's width. Every row's frames and every height-cache key are derived from
// it, so when the width changes the cache gets new keys instead of reusing stale heights.
double feedRowsWidth() { return ui::Device::applicationFrame().width(); }

const gfx::Color kFeedRowsInk = gfx::Color::withWhite(0.24f);
// The card's rim colour. A panel of this colour sits behind a white view inset by 1 point, so only
// a 1-point edge of it shows as the card's border.
const gfx::Color kFeedRowsPanel(0.86f, 0.87f, 0.87f);

// The subview of `parent` (searched among its own subviews) with this tag, made and added on
// first use; `made` tells the caller whether it is new.
template <class V>
std::shared_ptr<V> feedRowsTagged(ui::View& parent, long tag, bool* made = nullptr) {
    // Only direct subviews are searched. A subview that has the tag but is not a V does not match,
    // and a new V is added beside it.
    for (const auto& sub : parent.subviews()) {
        if (sub->tag() != tag) continue;
        if (auto typed = std::dynamic_pointer_cast<V>(sub)) {
            if (made) *made = false;
            return typed;
        }
    }
    // A new view has no frame, so every caller sets the frame on each fill, not only when `made`
    // is true.
    auto view = std::make_shared<V>();
    view->setTag(tag);
    parent.addSubview(view);
    if (made) *made = true;
    return view;
}

// The view's recogniser of type R, attached once; later fills only change what it carries.
template <class R>
std::shared_ptr<R> feedRowsRecognizer(ui::View& view, std::function<void(R&)> action) {
    // The first recogniser that casts to R is returned as it is. On a reused view, the action
    // passed on later calls is dropped, so callers capture only a weak controller and put the
    // row's own data (user_id, theme_id) on the returned recogniser.
    for (const auto& recognizer : view.gestureRecognizers())
        if (auto found = std::dynamic_pointer_cast<R>(recognizer)) return found;
    // The wrapper casts the generic recogniser back to R. This holds because the closure is only
    // ever attached to the R it is built into.
    auto made = std::make_shared<R>([action = std::move(action)](ui::GestureRecognizer& r) { action(static_cast<R&>(r)); });
    // Interaction is switched on here so that taps reach the recogniser, whatever the view's own
    // default is.
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(made);
    return made;
}

// Only 1 and 2 have their own pictures; 0 and any other value get the third picture.
const char* feedRowsGenderPicture(int64_t gender) {
    if (gender == 1) return "sex_male";
    if (gender == 2) return "sex_female";
    return "sex_shemale";
}

// The 10 points under an author row's card top: the card's sides run on to the picture.
void feedRowsCardSides(ui::View& content, double W) {
    // The author card spans y 0 to 60, and this strip continues it from 60 to 70. With W = 375 the
    // grey strip is {10,60,355,10} and the white inside is {1,0,353,10}, which leaves 1-point grey
    // sides. Tags 3 and 1 let a reused cell find both views again.
    auto sides = feedRowsTagged<ui::View>(content, 3);
    sides->setFrame({10, 60, W - 20, 10});
    sides->setBackgroundColor(kFeedRowsPanel);
    auto inside = feedRowsTagged<ui::View>(*sides, 1);
    inside->setFrame({1, 0, W - 22, 10});
    inside->setBackgroundColor(gfx::Color::white());
}

}  // namespace

// ---- the rows of a post

bool HomeVidOraFeedTableVC::hasDescription(const VidOraArticleInfo& post) {
    // A description that is present but empty counts as absent, so it gets no row.
    return post.vidOra_desc && !post.vidOra_desc->empty();
}

// The order is Author, Picture, then Description if any, then Likers if any, then Buttons, which
// gives 3 to 5 rows. For example, a post with a description and 4 likes has Likers at row 3 and
// Buttons at row 4; a post with neither has Buttons at row 2.
std::vector<HomeVidOraFeedTableVC::RowKind> HomeVidOraFeedTableVC::rowKindsOf(const VidOraArticleInfo& post) {
    std::vector<RowKind> rows{RowKind::Author, RowKind::Picture};
    if (hasDescription(post)) rows.push_back(RowKind::Description);
    if (post.like_count >= 1) rows.push_back(RowKind::Likers);
    rows.push_back(RowKind::Buttons);
    return rows;
}

long HomeVidOraFeedTableVC::likersRowOf(const VidOraArticleInfo& post) {
    // This repeats rowKindsOf's order by hand, so it must change whenever that order changes. It
    // returns -1 when like_count is below 1.
    return post.like_count >= 1 ? (hasDescription(post) ? 3 : 2) : -1;
}

long HomeVidOraFeedTableVC::buttonsRowOf(const VidOraArticleInfo& post) {
    // Buttons is always last, so this is at least 2.
    return static_cast<long>(rowKindsOf(post).size()) - 1;
}

std::shared_ptr<VidOraArticleInfo> HomeVidOraFeedTableVC::postAt(long section) const {
    // A negative or out-of-range section gives nullptr. Callers turn that into zero rows, a blank
    // cell or a zero height.
    if (section < 0 || static_cast<size_t>(section) >= arrayAllVidOra.size()) return nullptr;
    return arrayAllVidOra[static_cast<size_t>(section)];
}

long HomeVidOraFeedTableVC::sectionOf(const VidOraArticleInfo* post) const {
    // Entries are matched by pointer identity, not by vidOra_id, so a separate object with the
    // same id is not found. The result is -1 when the post is no longer in the list.
    for (size_t i = 0; i < arrayAllVidOra.size(); ++i)
        if (arrayAllVidOra[i].get() == post) return static_cast<long>(i);
    return -1;
}

// ---- table

long HomeVidOraFeedTableVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(arrayAllVidOra.size()); }

long HomeVidOraFeedTableVC::numberOfRowsInSection(ui::TableView&, long section) {
    auto entry = postAt(section);
    if (!entry) return 0;
    // Non-post entries are cards and always take a single row.
    if (!entry->isPost()) return 1;
    return static_cast<long>(rowKindsOf(*entry).size());
}

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    auto entry = postAt(indexPath.section);
    std::shared_ptr<ui::TableViewCell> cell;
    // A null entry, or a row index outside the post's rows, leaves `cell` empty; the blank cell
    // below then takes its place.
    if (entry && !entry->isPost()) {
        cell = cardCell(tableView, *entry);
    } else if (entry) {
        const auto rows = rowKindsOf(*entry);
        if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
            switch (rows[static_cast<size_t>(indexPath.row)]) {
                case RowKind::Author: cell = processAuthorCell(tableView, *entry, indexPath.section); break;
                case RowKind::Picture: cell = processVidOraImageCell(tableView, *entry); break;
                case RowKind::Description: cell = processDescriptionCell(tableView, *entry); break;
                case RowKind::Likers: cell = processLikeUserCell(tableView, *entry); break;
                case RowKind::Buttons: cell = processButtonAndLikePortraitCell(tableView, *entry, indexPath.section); break;
            }
        }
    }
    // The blank cell ensures the table is never handed a null cell.
    if (!cell) cell = std::make_shared<ui::TableViewCell>();
    // This is applied to every row, including dequeued ones, so no row ever highlights on tap.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double HomeVidOraFeedTableVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto entry = postAt(indexPath.section);
    if (!entry) return 0;
    const double W = feedRowsWidth();
    // A card row is as high as a card cell makes itself.
    if (!entry->isPost()) return measuredRowHeight(entry->vidOra_id <= -11 ? "group" : "theme", [&] { return newCardCell(*entry); });
    // This builds the row exactly as the table would show it, going back through
    // cellForRowAtIndexPath, which can also dequeue.
    auto built = [&] { return cellForRowAtIndexPath(tableView, indexPath); };
    const auto rows = rowKindsOf(*entry);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return 0;
    switch (rows[static_cast<size_t>(indexPath.row)]) {
        // 60 points of card plus the 10-point strip from feedRowsCardSides.
        case RowKind::Author: return 70;
        // As high as the card's inner width: with W = 375 that is 353.
        case RowKind::Picture: return W - 22;
        // A description's row is as high as its text: the same text measures the same.
        case RowKind::Description: return measuredRowHeight("description:" + *entry->vidOra_desc, built);
        // Likers and buttons rows are measured once per width. The first post built sets the
        // height for every post.
        case RowKind::Likers: return measuredRowHeight("likers", built);
        case RowKind::Buttons: return measuredRowHeight("buttons", built);
    }
    return 0;
}

double HomeVidOraFeedTableVC::measuredRowHeight(const std::string& kind,
                                                const std::function<std::shared_ptr<ui::TableViewCell>()>& build) {
    // The key is the width with two decimals, then "|", then the kind; for example, W = 375 with
    // "likers" gives "375.00|likers".
    const std::string key = base::stringf("%.2f|", feedRowsWidth()) + kind;
    if (auto it = measuredHeights_.find(key); it != measuredHeights_.end()) return it->second;
    // Built as the row would show and dropped at once: it is never added to the table, and its
    // picture requests go with it.
    auto cell = build();
    // A null cell is cached as 0, so its row stays at 0 for this width.
    const double height = cell ? cell->frame().height() : 0;
    measuredHeights_[key] = height;
    return height;
}

// ---- author row

void HomeVidOraFeedTableVC::fillAuthorName(ui::View& nameSuperView, const VidOraArticleInfo& post) {
    // The style is set only on the pass that made the icon. On a fresh super view the label and
    // icon are made together, and a reused one already carries the style.
    bool made = false;
    auto icon = feedRowsTagged<ui::ImageView>(nameSuperView, 2, &made);
    auto name = feedRowsTagged<ui::Label>(nameSuperView, 1);
    if (made) {
        name->setFont(gfx::Font::system(14));
        name->setTextColor(kFeedRowsInk);
        name->setNumberOfLines(1);
    }
    const std::string author = post.author_name.value_or("");
    // The label is the text's width plus 5, and the icon starts 3 points after the label. For
    // example, a 60-point name gives a label {0,0,65,21} and an icon at x 68.
    const double w = Helper::getTextSingleLineSize(author, gfx::Font::system(14).name(), 14).width;
    name->setFrame({0, 0, w + 5, 21});
    name->setText(author);
    icon->setFrame({w + 8, 3, 15, 15});
    icon->setImage(gfx::Image::named(feedRowsGenderPicture(post.author_gender)));
}

// A fresh layer is made on each call: a path with radius 10 on the given corners only, covering
// `rect`.
std::shared_ptr<ui::ShapeLayer> HomeVidOraFeedTableVC::cornerMask(const gfx::Rect& rect, unsigned corners) {
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(rect);
    mask->setPath(gfx::Path::roundedRect(rect, 10, corners));
    return mask;
}

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::processAuthorCell(ui::TableView& tableView, const VidOraArticleInfo& post,
                                                                            long section) {
    const double W = feedRowsWidth();
    const unsigned top = gfx::RectCornerTopLeft | gfx::RectCornerTopRight;
    // Handlers hold the controller weakly, so cells kept by the table do not keep it alive; each
    // handler checks the lock before calling.
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    auto openCentre = [weak](UITapGestureRecognizerForUser& r) {
        if (auto vc = weak.lock()) vc->showUserCenter(r);
    };
    // Here the detail page's author cell is refitted into the feed's card layout.
    if (settings_.detailAuthorRow) {
        auto cell = std::dynamic_pointer_cast<VidOraDetailAuthorCell>(
            tableView.dequeueReusableCellWithIdentifier(VidOraDetailAuthorCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<VidOraDetailAuthorCell>();
        auto content = cell->contentView();
        // The detail's row carries a picture of its own; here the picture row below shows it.
        cell->vidoraImage->setHidden(true);
        cell->friendShipBtn->setHidden(true);
        cell->friendShipImage->setHidden(true);
        content->setBackgroundColor(settings_.background);
        // Reparenting runs only once per cell, because after it boundsView has a superview. The
        // card goes to the back of the content view, and the portrait, name and time move onto its
        // white view.
        if (!cell->boundsView->superview()) {
            // The row's card: the portrait, name and time sit on it, inside its border.
            content->insertSubview(cell->boundsView, 0);
            cell->boundsView->addSubview(cell->backView);
            for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                     cell->authorImage, cell->authorNameSuperView, cell->authorDateLabel})
                cell->backView->addSubview(view);
        }
        // The grey card is 60 high. The white view is inset 1 point at the top and sides and runs
        // down to 60, so there is no grey bottom edge; the strip below carries the sides on.
        cell->boundsView->setFrame({10, 0, W - 20, 60});
        cell->boundsView->setBackgroundColor(kFeedRowsPanel);
        cell->backView->setFrame({1, 1, W - 22, 59});
        cell->backView->setBackgroundColor(gfx::Color::white());
        fillAuthorName(*cell->authorNameSuperView, post);
        // Layout runs first so the portrait has its final width before the radius is set to half
        // of it, which makes it round.
        cell->layoutIfNeeded();
        Helper::setLayerCornerRadius(cell->authorImage.get(), cell->authorImage->frame().width() / 2);
        ui::setImageWithURL(*cell->authorImage, post.author_portrait.value_or(""));
        feedRowsRecognizer<UITapGestureRecognizerForUser>(*cell->authorImage, openCentre)->user_id = post.author_id;
        cell->authorDateLabel->setText(Helper::handleTime(post.vidOra_datetime.value_or("")));
        // Both views get their top corners rounded; the grey mask is 2 points wider than the white
        // one. maskLayer and boundMaskTop are overwritten on every fill and only ever hold the
        // most recent row's masks.
        maskLayer = cornerMask({0, 0, W - 22, 60}, top);
        cell->backView->layer()->setMask(maskLayer);
        boundMaskTop = cornerMask({0, 0, W - 20, 60}, top);
        cell->boundsView->layer()->setMask(boundMaskTop);
        feedRowsCardSides(*content, W);
        return cell;
    }
    // This list cell is the class registered when detailAuthorRow is off, so the dequeue cast
    // succeeds.
    auto cell = std::dynamic_pointer_cast<VidOraListAuthorCell>(
        tableView.dequeueReusableCellWithIdentifier(VidOraListAuthorCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraListAuthorCell>();
    fillAuthorName(*cell->authorNameSuperView, post);
    // Clearing this keeps a reused cell from showing another post's text.
    cell->recLabel->setText("");
    cell->layoutIfNeeded();
    Helper::setLayerCornerRadius(cell->authorImage.get(), cell->authorImage->frame().width() / 2);
    ui::setImageWithURL(*cell->authorImage, post.author_portrait.value_or(""));
    feedRowsRecognizer<UITapGestureRecognizerForUser>(*cell->authorImage, openCentre)->user_id = post.author_id;
    fillFollowButton(*cell, post, section);
    maskLayer = cornerMask({0, 0, W - 22, 60}, top);
    cell->backView->layer()->setMask(maskLayer);
    boundMaskTop = cornerMask({0, 0, W - 20, 60}, top);
    cell->boundView->layer()->setMask(boundMaskTop);
    feedRowsCardSides(*cell->contentView(), W);
    return cell;
}

void HomeVidOraFeedTableVC::fillFollowButton(ui::TableViewCell& base, const VidOraArticleInfo& post, long section) {
    // The caller must pass a VidOraListAuthorCell; only the list branch calls this.
    auto& cell = static_cast<VidOraListAuthorCell&>(base);
    auto& button = *cell.friendshipBtn;
    button.imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The section rides on the button, so the handler receives it through the sender.
    button.anyId = section;
    // Old targets are cleared first so a reused button never fires a target added for an earlier
    // post. A target is added back only in the not-following case.
    button.removeAllTargets();
    // The button shows only when a user is signed in (id not 0) and the post is not their own.
    // When it is hidden, the early return leaves its old title and image in place, unseen.
    const bool shown = currentUserId != 0 && currentUserId != post.author_id;
    button.setHidden(!shown);
    cell.friendShipImage->setHidden(!shown);
    if (!shown) return;
    // When already following, the title is grey and reads "mutual follow" or "following" depending
    // on is_friend_m, and taps are off.
    if (post.is_m_friend) {
        const gfx::Color grey = gfx::Color::fromRGB255(198, 198, 198);
        button.setTitle(post.is_friend_m ? "互相关注" : "已关注", ui::ControlStateNormal);
        cell.friendShipImage->setImage(gfx::Image::named(post.is_friend_m ? "friendsNew.png" : "focusedNew.png"));
        button.setTitleColor(grey, ui::ControlStateNormal);
        button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
        button.layer()->setBorderColor(grey);
        button.setUserInteractionEnabled(false);
        return;
    }
    // When not following, the title reads "follow" in a coral colour, is centred, and is the only
    // state with a tap target.
    button.setTitle("关注", ui::ControlStateNormal);
    cell.friendShipImage->setImage(gfx::Image::named("focusNew.png"));
    button.setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    button.setUserInteractionEnabled(true);
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    button.addTarget(
        ui::ControlEventTouchUpInside,
        [weak](ui::Control& sender) {
            if (auto vc = weak.lock()) vc->friendshipEvent(static_cast<AttachIdButton&>(sender));
        },
        "friendshipEvent:");
}

// ---- picture row

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::processVidOraImageCell(ui::TableView& tableView,
                                                                                 const VidOraArticleInfo& post) {
    auto cell = std::dynamic_pointer_cast<VidOraListImageCell>(
        tableView.dequeueReusableCellWithIdentifier(VidOraListImageCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraListImageCell>();
    Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(cell->vidOraImage.get(), post.vidOra_path.value_or(""),
                                                                     gfx::Image::named(settings_.picturePlaceholder));
    // Without the topic setting, no tag views are made on the content view.
    if (!settings_.topicTag) return cell;
    auto content = cell->contentView();
    // The tag is view 1 on the content view, with its label as 2 and its dot as 3 inside it; a
    // reused cell finds all three again.
    auto tag = feedRowsTagged<ui::View>(*content, 1);
    auto label = feedRowsTagged<ui::Label>(*tag, 2);
    auto dot = feedRowsTagged<ui::View>(*tag, 3);
    setVidOraCellFrame(post, *tag, *dot, *label);
    return cell;
}

// The label sits at x 20 and is w2 + 6 wide; the pill is c = w2 + 29 wide and set 15 points from
// the right edge. For example, a 50-point title gives a label {20,3,56,20} and a pill
// {W-94,5,79,26}, which is x 281 when W = 375.
void HomeVidOraFeedTableVC::setVidOraCellFrame(const VidOraArticleInfo& post, ui::View& themeSuperView, ui::View& pointView,
                                               ui::Label& themeLabel) {
    const double W = feedRowsWidth();
    const std::string text = post.vidOra_theme_title.value_or("");
    themeLabel.setFont(gfx::Font::system(13));
    themeLabel.setTextColor(gfx::Color::white());
    themeLabel.setText(text);
    const double w2 = Helper::getTextSingleLineSize(text, gfx::Font::system(13).name(), 13).width;
    themeLabel.setFrame({20, 3, w2 + 6, 20});
    const double c = w2 + 29;
    themeSuperView.setBackgroundColor(gfx::Color(0, 0, 0, 0.6f));
    themeSuperView.setFrame({W - c - 15, 5, c, 26});
    // The mask is rebuilt on each fill because the pill's width follows the title. Radius 13 is
    // half the height of 26, so only the top-left and bottom-right ends are fully round.
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(themeSuperView.bounds());
    mask->setPath(gfx::Path::roundedRect(themeSuperView.bounds(), 13, gfx::RectCornerTopLeft | gfx::RectCornerBottomRight));
    themeSuperView.layer()->setMask(mask);
    // A 6-point dot with radius 3 is a circle, and it is centred vertically in 26 (10 + 3 = 13).
    pointView.setFrame({8, 10, 6, 6});
    pointView.setBackgroundColor(gfx::Color::white());
    pointView.layer()->setCornerRadius(3);
    // Posts with no topic (id below 1) hide the pill; its frame and tap id are still updated.
    themeSuperView.setHidden(post.vidOra_theme_id < 1);
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    // theme_id is reset on every fill, so a reused pill opens the current post's topic.
    feedRowsRecognizer<UITapGestureRecognizerForTopicDetail>(themeSuperView, [weak](UITapGestureRecognizerForTopicDetail& r) {
        if (auto vc = weak.lock()) vc->showThemeDetailByGesture(r);
    })->theme_id = post.vidOra_theme_id;
}

// ---- description row

double HomeVidOraFeedTableVC::descriptionTextHeight(const VidOraArticleInfo& post) {
    // The text is measured without the two leading spaces the label adds, at the label's width of
    // W - 22.
    return Helper::getTextOfMultiLineSize(post.vidOra_desc.value_or(""), gfx::Font::system(14).name(), 14,
                                          feedRowsWidth() - 22)
        .height();
}

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::processDescriptionCell(ui::TableView& tableView,
                                                                                 const VidOraArticleInfo& post) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(VidOraDescriptionCell::kReuseIdentifier);
    if (!cell) cell = std::make_shared<VidOraDescriptionCell>(ui::TableViewCellStyle::Default, VidOraDescriptionCell::kReuseIdentifier);
    const double W = feedRowsWidth();
    const double h = descriptionTextHeight(post);
    auto content = cell->contentView();
    content->setBackgroundColor(settings_.background);
    // The grey panel is h + 10 high and clips. The white label is h + 11 high at y 0, so its last
    // point is cut off and the grey shows only at the 1-point sides. For example, h = 34 gives a
    // 44-point panel.
    auto panel = feedRowsTagged<ui::View>(*content, 2);
    panel->setFrame({10, 0, W - 20, h + 10});
    panel->setBackgroundColor(kFeedRowsPanel);
    panel->setClipsToBounds(true);
    bool made = false;
    auto label = feedRowsTagged<ui::Label>(*panel, 1, &made);
    if (made) {
        label->setFont(gfx::Font::system(14));
        // Zero lines means no line limit; the text wraps at word breaks.
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    }
    label->setFrame({1, 0, W - 22, h + 11});
    label->setText("  " + post.vidOra_desc.value_or(""));
    label->setTextColor(kFeedRowsInk);
    label->setBackgroundColor(gfx::Color::white());
    // The h + 10 height set here is what measuredRowHeight reads for this row.
    cell->setFrame({10, 0, W, h + 10});
    return cell;
}

// ---- likers row

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::processLikeUserCell(ui::TableView&, const VidOraArticleInfo& post) {
    // A new row every time: its portraits and taps belong to this post only.
    auto cell = std::make_shared<PortraitsLikeCell>(ui::TableViewCellStyle::Subtitle, PortraitsLikeCell::kReuseIdentifier);
    // Either this controller fills the portrait slots and their taps itself, or the cell takes the
    // list and reports taps to this controller as its delegate.
    if (settings_.likersFilledByScreen) {
        fillPortraitsByScreen(*cell, post);
    } else {
        cell->setPortraits(post.listLikeUser.value_or(VidOraArticleInfo::LikeUserList{}));
        cell->setTrendDelegate(std::static_pointer_cast<PortraitsLikeCellDelegate>(feedSelf()));
    }
    // The button reads "more". Unlike the other buttons it carries the post's id, not its section.
    auto& more = *cell->detailLikeBtn();
    more.setTitle("更多", ui::ControlStateNormal);
    more.anyId = post.vidOra_id;
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    more.addTarget(
        ui::ControlEventTouchUpInside,
        [weak](ui::Control& sender) {
            if (auto vc = weak.lock()) vc->showLikeUserPage(static_cast<AttachIdButton&>(sender));
        },
        "showLikeUserPage:");
    return cell;
}

void HomeVidOraFeedTableVC::fillPortraitsByScreen(PortraitsLikeCell& cell, const VidOraArticleInfo& post) {
    const auto& slots = cell.arrayPortraits();
    // Every slot is hidden first, so slots beyond the likers stay hidden. For example, with 3
    // likers only slots 0 to 2 show.
    for (const auto& slot : slots) slot->setHidden(true);
    if (!post.listLikeUser) return;
    const gfx::Image placeholder = gfx::Image::named("placeholder_unLogin.png");
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    size_t next = 0;
    for (const auto& liker : *post.listLikeUser) {
        // Likers beyond the number of slots are skipped.
        if (next >= slots.size()) break;
        auto& slot = *slots[next++];
        slot.setHidden(false);
        // A null liker, or one with no portrait, shows the placeholder without a request. A null
        // liker's tap also carries user id 0.
        const std::string portrait = liker ? liker->like_portrait.value_or("") : "";
        if (portrait.empty()) {
            slot.setImage(placeholder);
        } else {
            ui::setImageWithURL(slot, portrait, placeholder);
        }
        feedRowsRecognizer<UITapGestureRecognizerForUser>(slot, [weak](UITapGestureRecognizerForUser& r) {
            if (auto vc = weak.lock()) vc->showUserCenter(r);
        })->user_id = liker ? liker->like_user_id : 0;
    }
}

// ---- buttons row

std::shared_ptr<ui::TableViewCell> HomeVidOraFeedTableVC::processButtonAndLikePortraitCell(ui::TableView& tableView,
                                                                                           const VidOraArticleInfo& post,
                                                                                           long section) {
    auto cell = std::dynamic_pointer_cast<VidOraListFunCell>(
        tableView.dequeueReusableCellWithIdentifier(VidOraListFunCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraListFunCell>();
    const double W = feedRowsWidth();
    // A liked post gets the "goodNew_no" picture and an unliked one gets "goodNew".
    cell->addLikeBtn->setImage(gfx::Image::named(post.isLiked ? "goodNew_no.png" : "goodNew.png"), ui::ControlStateNormal);
    cell->addCommentBtn->setImage(gfx::Image::named("comment_topic.png"), ui::ControlStateNormal);
    cell->shareBtn->setImage(gfx::Image::named("share_topic.png"), ui::ControlStateNormal);
    cell->moreBtn->setImage(gfx::Image::named("more_newTopic.png"), ui::ControlStateNormal);
    using Action = void (HomeVidOraFeedTableVC::*)(AttachIdButton&);
    // Each button is paired with the handler it calls and the action name passed alongside it, so
    // one loop wires all four.
    const std::pair<AttachIdButton*, std::pair<Action, const char*>> buttons[] = {
        {cell->addLikeBtn.get(), {&HomeVidOraFeedTableVC::addLikeEvent, "addLikeEvent:"}},
        {cell->addCommentBtn.get(), {&HomeVidOraFeedTableVC::commentEvent, "commentEvent:"}},
        {cell->shareBtn.get(), {&HomeVidOraFeedTableVC::shareEvent, "shareEvent:"}},
        {cell->moreBtn.get(), {&HomeVidOraFeedTableVC::moreSelectEvent, "moreSelectEvent:"}},
    };
    std::weak_ptr<HomeVidOraFeedTableVC> weak = feedSelf();
    for (const auto& [button, action] : buttons) {
        // Each button carries the section. Old targets are removed before the new one is added, so
        // a reused cell's button calls exactly one handler.
        button->anyId = section;
        button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        button->removeAllTargets();
        button->addTarget(
            ui::ControlEventTouchUpInside,
            [weak, method = action.first](ui::Control& sender) {
                // The member pointer is called on the locked controller; once the controller is
                // gone, the tap does nothing.
                if (auto vc = weak.lock()) ((*vc).*method)(static_cast<AttachIdButton&>(sender));
            },
            action.second);
    }
    // The 39-point height is what the "buttons" height cache reads.
    cell->setFrame({0, 0, W, 39});
    const unsigned bottom = gfx::RectCornerBottomLeft | gfx::RectCornerBottomRight;
    // These masks mirror the author row's masks at the bottom corners and close the card: white at
    // W - 22, grey at W - 20, radius 10.
    maskLayerBottom = cornerMask({0, 0, W - 22, 39}, bottom);
    cell->buttonView->layer()->setMask(maskLayerBottom);
    boundMaskBottom = cornerMask({0, 0, W - 20, 39}, bottom);
    cell->boundView->layer()->setMask(boundMaskBottom);
    cell->backView->setBackgroundColor(gfx::Color(0.96f, 0.97f, 0.97f));
    // The like count goes through getNumberByUnit; the comment count is written as a plain integer
    // after a cast to int.
    cell->likeCount->setText(Helper::getNumberByUnit(post.like_count));
    cell->commentCount->setText(base::stringf("%d", static_cast<int>(post.comment_count)));
    return cell;
}
