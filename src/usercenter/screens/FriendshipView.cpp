#include "usercenter/screens/FriendshipView.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

std::shared_ptr<ui::ImageView> friendshipIcon(const gfx::Rect& frame, const char* picture) {
    auto icon = std::make_shared<ui::ImageView>(frame);
    icon->setImage(gfx::Image::named(picture));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon->setHidden(true);
    return icon;
}

std::shared_ptr<ui::Label> friendshipLabel(const gfx::Rect& frame, const char* text, int64_t colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::system(16));
    label->setTextColor(colorWithHex(colour));
    label->setTextAlignment(gfx::TextAlignment::Right);
    label->setHidden(true);
    return label;
}

}  // namespace

FriendshipView::FriendshipView() : ui::View(gfx::Rect(0, 0, kWidth, kHeight)) {
    setMultipleTouchEnabled(true);
    setUserInteractionEnabled(true);
    imageViewGuanZhu = friendshipIcon({12, 3, 18, 18}, "Add_FriendIcon");
    frontLabelGuanZhu = friendshipLabel({30, 0, 40, 24}, "关注", 0xF57B6E);
    imageViewYiGuanZhu = friendshipIcon({0, 3, 18, 18}, "AlreadyFriend");
    backLabelYiGuanZhu = friendshipLabel({18, 0, 52, 24}, "已关注", 0x595757);
    imageViewQuXiaoHeiDian = friendshipIcon({40, 0, 23, 24}, "blackListDeleteIcon");
    backLabelQuXiaoHeiDian = friendshipLabel({40, 0, 23, 24}, "", 0x595757);
    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             imageViewGuanZhu, frontLabelGuanZhu, imageViewYiGuanZhu, backLabelYiGuanZhu, imageViewQuXiaoHeiDian,
             backLabelQuXiaoHeiDian}) {
        addSubview(part);
    }
    // The button sits on the app's coral bar, where neither label colour reads: a white pill
    // goes behind the follow and followed states (a plain layer, so the six parts stay the
    // view's only subviews).
    pill_ = ui::Layer::create();
    pill_->setBackgroundColor(gfx::Color::white());
    pill_->setCornerRadius(8);
    pill_->setHidden(true);
    layer()->insertSublayer(pill_, 0);
}

FriendshipView::~FriendshipView() = default;

void FriendshipView::showOnly(const std::shared_ptr<ui::View>& icon, const std::shared_ptr<ui::View>& label) {
    for (const auto& part : subviews()) part->setHidden(part != icon && part != label);
}

void FriendshipView::showPill(std::optional<gfx::Rect> frame) {
    pill_->setHidden(!frame);
    if (frame) pill_->setFrame(*frame);
}

void FriendshipView::showPillAround(const ui::View& icon) {
    // The labels are right-aligned: their text ends at the view's right edge, so the pill
    // reaches kPillPadding past it (the screen leaves that room in the bar).
    const double left = icon.frame().minX() - kPillPadding;
    showPill(gfx::Rect{left, -2, kWidth + kPillPadding - left, kHeight + 4});
}

bool FriendshipView::pointInside(const gfx::Point& point, const ui::Event* event) const {
    if (!pill_->isHidden() && pill_->frame().contains(point)) return true;
    return ui::View::pointInside(point, event);
}

void FriendshipView::setShowAddFriend() {
    iStatus = 1;
    showOnly(imageViewGuanZhu, frontLabelGuanZhu);
    showPillAround(*imageViewGuanZhu);
}

void FriendshipView::setShowAlreadyFriend() {
    iStatus = 2;
    showOnly(imageViewYiGuanZhu, backLabelYiGuanZhu);
    showPillAround(*imageViewYiGuanZhu);
}

void FriendshipView::setShowRemoveBlackList() {
    iStatus = 3;
    showOnly(imageViewQuXiaoHeiDian, backLabelQuXiaoHeiDian);
    // An icon alone, drawn for the bar.
    showPill(std::nullopt);
}
