/*
 * Runs one row of the zip package list. setPackage fills the thumbnail and the texts.
 * setAlreadyDownloaded picks the button's picture from actionFor, and setIsDownloading and
 * setProgress show the progress track and size its fill. A button press goes to the delegate held
 * by weak reference. The fill width is kept in progress2Constraint_ and applied in layoutSubviews,
 * so every change to it asks for a new layout.
 */
#include "stickers/shop/JDownloadCell.h"

#include <algorithm>
#include <cmath>

#include "model/ServiceAddress.h"
#include "platform/base/Paths.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"
#include "stickers/store/StickerPaths.h"

// For example, an installed package needing no update gives Delete. A package that is not
// installed, has state 2 and has a non-zip archive gives None, and so does any state outside −1 to
// 2.
JDownloadCell::ButtonAction JDownloadCell::actionFor(bool installed, bool needsUpdate, int64_t packageState,
                                                     bool downloadable) {
    if (installed) return needsUpdate ? ButtonAction::Update : ButtonAction::Delete;
    if (packageState == -1 || packageState == 0) return ButtonAction::Detail;
    if (packageState == 1 || packageState == 2) return downloadable ? ButtonAction::Download : ButtonAction::None;
    return ButtonAction::None;
}

bool JDownloadCell::isDownloadable(const JExpressionPackage& package) {
    // Only the archive's file name, the last path component, is checked against StickerPaths.
    return StickerPaths::packageFolderForArchive(base::lastPathComponent(package.packagePath)).has_value();
}

JDownloadCell::JDownloadCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The thumbnail is a fixed 63-point square, 12 points in from the top-left.
    mImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(12, 12, 63, 63));
    mImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(mImageView_);
    mTitleLabel_ = std::make_shared<ui::Label>();
    mTitleLabel_->setFont(gfx::Font::system(15));
    contentView()->addSubview(mTitleLabel_);
    descriptionLabel_ = std::make_shared<ui::Label>();
    descriptionLabel_->setFont(gfx::Font::system(12));
    descriptionLabel_->setTextColor(gfx::Color::gray());
    descriptionLabel_->setNumberOfLines(2);
    contentView()->addSubview(descriptionLabel_);
    downloadBtn_ = std::make_shared<ui::Button>();
    // A press is forwarded to downloadBtnPressed, which passes the cell to the delegate.
    downloadBtn_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) { downloadBtnPressed(); },
                            "downloadBtnPressed:");
    contentView()->addSubview(downloadBtn_);
    progress1_ = std::make_shared<ui::View>();
    progress1_->setBackgroundColor(gfx::Color::fromRGB255(220, 220, 220));
    // Both bars stay hidden until setIsDownloading(true).
    progress1_->setHidden(true);
    contentView()->addSubview(progress1_);
    progress2_ = std::make_shared<ui::View>();
    progress2_->setBackgroundColor(gfx::Color::fromRGB255(247, 114, 110));
    progress2_->setHidden(true);
    contentView()->addSubview(progress2_);
}

JDownloadCell::~JDownloadCell() = default;

void JDownloadCell::setPackage(std::shared_ptr<JExpressionPackage> package) {
    package_ = std::move(package);
    // A null or non-server package is stored, but the thumbnail and labels keep whatever they
    // showed before.
    if (!package_ || !package_->fromServer) return;
    ui::setImageWithURL(*mImageView_, ServiceAddress::baseAddress() + package_->thumbPath);
    mTitleLabel_->setText(package_->name);
    descriptionLabel_->setText(package_->packageDescription);
}

JDownloadCell::ButtonAction JDownloadCell::buttonAction() const {
    // Without a package, the state counts as 0 and nothing is downloadable, so a cell that is not
    // installed offers Detail.
    return actionFor(alreadyDownloaded_, downNeedUpdate_, package_ ? package_->expPackState : 0,
                     package_ && isDownloadable(*package_));
}

void JDownloadCell::setAlreadyDownloaded(bool downloaded) {
    alreadyDownloaded_ = downloaded;
    // Download and None both keep the default download picture.
    const char* picture = "JdownloadBtn";
    // Only this setter updates the picture, so the package and downNeedUpdate must be set before
    // it is called.
    const ButtonAction action = buttonAction();
    if (action == ButtonAction::Update) picture = "jUpdate";
    if (action == ButtonAction::Delete) picture = "Jdelete";
    if (action == ButtonAction::Detail) picture = "JdetailBtn";
    downloadBtn_->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    // An archive the download would not write offers no download.
    downloadBtn_->setEnabled(action != ButtonAction::None ||
                             (package_ && package_->expPackState != 1 && package_->expPackState != 2));
}

void JDownloadCell::setIsDownloading(bool downloading) {
    isDownloading_ = downloading;
    downloadBtn_->setHidden(downloading);
    progress1_->setHidden(!downloading);
    progress2_->setHidden(!downloading);
    // Recomputing the fill here lets a progress value set before downloading began take effect.
    placeFill();
}

void JDownloadCell::setProgress(double progress) {
    progress_ = progress;
    placeFill();
}

void JDownloadCell::placeFill() {
    // When not downloading, the progress value is only stored, and no fill is computed.
    if (!isDownloading_) return;
    // On the first fill the constraint starts at 0 and both bars get their rounded corners, which
    // happens once per cell.
    if (!progress2Constraint_) {
        progress2Constraint_ = 0.0;
        progress1_->layer()->setCornerRadius(1);
        progress2_->layer()->setCornerRadius(1);
    }
    // NaN or infinity counts as 0, and other values are clamped to the range 0 to 1.
    const double value = std::isfinite(progress_) ? std::clamp(progress_, 0.0, 1.0) : 0.0;
    // For example, progress 0.5 gives ceil(33) = 33 points, and 0.01 gives ceil(0.66) = 1 point,
    // so any started download shows at least one point.
    const float filled = std::ceil(static_cast<float>(value) * static_cast<float>(kTrackWidth));
    progress2Constraint_ = std::min(static_cast<double>(filled), kTrackWidth);
    setNeedsLayout();
}

void JDownloadCell::downloadBtnPressed() {
    if (auto delegate = delegate_.lock()) delegate->didPressDownloadBtn(*this);
}

void JDownloadCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double textX = 87;
    // For example, a width of 375 puts the button and track at x = 297, which leaves the texts 297
    // − 87 − 8 = 202 points.
    const double buttonX = w - 12 - kTrackWidth;
    mTitleLabel_->setFrame({textX, 16, std::max(0.0, buttonX - textX - 8), 20});
    descriptionLabel_->setFrame({textX, 40, std::max(0.0, buttonX - textX - 8), 32});
    downloadBtn_->setFrame({buttonX, 28, kTrackWidth, 30});
    progress1_->setFrame({buttonX, 41, kTrackWidth, 4});
    // Before any progress, the fill has zero width.
    progress2_->setFrame({buttonX, 41, progress2Constraint_.value_or(0), 4});
}
