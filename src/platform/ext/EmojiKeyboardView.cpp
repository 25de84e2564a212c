/*
 * Builds the emoji panel: a page area of emoji buttons above a 40-point bar with the two page
 * tabs, the delete key and the send key. Each button calls the matching Keys callback given at
 * construction, and only if that callback is set. showPage rebuilds the emoji buttons from
 * EmojiTable for the chosen kind and records entry/button pairs in keysOnPage_, which keyForCode
 * and layoutSubviews both read. Small emoji are laid out in 8 columns of 44-point rows, big ones
 * in 4 columns of 84-point rows.
 */
#include "platform/ext/EmojiKeyboardView.h"

#include <cmath>

#include "platform/ext/EmojiTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ext {

namespace {
// The page area gets whatever height is left above this bar.
constexpr double kEmojiKeyboardBarHeight = 40;
}

EmojiKeyboardView::EmojiKeyboardView(const gfx::Rect& frame, Keys keys) : ui::View(frame), keys_(std::move(keys)) {
    setBackgroundColor(gfx::Color::fromRGB255(244, 244, 246));
    pageView_ = std::make_shared<ui::View>();
    addSubview(pageView_);
    smallTab_ = makeTab("表情", kEmojiKindSmall);
    bigTab_ = makeTab("大表情", kEmojiKindBig);
    deleteKey_ = std::make_shared<ui::Button>();
    deleteKey_->setTitle("删除", ui::ControlStateNormal);
    deleteKey_->setTitleColor(gfx::Color::darkGray(), ui::ControlStateNormal);
    deleteKey_->titleLabel()->setFont(gfx::Font::system(14));
    // The lambda captures this without owning it, so it relies on the buttons not outliving the
    // view that added them.
    deleteKey_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (keys_.deleteBackward) {
            keys_.deleteBackward();
        }
    });
    addSubview(deleteKey_);
    sendKey_ = std::make_shared<ui::Button>();
    sendKey_->setTitle("发送", ui::ControlStateNormal);
    sendKey_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    sendKey_->titleLabel()->setFont(gfx::Font::system(14));
    sendKey_->setBackgroundColor(gfx::Color::fromRGB255(52, 201, 181));
    sendKey_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        if (keys_.send) {
            keys_.send();
        }
    });
    addSubview(sendKey_);
    // The tabs must exist before this call, because showPage sets their selected state.
    showPage(kEmojiKindSmall);
}

EmojiKeyboardView::~EmojiKeyboardView() = default;

std::shared_ptr<ui::Button> EmojiKeyboardView::makeTab(const std::string& title, int kind) {
    auto tab = std::make_shared<ui::Button>();
    tab->setTitle(title, ui::ControlStateNormal);
    tab->setTitleColor(gfx::Color::darkGray(), ui::ControlStateNormal);
    tab->setTitleColor(gfx::Color::fromRGB255(247, 114, 110), ui::ControlStateSelected);
    tab->titleLabel()->setFont(gfx::Font::system(14));
    // kind is captured by value, so each tab switches to its own page.
    tab->addTarget(ui::ControlEventTouchUpInside, [this, kind](ui::Control&) { showPage(kind); });
    addSubview(tab);
    return tab;
}

void EmojiKeyboardView::showPage(int kind) {
    // Any kind other than big falls back to small, so page_ is always one of the two.
    page_ = kind == kEmojiKindBig ? kEmojiKindBig : kEmojiKindSmall;
    // The old buttons and keysOnPage_ are cleared together, so switching pages never stacks keys
    // and keyForCode and layout see only the current page.
    pageView_->removeAllSubviews();
    keysOnPage_.clear();
    for (const EmojiEntry* entry : EmojiTable::shared().ofKind(page_)) {
        auto key = std::make_shared<ui::Button>();
        key->setImage(EmojiTable::shared().picture(*entry), ui::ControlStateNormal);
        key->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        // The entry pointer is captured, so EmojiTable's entries must stay at fixed addresses
        // while the panel lives.
        key->addTarget(ui::ControlEventTouchUpInside, [this, entry](ui::Control&) {
            if (keys_.choose) {
                keys_.choose(*entry);
            }
        });
        pageView_->addSubview(key);
        keysOnPage_.emplace_back(entry, key);
    }
    smallTab_->setSelected(page_ == kEmojiKindSmall);
    bigTab_->setSelected(page_ == kEmojiKindBig);
    // Frames are set only in layoutSubviews; the new buttons have no frame until then.
    setNeedsLayout();
}

// Linear search over the page on show; a code that belongs to the other page gives nullptr.
std::shared_ptr<ui::Button> EmojiKeyboardView::keyForCode(const std::string& code) const {
    for (const auto& [entry, key] : keysOnPage_) {
        if (entry->code == code) {
            return key;
        }
    }
    return nullptr;
}

void EmojiKeyboardView::layoutSubviews() {
    const double w = bounds().width();
    const double h = bounds().height();
    // Clamped at zero, so a view shorter than the bar gets an empty page area instead of a
    // negative height.
    const double pageHeight = std::max(0.0, h - kEmojiKeyboardBarHeight);
    pageView_->setFrame({0, 0, w, pageHeight});
    const int columns = page_ == kEmojiKindSmall ? 8 : 4;
    const double cellW = w / columns;
    const double cellH = page_ == kEmojiKindSmall ? 44 : 84;
    const double icon = page_ == kEmojiKindSmall ? 28 : 64;
    // Example: on a small page 320 points wide, cellW is 40. Key 9 then sits at x 40 and y 52 (8 +
    // 44), with insets of 8 top and bottom and 6 left and right around its 28-point icon.
    for (size_t i = 0; i < keysOnPage_.size(); ++i) {
        const double x = cellW * double(int(i) % columns);
        const double y = 8 + cellH * double(int(i) / columns);
        keysOnPage_[i].second->setFrame({x, y, cellW, cellH});
        keysOnPage_[i].second->setImageEdgeInsets(
            {(cellH - icon) / 2, (cellW - icon) / 2, (cellH - icon) / 2, (cellW - icon) / 2});
    }
    // Not clamped: on a view shorter than 40 points the bar starts at a negative y. The two tabs
    // take 70 points each from the left, and send and delete take 70 each from the right.
    const double bar = h - kEmojiKeyboardBarHeight;
    smallTab_->setFrame({0, bar, 70, kEmojiKeyboardBarHeight});
    bigTab_->setFrame({70, bar, 70, kEmojiKeyboardBarHeight});
    sendKey_->setFrame({w - 70, bar, 70, kEmojiKeyboardBarHeight});
    deleteKey_->setFrame({w - 140, bar, 70, kEmojiKeyboardBarHeight});
}

}  // namespace ext
