/*
 * Adds a factory to the shared screen registry, so the package detail controller can be built from
 * its storyboard and identifier pair.
 */
#include "stickers/detail/ExpressionDetailScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "stickers/detail/GRExpressionDetailCollectionViewController.h"

namespace stickers {

void registerExpressionDetailScreens() {
    ui::ScreenRegistry::shared().registerScreen(
        GRExpressionDetailCollectionViewController::kStoryboard, GRExpressionDetailCollectionViewController::kIdentifier,
        [] { return std::make_shared<GRExpressionDetailCollectionViewController>(); });
}

}  // namespace stickers
