#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Layer;
class Label;
}  // namespace ui

// The follow button of another user's centre (70 x 24 pt, in the navigation bar): follow,
// followed or remove-from-black-list. It has no tap handling of its own; the centre reads
// iStatus on a tap.
class FriendshipView : public ui::View {
public:
    static constexpr double kWidth = 70;
    static constexpr double kHeight = 24;
    // The white pill behind the follow and followed states reaches this far beyond the icon
    // and the text on either side.
    static constexpr double kPillPadding = 8;

    // initView: the six parts, all hidden, iStatus 0.
    FriendshipView();
    ~FriendshipView() override;

    // 0 before any state, 1 follow, 2 followed, 3 remove from black list.
    int64_t iStatus = 0;

    void setShowAddFriend();
    void setShowAlreadyFriend();
    void setShowRemoveBlackList();

    std::shared_ptr<ui::ImageView> imageViewGuanZhu;
    std::shared_ptr<ui::Label> frontLabelGuanZhu;
    std::shared_ptr<ui::ImageView> imageViewYiGuanZhu;
    std::shared_ptr<ui::Label> backLabelYiGuanZhu;
    std::shared_ptr<ui::ImageView> imageViewQuXiaoHeiDian;
    std::shared_ptr<ui::Label> backLabelQuXiaoHeiDian;

    // The whole pill takes the tap, not only the view under it.
    bool pointInside(const gfx::Point& point, const ui::Event* event) const override;
    const char* typeName() const override { return "FriendshipView"; }

private:
    void showOnly(const std::shared_ptr<ui::View>& icon, const std::shared_ptr<ui::View>& label);
    void showPill(std::optional<gfx::Rect> frame);
    void showPillAround(const ui::View& icon);

    std::shared_ptr<ui::Layer> pill_;
};
