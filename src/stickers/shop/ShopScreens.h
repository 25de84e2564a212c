#pragma once

namespace stickers_shop {

// Registers the shop root ("Main"/"grExpressionRootViewController"), its two list pages
// ("GRStoryboard"), and the sticker panel and package download screens ("cameraTool":
// "JCollectionVC", "JDownloadVC", "JDownloadDetailVC").
void registerShopScreens();

}  // namespace stickers_shop
