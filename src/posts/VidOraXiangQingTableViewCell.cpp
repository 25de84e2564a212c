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
#include "posts/VidOraXiangQingTextView.h"

VidOraXiangQingTableViewCell::VidOraXiangQingTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    viewBackgroud = std::make_shared<ui::View>();
    viewBackgroud->setBackgroundColor(gfx::Color::white());
    contentView()->addSubview(viewBackgroud);
    imgShenTouXiang = std::make_shared<ui::ImageView>();
    imgShenTouXiang->setImage(gfx::Image::named("comment_featured.png"));
    contentView()->addSubview(imgShenTouXiang);
    imgAuthor = std::make_shared<ui::ImageView>();
    imgAuthor->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgAuthor->layer()->setCornerRadius(15);
    imgAuthor->setClipsToBounds(true);
    contentView()->addSubview(imgAuthor);
    labName = std::make_shared<ui::Label>();
    labName->setFont(getFont(2));
    labName->setTextColor(colorWithHex(0x595757));
    contentView()->addSubview(labName);
    labDate = std::make_shared<ui::Label>();
    labDate->setFont(gfx::Font::system(11));
    labDate->setTextColor(colorWithHex(0xB5B5B6));
    contentView()->addSubview(labDate);
    btnPrize = std::make_shared<VidOraXiangQingUIButton>();
    btnPrize->setAdjustsImageWhenHighlighted(false);
    contentView()->addSubview(btnPrize);
    labCount = std::make_shared<ui::Label>();
    labCount->setFont(gfx::Font::system(12));
    labCount->setTextColor(colorWithHex(0x898989));
    contentView()->addSubview(labCount);
    labAdd1 = std::make_shared<ui::Label>();
    labAdd1->setText("+1");
    labAdd1->setFont(gfx::Font::system(14));
    labAdd1->setHidden(true);
    contentView()->addSubview(labAdd1);
    viewMiddle = std::make_shared<ui::View>();
    viewMiddle->setBackgroundColor(colorWithHex(0xF4F4F6));
    viewMiddle->layer()->setCornerRadius(3);
    viewMiddle->setClipsToBounds(true);
    contentView()->addSubview(viewMiddle);
    labUserB = std::make_shared<VidOraXiangQingTextView>();
    labUserB->setFont(gfx::Font::system(14));
    viewMiddle->addSubview(labUserB);
    viewBottom = std::make_shared<ui::View>();
    contentView()->addSubview(viewBottom);
    labUserAComment = std::make_shared<VidOraXiangQingTextView>();
    viewBottom->addSubview(labUserAComment);
    imgLine = std::make_shared<ui::View>();
    imgLine->setBackgroundColor(colorWithHex(0xE5E5E5));
    contentView()->addSubview(imgLine);
}

VidOraXiangQingTableViewCell::~VidOraXiangQingTableViewCell() = default;

void VidOraXiangQingTableViewCell::setData(const std::shared_ptr<VidOraXiangQingCellData>& data) {
    data_ = data;
    labUserAComment->setFrame({});
    if (!data) return;
    const VidOraXiangQingCellData& d = *data;
    const double sw = ui::Device::screenSize().width;
    const bool featured = d.type == VidOraXiangQingCellData::kTypeFeatured;
    viewBackgroud->layer()->setCornerRadius(featured ? 3 : 0);
    viewBackgroud->layer()->setBorderWidth(featured ? 1 : 0);
    viewBackgroud->layer()->setBorderColor(colorWithHex(0xF57B6E));
    viewBackgroud->setClipsToBounds(true);
    conTopBackgroudView = featured ? kFeaturedTop : 0;
    imgShenTouXiang->setHidden(!featured);
    imgLine->setHidden(featured);
    const double top = conTopBackgroudView;

    net::ImageOptions options;
    options.retryFailed = true;
    ui::setImageWithURL(*imgAuthor, d.strImgUserAURL.value_or(""), gfx::Image::named("noHaveWork.png"), options);
    labName->setText(d.strNameA.value_or(""));
    labDate->setText(Helper::handleTime(d.strTime.value_or("")));
    labCount->setText(std::to_string(d.iCount));
    btnPrize->setImage(gfx::Image::named(d.bIsLike ? "comLiked_btn" : "comLike_btn"), ui::ControlStateNormal);

    double y = std::trunc(top) + kHeaderHeight;
    if (d.iCommentB_ID != 0) {
        viewMiddle->setHidden(false);
        labUserB->setHidden(false);
        const auto& line = d.strCommentBContentDataOneLine;
        std::weak_ptr<VidOraXiangQingTableViewCell> self =
            std::static_pointer_cast<VidOraXiangQingTableViewCell>(shared_from_this());
        labUserB->showSegments(line.value_or(ext::EmojiSegments{}), [self] {
            if (auto cell = self.lock()) cell->colourQuotedLine();
        });
        const double q = ext::measureEmojiSegments(line ? &*line : nullptr, gfx::Font::system(14), sw - 98).height;
        CommentHeightConstraint = q;
        y = std::trunc(y + q);
    } else {
        viewMiddle->setHidden(true);
        labUserB->setHidden(true);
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
    const auto& shown = text.bIsOpen ? text.commentDataArray : text.commentDataArrayFourLines;
    text.showSegments(shown.value_or(ext::EmojiSegments{}));
    const double h = text.getTextViewHeight();
    conHeightBottom = h + 9;
    rowHeight_ = std::trunc(y + h + 9);
    setNeedsLayout();
    layoutIfNeeded();
    text.setFrame({0, 3, VidOraXiangQingTextView::getTextViewWidth(), h});
    setFrame({0, 0, sw, rowHeight_});
}

void VidOraXiangQingTableViewCell::colourQuotedLine() {
    if (!data_) return;
    gfx::AttributedString styled = labUserB->styledText();
    const std::size_t length = styled.length();
    const std::size_t name = std::min(length, base::utf16Length(data_->strNameB.value_or("")) + 1);
    styled.addBackgroundColor(gfx::Color::clear(), {0, length});
    styled.addFont(getFont(2), {0, length});
    styled.addColor(colorWithHex(0x898989), {0, name});
    styled.addColor(colorWithHex(0xB5B5B6), {name, length - name});
    labUserB->setStyledText(styled);
}

void VidOraXiangQingTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double sw = ui::Device::screenSize().width;
    const double top = conTopBackgroudView;
    const double height = std::max(rowHeight_, bounds().height());
    viewBackgroud->setFrame({8, 2, sw - 16, height - 4});
    imgShenTouXiang->setFrame({14, 4, 52, 19});
    imgAuthor->setFrame({15, top + 10, 30, 30});
    labName->setFrame({53, top + 9, sw - 160, 18});
    labDate->setFrame({53, top + 29, sw - 160, 14});
    btnPrize->setFrame({sw - conTrailPrizeButton - 35, top + 10, 25, 25});
    labCount->setFrame({sw - conTrailPrizeButton - 8, top + 12, 40, 20});
    labAdd1->setFrame({sw - conTrailPrizeButton - 35, top - 8, 25, 20});
    viewMiddle->setFrame({50, std::trunc(top) + kHeaderHeight, sw - 98, CommentHeightConstraint});
    labUserB->setFrame({0, 0, viewMiddle->bounds().width(), viewMiddle->bounds().height()});
    viewBottom->setFrame({50, std::trunc(top) + kHeaderHeight + CommentHeightConstraint, sw - 93, conHeightBottom});
    imgLine->setFrame({15, height - 0.5, sw - 30, 0.5});
}
