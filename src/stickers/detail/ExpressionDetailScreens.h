#pragma once

namespace stickers {

// Registers the shop's package detail as "GRStoryboard" / "grExpressionDetailCollectionViewController".
void registerExpressionDetailScreens();

}  // namespace stickers
