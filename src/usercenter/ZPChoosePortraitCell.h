#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// One default avatar of the chooser: the picture filling the cell with rounded corners and a
// white border, and the check mark at its bottom-right corner while it holds the marked item.
class ZPChoosePortraitCell : public ui::CollectionViewCell {
public:
    static constexpr double kCheckWidth = 27;
    static constexpr double kCheckHeight = 26;

    explicit ZPChoosePortraitCell(const gfx::Rect& frame = {});
    ~ZPChoosePortraitCell() override;

    const std::shared_ptr<ui::ImageView>& portraitIV() const { return portraitIV_; }
    bool isChoosed() const { return isChoosed_; }
    void setIsChoosed(bool choosed);
    // The check mark while marked (nullptr otherwise).
    std::shared_ptr<ui::ImageView> checkMark() const;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPChoosePortraitCell"; }

private:
    std::shared_ptr<ui::ImageView> portraitIV_;
    std::shared_ptr<ui::ImageView> checkIV_;
    bool isChoosed_ = false;
};
