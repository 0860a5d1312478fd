// Art: the drawing of every frame and loose image, by asset name. Each function
// returns the image for a name of AssetList, or an empty image for a name it does not
// draw. Pixel sizes are design units / 2 (content scale factor 0.5). Depends on Raster,
// PixelFont.
#pragma once

#include <string>

#include "tools/assetgen/Raster.h"

namespace assetgen {

// Frames of the fish sheet: every prop shares one registration centre, the centre of
// the 29 x 25 skin frame (the 42 x 38 unit fish body is centred in it).
Image drawFishFrame(const std::string& name);
// Shop icons "prop_shop_<short name>.png": they fit the 20 x 20 pixel well of the shop
// card, whose centre the game puts them on (22.4 units from the card's left edge).
inline constexpr int kShopIconW = 20, kShopIconH = 20;
Image drawShopIcon(const std::string& shortName);
// Frames of the backgrounds and foregrounds sheets (themes, coins).
Image drawThemeFrame(const std::string& name);
// A small preview of a theme for its shop icon.
Image drawThemeIcon(const std::string& theme, int w, int h);
// Frames of the textures and daily sheets (panels, buttons, signs).
Image drawUiFrame(const std::string& name);
// Loose image files.
Image drawLooseImage(const std::string& name);

// Shared palette pieces.
inline constexpr Rgba kInk = rgb(24, 20, 38);  // outlines
inline constexpr Rgba kGold = rgb(255, 200, 40);
inline constexpr Rgba kGoldDark = rgb(200, 120, 20);
inline constexpr Rgba kWhite = rgb(255, 255, 255);

// A gold coin of the given diameter (hud, buttons, rewards).
Image drawCoin(int size);

}  // namespace assetgen
