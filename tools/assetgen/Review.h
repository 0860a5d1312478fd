// Review: stills of the game's screens composed from the generated frames at the
// positions the game uses, for judging the art in the contact sheet (theme scenes,
// title menu, game-over panel, shop, coins panel) at a chosen visible height.
// Depends on Raster, PixelFont.
#pragma once

#include <functional>
#include <string>

#include "tools/assetgen/Raster.h"

namespace assetgen {

using FrameLookup = std::function<const Image&(const std::string& name)>;

// The play screen of theme t with the fish in skin/hat (320 x 480 units).
Image reviewScene(const FrameLookup& frame, const std::string& t, const std::string& skin,
                  const std::string& hat);
// The title menu, the game-over panel, the shop and the coins panel, 320 units wide and
// visibleHeight units tall.
Image reviewTitle(const FrameLookup& frame, int visibleHeight);
Image reviewGameOver(const FrameLookup& frame, int visibleHeight);
Image reviewShop(const FrameLookup& frame, int visibleHeight);
Image reviewBank(const FrameLookup& frame, int visibleHeight);

}  // namespace assetgen
