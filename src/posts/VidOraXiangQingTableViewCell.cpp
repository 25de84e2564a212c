/*
 * Builds and fills one comment row. The shared head views come from the posts helpers; this file
 * adds the quoted line inside viewMiddle and the comment text inside viewBottom. setData measures
 * both texts against the screen width and stores the results in CommentHeightConstraint,
 * conHeightBottom and rowHeight_. It then sets the cell's own frame, so a caller reads the row
 * height from frame().height() after filling. layoutSubviews places the views from those stored
 * values, and colourQuotedLine restyles the quoted line once its segments are shown.
 */
#include "posts/VidOraXiangQingTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "posts/PostScreenParts.h"
#include "posts/VidOraXiangQingTextView.h"

namespace {

// Bundles the head views in the order posts::CommentRowViews takes them, so adding, filling and
// laying out the head all use one list.
posts::CommentRowViews postCommentViews(VidOraXiangQingTableViewCell& c) {
    return {c.viewBackgroud, c.imgShenTouXiang, c.imgAuthor, c.labName, c.labDate, c.btnPrize,
            c.labCount,      c.labAdd1,         c.viewMiddle, c.viewBottom, c.imgLine};
}

}  // namespace

VidOraXiangQingTableViewCell::VidOraXiangQingTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Head views come first because viewMiddle and viewBottom must exist before the two text views
    // are added to them.
    posts::addCommentRowViews(*contentView(), postCommentViews(*this));
    labUserB = std::make_shared<VidOraXiangQingTextView>();
    labUserB->setFont(gfx::Font::system(14));
    viewMiddle->addSubview(labUserB);
    labUserAComment = std::make_shared<VidOraXiangQingTextView>();
    viewBottom->addSubview(labUserAComment);
}

VidOraXiangQingTableViewCell::~VidOraXiangQingTableViewCell() = default;

void VidOraXiangQingTableViewCell::setData(const std::shared_ptr<VidOraXiangQingCellData>& data) {
    data_ = data;
    // Cleared before the null check, so a reused cell given no record drops the previous comment's
    // text frame.
    labUserAComment->setFrame({});
    if (!data) return;
    const VidOraXiangQingCellData& d = *data;
    const double sw = ui::Device::screenSize().width;
    // The helper fills the head and returns the row's top offset, kept here for layoutSubviews.
    conTopBackgroudView = posts::fillCommentRowHead(postCommentViews(*this), d);
    const double top = conTopBackgroudView;

    // Text starts below the head. For example, a top of 23 gives y = 23 + 53 = 76.
    double y = std::trunc(top) + kHeaderHeight;
    if (d.iCommentB_ID != 0) {
        viewMiddle->setHidden(false);
        labUserB->setHidden(false);
        const auto& line = d.strCommentBContentDataOneLine;
        // Held weakly, so the styling callback does not keep the cell alive and does nothing once
        // the cell is gone.
        std::weak_ptr<VidOraXiangQingTableViewCell> self =
            std::static_pointer_cast<VidOraXiangQingTableViewCell>(shared_from_this());
        labUserB->showSegments(line.value_or(ext::EmojiSegments{}), [self] {
            if (auto cell = self.lock()) cell->colourQuotedLine();
        });
        // Measured in the 14-pt system font at sw − 98, the width viewMiddle gets in
        // layoutSubviews; for example, 375 − 98 = 277. A missing line is measured as null.
        const double q = ext::measureEmojiSegments(line ? &*line : nullptr, gfx::Font::system(14), sw - 98).height;
        CommentHeightConstraint = q;
        y = std::trunc(y + q);
    } else {
        viewMiddle->setHidden(true);
        labUserB->setHidden(true);
        // A zero height collapses viewMiddle, so viewBottom starts right under the head.
        CommentHeightConstraint = 0;
    }

    auto& text = *labUserAComment;
    text.strCommentContent = d.strCommentAContent;
    text.strUserName = d.strNameA;
    text.iCommentID = d.iCommentA_ID;
    text.iUserID = d.iUserA_ID;
    text.bIsOpen = d.bOpen;
    text.data_Cell = data;
    text.commentDataArray = d.strCommentAContentData;
    text.commentDataArrayFourLines = d.strCommentAContentDataFourLines;
    // The same choice getTextViewHeight makes, so the segments shown and the height measured
    // always match.
    const auto& shown = text.bIsOpen ? text.commentDataArray : text.commentDataArrayFourLines;
    text.showSegments(shown.value_or(ext::EmojiSegments{}));
    const double h = text.getTextViewHeight();
    // Nine points of spacing below the text. For example, y = 76 and h = 40 give a row of 125.
    conHeightBottom = h + 9;
    rowHeight_ = std::trunc(y + h + 9);
    setNeedsLayout();
    // Forces the layout now, so the subview frames reflect the new heights before the text frame
    // and the cell frame are set.
    layoutIfNeeded();
    text.setFrame({0, 3, VidOraXiangQingTextView::getTextViewWidth(), h});
    // This height is what the data source reads back as the row height.
    setFrame({0, 0, sw, rowHeight_});
}

void VidOraXiangQingTableViewCell::colourQuotedLine() {
    if (!data_) return;
    gfx::AttributedString styled = labUserB->styledText();
    const std::size_t length = styled.length();
    // The name's length in UTF-16 units plus one, capped at the text length. For example, a 4-unit
    // name colours the first 5 units 0x898989 and the rest 0xB5B5B6.
    const std::size_t name = std::min(length, base::utf16Length(data_->strNameB.value_or("")) + 1);
    styled.addBackgroundColor(gfx::Color::clear(), {0, length});
    styled.addFont(getFont(2), {0, length});
    styled.addColor(colorWithHex(0x898989), {0, name});
    // name never exceeds length, so length − name cannot wrap below zero.
    styled.addColor(colorWithHex(0xB5B5B6), {name, length - name});
    labUserB->setStyledText(styled);
}

void VidOraXiangQingTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double sw = ui::Device::screenSize().width;
    const double top = conTopBackgroudView;
    // At least rowHeight_, so the background still covers the whole comment if the table hands a
    // shorter bounds.
    const double height = std::max(rowHeight_, bounds().height());
    viewBackgroud->setFrame({8, 2, sw - 16, height - 4});
    posts::layoutCommentRowHead(postCommentViews(*this), sw, top, conTrailPrizeButton, height);
    labAdd1->setFrame({sw - conTrailPrizeButton - 35, top - 8, 25, 20});
    viewMiddle->setFrame({50, std::trunc(top) + kHeaderHeight, sw - 98, CommentHeightConstraint});
    labUserB->setFrame({0, 0, viewMiddle->bounds().width(), viewMiddle->bounds().height()});
    // Starts where viewMiddle ends, so the comment text follows the quoted line, or the head when
    // there is no quote.
    viewBottom->setFrame({50, std::trunc(top) + kHeaderHeight + CommentHeightConstraint, sw - 93, conHeightBottom});
}
