/*
 * Builds the table rows of the post lists, each sized once from the application-frame width when
 * it is constructed. A post's author row, picture row and button bar stack into one card. The
 * author row draws the rounded top, the picture row insets its image by 11 points to sit inside
 * the card, and the button bar draws the rounded bottom. Border bands paint kListCardBorder behind
 * a slightly smaller white view, so the border is the 1-point gap left visible. The theme and
 * collection cards are separate rounded cards; their heights come from thumbHeight and iconHeight
 * and also set the cell's frame.
 */
#include "posts/VidOraListCells.h"

#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

// Shared border colour: painted on the outer bands of the post card and used as the layer border
// of the theme and collection cards.
const gfx::Color kListCardBorder(0.86f, 0.87f, 0.87f);

// A band of the post's card with two corners rounded (radius 10).
void listCardBand(ui::View& band, unsigned corners) {
    band.layer()->setCornerRadius(10);
    band.layer()->setMaskedCorners(corners);
    // Clipping makes the corner mask cut the subviews too, so the inner white view and anything
    // that overflows follow the band's rounded shape.
    band.setClipsToBounds(true);
}

// Bar buttons fit their image inside the frame that layoutSubviews gives them and keep its aspect
// ratio.
std::shared_ptr<AttachIdButton> listBarButton() {
    auto button = std::make_shared<AttachIdButton>();
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

}  // namespace

// ---- author row

VidOraListAuthorCell::VidOraListAuthorCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The width is read once at construction, so boundView and backView keep their widths
    // afterwards; only layoutSubviews repositions the children inside backView.
    const double w = ui::Device::applicationFrame().width();
    contentView()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
    // Outer band: 10 points in from each side of the content view and 60 points high, with its top
    // corners rounded. Its colour shows only where backView leaves a gap.
    boundView = std::make_shared<ui::View>(gfx::Rect(10, 0, w - 20, 60));
    boundView->setBackgroundColor(kListCardBorder);
    listCardBand(*boundView, gfx::RectCornerTopLeft | gfx::RectCornerTopRight);
    // 60 high like its border band; the band clips its last point, so the card's top edge and
    // sides keep their 1-pt border and the white runs on into the picture row.
    backView = std::make_shared<ui::View>(gfx::Rect(1, 1, w - 22, 60));
    backView->setBackgroundColor(gfx::Color::white());
    listCardBand(*backView, gfx::RectCornerTopLeft | gfx::RectCornerTopRight);
    boundView->addSubview(backView);
    authorImage = std::make_shared<ui::ImageView>();
    authorImage->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    authorImage->setClipsToBounds(true);
    authorImage->setUserInteractionEnabled(true);
    recLabel = std::make_shared<ui::Label>();
    recLabel->setFont(gfx::Font::system(11));
    authorNameSuperView = std::make_shared<ui::View>();
    friendshipBtn = std::make_shared<AttachIdButton>();
    friendshipBtn->titleLabel()->setFont(gfx::Font::system(13));
    friendShipImage = std::make_shared<ui::ImageView>();
    friendShipImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    vidOraImage = std::make_shared<ui::ImageView>();
    vidOraImage->setHidden(true);  // the lists show the picture in its own row
    contentView()->addSubview(boundView);
    // The children go into backView, so layoutSubviews places them in backView's coordinates and
    // the band clips them.
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{authorImage, recLabel, authorNameSuperView,
                                                                       friendshipBtn, friendShipImage, vidOraImage}) {
        backView->addSubview(view);
    }
}

VidOraListAuthorCell::~VidOraListAuthorCell() = default;

void VidOraListAuthorCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Positions derive from backView's width, which is W − 22. For W = 375 that width is 353, so
    // the name view is 193 wide and the follow button starts at x = 253.
    const double width = backView->bounds().width();
    authorImage->setFrame({10, 10, 40, 40});
    // A radius of 20 is half the 40-point portrait, which makes it a circle. The clipping set in
    // the constructor hides the image's corners.
    authorImage->layer()->setCornerRadius(20);
    authorNameSuperView->setFrame({60, 10, width - 160, 21});
    recLabel->setFrame({60, 33, 150, 16});
    friendshipBtn->setFrame({width - 100, 15, 90, 30});
    // The icon sits 4 points inside the follow button's left edge (257 at W = 375). It is
    // vertically centred on the button, since 22 + 8 = 15 + 15.
    friendShipImage->setFrame({width - 96, 22, 16, 16});
}

// ---- picture row

VidOraListImageCell::VidOraListImageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    contentView()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
    vidOraImage = std::make_shared<ui::ImageView>();
    vidOraImage->setBackgroundColor(gfx::Color::white());
    vidOraImage->setClipsToBounds(true);
    contentView()->addSubview(vidOraImage);
}

VidOraListImageCell::~VidOraListImageCell() = default;

void VidOraListImageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    // The 11-point inset on each side equals boundView's 10 plus backView's 1 in the author row,
    // so the picture lines up with the card's white interior. The height is whatever height the
    // list gives the row.
    vidOraImage->setFrame({11, 0, bounds.width() - 22, bounds.height()});
}

// ---- button bar

VidOraListFunCell::VidOraListFunCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    contentView()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
    // Outer band kHeight (39) high, with its bottom corners rounded.
    boundView = std::make_shared<ui::View>(gfx::Rect(10, 0, w - 20, kHeight));
    boundView->setBackgroundColor(kListCardBorder);
    listCardBand(*boundView, gfx::RectCornerBottomLeft | gfx::RectCornerBottomRight);
    // The white view starts at y = 0 and is one point shorter than the band. The band therefore
    // shows a 1-point border on the sides and bottom but none on top, where the card continues
    // from the rows above.
    buttonView = std::make_shared<ui::View>(gfx::Rect(1, 0, w - 22, kHeight - 1));
    buttonView->setBackgroundColor(gfx::Color::white());
    listCardBand(*buttonView, gfx::RectCornerBottomLeft | gfx::RectCornerBottomRight);
    // backView and buttonView name the same white view.
    backView = buttonView;
    boundView->addSubview(buttonView);
    contentView()->addSubview(boundView);
    addLikeBtn = listBarButton();
    addCommentBtn = listBarButton();
    shareBtn = listBarButton();
    moreBtn = listBarButton();
    likeCount = std::make_shared<ui::Label>();
    commentCount = std::make_shared<ui::Label>();
    for (auto& label : {likeCount, commentCount}) {
        label->setFont(gfx::Font::system(12));
        label->setTextColor(gfx::Color::withWhite(0.53f));
    }
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{addLikeBtn, likeCount, addCommentBtn, commentCount,
                                                                       shareBtn, moreBtn}) {
        buttonView->addSubview(view);
    }
}

VidOraListFunCell::~VidOraListFunCell() = default;

void VidOraListFunCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The left-hand items sit at fixed x. Share and more are placed from the right edge: at width
    // 353, share is at 275 and more at 313.
    const double width = buttonView->bounds().width();
    // The 24-high buttons at y = 7 and the 18-high labels at y = 10 all centre at y = 19, the
    // middle of the 38-point white view.
    addLikeBtn->setFrame({10, 7, 24, 24});
    likeCount->setFrame({38, 10, 50, 18});
    addCommentBtn->setFrame({92, 7, 24, 24});
    commentCount->setFrame({120, 10, 50, 18});
    shareBtn->setFrame({width - 78, 7, 24, 24});
    moreBtn->setFrame({width - 40, 7, 24, 24});
}

// ---- comment row

VidOraListCommentCell::VidOraListCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The label gets no frame, font or layout here; it keeps whatever frame it is given.
    contentLabel = std::make_shared<ui::Label>();
    contentView()->addSubview(contentLabel);
}

VidOraListCommentCell::~VidOraListCommentCell() = default;

// ---- theme card

double VidOraListThemeCell::thumbHeight(double width) { return (width - 20) / 2.5757; }

VidOraListThemeCell::VidOraListThemeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    // For W = 375, t = 355 / 2.5757 ≈ 137.8. Every vertical position below is offset from t.
    const double t = thumbHeight(w);
    setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The card starts 11 points down and is t + 93 high: 33 points above the thumbnail for the
    // description, and 60 below it for the join row.
    backView = std::make_shared<ui::View>(gfx::Rect(10, 11, w - 20, t + 33 + 60));
    backView->setBackgroundColor(gfx::Color::white());
    backView->layer()->setCornerRadius(10);
    backView->layer()->setBorderWidth(1);
    backView->layer()->setBorderColor(kListCardBorder);
    backView->setClipsToBounds(true);
    contentView()->addSubview(backView);
    describeLabel = std::make_shared<ui::Label>(gfx::Rect(11, 10, w - 20, 15));
    themeTopThumb = std::make_shared<ui::ImageView>(gfx::Rect(0, 33, w - 20, t));
    themeTopThumb->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
    // The label's top is 21 points below the thumbnail's bottom (t + 33), about 191.8 at W = 375.
    themeJoinNumberLabel = std::make_shared<ui::Label>(gfx::Rect(10, t + 33 + 10 + 11, 130, 20));
    themeJoinNumberLabel->setFont(gfx::Font::system(15));
    // The button's right edge lands at W − 22, 2 points inside the card, which is W − 20 wide. Its
    // centre at t + 64 matches the 20-high label's centre (t + 54 + 10).
    themeJoinBtn = std::make_shared<AttachIdButton>(gfx::Rect(w - 22 - 112.5, t + 33 + 5 + 11, 112.5, 30));
    themeJoinBtn->setImage(gfx::Image::named("Topic-enter"), ui::ControlStateNormal);
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{describeLabel, themeTopThumb, themeJoinNumberLabel,
                                                                       themeJoinBtn}) {
        backView->addSubview(view);
    }
    // The cell height t + 104 is the card's 11-point top offset plus its t + 93 height, so there
    // is no margin below the card; it comes to about 241.8 at W = 375.
    setFrame({0, 0, w, t + 33 + 60 + 11});
}

VidOraListThemeCell::~VidOraListThemeCell() = default;

// ---- comic-collection card

double VidOraListCollectionCell::iconHeight(double width) { return (width - 40) / 3.3333; }

VidOraListCollectionCell::VidOraListCollectionCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    // For W = 375, i = 335 / 3.3333 ≈ 100.5.
    const double i = iconHeight(w);
    collectionIconImage = std::make_shared<ui::ImageView>(gfx::Rect(10, 10, w - 40, i));
    collectionIconImage->setBackgroundColor(gfx::Color::lightGray());
    // The description sits 10 points below the icon, which ends at i + 10. Its bottom at i + 44
    // leaves 10 points of the i + 54 card below it.
    collectionDescLabel = std::make_shared<ui::Label>(gfx::Rect(10, i + 20, w - 40, 24));
    collectionDescLabel->setFont(gfx::Font::system(14));
    collectionDescLabel->setTextColor(gfx::Color(0.03f, 0.26f, 0.58f));
    collectionDescLabel->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    // The card is W − 20 wide, so the W − 40 icon and label keep 10-point margins on both sides.
    superWhiteView = std::make_shared<ui::View>(gfx::Rect(10, 10, w - 20, i + 24 + 30));
    superWhiteView->setBackgroundColor(gfx::Color::white());
    Helper::setLayerCornerRadius(superWhiteView.get(), 10);
    superWhiteView->layer()->setBorderWidth(1);
    superWhiteView->layer()->setBorderColor(kListCardBorder);
    superWhiteView->addSubview(collectionIconImage);
    superWhiteView->addSubview(collectionDescLabel);
    contentView()->addSubview(superWhiteView);
    // Above the card, so a tap anywhere on it reaches the button.
    backgroundBtn = std::make_shared<AttachIdButton>(superWhiteView->frame());
    contentView()->addSubview(backgroundBtn);
    // The cell height i + 64 is the card's 10-point top offset plus its i + 54 height, so the card
    // reaches the cell's bottom; this is about 164.5 at W = 375.
    setFrame({0, 0, w, i + 24 + 20 + 20});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // This card colours its content view, whereas the theme card colours the cell itself.
    contentView()->setBackgroundColor(gfx::Color(0.918f, 0.94f, 0.94f));
}

VidOraListCollectionCell::~VidOraListCollectionCell() = default;
