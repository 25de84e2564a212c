/*
 * A table cell that shows a topic description above two tab buttons with marker bars, plus a large
 * and a small admin portrait that rotate on a timer. setStrDescirption measures the text, sizes
 * the description band and stores the band's height in conHeightTopView; layoutSubviews then
 * places the tabs, markers and a thin rule directly under that band. setArrayAdmins loads two
 * admins and starts a repeating timer whose ticks pull admins through getNextData from a position
 * shared by every cell of this class. The timer stops when the cell leaves its window and restarts
 * when it comes back. Taps on the tabs and on the large portrait call the onHot, onNew and
 * onAdminTap callbacks when they are set.
 */
#include "topics/HuaTiErJiTableViewCell.h"

#include <mutex>

#include "kit/ColorHex.h"
#include "kit/ZingboFont.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"

namespace {

// One position for every description row of the run, as the rows share it.
uint64_t& huaTiErJiPosition() {
    // A single counter shared by every cell of this class. The reset hook is registered once, on
    // first use, and sets it back to 0.
    static uint64_t position = 0;
    static std::once_flag registered;
    std::call_once(registered, [] { base::addResetHook([] { HuaTiErJiTableViewCell::resetRotationPosition(); }); });
    return position;
}

void huaTiErJiLoadAdmin(ui::ImageView& view, const std::shared_ptr<AdminTopicData>& admin) {
    // A null admin loads an empty address, so the placeholder image shows. Failed loads are
    // retried, and there is no transition.
    ui::setImageWithURL(view, admin ? admin->path_square.value_or("") : std::string(), gfx::Image::named("btn-love.png"),
                        net::ImageOptions{.retryFailed = true}, {}, ui::WebImageTransition::None);
}

std::shared_ptr<ui::Button> huaTiErJiTab(const char* title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect{});
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(getFont(2));
    button->setTitleColor(colorWithHex(0x595757), ui::ControlStateNormal);
    return button;
}

std::shared_ptr<ui::Label> huaTiErJiMarker() {
    auto marker = std::make_shared<ui::Label>(gfx::Rect{});
    marker->setBackgroundColor(colorWithHex(0xF57B6E));
    return marker;
}

}  // namespace

uint64_t HuaTiErJiTableViewCell::rotationPosition() { return huaTiErJiPosition(); }
void HuaTiErJiTableViewCell::resetRotationPosition() { huaTiErJiPosition() = 0; }

HuaTiErJiTableViewCell::HuaTiErJiTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::white());
    viewDescription = std::make_shared<ui::View>(gfx::Rect{});
    labDescription = std::make_shared<ui::Label>(gfx::Rect{});
    labDescription->setBackgroundColor(gfx::Color::clear());
    labDescription->setTextAlignment(gfx::TextAlignment::Left);
    labDescription->setNumberOfLines(0);
    viewDescription->addSubview(labDescription);
    // The 40-point portrait with radius 20 and the 20-point one with radius 10 are both drawn as
    // circles.
    adminImage = std::make_shared<ui::ImageView>(gfx::Rect(30, 20, 40, 40));
    adminImage->layer()->setCornerRadius(20);
    adminImage->setClipsToBounds(true);
    adminImage->setUserInteractionEnabled(true);
    adminSmallImage = std::make_shared<ui::ImageView>(gfx::Rect(74, 44, 20, 20));
    adminSmallImage->layer()->setCornerRadius(10);
    adminSmallImage->setClipsToBounds(true);
    btnLeft = huaTiErJiTab("最热");
    btnRight = huaTiErJiTab("最新");
    labLeft = huaTiErJiMarker();
    labRight = huaTiErJiMarker();
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{viewDescription, adminImage, adminSmallImage, btnLeft,
                                                                         btnRight, labLeft, labRight}) {
        contentView()->addSubview(v);
    }
    auto rule = std::make_shared<ui::View>(gfx::Rect{});
    rule->setBackgroundColor(colorWithHex(0xEFEFF6));
    // Tag 50 is how layoutSubviews finds this rule again.
    rule->setTag(50);
    contentView()->addSubview(rule);

    // The controls and the recognizer belong to the row, so their actions never outlive it.
    btnLeft->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (onHot) onHot();
    });
    btnRight->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (onNew) onNew();
    });
    adminImage->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onAdminTap) onAdminTap();
    }));
}

HuaTiErJiTableViewCell::~HuaTiErJiTableViewCell() = default;

void HuaTiErJiTableViewCell::setStrDescirption(const std::optional<std::string>& text) {
    // The label is screen width minus 174 wide, starting at x = 116. With a width of 375 it is 201
    // wide and leaves 58 points on the right.
    const double width = ui::Device::screenSize().width;
    const gfx::Font font = getFont(2);
    gfx::AttributedString attributed(text.value_or(""), font, colorWithHex(0x595757));
    attributed.addBackgroundColor(gfx::Color::clear(), {0, attributed.length()});
    // Empty or missing text gives h = 0, leaving a 50-point band.
    const double h = text && !text->empty() ? gfx::TextMeasurer::current()->boundingSize(attributed, width - 174).height : 0;
    labDescription->setAttributedText(attributed);
    viewDescription->setFrame({0, 0, width, h + 50});
    labDescription->setFrame({116, 25, width - 174, h});
    conHeightTopView = h + 50;
    // The cell adds 50 points under the band for the tab row. For example, h = 40 gives a 90-point
    // band and a 140-point cell.
    setFrame({0, 0, width, static_cast<double>(static_cast<float>(h + 50)) + 50});
    setNeedsLayout();
}

void HuaTiErJiTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Each tab spans half the width; each 40-point marker is centred under its half. For example,
    // a width of 320 puts the markers at x = 60 and x = 220.
    const double width = contentView()->bounds().width();
    const double half = width / 2;
    // Everything here is placed from conHeightTopView, so setStrDescirption must run before the
    // tabs land under the text.
    btnLeft->setFrame({0, conHeightTopView, half, 48});
    btnRight->setFrame({half, conHeightTopView, half, 48});
    labLeft->setFrame({half / 2 - 20, conHeightTopView + 46, 40, 2});
    labRight->setFrame({half + half / 2 - 20, conHeightTopView + 46, 40, 2});
    if (auto rule = contentView()->viewWithTag(50)) rule->setFrame({0, conHeightTopView, width, 0.5});
}

void HuaTiErJiTableViewCell::setArrayAdmins(std::shared_ptr<const TopicAdmins> admins) {
    arrayAdmins_ = std::move(admins);
    // Fewer than two admins leaves the portraits unchanged and starts no timer.
    if (!arrayAdmins_ || arrayAdmins_->size() < 2) return;
    startTimer();
    // Two calls advance the shared position by two, so the large and small portraits show
    // consecutive admins.
    huaTiErJiLoadAdmin(*adminImage, getNextData());
    huaTiErJiLoadAdmin(*adminSmallImage, getNextData());
}

std::shared_ptr<AdminTopicData> HuaTiErJiTableViewCell::getNextData() {
    const size_t n = arrayAdmins_ ? arrayAdmins_->size() : 0;
    if (n == 0) return nullptr;
    auto& p = huaTiErJiPosition();
    // The position is advanced before it is read, and wraps to 0. For example, with 3 admins and a
    // position of 0, calls return items 1, 2, 0.
    ++p;
    if (p >= n) p = 0;
    return (*arrayAdmins_)[static_cast<size_t>(p)];
}

void HuaTiErJiTableViewCell::startTimer() {
    // Off a window the row waits: it starts when it is shown again.
    if (timer_ || !window()) return;
    // The timer holds only a weak reference, so it never keeps the cell alive.
    auto weak = std::weak_ptr<ui::View>(weak_from_this());
    timer_ = base::Timer::scheduled(kRotationInterval, true, [weak](base::Timer&) {
        if (auto cell = std::static_pointer_cast<HuaTiErJiTableViewCell>(weak.lock())) cell->automaticScroll();
    });
}

void HuaTiErJiTableViewCell::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void HuaTiErJiTableViewCell::willMoveToWindow(ui::Window* newWindow) {
    ui::TableViewCell::willMoveToWindow(newWindow);
    // Leaving the window stops the timer. Together with didMoveToWindow, this keeps rotation only
    // on visible cells.
    if (!newWindow) stopTimer();
}

void HuaTiErJiTableViewCell::didMoveToWindow() {
    ui::TableViewCell::didMoveToWindow();
    // Restarting on return applies the same two-admin minimum as setArrayAdmins.
    if (window() && arrayAdmins_ && arrayAdmins_->size() >= 2) startTimer();
}

void HuaTiErJiTableViewCell::automaticScroll() {
    // Each tick takes three consecutive admins. For example, with 4 admins and a position of 0, a
    // tick uses 1, 2, 3, and the next uses 0, 1, 2.
    auto a = getNextData();
    auto b = getNextData();
    auto c = getNextData();
    huaTiErJiLoadAdmin(*adminImage, a);
    huaTiErJiLoadAdmin(*adminSmallImage, b);
    auto large = adminImage;
    auto small = adminSmallImage;
    // Both portraits zoom while the large one fades out. Then the large one takes b, the admin the
    // small portrait showed, and the small one takes c.
    ui::View::animate(
        kZoomDuration,
        [large, small] {
            const auto zoom = gfx::AffineTransform::makeScale(2, 2).translated(20, 0);
            large->setTransform(zoom);
            small->setTransform(zoom);
            large->setAlpha(0);
        },
        [weak = std::weak_ptr<ui::View>(weak_from_this()), b, c](bool) {
            auto cell = std::static_pointer_cast<HuaTiErJiTableViewCell>(weak.lock());
            if (!cell) return;
            // Transforms and alpha are reset before the new images load, and the small portrait's
            // radius is set again after the scale.
            cell->adminImage->setTransform(gfx::AffineTransform::identity());
            cell->adminSmallImage->setTransform(gfx::AffineTransform::identity());
            cell->adminImage->setAlpha(1);
            huaTiErJiLoadAdmin(*cell->adminImage, b);
            huaTiErJiLoadAdmin(*cell->adminSmallImage, c);
            cell->adminSmallImage->layer()->setCornerRadius(10);
        });
}
