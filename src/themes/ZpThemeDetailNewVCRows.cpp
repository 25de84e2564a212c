// The theme page's post cards: one section per post, rows built by the five builders.
#include <algorithm>
#include <functional>
#include <vector>

#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/VidOraArticleInfo.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebImage.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/VidOraListCells.h"
#include "themes/ZpThemeDetailNewVC.h"

namespace {

// Every width in the rows derives from the application frame width, W. For example, with W = 375
// the card is 355 wide and its inner white area is 353 wide.
double themeRowsWidth() { return ui::Device::applicationFrame().width(); }

bool themePostHasDescription(const VidOraArticleInfo& post) { return post.vidOra_desc && !post.vidOra_desc->empty(); }

// 1 and 2 pick their own icons; any other value, including 0, gets the third icon.
const char* themeRowsGenderPicture(int64_t gender) {
    if (gender == 1) return "sex_male";
    if (gender == 2) return "sex_female";
    return "sex_shemale";
}

// The subview with this tag, made once by `make` and added to `parent`.
template <class V>
std::shared_ptr<V> themeTaggedView(ui::View& parent, long tag) {
    // Reused cells keep the views made the first time, so configuring a cell again changes them
    // instead of stacking new ones. A subview with the tag but another type is passed over, and a
    // new view is added.
    for (const auto& sub : parent.subviews()) {
        if (sub->tag() == tag) {
            if (auto typed = std::dynamic_pointer_cast<V>(sub)) return typed;
        }
    }
    auto made = std::make_shared<V>();
    made->setTag(tag);
    parent.addSubview(made);
    return made;
}

// Replaces the view's user tap (cells are reused).
void themeReplaceUserTap(ui::View& view, int64_t userId, std::function<void(int64_t)> open) {
    // The recognizers are collected first and removed afterwards, so the list is not changed while
    // it is being walked. Recognizers of other types stay on the view.
    std::vector<const ui::GestureRecognizer*> old;
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (dynamic_cast<UITapGestureRecognizerForUser*>(recognizer.get())) old.push_back(recognizer.get());
    }
    for (const auto* recognizer : old) view.removeGestureRecognizer(recognizer);
    // The tapped user id is read from the recognizer at tap time, so each replacement carries the
    // id of the row's current user.
    auto tap = std::make_shared<UITapGestureRecognizerForUser>([open = std::move(open)](ui::GestureRecognizer& r) {
        open(static_cast<UITapGestureRecognizerForUser&>(r).user_id);
    });
    tap->user_id = userId;
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(tap);
}

}  // namespace

long ZpThemeDetailNewVC::rowCountFor(const VidOraArticleInfo& post) {
    // Three fixed rows (author, picture, buttons) plus one for a non-empty description and one
    // when likes exist. For example, a post with a description and 0 likes has 4 rows.
    return 3 + (themePostHasDescription(post) ? 1 : 0) + (post.like_count > 0 ? 1 : 0);
}

// The buttons row is checked before the description row, so with neither optional row present, row
// 2 is the buttons row. With only likers present, row 2 is the likers row and row 3 is the buttons
// row.
ZpThemeDetailNewVC::RowKind ZpThemeDetailNewVC::rowKindFor(const VidOraArticleInfo& post, long row) {
    if (row == 0) return RowKind::Author;
    if (row == 1) return RowKind::Picture;
    if (row == rowCountFor(post) - 1) return RowKind::Buttons;
    if (row == 2 && themePostHasDescription(post)) return RowKind::Description;
    return RowKind::Likers;
}

std::shared_ptr<VidOraArticleInfo> ZpThemeDetailNewVC::postAt(int64_t section) const {
    // A negative section or one past the end gives null; callers treat that as an empty section or
    // a no-op.
    if (section < 0 || static_cast<size_t>(section) >= arrayAllVidOra.size()) return nullptr;
    return arrayAllVidOra[static_cast<size_t>(section)];
}

// Matching is by pointer identity, so after insertions or deletions it finds the post's current
// section. It returns -1 when the post is gone.
long ZpThemeDetailNewVC::sectionOf(const VidOraArticleInfo* post) const {
    for (size_t i = 0; i < arrayAllVidOra.size(); ++i) {
        if (arrayAllVidOra[i].get() == post) return static_cast<long>(i);
    }
    return -1;
}

long ZpThemeDetailNewVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(arrayAllVidOra.size()); }

long ZpThemeDetailNewVC::numberOfRowsInSection(ui::TableView&, long section) {
    auto post = postAt(section);
    return post ? rowCountFor(*post) : 0;
}

double ZpThemeDetailNewVC::descriptionHeight(const VidOraArticleInfo& post) {
    // Requires a description to be present; it is only reached for Description rows, which
    // rowCountFor creates only for a non-empty description.
    const std::string& text = *post.vidOra_desc;
    auto it = descHeights_.find(&post);
    // The cache is keyed by the post's address and checked against the stored text, so edited text
    // is measured again.
    if (it != descHeights_.end() && it->second.first == text) return it->second.second;
    // Measured at W - 22, the same width processDescriptionCell gives the label.
    const double h = Helper::getTextOfMultiLineSize(text, "", 14, themeRowsWidth() - 22).height();
    descHeights_[&post] = {text, h};
    return h;
}

double ZpThemeDetailNewVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto post = postAt(indexPath.section);
    if (!post) return 0;
    switch (rowKindFor(*post, indexPath.row)) {
        // 70 is the 60-point top band plus the 10-point side strip that processAuthorCell lays
        // out.
        case RowKind::Author: return 70;
        // The picture row is square, as tall as the card's inner width.
        case RowKind::Picture: return themeRowsWidth() - 22;
        // The extra 10 matches the h + 10 frame of the description holder.
        case RowKind::Description: return descriptionHeight(*post) + 10;
        case RowKind::Likers:
            // Measured once from a freshly made PortraitsLikeCell's frame and then reused for
            // every likers row.
            if (likersRowHeight_ <= 0) likersRowHeight_ = PortraitsLikeCell().frame().height();
            return likersRowHeight_;
        case RowKind::Buttons: return VidOraListFunCell::kHeight;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> ZpThemeDetailNewVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
    auto post = postAt(indexPath.section);
    // A missing post still gets a blank cell, because the table requires one.
    if (!post) return std::make_shared<ui::TableViewCell>();
    std::shared_ptr<ui::TableViewCell> cell;
    switch (rowKindFor(*post, indexPath.row)) {
        case RowKind::Author:
            cell = tableView.dequeueReusableCellWithIdentifier(VidOraListAuthorCell::kReuseIdentifier, indexPath);
            // The builders that wire buttons receive the section so they can store it in anyId for
            // the tap handlers.
            processAuthorCell(*cell, *post, indexPath.section);
            break;
        case RowKind::Picture:
            cell = tableView.dequeueReusableCellWithIdentifier(VidOraListImageCell::kReuseIdentifier, indexPath);
            processVidOraImageCell(*cell, *post);
            break;
        case RowKind::Description:
            cell = tableView.dequeueReusableCellWithIdentifier("vidOraDescriptionCell", indexPath);
            processDescriptionCell(*cell, *post);
            break;
        case RowKind::Likers:
            // Built anew for each display.
            cell = std::make_shared<PortraitsLikeCell>();
            processLikeUserCell(*cell, *post);
            break;
        case RowKind::Buttons:
            cell = tableView.dequeueReusableCellWithIdentifier(VidOraListFunCell::kReuseIdentifier, indexPath);
            processButtonAndLikePortraitCell(*cell, *post, indexPath.section);
            break;
    }
    // No row is highlighted on tap; didSelectRowAtIndexPath handles selection itself.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void ZpThemeDetailNewVC::processAuthorCell(ui::TableViewCell& base, const VidOraArticleInfo& post, long section) {
    auto* cell = dynamic_cast<VidOraListAuthorCell*>(&base);
    if (!cell) return;
    const double W = themeRowsWidth();
    // The name label and the gender icon live in the name holder under tags 1 and 2.
    auto name = themeTaggedView<ui::Label>(*cell->authorNameSuperView, 1);
    name->setFont(gfx::Font::system(14));
    name->setTextColor(gfx::Color::withWhite(0.24f));
    name->setNumberOfLines(1);
    const std::string author = post.author_name.value_or("");
    // The label is sized to the measured text plus 5 points, and the icon starts 8 points after
    // the text. For example, a 60-wide name puts the icon at x = 68.
    const double nameWidth = Helper::getTextSingleLineSize(author, "", 14).width;
    name->setText(author);
    name->setFrame({0, 0, nameWidth + 5, 21});
    auto gender = themeTaggedView<ui::ImageView>(*cell->authorNameSuperView, 2);
    gender->setFrame({nameWidth + 8, 3, 15, 15});
    gender->setImage(gfx::Image::named(themeRowsGenderPicture(post.author_gender)));

    // The cell is laid out first so the portrait has its final size; half its width as the corner
    // radius makes it round.
    cell->layoutIfNeeded();
    cell->authorImage->layer()->setCornerRadius(cell->authorImage->frame().width() / 2);
    ui::setImageWithURL(*cell->authorImage, post.author_portrait.value_or(""), gfx::Image::named("placeholder_unLogin.png"));
    std::weak_ptr<ZpThemeDetailNewVC> weak = self();
    themeReplaceUserTap(*cell->authorImage, post.author_id, [weak](int64_t userId) {
        if (auto vc = weak.lock()) vc->showUserCenter(userId);
    });

    auto& button = *cell->friendshipBtn;
    // Targets are cleared before the button's state is set, so a reused cell never keeps a handler
    // from a previous post.
    button.anyId = section;
    button.removeAllTargets();
    // The follow control is hidden when signed out or on one's own post.
    const bool shown = currentUserId != 0 && currentUserId != post.author_id;
    button.setHidden(!shown);
    cell->friendShipImage->setHidden(!shown);
    if (shown) {
        // An existing follow shows a grey, disabled button; is_friend_m chooses between the mutual
        // title and icon and the one-way ones. Only the not-followed state gets a target.
        if (post.is_m_friend) {
            const gfx::Color grey = gfx::Color::fromRGB255(198, 198, 198);
            button.setTitle(post.is_friend_m ? "互相关注" : "已关注", ui::ControlStateNormal);
            cell->friendShipImage->setImage(gfx::Image::named(post.is_friend_m ? "friendsNew.png" : "focusedNew.png"));
            button.setTitleColor(grey, ui::ControlStateNormal);
            button.layer()->setBorderColor(grey);
            button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
            button.setUserInteractionEnabled(false);
        } else {
            button.setTitle("关注", ui::ControlStateNormal);
            cell->friendShipImage->setImage(gfx::Image::named("focusNew.png"));
            button.setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
            button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
            button.setUserInteractionEnabled(true);
            button.addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
                if (auto vc = weak.lock()) vc->friendshipEvent(static_cast<AttachIdButton&>(c));
            }, "friendshipEvent:");
        }
    }

    // kind 1 and 2 show a red label; any other kind shows the post's handled time in grey.
    if (post.kind == 1 || post.kind == 2) {
        cell->recLabel->setText(post.kind == 1 ? "推荐" : "最热");
        cell->recLabel->setTextColor(gfx::Color::fromRGB255(255, 4, 4));
    } else {
        cell->recLabel->setText(Helper::handleTime(post.vidOra_datetime.value_or("")));
        cell->recLabel->setTextColor(gfx::Color::fromRGB255(135, 135, 135));
    }
    // The top of the card: the cell's bands are (W - 20) and (W - 22) wide with the top corners
    // rounded, both 60 high as the cell makes them (the white band clips its last point).
    cell->boundView->setFrame({10, 0, W - 20, 60});
    cell->backView->setFrame({1, 1, W - 22, 60});
    // The 10 points under it continue the card's sides down to the picture.
    auto sides = themeTaggedView<ui::View>(*cell->contentView(), 3);
    sides->setFrame({10, 60, W - 20, 10});
    sides->setBackgroundColor(gfx::Color(0.86f, 0.87f, 0.87f));
    auto inside = themeTaggedView<ui::View>(*sides, 1);
    inside->setFrame({1, 0, W - 22, 10});
    inside->setBackgroundColor(gfx::Color::white());
}

void ZpThemeDetailNewVC::processVidOraImageCell(ui::TableViewCell& base, const VidOraArticleInfo& post) {
    auto* cell = dynamic_cast<VidOraListImageCell*>(&base);
    if (!cell) return;
    Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(cell->vidOraImage.get(), post.vidOra_path.value_or(""),
                                                                     gfx::Image::named("placeHolderImage-article.jpg"));
}

void ZpThemeDetailNewVC::processDescriptionCell(ui::TableViewCell& cell, const VidOraArticleInfo& post) {
    const double W = themeRowsWidth();
    const double h = descriptionHeight(post);
    auto holder = themeTaggedView<ui::View>(*cell.contentView(), 2);
    // The holder is grey and 10 points taller than the text; the white label inset 1 point inside
    // it draws the card's sides.
    holder->setFrame({10, 0, ui::Device::screenBounds().width() - 20, h + 10});
    holder->setBackgroundColor(gfx::Color(0.86f, 0.87f, 0.87f));
    auto label = themeTaggedView<ui::Label>(*holder, 1);
    label->setFont(gfx::Font::system(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextColor(gfx::Color::withWhite(0.24f));
    label->setBackgroundColor(gfx::Color::white());
    // Two leading spaces indent the first line of the text.
    label->setText("  " + post.vidOra_desc.value_or(""));
    // The label is 1 point taller than the holder; setClipsToBounds on the holder cuts off that
    // extra point.
    label->setFrame({1, 0, W - 22, h + 11});
    holder->setClipsToBounds(true);
    cell.contentView()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
}

void ZpThemeDetailNewVC::processLikeUserCell(ui::TableViewCell& base, const VidOraArticleInfo& post) {
    auto* cell = dynamic_cast<PortraitsLikeCell*>(&base);
    if (!cell) return;
    std::weak_ptr<ZpThemeDetailNewVC> weak = self();
    auto& more = *cell->detailLikeBtn();
    more.setTitle("更多", ui::ControlStateNormal);
    // Unlike the other buttons, this one stores the post's vidOra_id, which showLikeUserPage
    // passes on as is.
    more.anyId = post.vidOra_id;
    more.removeAllTargets();
    more.addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->showLikeUserPage(static_cast<AttachIdButton&>(c));
    }, "showLikeUserPage:");
    const auto& slots = cell->arrayPortraits();
    // All slots are hidden first; then only the first min(likers, slots) are shown. For example, 2
    // likers and 6 slots leave 4 slots hidden.
    for (auto& slot : slots) slot->setHidden(true);
    const gfx::Image placeholder = gfx::Image::named("placeholder_unLogin.png");
    if (!post.listLikeUser) return;
    const auto& likers = *post.listLikeUser;
    for (size_t i = 0; i < likers.size() && i < slots.size(); ++i) {
        const auto& liker = likers[i];
        auto& slot = *slots[i];
        slot.setHidden(false);
        // A null liker or one without a portrait shows the placeholder, and its tap opens user id
        // 0.
        const std::string address = liker ? liker->like_portrait.value_or("") : "";
        if (address.empty()) {
            slot.setImage(placeholder);
        } else {
            ui::setImageWithURL(slot, address, placeholder);
        }
        themeReplaceUserTap(slot, liker ? liker->like_user_id : 0, [weak](int64_t userId) {
            if (auto vc = weak.lock()) vc->showUserCenter(userId);
        });
    }
}

void ZpThemeDetailNewVC::processButtonAndLikePortraitCell(ui::TableViewCell& base, const VidOraArticleInfo& post, long section) {
    auto* cell = dynamic_cast<VidOraListFunCell*>(&base);
    if (!cell) return;
    const double W = themeRowsWidth();
    std::weak_ptr<ZpThemeDetailNewVC> weak = self();
    cell->addLikeBtn->setImage(gfx::Image::named(post.isLiked ? "goodNew_no.png" : "goodNew.png"), ui::ControlStateNormal);
    cell->addCommentBtn->setImage(gfx::Image::named("comment_topic.png"), ui::ControlStateNormal);
    cell->shareBtn->setImage(gfx::Image::named("share_topic.png"), ui::ControlStateNormal);
    cell->moreBtn->setImage(gfx::Image::named("more_newTopic.png"), ui::ControlStateNormal);
    using Handler = void (ZpThemeDetailNewVC::*)(AttachIdButton&);
    const std::pair<AttachIdButton*, std::pair<Handler, const char*>> buttons[] = {
        {cell->addLikeBtn.get(), {&ZpThemeDetailNewVC::addLikeEvent, "addLikeEvent:"}},
        {cell->addCommentBtn.get(), {&ZpThemeDetailNewVC::commentEvent, "commentEvent:"}},
        {cell->shareBtn.get(), {&ZpThemeDetailNewVC::shareEvent, "shareEvent:"}},
        {cell->moreBtn.get(), {&ZpThemeDetailNewVC::moreSelectEvent, "moreSelectEvent:"}},
    };
    for (const auto& [button, action] : buttons) {
        // Every button stores the section, which the handler reads back through postAt.
        button->anyId = section;
        button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        button->removeAllTargets();
        button->addTarget(ui::ControlEventTouchUpInside, [weak, handler = action.first](ui::Control& c) {
            // The member pointer is called on the page only if it still exists when the tap
            // arrives.
            if (auto vc = weak.lock()) ((*vc).*handler)(static_cast<AttachIdButton&>(c));
        }, action.second);
    }
    cell->setFrame({0, 0, W, VidOraListFunCell::kHeight});
    cell->backView->setBackgroundColor(gfx::Color(0.96f, 0.97f, 0.97f));
    // The like count goes through getNumberByUnit, while the comment count is printed as a plain
    // integer.
    cell->likeCount->setText(Helper::getNumberByUnit(post.like_count));
    cell->commentCount->setText(base::stringf("%d", static_cast<int>(post.comment_count)));
}

void ZpThemeDetailNewVC::willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& indexPath) {
    // Only the last section showing can start the next page.
    if (arrayAllVidOra.empty() || indexPath.section != static_cast<long>(arrayAllVidOra.size()) - 1) return;
    // No new page starts while a pull-to-refresh is running, while the footer is hidden, or while
    // the footer is already loading.
    if (header_->isRefreshing() || footer_->isHidden() || footer_->isRefreshing()) return;
    // After a failed page the same rows showing again (a reload, a like) ask nothing more.
    if (nextPageWaitsForScroll_ || paging_.isLoading()) return;
    footer_->beginRefreshing();
}

void ZpThemeDetailNewVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Rows 0 to 3 do nothing; a row past 3 exists only as the buttons row of a post with both a
    // description and likers.
    if (indexPath.row <= 3) return;
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto post = postAt(indexPath.section);
    if (!post) return;
    // The detail opens with the keyboard shown only when the post has 5 comments or fewer; no
    // delegate is set, so no comment count comes back.
    openPostDetail(post, post->comment_count <= 5, false);
}
