// Utility: the picture operations of the multi-picture flow and the watermark.
#include <cmath>

#include "kit/Utility.h"
#include "platform/base/Log.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace utility_pictures_detail {

// Items stand for the same picture when their assets describe alike; no asset matches nothing.
bool utilitySamePicture(const PictureItem& item, const std::string& description) {
    return item.imageAsset && item.imageAsset->description() == description;
}

// Takes the item's editor view off the screen, without making an editor load its view.
void utilityDropEditorView(const PictureItem& item) {
    if (item.subVC && item.subVC->isViewLoaded()) {
        if (auto view = item.subVC->view(); view && view->superview()) view->removeFromSuperview();
    }
}

struct RatioWindow {
    float low, high;
};
// Square, 2:3, 3:4 and 9:16, each ± 0.01, open at both ends.
constexpr RatioWindow kAcceptedRatios[] = {
    {0.99f, 1.01f}, {0.6566667f, 0.6766667f}, {0.74f, 0.76f}, {0.5525f, 0.5725f}};

// The display area leaves room for the bars above and below the picture.
constexpr float kDisplayAreaInset = 45 + 60;

constexpr double kWatermarkScale = 2;

}  // namespace utility_pictures_detail

namespace upd = utility_pictures_detail;

bool Utility::checkContianObject(const PictureItems& items, const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return false;
    const std::string description = asset->description();
    for (const auto& item : items) {
        if (item && upd::utilitySamePicture(*item, description)) return true;
    }
    return false;
}

bool Utility::deleteObject(PictureItems& items, const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return true;
    const std::string description = asset->description();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (*it && upd::utilitySamePicture(**it, description)) {
            upd::utilityDropEditorView(**it);
            items.erase(it);
            break;
        }
    }
    return true;
}

bool Utility::checkAllObjectShakeChangeState(const PictureItems& items) {
    bool anyShaking = false;
    for (const auto& item : items) {
        if (!item) continue;
        anyShaking = anyShaking || item->bShowShake;
        item->bShowShake = false;
    }
    return anyShaking;
}

bool Utility::checkAllObjectSelectedState(const PictureItems& items) {
    if (getSelectedItem(items)) return true;
    if (!items.empty() && items.front()) items.front()->bSelected = true;
    return false;
}

std::shared_ptr<PictureItem> Utility::getSelectedItem(const PictureItems& items) {
    for (const auto& item : items) {
        if (item && item->bSelected) return item;
    }
    return nullptr;
}

void Utility::resetAllSelectedItem(const PictureItems& items) {
    for (const auto& item : items) {
        if (!item) continue;
        item->bSelected = false;
        upd::utilityDropEditorView(*item);
    }
}

bool Utility::checkImageWidthHeight(const gfx::Image& image) {
    const gfx::Size size = image.size();
    const float r = static_cast<float>(size.width) / static_cast<float>(size.height);
    for (const auto& window : upd::kAcceptedRatios) {
        if (r > window.low && r < window.high) return true;
    }
    return false;
}

gfx::Rect Utility::getRectView(const gfx::Size& pictureSize) {
    const gfx::Rect screen = ui::Device::screenBounds();
    const float areaW = static_cast<float>(screen.width());
    const float areaH = static_cast<float>(screen.height()) - upd::kDisplayAreaInset;
    const float pictureW = static_cast<float>(pictureSize.width);
    const float pictureH = static_cast<float>(pictureSize.height);
    const float r = pictureW / pictureH;
    // A picture without a usable ratio has nowhere to show.
    if (!(r > 0) || !std::isfinite(r)) {
        base::Log::line("计算图片大小出错");
        return {};
    }
    const float areaRatio = areaW / areaH;
    if (areaRatio < r) {  // wider than the area
        const float scale = pictureW / areaW;
        const float h = pictureH / scale;
        return {0, (areaH - h) / 2, areaW, h};
    }
    if (areaRatio > r) {  // taller than the area
        const float scale = pictureH / areaH;
        const float w = pictureW / scale;
        return {(areaW - w) / 2, 0, w, areaH};
    }
    // Exactly the area's shape: it fills the area.
    return {0, 0, areaW, areaH};
}

gfx::Image Utility::addText(const gfx::Image& picture, std::string_view nickname) {
    const double w = std::trunc(picture.size().width);
    const double h = std::trunc(picture.size().height);
    // Checked before anything is allocated: a huge picture gets a clear refusal, not an
    // attempt at a drawing of gigabytes.
    const double pixelW = w * upd::kWatermarkScale, pixelH = h * upd::kWatermarkScale;
    if (!picture || w < 1 || h < 1 || pixelW > gfx::kMaxImageSide || pixelH > gfx::kMaxImageSide ||
        pixelW * pixelH > static_cast<double>(gfx::kMaxImagePixels)) {
        base::Log::linef("watermark: no picture drawn for a picture of %.0f x %.0f points", w, h);
        return {};
    }
    auto canvas = std::make_shared<ui::View>(gfx::Rect(0, 0, w, h));
    auto photo = std::make_shared<ui::ImageView>(gfx::Rect({0, 0}, picture.size()));
    photo->setImage(picture);
    canvas->addSubview(photo);
    auto mark = std::make_shared<ui::ImageView>(gfx::Rect(2, h - 20, 16, 18));
    mark->setImage(gfx::Image::named("shuiYin@2x.png"));
    canvas->addSubview(mark);
    auto label = std::make_shared<ui::Label>(gfx::Rect(23, h - 20, 200, 18));
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setNumberOfLines(10);
    label->setText("by " + std::string(nickname));  // plain text: a nickname is never markup
    label->setTextColor(gfx::Color::white());
    label->setFont(gfx::Font::system(10));
    label->setBackgroundColor(gfx::Color::clear());
    canvas->addSubview(label);
    return ui::renderView(*canvas, upd::kWatermarkScale, true);
}
