/*
 * Implements the comment text view and the tap handling it shares with its label twin. Touches on
 * the view go to CommentTapReporter. Touch-down records where the text's bottom edge sits in the
 * enclosing table. Touch-up counts the taps and either schedules the single-tap notice or toggles
 * the fold at once. Both results are posted to the main run loop with the table held weakly, so a
 * table that goes away in the meantime is not touched.
 */
#include "posts/VidOraXiangQingTextView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

namespace {

constexpr const char* kHitSelector = "hit1";

// Walks up the superviews to the nearest table; null when the view is not in one.
std::shared_ptr<ui::TableView> enclosingTable(ui::View& view) {
    for (auto v = view.superview(); v; v = v->superview()) {
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(v)) return table;
    }
    return nullptr;
}

}  // namespace

void CommentTapReporter::touchDown(ui::View& view) {
    if (auto table = enclosingTable(view)) {
        // The view's bottom-left corner in table coordinates, later sent with the tap notice.
        pointContentOffset = view.convertPointToView({0, view.bounds().height()}, table.get());
    }
}

int CommentTapReporter::countTap(const ui::Touch& touch) {
    // For example, taps at 1.00 s and 1.20 s count 2; a third at 1.70 s starts again at 1.
    const bool series = lastTapTime_ >= 0 && touch.timestamp - lastTapTime_ <= 0.35;
    lastTapCount_ = series ? lastTapCount_ + 1 : 1;
    lastTapTime_ = touch.timestamp;
    // The larger of the two, so a window that does count taps is still believed.
    return std::max(touch.tapCount, lastTapCount_);
}

void CommentTapReporter::touchUp(ui::View& view, int tapCount) {
    auto& loop = base::RunLoop::main();
    // Cancels a pending single tap, so the second tap of a double tap never also posts the reply
    // notice.
    loop.cancelPerforms(&view, kHitSelector);
    std::weak_ptr<ui::View> weakView = view.shared_from_this();
    if (tapCount == 1) {
        // Fires only if the view still exists after the 0.3-s wait.
        loop.performAfter(&view, kHitSelector, 0.3, [this, weakView] {
            if (auto v = weakView.lock()) hit1(*v);
        });
    } else {
        doubleHint(view);
    }
}

void CommentTapReporter::hit1(ui::View& view) {
    const nlohmann::json info{
        {kNoticeTieTieLabelHitEvent, {{"x", pointContentOffset.x}, {"y", pointContentOffset.y}}},
        {kLocalUserIdKey, iUserID},
        {kLocalUserNameKey, strUserName.value_or("")},
        {kLocalCommentIdKey, iCommentID},
    };
    const gfx::Point point = pointContentOffset;
    // The table as sender, so that a screen reacts only to its own comments.
    std::weak_ptr<ui::TableView> table = enclosingTable(view);
    base::RunLoop::main().post([info, point, table] {
        auto sender = table.lock();
        base::NotificationCenter::defaultCenter().post(kNoticeTieTieLabelHitEvent, sender.get(), info, point);
    });
}

void CommentTapReporter::doubleHint(ui::View& view) {
    // Flips the record's flag, which the cell's setData reads to choose the whole or the folded
    // text.
    if (data_Cell) data_Cell->bOpen = !data_Cell->bOpen;
    std::weak_ptr<ui::TableView> table = enclosingTable(view);
    const ui::IndexPath row = indexPath;
    base::RunLoop::main().post([table, row] {
        // The reload refills the row, which re-measures it with the new fold state.
        if (auto t = table.lock()) t->reloadRowsAtIndexPaths({row}, ui::TableViewRowAnimation::Fade);
    });
}

VidOraXiangQingTextView::VidOraXiangQingTextView(const gfx::Rect& frame) : ext::EmojiTextView(frame) {
    setTextColor(colorWithHex(0x595757));
    setFont(getFont(2));
    setBackgroundColor(gfx::Color::clear());
    setScrollEnabled(false);
    setEditable(false);
    setSelectable(false);
    setUserInteractionEnabled(true);
}

// 93 points less than the screen, the width viewBottom gets in the cell's layout.
double VidOraXiangQingTextView::getTextViewWidth() { return ui::Device::screenSize().width - 93; }

double VidOraXiangQingTextView::getTextViewHeight() const {
    const auto& shown = bIsOpen ? commentDataArray : commentDataArrayFourLines;
    return ext::measureEmojiSegments(shown ? &*shown : nullptr, gfx::Font::system(14), getTextViewWidth()).height;
}

void VidOraXiangQingTextView::touchesBegan(const ui::TouchSet&, const ui::Event&) { touchDown(*this); }

void VidOraXiangQingTextView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    // A touch-up with no touches counts as a single tap.
    touchUp(*this, touches.empty() ? 1 : countTap(*touches.front()));
}
