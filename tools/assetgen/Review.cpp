/*
 * Composes still pictures from frames fetched by name through the caller's lookup. Each screen
 * builder makes a Screen, puts frames on it from back to front in design units, and returns its
 * pixel buffer at one pixel per two units. Call order is therefore layer order, and moving a call
 * changes what covers what. The builders hold several returned references at once, so the lookup
 * must keep earlier frames alive while later ones are fetched. The final sheet reuses the worn
 * fish and the play scene, doubled to one pixel per unit.
 */
#include "tools/assetgen/Review.h"

#include <cmath>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/PixelFont.h"

namespace assetgen {

namespace {

constexpr int kW = 320;  // visible width in units

// Draws onto a screen of H units: positions in units with y up, anchors as in the engine.
struct Screen {
  // Kept beside the image because put() needs the height in units to turn y-up positions into rows
  // counted from the top.
  int H;
  Image img;
  explicit Screen(int h, Rgba bg) : H(h), img(kW / 2, h / 2, bg) {}
  // The point (x, y) is where the anchor lands: ax runs from the frame's left edge, ay from its
  // bottom. Frames are drawn pixel for pixel, so a frame covers twice its pixel size in units. On
  // a 480-unit screen a 20 x 10 frame centred at (160, 240) gets left 80 - 10 = 70 and top 120 - 5
  // = 115.
  void put(const Image& f, float x, float y, float ax = 0.5f, float ay = 0.5f) {
    int left = static_cast<int>(std::lround(x / 2 - ax * f.width()));
    int top = static_cast<int>(std::lround((H - y) / 2 - (1 - ay) * f.height()));
    img.blit(f, left, top);
  }
  // A bitmap-font label drawn with the pixel font at scale s of its page (0.5 -> half).
  void label(const std::string& text, float x, float y, float ax, float ay, const TextStyle& st,
             bool half = false) {
    // The text comes out at one font pixel per screen pixel, which is already the half size, so
    // only the full size is scaled up.
    Image t = textImage(PixelFont::regular(), text, st);
    if (!half) t = t.scaled(2);  // fonts drawn at their own size are twice the art grid
    put(t, x, y, ax, ay);
  }
  // Darkens what has been drawn so far; anything put afterwards keeps its full brightness. At
  // alpha 128 a channel of 200 drops to 100.
  void dim(int alpha) {
    img.fillRect(0, 0, img.width(), img.height(), withAlpha(rgb(0, 0, 0), alpha));
  }
};

void world(Screen& s, const FrameLookup& frame, const std::string& t) {
  // One pixel of the background frame stands for the whole backdrop, so the fill follows its
  // top-left colour.
  s.img.fill(frame(t + "bg.png").get(0, 0));
  const Image& city = frame(t + "city.png");
  // A frame's pixel height equals half its height in units, so a centre at height() would rest the
  // frame on the bottom edge; subtracting 40 sinks it 40 units below. The sand uses the same rule,
  // and its x of width() puts its left edge at 0.
  s.put(city, kW / 2.0f, city.height() - 40.0f);
  const Image& sand = frame(t + "sand.png");
  s.put(sand, sand.width(), sand.height() - 40.0f);
}

// The four frames share one centre, and each covers the ones before it: skin, fin, hat, glasses.
void fish(Screen& s, const FrameLookup& frame, float x, float y) {
  for (const char* n :
       {"prop_baseskin_1.png", "prop_basefin_1.png", "prop_basehat.png", "prop_baseglasses.png"})
    s.put(frame(n), x, y);
}

}  // namespace

// Here t is the prefix of the theme's frame names, while skin and hat are complete frame names.
Image reviewScene(const FrameLookup& frame, const std::string& t, const std::string& skin,
                  const std::string& hat) {
  Screen s(480, kClear);
  world(s, frame, t);
  const Image& small = frame(t + "fishes.png");
  // The modulo scatters the heights without randomness: 420, 346, 272, 198, 364 and 290.
  for (int i = 0; i < 6; ++i) s.put(small, 20 + 54 * i, 420 - (i * 74) % 240);
  const Image& col = frame(t + "column_up.png");
  float gap = 260;
  for (float x : {150.0f, 290.0f}) {
    // The column frame stands on gap + 53 and its flipped copy hangs down from gap - 53, leaving
    // an opening of 106 units with the coin in its middle. The first opening runs from 207 to 313,
    // the second 60 units lower.
    s.put(col, x, gap + 53, 0.5f, 0.0f);
    s.put(col.flippedY(), x, gap - 53, 0.5f, 1.0f);
    s.put(frame("gamecoin_1.png"), x, gap);
    gap -= 60;
  }
  // Sand over the columns' feet, then ground items and algae over the sand.
  const Image& sand = frame(t + "sand.png");
  s.put(sand, sand.width(), sand.height() - 40.0f);
  // Bottom-left anchors with a repeatable spread of heights: 8, 21, 34, 7, 20, 33 and 6 units.
  for (int i = 1; i <= 7; ++i)
    s.put(frame(t + "item_" + std::to_string(i) + ".png"), 10 + 44 * (i - 1), (i * 13) % 40 - 5,
          0.0f, 0.0f);
  for (int i = 1; i <= 3; ++i)
    s.put(frame(t + "alga_" + std::to_string(i) + ".png"), 30 + 104 * (i - 1), -5, 0.5f, 0.0f);
  for (const auto& n :
       {skin, std::string("prop_basefin_2.png"), hat, std::string("prop_baseglasses.png")})
    s.put(frame(n), 76, 280);
  return s.img;
}

// The title, top buttons and mission bar are measured down from H, the difficulty row up from 0,
// so a different height changes only the space between them.
Image reviewTitle(const FrameLookup& frame, int H) {
  Screen s(H, kClear);
  world(s, frame, "base");
  const Image& title = frame("title@2x.png");
  float titleY = H - 150.0f;
  s.put(title, kW / 2.0f, titleY);
  s.put(frame("tap_to_start.png"), kW, titleY - 120, 1.0f, 0.5f);
  fish(s, frame, 76, titleY - 120);
  const Image& shop = frame("hud_btn_shop.png");
  s.put(shop, shop.width() + 2.0f, H - 30.0f);  // width in units = 2 x pixels, half of it
  const Image& coins = frame("hud_button_more_coins.png");
  // The shop button ends at 2 * shop.width() + 2 units, and this centre puts the left edge of the
  // coins button at 2 * shop.width() + 6, a gap of 4. The square box in the mission bar is spaced
  // from the play button in the same way.
  s.put(coins, coins.width() + shop.width() * 2 + 6.0f, H - 30.0f);
  // Daily mission bar.
  float barY = H - 85.0f;
  s.put(frame("mission_canvas.png"), kW / 2.0f, barY);
  const Image& play = frame("button_play_mission_up.png");
  s.put(play, play.width() + 2.0f, barY);
  const Image& box = frame("square_box.png");
  s.put(box, play.width() * 2 + box.width() + 6.0f, barY + 3);
  for (int k = 0; k < 3; ++k) s.put(frame("tick_box.png"), 145 + 40.0f * k, barY + 6);
  // Difficulty buttons, crowns and best scores.
  s.put(frame("hud_btn_normal_h.png"), kW / 2.0f - 70, 90);
  s.put(frame("hud_btn_extreme_off.png"), kW / 2.0f + 70, 90);
  s.put(frame("hud_crown_normal.png"), kW / 2.0f - 90, 130);
  s.put(frame("hud_crown_extreme.png"), kW / 2.0f + 50, 130);
  TextStyle ridoz{kWhite, 1, kInk, kClear};
  // The text is anchored at its left end on the button's centre line, 20 units right of the
  // crown's centre.
  s.label(" 42", kW / 2.0f - 70, 128, 0.0f, 0.5f, ridoz, true);
  s.label(" 7", kW / 2.0f + 70, 128, 0.0f, 0.5f, ridoz, true);
  return s.img;
}

Image reviewGameOver(const FrameLookup& frame, int H) {
  Screen s(H, kClear);
  world(s, frame, "base");
  TextStyle big{kWhite, 1, kInk, kClear};
  s.label(" 12", 65, H - 29.0f, 0.5f, 0.5f, big);  // in-play score
  s.put(frame("hud_crown_normal.png"), kW / 2.0f + 40, H - 29.0f);
  s.put(frame("hud_coin.png"), kW - frame("hud_coin.png").width() - 2.0f, H - 30.0f);
  // Splits the picture in two: the score, crown and coin above belong to the darkened play screen,
  // the panel and buttons below are drawn on top at full brightness.
  s.dim(128);
  s.put(frame("game_over@2x.png"), kW / 2.0f, H / 2.0f + 70, 0.5f, 0.0f);
  // The right edge of this button and the left edge of the next lie 10 units either side of the
  // middle, so they keep a 20-unit gap whatever their widths.
  s.put(frame("button_game_over_continue.png"), kW / 2.0f - 10, H / 2.0f + 5, 1.0f, 1.0f);
  s.put(frame("button_game_over_double.png"), kW / 2.0f + 10, H / 2.0f + 5, 0.0f, 1.0f);
  s.label("TAP TO RESTART", kW / 2.0f, H / 2.0f + 40, 0.5f, 0.0f, big, true);
  const Image& lb = frame("playgames.png");
  s.put(lb, lb.width() + 10.0f, H - 25.0f);
  return s.img;
}

Image reviewShop(const FrameLookup& frame, int H) {
  Screen s(H, rgb(24, 34, 66));
  const Image& bar = frame("shop_title_bar.png");
  s.put(bar, 8, H - 8.0f, 0.0f, 1.0f);
  s.put(frame("shop_button_back.png"), 8 + 24.8f, H - 8 - 24.8f);
  s.label("250", 8 + bar.width() * 2 - 40.0f, H - 8 - 26.8f, 1.0f, 0.5f,
          TextStyle{kWhite, 1, kInk, kClear}, true);
  // py is the underside of the title bar and the top of the preview. The layout flows down from
  // here (by, then listTop), so a taller frame pushes everything beneath it down.
  float py = H - 8.0f - bar.height() * 2;
  const Image& base = frame("shop_preview_base.png");
  float hp = base.height() * 2.0f;
  // The preview: the base theme world clipped to the preview rectangle.
  Screen pv(H, frame("basebg.png").get(0, 0));
  float cx = std::round(kW * 0.5f) + 2, cy = std::round(py - hp * 0.5f) + 12;
  pv.put(frame("basecity.png"), cx, cy - 75);
  pv.put(frame("basecolumn_up.png").flippedY(), cx - 80, cy - 240);
  pv.put(frame("basesand.png"), cx, cy - 85);
  fish(pv, frame, cx, cy);
  // Cuts in pixels the area that starts at 8 units from the left and at py: x = 4, width 152,
  // which is 304 units. Putting the piece back at (8, py) lands it exactly where it was drawn.
  Image clip = pv.img.sub(4, static_cast<int>((H - py) / 2), kW / 2 - 8, static_cast<int>(hp / 2));
  s.put(base, 8, py, 0.0f, 1.0f);
  s.put(clip, 8, py, 0.0f, 1.0f);
  // Page buttons.
  float by = py - hp;
  const Image& acc = frame("shop_button_accessories.png");
  s.put(acc, 8 + acc.width(), by, 0.5f, 1.0f);
  s.put(frame("shop_button_skins.png"), 8 + kW / 2.0f - 8, by, 0.5f, 1.0f);
  const Image& bgs = frame("shop_button_bgs.png");
  // This centre puts the button's right edge at 312, mirroring the 8-unit margin on the left.
  s.put(bgs, 8 + kW - 16.0f - bgs.width(), by, 0.5f, 1.0f);
  s.put(frame("shop_button_highlight.png"), 8 + acc.width(), by, 0.5f, 1.0f);
  // Cards.
  const char* icons[] = {"prop_shop_silverfin.png",    "prop_shop_goldfin.png",
                         "prop_shop_whiteglasses.png", "prop_shop_rubycrown.png",
                         "prop_shop_flounderfin.png",  "prop_shop_bluebandana.png"};
  const char* names[] = {"Silver Fin", "Gold Fin",     "White Glasses",
                         "Ruby Crown", "Flounder Fin", "Blue Bandana"};
  const char* buttons[] = {"shop_item_button_unequip.png", "shop_item_button_equip.png",
                           "shop_item_button_buy.png",     "shop_item_button_buy.png",
                           "shop_item_button_buy_h.png",   "shop_item_button_buy.png"};
  // The four arrays run in parallel: entry i of each belongs to card i, so they must keep the same
  // length and order.
  const char* prices[] = {"", "", "20", "30", "60", "60"};
  float listTop = by - acc.height() * 2 - 8;
  for (int i = 0; i < 6; ++i) {
    float top = listTop - 2 - 50.0f * i;
    // Cards are 48 units tall at a pitch of 50, and the list stops at the first one that would
    // reach below 8. With a first top of 150 the cards at 150 and 100 are drawn, and the one at 50
    // would end at 2. The offset of 24 used below is a card's middle.
    if (top - 48 < 8) break;
    s.put(frame("shop_item_bg.png"), 8, top, 0.0f, 1.0f);
    s.put(frame(icons[i]), 8 + 22.4f, top - 24);
    TextStyle card{kWhite, 1, kClear, withAlpha(kInk, 220)};
    Image name = textImage(PixelFont::regular(), names[i], card);
    s.put(name, 8 + 53.6f, top - 24, 0.0f, 0.5f);
    s.put(frame(buttons[i]), 8 + 253.6f, top - 24);
    if (*prices[i])
      s.put(textImage(PixelFont::regular(), prices[i], card), 8 + 253.6f, top - 24, 1.0f, 0.5f);
  }
  // Borders.
  const Image& bt = frame("shop_frame_border_top.png");
  s.put(bt, 0, static_cast<float>(H), 0.0f, 1.0f);
  s.put(frame("shop_frame_border_bottom.png"), 0, 0, 0.0f, 0.0f);
  // Pixels left between the top and bottom borders, taking the top one's height for both: with H =
  // 480 and a 10-pixel border, (480 - 40) / 2 = 220. One row of the left border is repeated to
  // fill it.
  Image side(4, (H - 4 * bt.height()) / 2);
  for (int y = 0; y < side.height(); ++y)
    side.copy(frame("shop_frame_border_left.png").sub(0, 0, 4, 1), 0, y);
  s.put(side, 0, H - bt.height() * 2.0f, 0.0f, 1.0f);
  s.put(side.flippedX(), kW, H - bt.height() * 2.0f, 1.0f, 1.0f);
  return s.img;
}

Image reviewBank(const FrameLookup& frame, int H) {
  Screen s(H, kClear);
  world(s, frame, "base");
  s.dim(160);
  const Image& top = frame("bank_frame_border_top.png");
  float x = (kW - top.width() * 2) / 2.0f;
  // 162 pixels are the panel's 324 units, measured down from the top of the screen; the bottom
  // border rests on the same H - 324 line.
  Image base(top.width(), 162, rgb(24, 34, 66));
  s.put(base, kW / 2.0f, H - 324.0f, 0.5f, 0.0f);
  s.put(top, x, static_cast<float>(H), 0.0f, 1.0f);
  s.put(frame("bank_frame_border_bottom.png"), x, H - 324.0f, 0.0f, 0.0f);
  const Image& bar = frame("bank_title_bar.png");
  s.put(bar, (kW - bar.width() * 2) / 2.0f, H - 8.0f, 0.0f, 1.0f);
  s.label("250", (kW - bar.width() * 2) / 2.0f + bar.width() * 2 - 40, H - 8 - 26.8f, 1.0f, 0.5f,
          TextStyle{kWhite, 1, kInk, kClear}, true);
  s.put(frame("bank_button_exit.png"), kW - x - 5, H - 5.0f);
  const Image& row = frame("bank_item_bg_video.png");
  // Since the pixel width is half the width in units, this centres the row, and rowTop -
  // row.height() below is its vertical middle.
  float rowLeft = kW / 2.0f - row.width(), rowTop = H - 60.0f;
  s.put(row, rowLeft, rowTop, 0.0f, 1.0f);
  Image txt = textImage(PixelFont::regular(), "Watch to get 10",
                        TextStyle{kWhite, 1, kClear, withAlpha(kInk, 220)});
  s.put(txt, rowLeft + 14, rowTop - row.height(), 0.0f, 0.5f);
  s.put(frame("hud_coin.png"), rowLeft + 180, rowTop - row.height());
  s.put(frame("bank_item_button_video.png"), rowLeft + 265, rowTop - row.height(), 1.0f, 0.5f);
  return s.img;
}

Image wornFish(const FrameLookup& frame, const std::string& skin, const std::string& fin,
               const std::string& hat, const std::string& glasses) {
  Image img(29, 41);
  for (const auto& n : {skin, fin, hat, glasses}) {
    const Image& f = frame(n);
    // Integer division drops the half pixel: a frame 24 wide starts at column 2. A frame larger
    // than the picture gets a negative offset and blit() clips it.
    img.blit(f, (img.width() - f.width()) / 2, (img.height() - f.height()) / 2);
  }
  return img;
}

Image wornItemsSheet(const FrameLookup& frame) {
  const std::string skin0 = cat("prop_", kDefaultSkin, "_1.png"),
                    fin0 = cat("prop_", kDefaultFin, "_1.png"),
                    hat0 = cat("prop_", kDefaultHat, ".png"),
                    glasses0 = cat("prop_", kDefaultGlasses, ".png");
  struct Cell {
    std::string label;
    Image img;
  };
  // Cells appear on the sheet in the order they are added: sold skins, gift skins, fins, hats,
  // glasses. Each varies one part and keeps the defaults for the rest.
  std::vector<Cell> cells;
  for (auto s : kSoldSkins)
    cells.push_back(
        {std::string(s), wornFish(frame, cat("prop_", s, "_1.png"), fin0, hat0, glasses0)});
  for (auto s : kGiftSkins)
    cells.push_back(
        {std::string(s), wornFish(frame, cat("prop_", s, "_1.png"), fin0, hat0, glasses0)});
  for (auto f : kFins)
    cells.push_back(
        {std::string(f), wornFish(frame, skin0, cat("prop_", f, "_1.png"), hat0, glasses0)});
  for (auto h : kHats)
    cells.push_back(
        {std::string(h), wornFish(frame, skin0, fin0, cat("prop_", h, ".png"), glasses0)});
  for (auto g : kGlasses)
    cells.push_back({std::string(g), wornFish(frame, skin0, fin0, hat0, cat("prop_", g, ".png"))});
  // 1 px per unit: the art pixels doubled.
  const PixelFont& font = PixelFont::tiny();
  const int cellW = 2 * 29 + 70, cellH = 2 * 41 + 12, perRow = 8;
  // Rounds up, so a partly filled last row still gets its space: 17 cells need (17 + 7) / 8 = 3
  // rows.
  const int fishRows = (static_cast<int>(cells.size()) + perRow - 1) / perRow;
  // The themes as their play screens, 1 px per unit too, three to a row.
  const int sceneW = kW + 8, sceneH = 480 + 14;
  // Takes the wider of 8 * 128 = 1024 and 3 * 328 = 984. The height reserves two rows of scenes,
  // enough for six themes; another row would be clipped unless this grows.
  Image out(std::max(perRow * cellW, 3 * sceneW), fishRows * cellH + 2 * sceneH, rgb(32, 32, 40));
  const Rgba water = frame("basebg.png").get(0, 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int x = static_cast<int>(i % perRow) * cellW, y = static_cast<int>(i / perRow) * cellH;
    out.fillRect(x + 2, y + 2, cellW - 4, cellH - 4, water);
    out.blit(cells[i].img.scaled(2), x + 6, y + 4);
    drawText(out, font, x + 6, y + cellH - 10, cells[i].label, rgb(240, 240, 250));
  }
  int k = 0;
  for (auto t : kShopThemes) {
    // Scenes fill rows of three below the fish cells; the label goes 2 pixels under the 480-pixel
    // picture, inside the 14 spare rows.
    const int x = (k % 3) * sceneW + 4, y = fishRows * cellH + (k / 3) * sceneH + 4;
    out.blit(reviewScene(frame, std::string(t), skin0, hat0).scaled(2), x, y);
    drawText(out, font, x, y + 482, std::string(t), rgb(240, 240, 250));
    ++k;
  }
  return out;
}

}  // namespace assetgen
