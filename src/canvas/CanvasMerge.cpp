#include "canvas/CanvasMerge.h"

#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace canvas {

void drawViewHierarchyInRect(const ui::View& view, gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect b = view.bounds();
    if (b.width() <= 0 || b.height() <= 0 || view.isHidden()) return;
    const_cast<ui::View&>(view).layoutIfNeeded();
    context.save();
    context.translateBy(rect.x(), rect.y());
    context.scaleBy(rect.width() / b.width(), rect.height() / b.height());
    context.translateBy(-b.x(), -b.y());
    const bool group = view.alpha() < 1.0;
    if (group) context.beginTransparencyGroup();
    view.layer()->renderContents(context);
    if (group) context.endTransparencyGroup(view.alpha());
    context.restore();
}

gfx::Image mergeCanvas(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const gfx::Image& photo) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    auto context = gfx::Context::create(gfx::Size{static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)},
                                        1.0);
    if (!context) return {};
    canvas.clearAllEditMode();
    const gfx::Rect all(0, 0, pixelWidth, pixelHeight);
    const gfx::Image& picture = photo ? photo : canvas.backPictureImageView()->image();
    if (picture) context->drawImage(picture, all);
    if (const gfx::Image& rahmen = canvas.rahmenImageView()->image()) context->drawImage(rahmen, all);
    drawViewHierarchyInRect(*canvas.jEditView(), *context, all);
    return context->makeImage();
}

}  // namespace canvas
