/*
 * Builds and fills a table row for one comment. The constructor adds the shared comment-row head
 * views through the posts helpers, then adds a quoted-reply label to viewMiddle and the comment
 * label to viewBottom. setData fills all of them from a VidOraXiangQingCellData, works out the row
 * height and sets the cell's own frame. layoutSubviews places the views from the offsets setData
 * stored (conTopBackgroudView, conHeightBottom, rowHeight_), so until setData runs those offsets
 * keep their initial values.
 */
#include "activities/MyWorkCommentTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/Text.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "posts/PostScreenParts.h"
#include "posts/VidOraXiangQingLabel.h"

namespace {

constexpr double kMyWorkCommentPlainBase = 53;
// 83 is the plain 53 plus the 30 that layoutSubviews moves viewBottom down by when the reply box
// is shown.
constexpr double kMyWorkCommentReplyBase = 83;
constexpr double kMyWorkCommentReplyHeight = 26;

// Gathers this cell's head views in the order posts::CommentRowViews takes them, so the shared
// add, fill and layout helpers work on these members.
posts::CommentRowViews myWorkCommentViews(MyWorkCommentTableViewCell& c) {
    return {c.viewBackgroud, c.imgShenTouXiang, c.imgAuthor, c.labName, c.labDate, c.btnPrize,
            c.labCount,      c.labAdd1,         c.viewMiddle, c.viewBottom, c.imgLine};
}

}  // namespace

MyWorkCommentTableViewCell::MyWorkCommentTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Comes first because viewMiddle and viewBottom are used right after it.
    posts::addCommentRowViews(*contentView(), myWorkCommentViews(*this));
    labUserB = std::make_shared<ui::Label>();
    labUserB->setFont(getFont(2));
    viewMiddle->addSubview(labUserB);
    labUserAComment = std::make_shared<VidOraXiangQingLabel>();
    viewBottom->addSubview(labUserAComment);
}

MyWorkCommentTableViewCell::~MyWorkCommentTableViewCell() = default;

void MyWorkCommentTableViewCell::setData(const std::shared_ptr<VidOraXiangQingCellData>& data) {
    data_ = data;
    // The comment label's frame is cleared even for null data; every other view keeps what it
    // showed before.
    labUserAComment->setFrame({});
    if (!data) return;
    const VidOraXiangQingCellData& d = *data;
    const double sw = ui::Device::screenSize().width;
    conTopBackgroudView = posts::fillCommentRowHead(myWorkCommentViews(*this), d);
    // Truncated so the row height lands on whole points. layoutSubviews truncates the same way for
    // viewMiddle and viewBottom, but not for viewBackgroud.
    const double top = std::trunc(conTopBackgroudView);

    double base = top + kMyWorkCommentPlainBase;
    // An ID of 0 means there is no answered comment, so the reply box is hidden.
    if (d.iCommentB_ID != 0) {
        viewMiddle->setHidden(false);
        labUserB->setHidden(false);
        // What the label lays out of the name and the quoted comment (gfx::laidOutSource), not all of them.
        const std::string name(gfx::laidOutSource(d.strNameB.value_or("")));
        std::string quotedText = name + ":";
        quotedText += gfx::laidOutSource(d.strCommentBContent.value_or(""));
        gfx::AttributedString quoted(gfx::laidOutSource(quotedText), getFont(2), colorWithHex(0xB5B5B6));
        // The name's UTF-16 length plus 1 for the colon, capped at the text length. For the name
        // "Ann", the first 4 units "Ann:" get 0x898989 and the rest keep 0xB5B5B6.
        const std::size_t coloured = std::min(quoted.length(), base::utf16Length(name) + 1);
        quoted.addBackgroundColor(gfx::Color::clear(), {0, quoted.length()});
        quoted.addColor(colorWithHex(0x898989), {0, coloured});
        labUserB->setAttributedText(quoted);
        base = top + kMyWorkCommentReplyBase;
    } else {
        viewMiddle->setHidden(true);
        labUserB->setHidden(true);
    }

    auto& text = *labUserAComment;
    text.strCommentContent = d.strCommentAContent;
    text.strUserName = d.strNameA;
    text.iCommentID = d.iCommentA_ID;
    text.iUserID = d.iUserA_ID;
    text.bIsOpen = d.bOpen;
    text.data_Cell = data;
    const double h = text.updateView();
    text.setFrame({0, 3, VidOraXiangQingLabel::getLabelWidth(), h});
    conHeightBottom = h + 9;
    // Example: a head top of 20.7 truncates to 20, so base is 73 with no reply; a text height of
    // 40 makes conHeightBottom 49 and the row 122.
    rowHeight_ = std::trunc(base + conHeightBottom);
    setNeedsLayout();
    layoutIfNeeded();
    setFrame({0, 0, sw, rowHeight_});
}

void MyWorkCommentTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double sw = ui::Device::screenSize().width;
    const double top = conTopBackgroudView;
    // Uses the larger of the computed height and the bounds, so the background also fills a row
    // the table made taller.
    const double height = std::max(rowHeight_, bounds().height());
    viewBackgroud->setFrame({8, 2 + top, sw - 16, height - 4 - top});
    posts::layoutCommentRowHead(myWorkCommentViews(*this), sw, top, conTrailPrizeButton, height);
    if (labAdd1->isHidden()) labAdd1->setFrame({sw - conTrailPrizeButton - 35, top - 8, 25, 20});
    // A 26-high box when the reply shows and 0 when it is hidden; viewBottom then moves 30 down or
    // not at all.
    const double replyHeight = viewMiddle->isHidden() ? 0 : kMyWorkCommentReplyHeight;
    viewMiddle->setFrame({50, std::trunc(top) + kMyWorkCommentPlainBase, sw - 98, replyHeight});
    labUserB->setFrame({6, 0, std::max(0.0, sw - 110), replyHeight});
    viewBottom->setFrame({50, std::trunc(top) + kMyWorkCommentPlainBase + (replyHeight > 0 ? 30 : 0), sw - 93,
                          conHeightBottom});
}
