/*
 * Builds the package-detail header's views once in the constructor and places them in
 * layoutSubviews. Placement uses the bounds plus three fields the owner sets beforehand:
 * pictureHeight, descriptionLines and fillConstant. Everything sits inside a white container inset
 * by 6 points on each side. The check-in counter, the bar view and the tip sentence are children
 * of myMarkStateView, so they move with that panel. The two progress views share one origin, and
 * the red fill is added after the light track so it draws on top of it.
 */
#include "stickers/shop/JCollectionDetailHeaderView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

JCollectionDetailHeaderView::JCollectionDetailHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
    container = std::make_shared<ui::View>();
    container->setBackgroundColor(gfx::Color::white());
    addSubview(container);
    mainImageView = std::make_shared<ui::ImageView>();
    mainImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    container->addSubview(mainImageView);
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(gfx::Font::boldSystem(15));
    container->addSubview(nameLabel);
    descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setFont(gfx::Font::system(14));
    descriptionLabel->setTextColor(gfx::Color::gray());
    // The description is capped at two lines, while its frame height comes from descriptionLines
    // in layoutSubviews.
    descriptionLabel->setNumberOfLines(2);
    container->addSubview(descriptionLabel);
    myMarkStateView = std::make_shared<ui::View>();
    container->addSubview(myMarkStateView);
    myMarkStateLab = std::make_shared<ui::Label>();
    myMarkStateLab->setFont(gfx::Font::system(12));
    myMarkStateView->addSubview(myMarkStateLab);
    myProgressView = std::make_shared<ui::View>();
    myMarkStateView->addSubview(myProgressView);
    myMarkTipLab = std::make_shared<ui::Label>();
    myMarkTipLab->setFont(gfx::Font::system(12));
    myMarkTipLab->setTextColor(gfx::Color::fromRGB255(247, 114, 110));
    myMarkTipLab->setNumberOfLines(2);
    myMarkStateView->addSubview(myMarkTipLab);
    myDownloadBtn = std::make_shared<ui::Button>();
    container->addSubview(myDownloadBtn);
    // The track is added before the fill below, so the fill is drawn over the track.
    myProgress1 = std::make_shared<ui::View>();
    myProgress1->setBackgroundColor(gfx::Color::fromRGB255(220, 220, 220));
    container->addSubview(myProgress1);
    myProgress2 = std::make_shared<ui::View>();
    myProgress2->setBackgroundColor(gfx::Color::fromRGB255(247, 114, 110));
    container->addSubview(myProgress2);
}

JCollectionDetailHeaderView::~JCollectionDetailHeaderView() = default;

// From the top: the picture, the name, the description's lines (25 points each), the check-in
// panel with its sentence when shown, then the button with the progress under it.
void JCollectionDetailHeaderView::layoutSubviews() {
    const gfx::Rect b = bounds();
    const double W = b.width();
    // Inset by 6 on all sides, and max keeps the size non-negative for bounds under 12 points. For
    // example, bounds of 320×400 give a 308×388 container at (6, 6).
    container->setFrame({6, 6, std::max(0.0, W - 12), std::max(0.0, b.height() - 12)});
    const double w = container->bounds().width();
    const double h = container->bounds().height();
    // The picture starts at the container's top and is 12 shorter than pictureHeight. With
    // pictureHeight 200 it is 188 tall and the name starts at y 194, leaving a 6-point gap.
    mainImageView->setFrame({0, 0, w, std::max(0.0, pictureHeight - 12)});
    double y = pictureHeight - 6;
    nameLabel->setFrame({12, y, w - 24, 24});
    // The name row takes 24 points plus a 2-point gap before the description.
    y += 26;
    // The height grows by 25 points per line, so 2 lines give a 50-point frame.
    descriptionLabel->setFrame({12, y, w - 24, kLineHeight * descriptionLines});
    y += kLineHeight * descriptionLines;
    // The panel runs from the description down to 48 points above the container's bottom, which
    // leaves room for the button. For example, pictureHeight 200, 2 lines and h 388 give y 270 and
    // a height of 70; max clamps a negative height to 0.
    myMarkStateView->setFrame({12, y, w - 24, std::max(0.0, h - 48 - y)});
    myMarkStateLab->setFrame({0, 0, 60, 16});
    // The bar starts 4 points right of the 60-wide counter label and takes the rest of the panel's
    // width.
    myProgressView->setFrame({64, 3, std::max(0.0, w - 24 - 64), 10});
    myMarkTipLab->setFrame({0, 18, w - 24, 30});
    // The button is centred, 160 wide, and its bottom edge sits 10 points above the container's
    // bottom.
    myDownloadBtn->setFrame({(w - 160) / 2, h - 44, 160, 34});
    myProgress1->setFrame({(w - kProgressTrackWidth) / 2, h - 8, kProgressTrackWidth, 3});
    // The fill shares the track's left edge and row, and is fillConstant wide. A value of 0 shows
    // no fill, and the width is not clamped to the track's 120.
    myProgress2->setFrame({(w - kProgressTrackWidth) / 2, h - 8, fillConstant, 3});
}
