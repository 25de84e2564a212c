// The group reader's comments: rows, reply target, the comment bar riding the keyboard, and
// the scroll handlers that keep the bar at the bottom of the visible area.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "comics/ComicIds.h"
#include "comics/ZPCartoonGroupDetailTVC.h"
#include "kit/Helper.h"
#include "kit/ListEndNote.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/CartoonAddComment.h"
#include "model/CartoonCommentList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "posts/VidOraCommentCell.h"
#include "service/ServiceError.h"
#include "service/ZPNetUtil.h"

namespace {

// Tag that finds a comment row's text label again when the row is reused, so each cell gets the
// label once and later configurations only update it.
constexpr long kCommentTextTag = 4;
// The text label's top inside the row; commentRowHeight adds 38, which is this 33 plus 5 below the
// text.
constexpr double kCommentTextTop = 33;
constexpr double kCommentFontSize = 14;
// Reply rows colour "回复" in this blue, the replied-to name and its colon in the darker grey, and
// the comment itself in the lighter grey.
const gfx::Color kCommentReplyBlue(0.071f, 0.337f, 0.533f);
const gfx::Color kCommentNameGrey = gfx::Color::withWhite(0.24f);
const gfx::Color kCommentTextGrey = gfx::Color::withWhite(0.53f);

// Under the comments: why they end where they do; nothing when the comments shown are all there are.
void groupCommentsNote(ZPCartoonGroupDetailTVC& reader, const char* text) {
    auto table = reader.tableView();
    // A null text removes whatever footer was set before, so a later load that gets every comment
    // clears an earlier note.
    table->setTableFooterView(text ? listEndNote(table->bounds().width(), text) : nullptr);
}

std::string groupCommentPlainText(const CartoonCommentList& comment) {
    // A to_user_id below 1 means the comment is not a reply and shows only its content. Otherwise
    // the text is "回复", the nickname, ": " and the content; for nickname "Ann" and content "hi"
    // that is "回复Ann: hi".
    if (comment.to_user_id < 1) return comment.content.value_or("");
    return "回复" + comment.to_nickName.value_or("") + ": " + comment.content.value_or("");
}

// The label width elsewhere is screenWidth minus this 48 minus a 10 margin, so on a 375-wide
// screen the text wraps at 317.
double groupCommentTextX() { return 48; }  // the name label's x in the comment row

std::shared_ptr<CartoonCommentList> groupCommentFromAdded(const CartoonAddComment& added) {
    auto comment = std::make_shared<CartoonCommentList>();
    // The add reply carries the ids as text; one that does not parse as a decimal number becomes
    // 0.
    comment->comment_id = comics::decimalId(added.comment_id).value_or(0);
    comment->user_id = comics::decimalId(added.user_id).value_or(0);
    comment->nickName = added.nickName;
    comment->content = added.content;
    comment->createTime = added.createTime;
    comment->path_square = added.path_square;
    comment->to_user_id = added.to_user_id;
    comment->to_nickName = added.to_nickName;
    return comment;
}

}  // namespace

// Builds on groupCommentPlainText's layout for replies. "回复" is 2 UTF-16 units and ": " is 2 more,
// so the nickname starts at 2 and the content at nick + 4. For "回复Ann: hi" the ranges are blue
// {0,2}, name grey {2,4} ("Ann:") and text grey {7,2} ("hi"). The lengths are counted in UTF-16
// units to match how the ranges index the string.
gfx::AttributedString ZPCartoonGroupDetailTVC::commentText(const CartoonCommentList& comment) {
    // Plain text only: the comment is shown as typed, never read as markup.
    gfx::AttributedString text(groupCommentPlainText(comment), gfx::Font::system(kCommentFontSize), kCommentTextGrey);
    if (comment.to_user_id >= 1) {
        const size_t nick = gfx::utf16Length(comment.to_nickName.value_or(""));
        const size_t content = gfx::utf16Length(comment.content.value_or(""));
        text.addColor(kCommentReplyBlue, {0, 2});
        text.addColor(kCommentNameGrey, {2, nick + 1});
        text.addColor(kCommentTextGrey, {nick + 4, content});
    }
    return text;
}

// Text height plus 38 (33 above the text, 5 below), never less than 60 so the portrait and name
// still fit. A 17-high text gives 60; a 40-high text gives 78.
double ZPCartoonGroupDetailTVC::commentRowHeight(double textHeight) { return std::max(textHeight + 38, 60.0); }

double ZPCartoonGroupDetailTVC::commentTextHeight(const CartoonCommentList& comment) const {
    // Measured at the same width as the label frame set in configureCommentRow, so the measured
    // height is the one the label actually needs.
    const double width = screenWidth - (groupCommentTextX() + 10);
    return Helper::getTextOfMultiLineSize(groupCommentPlainText(comment), "", kCommentFontSize, width).height();
}

void ZPCartoonGroupDetailTVC::configureCommentRow(ui::TableViewCell& row, long index) {
    auto* cell = dynamic_cast<VidOraCommentCell*>(&row);
    // Rows that are not VidOraCommentCell and indexes outside commentList are left unchanged.
    if (!cell || index < 0 || index >= static_cast<long>(commentList.size())) return;
    const auto& c = *commentList[static_cast<size_t>(index)];
    Helper::setLayerCornerRadius(cell->authorPortraitView.get(), 3);
    ui::setImageWithURL(*cell->authorPortraitView, c.path_square.value_or(""),
                        gfx::Image::named("placeholder_unLogin.png"));
    auto& portrait = *cell->authorPortraitView;
    // Works on a copy of the recognizer list, because removing from the live list while walking it
    // would skip entries. Clearing first stops a reused cell from collecting taps that open
    // several user centers at once.
    for (auto recognizer : std::vector<std::shared_ptr<ui::GestureRecognizer>>(portrait.gestureRecognizers())) {
        portrait.removeGestureRecognizer(recognizer.get());
    }
    // The recognizer stays alive as long as the view does, so it holds the controller only weakly
    // and does nothing once the controller is gone.
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    auto tap = std::make_shared<UITapGestureRecognizerForUser>([weak](ui::GestureRecognizer& g) {
        if (auto vc = weak.lock()) vc->showUserCenter(static_cast<UITapGestureRecognizerForUser&>(g).user_id);
    });
    tap->user_id = c.user_id;
    portrait.addGestureRecognizer(tap);
    portrait.setUserInteractionEnabled(true);
    cell->authorNameLabel->setText(c.nickName.value_or(""));
    cell->commentTimeLabel->setText(Helper::handleTime(c.createTime.value_or("")));

    auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kCommentTextTag));
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont(gfx::Font::system(kCommentFontSize));
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        label->setTag(kCommentTextTag);
        cell->contentView()->addSubview(label);
    }
    // The label frame, the measured height and the cell frame all come from one width, so text and
    // row agree.
    const double x = groupCommentTextX();
    const double height = commentTextHeight(c);
    label->setFrame({x, kCommentTextTop, screenWidth - (x + 10), height});
    label->setAttributedText(commentText(c));
    cell->setFrame({0, 0, screenWidth, commentRowHeight(height)});
}

void ZPCartoonGroupDetailTVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Comments live in section 1; taps elsewhere, or past the end of the list, only deselect.
    if (indexPath.section != 1 || indexPath.row >= static_cast<long>(commentList.size())) return;
    const auto& c = *commentList[static_cast<size_t>(indexPath.row)];
    // Tapping one's own comment does nothing, and so does any tap before the bar exists. Otherwise
    // the tap sets the reply target, and commentToRow lets keyboardChange scroll that row above
    // the keyboard.
    if (c.user_id == currentUserId || !comicCommentInput) return;
    commentToId = c.comment_id;
    commentToUserId = c.user_id;
    commentToRow = indexPath.row;
    comicCommentInput->setHintText("回复:" + c.nickName.value_or(""));
    comicCommentInput->showKeyboard();
}

// ---- loading

void ZPCartoonGroupDetailTVC::createCommentBar() {
    // Runs once: a second call keeps the bar that already exists.
    if (comicCommentInput) return;
    auto me = std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this());
    comicCommentInput = std::make_shared<ComicCommentInput>(me);
    comicCommentInput->setDelegate(std::static_pointer_cast<ComicCommentInputDelegate>(me));
    view()->addSubview(comicCommentInput);
    // The table's bottom inset matches the bar's height, so the last comment can scroll out from
    // under the bar.
    tableViewBottomConstraint = comicCommentInput->frame().height();
    tableView()->setContentInset({0, 0, tableViewBottomConstraint, 0});
}

void ZPCartoonGroupDetailTVC::loadComments() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    // Shown at the list's next reload, which the chapters bring.
    ZPNetUtil::getCartoonCommentList(
        groupIdForRequests(),
        [weak](ZPNetUtil::CartoonComments got) {
            auto vc = weak.lock();
            if (!vc) return;
            // Only the data is replaced here; the rows appear at the next reloadData.
            vc->commentList = std::move(got.comments);
            groupCommentsNote(*vc, got.cut ? kCommentsCutNote : nullptr);
        },
        // Any other failure leaves the comments out, as it always has; one too large to read
        // comes the same at every try, so the list says why it has none.
        [weak](const std::optional<base::Error>& error) {
            auto vc = weak.lock();
            // Only a reply that is too large to read sets a note; every other failure leaves both
            // the footer and commentList as they were.
            if (vc && error && ServiceError::isReplyTooLarge(*error)) groupCommentsNote(*vc, kCommentsTooLargeNote);
        });
}

// ---- sending

void ZPCartoonGroupDetailTVC::CommentInputViewSendMessage(ui::TextView&, const std::string& text) {
    // Empty text is ignored. A user who is not logged in (currentUserId 0) is sent to log in and
    // nothing is posted.
    if (text.empty() || !comicCommentInput) return;
    if (currentUserId == 0) {
        pushLoginScreen();
        return;
    }
    // The HUD covers the view until one of the two callbacks below settles it.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto me = std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this());
    ZPNetUtil::postCommentTask(
        groupIdForRequests(), commentToUserId, commentToId, comicCommentInput->getInputText(),
        base::weakly(me, [hud](ZPCartoonGroupDetailTVC& vc, std::shared_ptr<CartoonAddComment> added) {
            // Any success clears the input and the reply target, even when the reply carries no
            // comment to show.
            Helper::showCommentMBProgressHUDByCustomView(hud.get(), 0);
            vc.comicCommentInput->setDefaultHintText();
            vc.comicCommentInput->clearTextContent();
            vc.commentToId = 0;
            vc.commentToUserId = 0;
            vc.commentToRow = -1;
            if (!added) return;
            // The new comment goes to the end of section 1. Its row is the list's size before the
            // push, so with 5 comments it is row 5.
            const long row = static_cast<long>(vc.commentList.size());
            vc.commentList.push_back(groupCommentFromAdded(*added));
            auto table = vc.tableView();
            table->insertRowsAtIndexPaths({ui::IndexPath::forRow(row, 1)}, ui::TableViewRowAnimation::Fade);
            table->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 1), ui::TableViewScrollPosition::Bottom, true);
        }),
        [hud](const std::optional<base::Error>& error) {
            // When the error has a non-empty description, that text is shown for 0.8 s. Any other
            // failure gets the generic failure HUD (style 1).
            const auto description = error ? error->localizedDescriptionEntry() : std::nullopt;
            if (description && !description->empty()) {
                hud->hide(false);
                hud->setMode(ui::ProgressHUDMode::Text);
                hud->setLabelText(*description);
                hud->setRemoveFromSuperViewOnHide(true);
                hud->show(true);
                hud->hide(true, 0.8);
                return;
            }
            Helper::showCommentMBProgressHUDByCustomView(hud.get(), 1);
        });
}

void ZPCartoonGroupDetailTVC::CommentInputViewChangedFrameHeight(ComicCommentInput&, float, float) {
    auto root = view();
    // Any change in the bar's height relays out the root view over 0.3 s.
    ui::View::animate(0.3, [root] { root->layoutIfNeeded(); });
}

// ---- keyboard

void ZPCartoonGroupDetailTVC::keyboardChange(const base::Notification& note, bool showing) {
    if (!comicCommentInput) return;
    const auto& info = note.userInfo();
    // The keyboard defaults apply when the notification carries no duration or curve, or carries
    // one of the wrong type.
    double duration = ui::Keyboard::kAnimationDuration;
    unsigned curve = ui::Keyboard::kAnimationCurve;
    if (info.is_object()) {
        const auto d = info.find(ui::Keyboard::AnimationDurationUserInfoKey);
        if (d != info.end() && d->is_number()) duration = d->get<double>();
        const auto c = info.find(ui::Keyboard::AnimationCurveUserInfoKey);
        // Only the curve's low 4 bits are kept; they are then shifted to bit 16, where the
        // animation options hold the curve.
        if (c != info.end() && c->is_number_integer()) curve = c->get<unsigned>() & 0xF;
    }
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey);
    const double keyboardHeight = showing ? end.height() : 0;
    // When hiding, the keyboard counts as zero high with its top at the view's bottom, so the bar
    // returns to the bottom edge.
    const double keyboardTop = showing ? end.y() : view()->bounds().height();
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    ui::View::animate(duration, 0, (curve << 16), [weak, keyboardHeight, keyboardTop] {
        auto vc = weak.lock();
        if (!vc) return;
        auto& bar = *vc->comicCommentInput;
        // The inset covers both the bar and the keyboard, so every row can still scroll into the
        // part of the view left visible.
        vc->tableViewBottomConstraint = bar.frame().height() + keyboardHeight;
        vc->tableView()->setContentInset({0, 0, vc->tableViewBottomConstraint, 0});
        vc->view()->layoutIfNeeded();
        const gfx::Rect frame = bar.frame();
        const double offset = vc->tableView()->contentOffset().y;
        // The bar is placed in the scrolled content's coordinates, so the offset is added. For
        // example, offset 200, keyboard top 400 and bar height 50 give y 550.
        bar.setFrame({frame.x(), offset + keyboardTop - frame.height(), frame.width(), frame.height()});
    });
    // While replying, the target row is scrolled to just above the keyboard 0.2 s after the
    // keyboard animation ends. The row is checked again because commentList may have changed in
    // the meantime.
    if (showing && commentToRow != -1) {
        base::RunLoop::main().after(duration + 0.2, base::weakly(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()),
                                                                 [](ZPCartoonGroupDetailTVC& vc) {
                                                                     if (vc.commentToRow < 0 ||
                                                                         vc.commentToRow >= static_cast<long>(vc.commentList.size())) {
                                                                         return;
                                                                     }
                                                                     vc.tableView()->scrollToRowAtIndexPath(
                                                                         ui::IndexPath::forRow(vc.commentToRow, 1),
                                                                         ui::TableViewScrollPosition::Bottom, true);
                                                                 }));
    }
}

// ---- scrolling

void ZPCartoonGroupDetailTVC::placeCommentBar() {
    if (!comicCommentInput) return;
    const double offset = tableView()->contentOffset().y;
    // The bar is 50 high at the bottom of the visible area. Offset 300 and view height 600 put it
    // at y 850.
    comicCommentInput->setFrame({0, offset + view()->bounds().height() - 50, screenWidth, 50});
}

void ZPCartoonGroupDetailTVC::scrollHandler(ui::ScrollView& scrollView) {
    // A scroll in any scroll view closes the dropdown; the rest applies only to the table.
    if (isDropdownOpened) closeDropdown();
    if (&scrollView != tableView().get() || !comicCommentInput) return;
    comicCommentInput->hideKeyboard();
    // Scrolling dismisses the keyboard. The reply target is dropped only when nothing has been
    // typed, so a half-written reply keeps its target.
    if (comicCommentInput->getInputText().empty()) {
        comicCommentInput->setDefaultHintText();
        commentToId = 0;
        commentToUserId = 0;
        commentToRow = -1;
    }
    placeCommentBar();
}

// The start and end of a drag and of deceleration all run the same handler.
void ZPCartoonGroupDetailTVC::scrollViewWillBeginDragging(ui::ScrollView& scrollView) { scrollHandler(scrollView); }

void ZPCartoonGroupDetailTVC::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) { scrollHandler(scrollView); }

void ZPCartoonGroupDetailTVC::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) { scrollHandler(scrollView); }

void ZPCartoonGroupDetailTVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { scrollHandler(scrollView); }

void ZPCartoonGroupDetailTVC::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    // The list's own scrolling (to a new comment, to the reply target above the keyboard) is
    // not the viewer's: it keeps the keyboard and the reply target, and the bar stays above
    // the keyboard.
    if (isDropdownOpened) closeDropdown();
    if (&scrollView != tableView().get() || !comicCommentInput) return;
    // With the keyboard down the bar goes back to the bottom; with it up the bar sits on the
    // keyboard's shown top, in content coordinates as in keyboardChange.
    if (!ui::Keyboard::shared().isVisible()) {
        placeCommentBar();
        return;
    }
    const double offset = tableView()->contentOffset().y;
    const gfx::Rect frame = comicCommentInput->frame();
    const double top = ui::Keyboard::shared().shownFrame().y();
    comicCommentInput->setFrame({frame.x(), offset + top - frame.height(), frame.width(), frame.height()});
}
