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

    const char* typeName() const override { return "FriendshipView"; }

private:
    void showOnly(const std::shared_ptr<ui::View>& icon, const std::shared_ptr<ui::View>& label);
    void showPill(std::optional<gfx::Rect> frame);

    std::shared_ptr<ui::Layer> pill_;
};
