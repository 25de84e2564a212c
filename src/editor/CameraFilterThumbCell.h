#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One filter of the strip (reuse id "cameraCellId"): the thumbnail under the filter in the
// square of the cell's width, the name below it; white, or the accent colour when selected.
class CameraFilterThumbCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cameraCellId";

    explicit CameraFilterThumbCell(const gfx::Rect& frame = {});
    ~CameraFilterThumbCell() override;

    void setCellSelected(bool selected);
    bool cellSelected() const { return cellSelected_; }

    const std::shared_ptr<ui::ImageView>& filterThumbImage() const { return filterThumbImage_; }
    const std::shared_ptr<ui::Label>& filterNameLabel() const { return filterNameLabel_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "CameraFilterThumbCell"; }

private:
    std::shared_ptr<ui::ImageView> filterThumbImage_;
    std::shared_ptr<ui::Label> filterNameLabel_;
    bool cellSelected_ = false;
};
