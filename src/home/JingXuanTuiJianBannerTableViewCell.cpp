/*
 * Builds a table cell that holds a carousel of banner pictures, turning every kTurnSeconds.
 * updateBanner rebuilds the carousel only when the banners' picture addresses change. Its pages
 * come from a callback that loads each address into an image view, and a tap passes the page index
 * on to the cell's delegate.
 */
#include "home/JingXuanTuiJianBannerTableViewCell.h"

#include "kit/CycleScrollView.h"
#include "model/JingXuanTuiJianBannerData.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WebImage.h"

JingXuanTuiJianBannerTableViewCell::JingXuanTuiJianBannerTableViewCell(ui::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cell is screen width wide and width / 2.5 high, so on a 375-wide screen it is 150 high.
    setFrame(gfx::Rect(0, 0, ui::Device::screenSize().width, getHeight()));
}

JingXuanTuiJianBannerTableViewCell::~JingXuanTuiJianBannerTableViewCell() = default;

float JingXuanTuiJianBannerTableViewCell::getHeight() {
    return static_cast<float>(ui::Device::screenSize().width / 2.5);
}

void JingXuanTuiJianBannerTableViewCell::updateBanner(const std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>& banners) {
    std::vector<std::string> addresses;
    // A banner without a picture keeps its place, so picture indexes stay banner positions.
    for (const auto& banner : banners) addresses.push_back(banner && banner->strImgURL ? *banner->strImgURL : std::string());
    // Nothing is rebuilt when the addresses match those of the current carousel; the first call
    // always builds one.
    if (carousel_ && addresses == addresses_) return;
    addresses_ = addresses;
    if (carousel_) carousel_->removeFromSuperview();
    const double W = ui::Device::screenSize().width;
    const double H = getHeight();
    // The carousel gets one empty string per banner, and the pictures come from the fetch callback
    // below.
    carousel_ = std::make_shared<CycleScrollView>(gfx::Rect(0, 0, W, H), kTurnSeconds,
                                                  std::vector<std::string>(addresses_.size()), false);
    carousel_->myShadowView()->setHidden(true);
    if (carousel_->myBannerTitleLab()) carousel_->myBannerTitleLab()->setHidden(true);
    if (auto dots = carousel_->myPageControl()) {
        dots->removeFromSuperview();
        const gfx::Size size = dots->sizeForNumberOfPages(static_cast<int>(addresses_.size()));
        // The dots move to the bottom right with a 10-unit margin and stay hidden for zero or one
        // banner.
        dots->setFrame(gfx::Rect(W - 10 - size.width, H - 10 - size.height, size.width, size.height));
        dots->setHidden(addresses_.size() <= 1);
        carousel_->addSubview(dots);
    }
    auto pictures = addresses_;
    // The callback owns its own copy of the addresses; an out-of-range index or an empty address
    // gives an image view with no picture.
    carousel_->setFetchContentViewAtIndex([pictures, W, H](int64_t index) -> std::shared_ptr<ui::View> {
        auto image = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, H));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        if (index >= 0 && static_cast<size_t>(index) < pictures.size() && !pictures[static_cast<size_t>(index)].empty()) {
            ui::setImageWithURL(*image, pictures[static_cast<size_t>(index)]);
        }
        return image;
    });
    std::weak_ptr<JingXuanTuiJianBannerTableViewCell> weak =
        std::static_pointer_cast<JingXuanTuiJianBannerTableViewCell>(shared_from_this());
    // A tap reaches the delegate only while both the cell and its delegate are still alive.
    carousel_->setTapActionBlock([weak](int64_t index) {
        auto cell = weak.lock();
        if (auto target = cell ? cell->delegate.lock() : nullptr) target->JingXuanTuiJianCellClicked(index);
    });
    const auto count = static_cast<int64_t>(addresses_.size());
    // The page count is fixed at the banner count captured here.
    carousel_->setTotalPagesCount([count] { return count; });
    contentView()->addSubview(carousel_);
}
