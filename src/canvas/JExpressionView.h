#pragma once
#include <cstdint>
#include <memory>

#include "canvas/JEditViewProtocol.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// A sticker layer: the picture inside a 33-point margin carrying three handles on the
// picture's corners (delete top left, zoom-and-turn bottom right, mirror bottom left) and a
// thin grey outline. The body moves it, the zoom handle resizes it about its centre and turns
// it after the finger, a release after touching the mirror handle mirrors the picture and
// one after touching the delete handle removes the layer.
class JExpressionView : public ui::View, public JEditViewProtocol {
public:
    // Kinds of latch.
    static constexpr int64_t kLatchMove = 1;
    static constexpr int64_t kLatchDelete = 2;
    static constexpr int64_t kLatchZoom = 3;
    static constexpr int64_t kLatchMirror = 4;
    static constexpr int64_t kLatchNone = 6;
    // Margin around the picture and the side of every handle.
    static constexpr double kMargin = 33;

    explicit JExpressionView(const gfx::Rect& frame = {});
    ~JExpressionView() override;

    // Stores the picture and sizes the layer for it around its current centre.
    void setExpressionImage(const gfx::Image& image);
    const gfx::Image& expressionImage() const { return expressionImage_; }

    void layoutSubviews() override;

    bool isLatchAtLocation(gfx::Point point) override;
    void latchMovedAtLocation(gfx::Point point) override;
    void latchEndedAtLocation(gfx::Point point) override;
    void showEditMode(bool show) override;

    const std::shared_ptr<ui::ImageView>& deleteImageView() const { return deleteImageView_; }
    const std::shared_ptr<ui::ImageView>& zoomImageView() const { return zoomImageView_; }
    const std::shared_ptr<ui::ImageView>& mirrorImageView() const { return mirrorImageView_; }
    const std::shared_ptr<ui::ShapeLayer>& frameLayer() const { return frameLayer_; }
    const std::shared_ptr<ui::ImageView>& expressionImageView() const { return expressionImageView_; }
    int64_t latchType() const { return latchType_; }
    void setLatchType(int64_t type) { latchType_ = type; }
    double rotationAngle() const { return rotationAngle_; }
    void setRotationAngle(double angle) { rotationAngle_ = angle; }
    double padding() const { return padding_; }
    void setPadding(double padding) { padding_ = padding; }
    gfx::Point lastLocation() const { return lastLocation_; }
    void setLastLocation(gfx::Point point) { lastLocation_ = point; }
    gfx::Point originalCenter() const { return originalCenter_; }
    void setOriginalCenter(gfx::Point point) { originalCenter_ = point; }

    const char* typeName() const override { return "JExpressionView"; }

private:
    void mirrorExpression();

    gfx::Image expressionImage_;
    std::shared_ptr<ui::ImageView> deleteImageView_;
    std::shared_ptr<ui::ImageView> zoomImageView_;
    std::shared_ptr<ui::ImageView> mirrorImageView_;
    std::shared_ptr<ui::ShapeLayer> frameLayer_;
    std::shared_ptr<ui::ImageView> expressionImageView_;
    int64_t latchType_ = kLatchNone;
    double rotationAngle_ = 0;
    double padding_ = 0;
    gfx::Point lastLocation_;
    gfx::Point originalCenter_;
};
