/*
 * Renders one post record as a white card, with a 10-pt grey gap below it. setVidOraAndShareData
 * fills the texts, starts the image loads and shows or hides the picture and the more button, then
 * asks for layout. layoutSubviews stacks the avatar line, text, picture and counts using the same
 * measures as getCellHeight, so the static height matches the laid-out row. The more button hands
 * the held record to onMore.
 */
#include "usercenter/screens/PersonPostRowCell.h"

#include <string>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "model/VidoraAndShareData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"

namespace {

constexpr double kTop = 56;        // avatar line
constexpr double kSide = 10;
constexpr double kCounts = 34;     // counts line
constexpr double kGap = 10;        // grey gap under a row
constexpr double kTextFont = 14;

// An absent or empty text takes no height. Otherwise it is the 14-pt multi-line height in the
// width less both 10-pt sides, plus 8.
double postTextHeight(const VidoraAndShareData& data, double width) {
    const std::string text = data.description_art.value_or("");
    if (text.empty()) return 0;
    return Helper::getTextOfMultiLineSize(text, "", kTextFont, width - 2 * kSide).height() + 8;
}

// A picture shows only for type 4 or 6, with a non-empty list whose first entry is non-null.
bool hasPicture(const VidoraAndShareData& data) {
    return (data.type == 4 || data.type == 6) && !data.picList.empty() && data.picList.front();
}

// Joins the formatted create time (if isTimeShow) with "#name" for topics, spaced by two spaces
// when both exist. With no time shown and topic name "A", the result is "#A".
std::string postRowTopLine(const VidoraAndShareData& data) {
    std::string line = data.isTimeShow ? Helper::handleTime(data.create_time.value_or("")) : std::string();
    if (data.isTopic && data.name && !data.name->empty()) line += (line.empty() ? "#" : "  #") + *data.name;
    return line;
}

}  // namespace

PersonPostRowCell::PersonPostRowCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(colorWithHex(0xEFEFF4));
    const auto& content = contentView();
    content->setBackgroundColor(colorWithHex(0xEFEFF4));
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(gfx::Color::white());
    // Tag 100 lets layoutSubviews find the card again without a field.
    card->setTag(100);
    content->addSubview(card);
    avatarImage = std::make_shared<ui::ImageView>();
    avatarImage->setBackgroundColor(colorWithHex(0xEFEFF4));
    nickLabel = std::make_shared<ui::Label>();
    nickLabel->setFont(gfx::Font::system(14));
    nickLabel->setTextColor(colorWithHex(0x3D3D3D));
    timeLabel = std::make_shared<ui::Label>();
    timeLabel->setFont(gfx::Font::system(11));
    timeLabel->setTextColor(colorWithHex(0x9A9A9A));
    // topicLabel is the same object as timeLabel, so the topic name appears in the time line that
    // postRowTopLine builds.
    topicLabel = timeLabel;
    descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setFont(gfx::Font::system(kTextFont));
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setTextColor(colorWithHex(0x595757));
    pictureImage = std::make_shared<ui::ImageView>();
    pictureImage->setBackgroundColor(gfx::Color::lightGray());
    pictureImage->setClipsToBounds(true);
    countsLabel = std::make_shared<ui::Label>();
    countsLabel->setFont(gfx::Font::system(12));
    countsLabel->setTextColor(colorWithHex(0x9A9A9A));
    moreBtn = std::make_shared<ui::Button>();
    moreBtn->setTitle("···", ui::ControlStateNormal);
    moreBtn->setTitleColor(colorWithHex(0x9A9A9A), ui::ControlStateNormal);
    // Does nothing unless both a handler and a record are set.
    moreBtn->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (onMore && data_) onMore(data_);
    }, "moreBtnAction:");
    // Added and framed, but given no image anywhere in this row.
    powerImageView = std::make_shared<ui::ImageView>();
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             avatarImage, nickLabel, timeLabel, descriptionLabel, pictureImage, countsLabel, moreBtn, powerImageView}) {
        card->addSubview(v);
    }
}

PersonPostRowCell::~PersonPostRowCell() = default;

double PersonPostRowCell::getCellHeight(const VidoraAndShareData& data, double width) {
    // The picture is a square of width - 20 plus one 10-pt gap, i.e. width - 10. A record with a
    // picture and no text at width 320 gives 56 + 0 + 310 + 34 + 10 = 410.
    const double picture = hasPicture(data) ? width - 2 * kSide + kSide : 0;
    return kTop + postTextHeight(data, width) + picture + kCounts + kGap;
}

void PersonPostRowCell::setVidOraAndShareData(const std::shared_ptr<VidoraAndShareData>& data) {
    data_ = data;
    // A null record is stored, the views keep their previous contents, and no layout is requested.
    if (!data) return;
    nickLabel->setText(data->nickName_art.value_or(""));
    timeLabel->setText(postRowTopLine(*data));
    descriptionLabel->setText(data->description_art.value_or(""));
    const std::string avatar = data->path_square.value_or("");
    // Only "http" addresses load, so on reuse a non-loading record leaves the prior avatar in
    // place.
    if (avatar.rfind("http", 0) == 0) ui::setImageWithURL(*avatarImage, avatar);
    pictureImage->setHidden(!hasPicture(*data));
    if (hasPicture(*data)) {
        const auto& pic = *data->picList.front();
        // Prefers path_t, falls back to path, then to an empty string, which loads nothing.
        const std::string path = pic.path_t.value_or(pic.path.value_or(""));
        if (path.rfind("http", 0) == 0) ui::setImageWithURL(*pictureImage, path);
    }
    countsLabel->setText("赞 " + std::to_string(data->like_count) + "   评论 " + std::to_string(data->comment_count) +
                         "   分享 " + std::to_string(data->share_count));
    // The more button is hidden for the user's own centre.
    moreBtn->setHidden(data->isMyCenter);
    setNeedsLayout();
}

void PersonPostRowCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The card stops kGap short of the bottom, leaving the grey content background showing as the
    // gap.
    if (auto card = contentView()->viewWithTag(100)) card->setFrame({0, 0, width, height - kGap});
    avatarImage->setFrame({kSide, 10, 36, 36});
    avatarImage->layer()->setCornerRadius(18);
    avatarImage->setClipsToBounds(true);
    nickLabel->setFrame({54, 10, width - 110, 18});
    timeLabel->setFrame({54, 30, width - 110, 16});
    moreBtn->setFrame({width - 44, 8, 40, 30});
    powerImageView->setFrame({width - 70, 14, 20, 20});
    double y = kTop;
    // With no record, the text gets zero height.
    const double textHeight = data_ ? postTextHeight(*data_, width) : 0;
    descriptionLabel->setFrame({kSide, y, width - 2 * kSide, textHeight});
    y += textHeight;
    // Relies on the hidden flag set in setVidOraAndShareData. y moves on by width - 10 (the square
    // plus a gap), matching getCellHeight.
    if (!pictureImage->isHidden()) {
        pictureImage->setFrame({kSide, y, width - 2 * kSide, width - 2 * kSide});
        y += width - kSide;
    }
    countsLabel->setFrame({kSide, y, width - 2 * kSide, kCounts});
}
