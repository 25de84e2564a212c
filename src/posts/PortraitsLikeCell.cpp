/*
 * Builds a liker row whose portrait slots are laid out once, from the application width at
 * construction. Each setPortraits call refills the slots with pictures and gives each shown slot a
 * fresh tap. A slot tap reaches showUserCenter, which hands the liker's id to the delegate only
 * when it also answers passTrendValues. The right-end button is only styled here.
 */
#include "posts/PortraitsLikeCell.h"

#include <algorithm>

#include "kit/AttachIdButton.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/VidOraArticleLikeUserInfo.h"
#include "platform/base/Log.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"

// Example: a 375-point width gives (375 - 98) / 38 = 7.28, so 7 slots; 320 gives 5.
long PortraitsLikeCell::slotCount(double screenWidth) {
    // Below 98 points nothing fits; the count never turns negative.
    return std::max(0L, static_cast<long>((screenWidth - 20 - 70 - 8) / 38));
}

PortraitsLikeCell::PortraitsLikeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    base::Log::line("cell created");
    // The layout follows the application frame's width at construction, not the table's width; a
    // later width change leaves the slots as they were.
    const double aw = ui::Device::applicationFrame().width();
    const long n = slotCount(aw);
    boundView_ = std::make_shared<ui::View>(gfx::Rect(10, 0, aw - 20, 50));
    boundView_->setBackgroundColor(gfx::Color(0.86f, 0.87f, 0.87f));
    backView_ = std::make_shared<ui::View>(gfx::Rect(1, 0, aw - 22, 50));
    backView_->setBackgroundColor(gfx::Color::white());
    for (long i = 0; i < n; ++i) {
        // Slots sit 38 apart after an 8-point lead: slot 0 at x 8, slot 1 at 46, slot 6 at 236.
        const float x = 30.0F * static_cast<float>(i) + 8.0F * static_cast<float>(i + 1);
        auto slot = std::make_shared<ui::ImageView>(gfx::Rect(x, 10, 30, 30));
        slot->layer()->setCornerRadius(15);
        slot->setClipsToBounds(true);
        slot->setBackgroundColor(gfx::Color::lightGray());
        slot->setTag(i);
        slot->setUserInteractionEnabled(true);
        arrayPortraits_.push_back(slot);
        backView_->addSubview(slot);
    }
    boundView_->addSubview(backView_);
    contentView()->addSubview(boundView_);
    // A system button: it dims while pressed.
    detailLikeBtn_ = std::make_shared<AttachIdButton>(ui::ButtonType::System, gfx::Rect(aw - 20 - 2 - 10 - 87.5, 10, 87.5, 35));
    detailLikeBtn_->layer()->setCornerRadius(3);
    detailLikeBtn_->setClipsToBounds(true);
    detailLikeBtn_->setTitleColor(gfx::Color(0.5f, 0.5f, 0.5f), ui::ControlStateNormal);
    detailLikeBtn_->titleLabel()->setFont(gfx::Font::system(13));
    detailLikeBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    backView_->addSubview(detailLikeBtn_);
    setFrame({10, 0, aw - 20, 50});
    contentView()->setBackgroundColor(gfx::Color(0.94f, 0.94f, 0.97f));
}

PortraitsLikeCell::~PortraitsLikeCell() = default;

void PortraitsLikeCell::setPortraits(const std::vector<std::shared_ptr<VidOraArticleLikeUserInfo>>& likers) {
    // All slots hide first, so a reused row with fewer likers shows none of the earlier post's
    // extras; only the first min(likers, slots) come back.
    for (auto& slot : arrayPortraits_) slot->setHidden(true);
    const gfx::Image placeholder = gfx::Image::named("placeholder_unLogin.png");
    for (size_t i = 0; i < likers.size() && i < arrayPortraits_.size(); ++i) {
        auto& slot = arrayPortraits_[i];
        slot->setHidden(false);
        const auto& liker = likers[i];
        const std::string portrait = liker ? liker->like_portrait.value_or("") : "";
        if (portrait.empty()) {
            // Cancelling the pending load keeps a slow earlier picture from landing on a slot that
            // now shows the placeholder.
            ui::cancelCurrentImageLoad(*slot);
            slot->setImage(placeholder);
        } else {
            ui::setImageWithURL(*slot, portrait, placeholder);
        }
        // Old recognizers go first, so each shown slot holds one tap, for the current liker.
        for (const auto& old : slot->gestureRecognizers()) slot->removeGestureRecognizer(old.get());
        auto tap = std::make_shared<UITapGestureRecognizerForUser>(
            [weak = std::weak_ptr<PortraitsLikeCell>(std::static_pointer_cast<PortraitsLikeCell>(shared_from_this()))](
                ui::GestureRecognizer& r) {
                if (auto cell = weak.lock()) cell->showUserCenter(static_cast<UITapGestureRecognizerForUser&>(r));
            });
        tap->user_id = liker ? liker->like_user_id : 0;
        slot->addGestureRecognizer(tap);
    }
}

void PortraitsLikeCell::showUserCenter(UITapGestureRecognizerForUser& tap) {
    // Nothing happens when the delegate is gone or is not also a PortraitsLikeCellTrend.
    if (auto trend = std::dynamic_pointer_cast<PortraitsLikeCellTrend>(trendDelegate_.lock())) trend->passTrendValues(tap.user_id);
}
