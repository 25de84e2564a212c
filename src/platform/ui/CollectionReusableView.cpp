/*
 * Defines the constructor, which only passes the frame to View, and the default destructor.
 */
#include "platform/ui/CollectionReusableView.h"

namespace ui {

CollectionReusableView::CollectionReusableView(const gfx::Rect& frame) : View(frame) {}
CollectionReusableView::~CollectionReusableView() = default;

}  // namespace ui
