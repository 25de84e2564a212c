#include "activities/MyWorkCommentTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"
#include "posts/VidOraXiangQingLabel.h"

namespace {

constexpr double kMyWorkCommentFeaturedTop = 23;
constexpr double kMyWorkCommentPlainBase = 53;
constexpr double kMyWorkCommentReplyBase = 83;
constexpr double kMyWorkCommentReplyHeight = 26;

}  // namespace

MyWorkCommentTableViewCell::MyWorkCommentTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    viewBackgroud = std::make_shared<ui::View>();
    viewBackgroud->setBackgroundColor(gfx::Color::white());
    contentView()->addSubview(viewBackgroud);
    imgShenTouXiang = std::make_shared<ui::ImageView>();
    imgShenTouXiang->setImage(gfx::Image::named("comment_featured.png"));
    contentView()->addSubview(imgShenTouXiang);
    imgAuthor = std::make_shared<ui::ImageView>();
    imgAuthor->setContentMode(ui::ContentMode::ScaleAspectFill);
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
    contentView()->addSubview(viewMiddle);
    labUserB = std::make_shared<ui::Label>();
    labUserB->setFont(getFont(2));
    viewMiddle->addSubview(labUserB);
    viewBottom = std::make_shared<ui::View>();
    contentView()->addSubview(viewBottom);
    imgLine = std::make_shared<ui::View>();
    imgLine->setBackgroundColor(colorWithHex(0xE5E5E5));
    contentView()->addSubview(imgLine);

    // What the interface file's loading does: the comment label and the rounded corners.
    labUserAComment = std::make_shared<VidOraXiangQingLabel>();
    viewBottom->addSubview(labUserAComment);
    imgAuthor->layer()->setCornerRadius(15);
    imgAuthor->setClipsToBounds(true);
    viewMiddle->layer()->setCornerRadius(3);
    viewMiddle->setClipsToBounds(true);
}

MyWorkCommentTableViewCell::~MyWorkCommentTableViewCell() = default;

void MyWorkCommentTableViewCell::setData(const std::shared_ptr<VidOraXiangQingCellData>& data) {
    data_ = data;
    labUserAComment->setFrame({});
    if (!data) return;
    const VidOraXiangQingCellData& d = *data;
    const double sw = ui::Device::screenSize().width;
    const bool featured = d.type == VidOraXiangQingCellData::kTypeFeatured;
    viewBackgroud->layer()->setCornerRadius(featured ? 3 : 0);
    viewBackgroud->layer()->setBorderColor(colorWithHex(0xF57B6E));
    viewBackgroud->layer()->setBorderWidth(featured ? 1 : 0);
    viewBackgroud->setClipsToBounds(true);
    conTopBackgroudView = featured ? kMyWorkCommentFeaturedTop : 0;
    imgShenTouXiang->setHidden(!featured);
    imgLine->setHidden(featured);
    const double top = std::trunc(conTopBackgroudView);

    net::ImageOptions options;
    options.retryFailed = true;
    ui::setImageWithURL(*imgAuthor, d.strImgUserAURL.value_or(""), gfx::Image::named("noHaveWork.png"), options);
    labName->setText(d.strNameA.value_or(""));
    labDate->setText(Helper::handleTime(d.strTime.value_or("")));
    labCount->setText(std::to_string(d.iCount));
    btnPrize->setImage(gfx::Image::named(d.bIsLike ? "comLiked_btn" : "comLike_btn"), ui::ControlStateNormal);

    double base = top + kMyWorkCommentPlainBase;
    if (d.iCommentB_ID != 0) {
        viewMiddle->setHidden(false);
        labUserB->setHidden(false);
        const std::string name = d.strNameB.value_or("");
        gfx::AttributedString quoted(name + ":" + d.strCommentBContent.value_or(""), getFont(2), colorWithHex(0xB5B5B6));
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
    rowHeight_ = std::trunc(base + conHeightBottom);
    setNeedsLayout();
    layoutIfNeeded();
    setFrame({0, 0, sw, rowHeight_});
}

void MyWorkCommentTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double sw = ui::Device::screenSize().width;
    const double top = conTopBackgroudView;
    const double height = std::max(rowHeight_, bounds().height());
    viewBackgroud->setFrame({8, 2 + top, sw - 16, height - 4 - top});
    imgShenTouXiang->setFrame({14, 4, 52, 19});
    imgAuthor->setFrame({15, top + 10, 30, 30});
    labName->setFrame({53, top + 9, sw - 160, 18});
    labDate->setFrame({53, top + 29, sw - 160, 14});
    btnPrize->setFrame({sw - conTrailPrizeButton - 35, top + 10, 25, 25});
    labCount->setFrame({sw - conTrailPrizeButton - 8, top + 12, 40, 20});
    if (labAdd1->isHidden()) labAdd1->setFrame({sw - conTrailPrizeButton - 35, top - 8, 25, 20});
    const double replyHeight = viewMiddle->isHidden() ? 0 : kMyWorkCommentReplyHeight;
    viewMiddle->setFrame({50, std::trunc(top) + kMyWorkCommentPlainBase, sw - 98, replyHeight});
    labUserB->setFrame({6, 0, std::max(0.0, sw - 110), replyHeight});
    viewBottom->setFrame({50, std::trunc(top) + kMyWorkCommentPlainBase + (replyHeight > 0 ? 30 : 0), sw - 93,
                          conHeightBottom});
    imgLine->setFrame({15, height - 0.5, sw - 30, 0.5});
}
