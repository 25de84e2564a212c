/*
 * Builds the sharing sheet: a tappable dim backdrop, a bottom panel with one button per platform
 * (rows in List style, icons plus captions in Icons style) and a cancel button. panelFrame and
 * layoutSubviews derive every frame from the current bounds. Titles and icons come from a fixed
 * style table, with a gray fallback for unknown names. The done_ flag makes the sheet report at
 * most one choice or cancel, and dismiss sets it as well. showToast places a temporary label over
 * a window and removes it after a delay.
 */
#include "platform/ext/ShareSheetView.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ext {

namespace {

constexpr double kShareRowHeight = 50;
constexpr double kShareIconCell = 80;
constexpr double kShareIconSize = 50;
constexpr double kShareIconCellHeight = 84;
constexpr double kShareCancelHeight = 50;

struct ShareIconStyle {
    const char* title;
    const char* mark;
    uint32_t color;
};

// An unknown platform gets an empty title and mark and a gray color. Callers then show the
// platform name instead.
const ShareIconStyle& shareIconStyle(const std::string& platform) {
    static const std::map<std::string, ShareIconStyle, std::less<>> styles = {
        {kShareWechatSession, {"微信好友", "微信", 0x2DC100}},
        {kShareWechatTimeline, {"微信朋友圈", "朋友圈", 0x52B43B}},
        {kShareSina, {"新浪微博", "微博", 0xE6162D}},
        {kShareQzone, {"QQ空间", "空间", 0xF5B800}},
        {kShareQQ, {"QQ", "QQ", 0x2CA6E0}},
    };
    static const ShareIconStyle other{"", "", 0x999999};
    const auto it = styles.find(platform);
    return it == styles.end() ? other : it->second;
}

}  // namespace

std::string ShareSheetView::platformTitle(const std::string& platform) {
    const auto& style = shareIconStyle(platform);
    // An empty title falls back to the name itself, so "facebook" is shown as "facebook".
    return *style.title ? style.title : platform;
}

// Icons are cached per platform name for the life of the process. The mutex guards the shared
// cache. If the context cannot be made, an empty image is returned and nothing is cached, so the
// next call tries again.
gfx::Image ShareSheetView::platformIcon(const std::string& platform) {
    static std::mutex mutex;
    static std::map<std::string, gfx::Image, std::less<>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(platform); it != cache.end()) {
        return it->second;
    }
    const auto& style = shareIconStyle(platform);
    auto context = gfx::Context::create({kShareIconSize, kShareIconSize}, 2.0);
    if (!context) {
        return {};
    }
    context->setFillColor(gfx::Color::fromHex(style.color));
    context->fillEllipse({0, 0, kShareIconSize, kShareIconSize});
    // An unknown platform uses the first two bytes of its name as its mark, e.g. "facebook" gives
    // "fa".
    const std::string mark = *style.mark ? style.mark : platform.substr(0, 2);
    // size() counts bytes, so multi-byte marks reach the 6-byte threshold with fewer characters
    // and get the smaller font.
    const gfx::Font font = gfx::Font::boldSystem(mark.size() > 6 ? 11 : 13);
    const gfx::Size size = gfx::TextMeasurer::current()->singleLineSize(mark, font);
    // The text is centred by subtracting its measured size from the 50-point circle on each axis.
    context->drawText(mark, {(kShareIconSize - size.width) / 2, (kShareIconSize - size.height) / 2}, font,
                      gfx::Color::white());
    gfx::Image icon = context->makeImage();
    cache.emplace(platform, icon);
    return icon;
}

ShareSheetView::ShareSheetView(const gfx::Rect& frame, ShareSheetStyle style, std::vector<std::string> platforms,
                               Choose onChoose, std::function<void()> onCancel)
    : ui::View(frame),
      style_(style),
      platforms_(std::move(platforms)),
      onChoose_(std::move(onChoose)),
      onCancel_(std::move(onCancel)) {
    setBackgroundColor(gfx::Color::clear());
    backdrop_ = std::make_shared<ui::Control>();
    backdrop_->setBackgroundColor(gfx::Color::black().withAlpha(0.4f));
    // The backdrop, every platform button and the cancel button all check and set done_. Only the
    // first tap, from any of them, reaches onChoose_ or onCancel_.
    backdrop_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (done_) {
            return;
        }
        done_ = true;
        if (onCancel_) {
            onCancel_();
        }
    });
    addSubview(backdrop_);
    panel_ = std::make_shared<ui::View>();
    panel_->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    addSubview(panel_);

    // Buttons are made in platforms_ order, so buttons_[i] belongs to platforms_[i]. captions_ is
    // filled only in Icons style, with the same index.
    for (const auto& platform : platforms_) {
        auto button = std::make_shared<ui::Button>();
        button->setImage(platformIcon(platform), ui::ControlStateNormal);
        if (style_ == ShareSheetStyle::List) {
            button->setTitle("  " + platformTitle(platform), ui::ControlStateNormal);
            button->setTitleColor(gfx::Color::darkGray(), ui::ControlStateNormal);
            button->titleLabel()->setFont(gfx::Font::system(15));
            button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
            button->setContentEdgeInsets({0, 20, 0, 0});
        } else {
            auto caption = std::make_shared<ui::Label>();
            caption->setText(platformTitle(platform));
            caption->setFont(gfx::Font::system(12));
            caption->setTextColor(gfx::Color::darkGray());
            caption->setTextAlignment(gfx::TextAlignment::Center);
            panel_->addSubview(caption);
            captions_.push_back(caption);
        }
        button->addTarget(ui::ControlEventTouchUpInside, [this, platform](ui::Control&) {
            if (done_) {
                return;
            }
            done_ = true;
            if (onChoose_) {
                onChoose_(platform);
            }
        });
        panel_->addSubview(button);
        buttons_.push_back(button);
    }
    cancelButton_ = std::make_shared<ui::Button>();
    cancelButton_->setTitle("取消", ui::ControlStateNormal);
    cancelButton_->setTitleColor(gfx::Color::darkGray(), ui::ControlStateNormal);
    cancelButton_->setBackgroundColor(gfx::Color::white());
    cancelButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (done_) {
            return;
        }
        done_ = true;
        if (onCancel_) {
            onCancel_();
        }
    });
    panel_->addSubview(cancelButton_);
}

ShareSheetView::~ShareSheetView() = default;

// Returns the button for the first matching name, or nullptr for a name not on the sheet.
std::shared_ptr<ui::Button> ShareSheetView::buttonForPlatform(const std::string& platform) const {
    for (size_t i = 0; i < platforms_.size(); ++i) {
        if (platforms_[i] == platform) {
            return buttons_[i];
        }
    }
    return nullptr;
}

// Icons example at width 320 with 5 platforms: perRow = floor(320/80) = 4, rows = (5+3)/4 = 2,
// content = 84*2+10 = 178, and the panel is 178+8+50 = 236 tall at the bottom edge. In List style,
// 5 platforms give 250+58 = 308. perRow is at least 1, so a very narrow width still yields a row
// count.
gfx::Rect ShareSheetView::panelFrame() const {
    const double w = bounds().width();
    double contentHeight = 0;
    if (style_ == ShareSheetStyle::List) {
        contentHeight = kShareRowHeight * double(platforms_.size());
    } else {
        // Uses the same perRow formula as layoutSubviews. If the two differ, the panel height will
        // not match the grid.
        const int perRow = std::max(1, int(std::floor(w / kShareIconCell)));
        const int rows = (int(platforms_.size()) + perRow - 1) / perRow;
        contentHeight = kShareIconCellHeight * rows + 10;
    }
    const double h = contentHeight + 8 + kShareCancelHeight;
    return {0, bounds().height() - h, w, h};
}

void ShareSheetView::layoutSubviews() {
    backdrop_->setFrame(bounds());
    const gfx::Rect panel = panelFrame();
    panel_->setFrame(panel);
    const double w = panel.width();
    if (style_ == ShareSheetStyle::List) {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            // Rows are half a point shorter than their pitch, so the panel's gray shows through as
            // a separator line.
            buttons_[i]->setFrame({0, kShareRowHeight * double(i), w, kShareRowHeight - 0.5});
            buttons_[i]->setBackgroundColor(gfx::Color::white());
        }
    } else {
        const int perRow = std::max(1, int(std::floor(w / kShareIconCell)));
        // The spare width is split on both sides to centre the grid: at width 375, perRow is 4 and
        // the gap is (375-320)/2 = 27.5. Each 50-point icon sits 15 points into its 80-point cell.
        const double gap = (w - perRow * kShareIconCell) / 2;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const double x = gap + kShareIconCell * double(int(i) % perRow);
            const double y = 10 + kShareIconCellHeight * double(int(i) / perRow);
            buttons_[i]->setFrame({x + (kShareIconCell - kShareIconSize) / 2, y, kShareIconSize, kShareIconSize});
            // This relies on captions_ having been filled alongside buttons_, which happens only
            // in Icons style.
            captions_[i]->setFrame({x, y + kShareIconSize + 4, kShareIconCell, 18});
        }
    }
    cancelButton_->setFrame({0, panel.height() - kShareCancelHeight, w, kShareCancelHeight});
}

void ShareSheetView::dismiss() {
    // Setting done_ here also stops any tap from calling back while the sheet waits to be removed.
    // The weak pointer makes the posted removal do nothing if the view is already gone.
    done_ = true;
    setHidden(true);
    std::weak_ptr<ui::View> weak = weak_from_this();
    base::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) {
            self->removeFromSuperview();
        }
    });
}

// The box is the text size rounded up plus 32 by 20 points, centred horizontally. The top position
// puts it 80 points from the top and the bottom position 80 points above the bottom; any other
// value centres it vertically. The label ignores touches, and the delayed removal holds it weakly,
// so a toast the caller has already removed is left alone.
std::shared_ptr<ui::View> showToast(ui::View& window, const std::string& text, int position, double seconds) {
    const gfx::Font font = gfx::Font::system(14);
    const gfx::Size size = gfx::TextMeasurer::current()->singleLineSize(text, font);
    const double w = std::ceil(size.width) + 32;
    const double h = std::ceil(size.height) + 20;
    const gfx::Rect area = window.bounds();
    double y = (area.height() - h) / 2;
    if (position == kShareToastTop) {
        y = 80;
    } else if (position == kShareToastBottom) {
        y = area.height() - h - 80;
    }
    auto label = std::make_shared<ui::Label>(gfx::Rect((area.width() - w) / 2, y, w, h));
    label->setText(text);
    label->setFont(font);
    label->setTextColor(gfx::Color::white());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::black().withAlpha(0.75f));
    label->layer()->setCornerRadius(6);
    label->setClipsToBounds(true);
    label->setUserInteractionEnabled(false);
    window.addSubview(label);
    std::weak_ptr<ui::View> weak = label;
    base::RunLoop::main().after(seconds, [weak] {
        if (auto toast = weak.lock()) {
            toast->removeFromSuperview();
        }
    });
    return label;
}

}  // namespace ext
