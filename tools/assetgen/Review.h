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

// The fish as the game draws it: skin, fin, hat and glasses frames, each centred on the
// 29 x 41 pixel picture, in that order.
Image wornFish(const FrameLookup& frame, const std::string& skin, const std::string& fin,
               const std::string& hat, const std::string& glasses);
// Every one of the 64 shop items worn in play: each skin, fin, hat and glasses on the
// otherwise default fish over the base theme's water, each theme as its play screen;
// at 1 pixel per design unit, labelled with the short names.
Image wornItemsSheet(const FrameLookup& frame);

}  // namespace assetgen
