/*
 * Registers the shop's six screens with the shared screen registry, each under a storyboard name
 * and an identifier, with a factory that the registry can call to build it. Each factory makes a
 * new instance per call and keeps nothing, so every request for a screen gets a fresh object.
 */
#include "stickers/shop/ShopScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "stickers/shop/GRExpressionRootViewController.h"
#include "stickers/shop/GRExpressionTableViewController.h"
#include "stickers/shop/GRLatestExpressionTableViewControllerWithBanner.h"
#include "stickers/shop/JCollectionVC.h"
#include "stickers/shop/JDownloadDetailVC.h"
#include "stickers/shop/JDownloadVC.h"

namespace stickers_shop {

void registerShopScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The root screen's storyboard and identifier both come from its own class constants.
    registry.registerScreen(GRExpressionRootViewController::kStoryboard, GRExpressionRootViewController::kIdentifier,
                            [] { return std::make_shared<GRExpressionRootViewController>(); });
    // Both list pages take the storyboard name from GRExpressionPageBase and keep their own
    // identifiers, so they share one storyboard but are looked up separately.
    registry.registerScreen(GRExpressionPageBase::kStoryboard,
                            GRLatestExpressionTableViewControllerWithBanner::kIdentifier,
                            [] { return std::make_shared<GRLatestExpressionTableViewControllerWithBanner>(); });
    registry.registerScreen(GRExpressionPageBase::kStoryboard, GRExpressionTableViewController::kIdentifier,
                            [] { return std::make_shared<GRExpressionTableViewController>(); });
    // The sticker panel and the two download screens each supply their own storyboard and
    // identifier constants.
    registry.registerScreen(JCollectionVC::kStoryboard, JCollectionVC::kIdentifier,
                            [] { return std::make_shared<JCollectionVC>(); });
    registry.registerScreen(JDownloadVC::kStoryboard, JDownloadVC::kIdentifier,
                            [] { return std::make_shared<JDownloadVC>(); });
    registry.registerScreen(JDownloadDetailVC::kStoryboard, JDownloadDetailVC::kIdentifier,
                            [] { return std::make_shared<JDownloadDetailVC>(); });
}

}  // namespace stickers_shop
