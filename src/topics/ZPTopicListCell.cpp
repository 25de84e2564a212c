/*
 * Builds and lays out one topic row: a wide picture above three square thumbnails, then a
 * description line and a joined-count line beside a bordered join button, all on a white card
 * inset by the margin on a grey background. The constructor creates every subview once.
 * cellConfigurationWithResult fills the text and images from a Result each time the cell is
 * reused. changeTags stores the row index on the vote button and the content view. layoutSubviews
 * recomputes all frames from the content view's width.
 */
#include "topics/ZPTopicListCell.h"

#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"

namespace {

// ZPTopicListVC::rowHeightForWidth hard-codes width − 16, which is twice this margin, so the two
// must change together or the card and the row height disagree.
constexpr double kTopicCellMargin = 8;

// Starts loading url into view with the named image as placeholder and WebImageTransition::None.
void topicCellImage(ui::ImageView& view, const std::string& url, const char* placeholder) {
    ui::setImageWithURL(view, url, gfx::Image::named(placeholder), {}, {}, ui::WebImageTransition::None);
}

// Aspect-fill with clipping crops each picture to its own frame instead of letting it spill over
// its neighbours; the light grey background shows while nothing is loaded.
std::shared_ptr<ui::ImageView> topicCellImageView() {
    auto view = std::make_shared<ui::ImageView>();
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setBackgroundColor(gfx::Color::fromRGB255(238, 238, 238));
    return view;
}

}  // namespace

ZPTopicListCell::ZPTopicListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    contentView()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    topIMG = topicCellImageView();
    bomIMG1 = topicCellImageView();
    bomIMG2 = topicCellImageView();
    bomIMG3 = topicCellImageView();
    descriptionContentDisp = std::make_shared<ui::Label>();
    descriptionContentDisp->setFont(gfx::Font::system(14));
    descriptionContentDisp->setTextColor(gfx::Color::fromRGB255(62, 58, 57));
    popCountDisp = std::make_shared<ui::Label>();
    voteButtonState = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    voteButtonState->setTitle("投票", ui::ControlStateNormal);
    voteButtonState->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    voteButtonState->titleLabel()->setFont(gfx::Font::system(12));
    voteButtonState->setBackgroundColor(gfx::Color::fromRGB255(245, 123, 110));
    voteButtonState->layer()->setCornerRadius(4);
    // Stays hidden until cellConfigurationWithResult sees be_vote_theme equal to 1.
    voteButtonState->setHidden(true);
    joinTopicBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    joinTopicBtn->setTitle("参与", ui::ControlStateNormal);
    joinTopicBtn->setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    joinTopicBtn->titleLabel()->setFont(gfx::Font::system(13));
    joinTopicBtn->layer()->setBorderColor(gfx::Color::fromRGB255(245, 123, 110));
    joinTopicBtn->layer()->setBorderWidth(1);
    joinTopicBtn->layer()->setCornerRadius(4);
    downloadFace = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    downloadFace->setHidden(true);
    // The card is added before the images and labels so it sits beneath them. No member keeps it,
    // so its tag 90 is how layoutSubviews finds it again.
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(gfx::Color::white());
    card->setTag(90);
    contentView()->addSubview(card);
    for (const auto& view : {topIMG, bomIMG1, bomIMG2, bomIMG3}) contentView()->addSubview(view);
    contentView()->addSubview(descriptionContentDisp);
    contentView()->addSubview(popCountDisp);
    contentView()->addSubview(voteButtonState);
    contentView()->addSubview(joinTopicBtn);
    contentView()->addSubview(downloadFace);
}

ZPTopicListCell::~ZPTopicListCell() = default;

// Only font is set; color and paragraph stay empty. joinedCountText dereferences font, so leaving
// it unset would break that call.
TopicTextAttributes ZPTopicListCell::joinStringAttributes() {
    TopicTextAttributes attributes;
    attributes.font = gfx::Font::named("Helvetica", 13);
    return attributes;
}

gfx::AttributedString ZPTopicListCell::joinedCountText(const std::string& count) {
    const gfx::Font font = *joinStringAttributes().font;
    const gfx::Color grey = gfx::Color::fromRGB255(191, 191, 191);
    gfx::AttributedString text;
    text.append("已有", font, grey);
    text.append(count, font, gfx::Color::fromRGB255(245, 123, 110));
    text.append("人参与", font, grey);
    return text;
}

// Called on every reuse: both labels and all four images are overwritten, so a reused cell keeps
// none of its previous topic's text or pictures.
void ZPTopicListCell::cellConfigurationWithResult(const Result& result) {
    descriptionContentDisp->setText(result.xx_description.stringValue());
    popCountDisp->setAttributedText(joinedCountText(result.joined_count.stringValue()));
    // The wide picture's URL is used as given, while each thumbnail path is appended to
    // ServiceAddress::baseAddress().
    topicCellImage(*topIMG, result.image.stringValue(), "grey_placeholder_W.png");
    const std::string base = ServiceAddress::baseAddress();
    topicCellImage(*bomIMG1, base + result.thumb1.stringValue(), "grey_placeholder_H.png");
    topicCellImage(*bomIMG2, base + result.thumb2.stringValue(), "grey_placeholder_H.png");
    topicCellImage(*bomIMG3, base + result.thumb3.stringValue(), "grey_placeholder_H.png");
    // Reset before the check, so a reused cell that showed the vote mark hides it for a non-vote
    // topic; any be_vote_theme other than 1 leaves it hidden.
    voteButtonState->setHidden(true);
    if (result.be_vote_theme.integerValue() == 1) voteButtonState->setHidden(false);
}

void ZPTopicListCell::changeTags(int64_t index) {
    // The index is narrowed to long. The vote button's tap handler in the controller reads it back
    // as the row for topicVoteSegue.
    voteButtonState->setTag(static_cast<long>(index));
    contentView()->setTag(static_cast<long>(index));
}

void ZPTopicListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The list's height rule: picture w × 33 / 85, thumbnails (w − 16) / 3, then 24 + 28 + 19.
    const double m = kTopicCellMargin;
    // Worked example for a content view 336 wide: w = 320, top = 320 × 33 / 85 ≈ 124.2, thumb =
    // (320 − 16) / 3 ≈ 101.3, giving thumbY ≈ 140.2 and textY ≈ 245.6.
    const double w = contentView()->bounds().width() - 2 * m;
    const double top = w * 33 / 85;
    const double thumb = (w - 16) / 3;
    // Height is bounds − 2m + 5. With the controller's row height (≈ 296.6 in the example) the
    // card ends at ≈ 293.6, exactly where the count row and the join button end.
    if (auto card = contentView()->viewWithTag(90)) card->setFrame({m, m, w, contentView()->bounds().height() - 2 * m + 5});
    topIMG->setFrame({m, m, w, top});
    const double thumbY = m + top + 8;
    bomIMG1->setFrame({m, thumbY, thumb, thumb});
    // Three thumbnails plus two 8-point gaps fill w exactly: 3 × (w − 16) / 3 + 16 = w.
    bomIMG2->setFrame({m + thumb + 8, thumbY, thumb, thumb});
    bomIMG3->setFrame({m + 2 * (thumb + 8), thumbY, thumb, thumb});
    const double textY = thumbY + thumb + 4;
    descriptionContentDisp->setFrame({m + 8, textY, w - 16, 22});
    popCountDisp->setFrame({m + 8, textY + 24, w - 96, 24});
    // The join button's right edge sits 8 points inside the card's right edge, and downloadFace
    // sits one button width plus 8 to its left.
    joinTopicBtn->setFrame({m + w - 64, textY + 24, 56, 24});
    downloadFace->setFrame({m + w - 128, textY + 24, 56, 24});
    // Placed over the top-right corner of the wide picture, 8 points in from both of its edges.
    voteButtonState->setFrame({m + w - 52, m + 8, 44, 22});
}
