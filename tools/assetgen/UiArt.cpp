// Panels, buttons, signs and icons of the in-play display, title menu, game-over panel,
// daily mission panel and rewards, shop, shop notice and coins panel; and the loose
// images. Sizes in pixels (design units / 2) are chosen for the layouts on a 320-unit
// wide screen, 427 to 700 units tall.
#include <cmath>
#include <numbers>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/PixelFont.h"

namespace assetgen {

namespace {

const PixelFont& R() { return PixelFont::regular(); }
const PixelFont& T() { return PixelFont::tiny(); }

TextStyle white(int scale = 1) { return TextStyle{kWhite, scale, kClear, withAlpha(kInk, 200)}; }
TextStyle outlined(Rgba c, int scale = 1) { return TextStyle{c, scale, kInk, kClear}; }

// A rounded, outlined button face; `pressed` darkens it and drops the highlight.
Image button(int w, int h, Rgba c, bool pressed = false) {
  Image img(w, h);
  Rgba face = pressed ? shade(c, 0.8f) : c;
  img.fillRoundRect(0, 0, w, h, 2, kInk);
  img.fillRoundRect(1, 1, w - 2, h - 2, 1, shade(face, 0.7f));
  img.fillRoundRect(1, 1, w - 2, h - 3 + (pressed ? 1 : 0), 1, face);
  if (!pressed) img.hline(3, w - 4, 2, shade(face, 1.35f));
  return img;
}

// An inked outline, a light border band `band` pixels wide, and a face of colour c.
Image panel(int w, int h, Rgba c, Rgba border, int band = 2) {
  Image img(w, h);
  const int in = 1 + band;
  img.fillRoundRect(0, 0, w, h, 3, kInk);
  img.fillRoundRect(1, 1, w - 2, h - 2, 2, border);
  img.fillRoundRect(in, in, w - 2 * in, h - 2 * in, 1, c);
  img.hline(in + 1, w - in - 2, in, shade(c, 1.2f));
  return img;
}

void playIcon(Image& img, int x, int y, int s, Rgba c) {
  img.fillTriangle(x, y, x + s, y + s, x, y + 2 * s, c);
}

void videoIcon(Image& img, int x, int y, Rgba c) {
  img.fillRoundRect(x, y, 11, 8, 1, c);
  img.fillTriangle(x + 4, y + 2, x + 7, y + 4, x + 4, y + 6, kInk);
}

Image crown(Rgba metal, Rgba gem, bool flames) {
  Image img(14, 11);
  if (flames) {
    img.fillTriangle(0, 10, 3, 0, 5, 10, rgb(255, 120, 20));
    img.fillTriangle(9, 10, 11, 0, 14, 10, rgb(255, 120, 20));
  }
  img.fillPolygon({1, 10, 1, 3, 4, 6, 7, 1, 10, 6, 13, 3, 13, 10}, metal);
  img.fillRect(1, 8, 12, 2, shade(metal, 0.75f));
  img.set(7, 4, gem);
  img.set(4, 8, gem);
  img.set(10, 8, gem);
  img.outline(kInk);
  return img.sub(0, 0, 14, 11);
}

Image tabButton(const std::string& text, Rgba c) {
  Image img(49, 18);
  img.fillRoundRect(0, 0, 49, 18, 2, kInk);
  img.fillRoundRect(1, 1, 47, 16, 1, c);
  img.hline(2, 46, 2, shade(c, 1.3f));
  drawTextCentered(img, T(), 24, 9, text, white());
  return img;
}

Image fishFigure(Rgba body, Rgba belly) {
  Image img(29, 25);
  img.fillEllipse(7, 5, 19, 15, body);
  img.fillPolygon({10, 10, 3, 4, 5, 12, 3, 20, 10, 15}, body);
  img.fillEllipse(10, 13, 13, 6, belly);
  img.fillRect(20, 8, 3, 3, kWhite);
  img.set(21, 9, kInk);
  img.outline(kInk);
  return img;
}

}  // namespace

Image drawUiFrame(const std::string& n) {
  // ---- in play ----
  if (n == "banner_container.png") {  // a strip framing the banner area, open below
    Image img(160, 30);
    img.fillRect(0, 0, 160, 5, rgb(30, 40, 70));
    img.hline(0, 159, 0, kInk);
    img.hline(0, 159, 1, rgb(80, 100, 150));
    for (int x = 6; x < 160; x += 12) img.set(x, 3, rgb(150, 170, 210));
    img.fillRect(0, 5, 2, 25, rgb(30, 40, 70));
    img.fillRect(158, 5, 2, 25, rgb(30, 40, 70));
    return img;
  }
  if (n == "cartello_extreme_rosso.png") {
    Image img(54, 38);
    img.fillRect(9, 18, 3, 20, rgb(110, 70, 40));
    img.fillRect(42, 18, 3, 20, rgb(110, 70, 40));
    img.blit(panel(54, 22, rgb(210, 30, 30), rgb(255, 220, 220)), 0, 0);
    drawTextCentered(img, R(), 27, 11, "EXTREME", white());
    img.outline(kInk);
    return img;
  }
  if (n == "hud_coin.png") return drawCoin(12);
  if (n == "hud_crown_normal.png") return crown(kGold, rgb(230, 30, 60), false);
  if (n == "hud_crown_extreme.png") return crown(rgb(230, 40, 40), rgb(255, 240, 80), true);
  if (n == "mission_progress_bar.png") {
    Image img(130, 10);
    img.rect(0, 0, 130, 10, kInk);
    img.rect(1, 1, 128, 8, kWhite);
    img.vline(29, 1, 8, kWhite);
    img.vline(30, 1, 8, kInk);
    // Finish flag in the left cell.
    img.vline(11, 2, 7, kInk);
    for (int y = 2; y < 5; ++y)
      for (int x = 12; x < 18; ++x) img.set(x, y, (x + y) % 2 ? kInk : kWhite);
    return img;
  }
  // ---- game over ----
  if (n == "game_over@2x.png") {
    Image t = textImage(R(), "GAME OVER", TextStyle{rgb(255, 90, 60), 2, kInk, kClear});
    Image img(t.width() + 4, t.height() + 2);
    Image shadow = textImage(R(), "GAME OVER", TextStyle{rgb(120, 20, 20), 2, kInk, kClear});
    img.blit(shadow, 2, 2);
    img.blit(t, 0, 0);
    return img;
  }
  if (n == "button_game_over_continue.png") {
    Image img = button(70, 26, rgb(60, 180, 80));
    videoIcon(img, 4, 8, kWhite);
    drawTextCentered(img, R(), 41, 12, "CONTINUE", white());
    return img;
  }
  if (n == "button_game_over_double.png") {
    Image img = button(70, 26, rgb(240, 150, 30));
    videoIcon(img, 4, 8, kWhite);
    drawTextCentered(img, R(), 35, 12, "DOUBLE", white());
    img.blit(drawCoin(9), 57, 8);
    return img;
  }
  if (n == "playgames.png") {
    // Leaderboard: a trophy on a round badge. The game puts its left edge 10 units
    // from the screen's; at 9 px (18 units) it ends left of the in-play score's first
    // digit for every score below 1000.
    Image img(9, 9);
    img.fillCircle(4, 4, 4, rgb(60, 160, 90));
    img.fillRect(2, 2, 5, 2, kGold);
    img.fillRect(3, 4, 3, 1, kGold);
    img.set(1, 2, kGold);
    img.set(7, 2, kGold);
    img.set(4, 5, kGoldDark);
    img.fillRect(3, 6, 3, 1, kGoldDark);
    img.set(2, 2, kWhite);
    img.outline(kInk);
    return img;
  }
  // ---- title menu ----
  if (n == "title@2x.png") {
    Image t = textImage(R(), "QUILLO", TextStyle{rgb(255, 210, 60), 3, kInk, kClear});
    Image img(t.width() + 12, 36);
    Image back = textImage(R(), "QUILLO", TextStyle{rgb(230, 100, 30), 3, kInk, kClear});
    img.blit(back, 6, 6);
    img.blit(t, 5, 4);
    for (int k = 0; k < 4; ++k)
      img.ellipse(img.width() - 8 + (k % 2), 22 - 6 * k, 3 + k % 2, 3 + k % 2, kWhite);
    img.ellipse(1, 25, 4, 4, kWhite);
    return img;
  }
  if (n == "tap_to_start.png") {  // a sign at the right edge pointing at the fish
    Image img(80, 18);
    img.fillPolygon({0, 9, 9, 0, 80, 0, 80, 18, 9, 18}, kInk);
    img.fillPolygon({2, 9, 10, 1, 80, 1, 80, 17, 10, 17}, rgb(255, 255, 255));
    img.fillPolygon({3, 9, 10, 2, 80, 2, 80, 15, 10, 15}, rgb(255, 200, 40));
    drawTextCentered(img, R(), 45, 8, "TAP TO START", outlined(kWhite));
    return img;
  }
  if (n == "hud_btn_normal_h.png" || n == "hud_btn_normal_off.png" ||
      n == "hud_btn_extreme_h.png" || n == "hud_btn_extreme_off.png") {
    bool on = n.find("_h.png") != std::string::npos;
    bool extreme = n.find("extreme") != std::string::npos;
    Rgba c = on ? (extreme ? rgb(220, 40, 40) : rgb(60, 170, 80)) : rgb(110, 110, 125);
    Image img = button(60, 18, c, !on);
    drawTextCentered(img, R(), 30, 8, extreme ? "EXTREME" : "NORMAL",
                     on ? white() : TextStyle{rgb(200, 200, 210), 1, kClear, kClear});
    return img;
  }
  if (n == "hud_btn_shop.png" || n == "hud_btn_shop_h.png") {
    bool pressed = n == "hud_btn_shop_h.png";
    Image img = button(24, 24, rgb(240, 130, 40), pressed);
    int dy = pressed ? 1 : 0;
    img.fillRect(7, 6 + dy, 10, 8, kWhite);  // shopping bag
    img.rect(9, 3 + dy, 6, 4, kWhite);
    img.fillRect(10, 9 + dy, 4, 2, rgb(240, 130, 40));
    drawText(img, T(), 4, 16 + dy, "SHOP", kWhite);
    return img;
  }
  if (n == "hud_button_more_coins.png" || n == "hud_button_more_coins_h.png") {
    bool pressed = n == "hud_button_more_coins_h.png";
    Image img = button(24, 24, rgb(60, 160, 230), pressed);
    int dy = pressed ? 1 : 0;
    img.blit(drawCoin(10), 4, 3 + dy);
    img.fillRect(16, 4 + dy, 2, 6, rgb(120, 255, 120));
    img.fillRect(14, 6 + dy, 6, 2, rgb(120, 255, 120));
    drawText(img, T(), 4, 15 + dy, "FREE", kWhite);
    return img;
  }
  // ---- shop ----
  if (n == "shop_preview_base.png") return panel(152, 75, rgb(30, 60, 110), rgb(200, 220, 255));
  if (n == "shop_title_bar.png") {
    Image img = panel(152, 25, rgb(230, 120, 40), rgb(255, 220, 150));
    drawTextCentered(img, R(), 76, 12, "SHOP", white());
    img.blit(drawCoin(9), 139, 8);
    return img;
  }
  if (n == "shop_button_back.png" || n == "shop_button_back_h.png") {
    bool pressed = n == "shop_button_back_h.png";
    Image img = button(20, 20, rgb(70, 130, 220), pressed);
    int dy = pressed ? 1 : 0;
    img.fillTriangle(4, 9 + dy, 10, 3 + dy, 10, 15 + dy, kWhite);
    img.fillRect(10, 7 + dy, 6, 4, kWhite);
    return img;
  }
  if (n == "shop_button_accessories.png") return tabButton("ACCESSORIES", rgb(150, 80, 200));
  if (n == "shop_button_skins.png") return tabButton("SKINS", rgb(40, 150, 200));
  if (n == "shop_button_bgs.png") return tabButton("THEMES", rgb(60, 170, 90));
  if (n == "shop_button_highlight.png") {  // a bright ring over the selected page button
    Image img(49, 18);
    img.rect(0, 0, 49, 18, rgb(255, 240, 80));
    img.rect(1, 1, 47, 16, rgb(255, 200, 30));  // the ring only: it lies over the button's label
    return img;
  }
  if (n == "trans.png") return Image(1, 1);
  if (n == "shop_frame_border_top.png" || n == "shop_frame_border_bottom.png" ||
      n == "bank_frame_border_top.png" || n == "bank_frame_border_bottom.png") {
    int w = n[0] == 's' ? 160 : 150;
    bool top = n.find("top") != std::string::npos;
    Image img(w, 4);
    img.fillRect(0, 0, w, 4, rgb(230, 120, 40));
    img.hline(0, w - 1, top ? 0 : 3, kInk);
    img.hline(0, w - 1, top ? 3 : 0, rgb(255, 220, 150));
    for (int x = 4; x < w; x += 10) img.set(x, top ? 1 : 2, rgb(255, 220, 150));
    return img;
  }
  if (n == "shop_item_bg.png") {
    Image img = panel(152, 24, rgb(50, 70, 120), rgb(120, 150, 210));
    img.fillRoundRect(2, 2, 20, 20, 1, rgb(70, 95, 150));  // icon well
    return img;
  }
  if (n == "shop_item_button_buy.png" || n == "shop_item_button_buy_h.png") {
    bool pressed = n == "shop_item_button_buy_h.png";
    Image img = button(48, 16, rgb(60, 180, 80), pressed);
    int dy = pressed ? 1 : 0;
    img.fillRoundRect(2, 2 + dy, 22, 11, 1,
                      shade(rgb(60, 180, 80), 0.7f));  // price well (left half)
    drawText(img, T(), 27, 5 + dy, "BUY", kWhite);
    img.blit(drawCoin(7), 39, 4 + dy);
    return img;
  }
  if (n == "shop_item_button_equip.png" || n == "shop_item_button_equip_h.png") {
    bool pressed = n == "shop_item_button_equip_h.png";
    Image img = button(48, 16, rgb(50, 120, 230), pressed);
    drawTextCentered(img, R(), 24, 7 + (pressed ? 1 : 0), "EQUIP", white());
    return img;
  }
  if (n == "shop_item_button_unequip.png" || n == "shop_item_button_unequip_h.png") {
    bool pressed = n == "shop_item_button_unequip_h.png";
    Image img = button(48, 16, rgb(200, 70, 70), pressed);
    drawTextCentered(img, R(), 24, 7 + (pressed ? 1 : 0), "UNEQUIP", white());
    return img;
  }
  if (n == "shop_notification_panel.png") {
    Image img = panel(140, 80, rgb(40, 55, 100), rgb(255, 200, 60));
    drawTextCentered(img, R(), 70, 11, "NOT ENOUGH COINS!", outlined(rgb(255, 210, 60)));
    img.blit(drawCoin(12), 64, 20);
    drawTextCentered(img, T(), 70, 38, "COLLECT MORE COINS", white());
    drawTextCentered(img, T(), 70, 45, "AND TRY AGAIN", white());
    return img;
  }
  if (n == "shop_notification_ok.png" || n == "shop_notification_ok_h.png") {
    bool pressed = n == "shop_notification_ok_h.png";
    Image img = button(40, 16, rgb(60, 180, 80), pressed);
    drawTextCentered(img, R(), 20, 7 + (pressed ? 1 : 0), "OK", white());
    return img;
  }
  if (n == "loading.png") {  // ring of dots fading round
    Image img(48, 48);
    for (int k = 0; k < 12; ++k) {
      float a = k * 2 * std::numbers::pi_v<float> / 12;
      int x = 24 + static_cast<int>(std::lround(17 * std::cos(a)));
      int y = 24 + static_cast<int>(std::lround(17 * std::sin(a)));
      img.fillCircle(x, y, 3, withAlpha(kWhite, 60 + k * 16));
    }
    return img;
  }
  // ---- coins panel ----
  if (n == "bank_button_exit.png") {
    // The game centres this frame 5 units below the screen's top and 15 left of its
    // right edge: the round button is drawn low and left in the frame, so all of it
    // shows; the frame's upper rows are the part of the tap area above the screen.
    Image img(16, 18);
    img.fillCircle(8, 12, 4, rgb(220, 50, 50));
    img.line(6, 10, 10, 14, kWhite);
    img.line(10, 10, 6, 14, kWhite);
    img.outline(kInk);
    return img;
  }
  if (n == "bank_title_bar.png") {
    Image img = panel(142, 25, rgb(60, 160, 230), rgb(200, 235, 255));
    drawTextCentered(img, R(), 60, 12, "FREE COINS", white());
    img.blit(drawCoin(9), 129, 8);
    return img;
  }
  if (n == "bank_item_bg_video.png") {
    Image img(140, 26, rgb(40, 55, 100));
    img.rect(0, 0, 140, 26, kInk);
    img.rect(1, 1, 138, 24, rgb(120, 150, 210));
    img.hline(2, 137, 2, rgb(60, 80, 130));
    return img;
  }
  if (n == "bank_item_button_video.png" || n == "bank_item_button_video_h.png") {
    bool pressed = n == "bank_item_button_video_h.png";
    Image img = button(36, 18, rgb(240, 150, 30), pressed);
    int dy = pressed ? 1 : 0;
    videoIcon(img, 3, 5 + dy, kWhite);
    drawText(img, T(), 16, 6 + dy, "FREE", kWhite);
    return img;
  }
  // ---- daily mission panel ----
  if (n == "mission_canvas.png" || n == "next_mission_canvas.png") {
    // A one-pixel band: the fifth streak box ends where the face ends (316 units).
    Image img = panel(160, 28, rgb(30, 45, 90), rgb(100, 200, 255), 1);
    if (n == "next_mission_canvas.png") {
      // A caption over the countdown, which the title menu writes
      // centred near the left end; the clock sits at the right end.
      img.fillCircle(143, 14, 9, kWhite);
      img.ellipse(134, 5, 19, 19, kInk);
      img.vline(143, 8, 14, kInk);
      img.hline(143, 147, 14, kInk);
      drawText(img, T(), 8, 4, "NEXT MISSION IN", rgb(255, 210, 60));
    }
    return img;
  }
  if (n == "square_box.png") {
    // Five streak boxes, 20 px apart, centred where the game puts the ticks (145 + 40 k
    // units: 7.5 + 20 k px from this frame's left edge at 130 units). Each is 11 px
    // wide, so the fifth ends at 316 units, inside the screen and the canvas's border.
    Image img(96, 15);
    for (int k = 0; k < 5; ++k) {
      int x = 2 + 20 * k;
      img.rect(x, 2, 11, 11, kInk);
      img.rect(x + 1, 3, 9, 9, rgb(200, 230, 255));
      img.fillRect(x + 2, 4, 7, 7, rgb(20, 30, 60));
      drawText(img, T(), x + 4, 5, std::string(1, static_cast<char>('1' + k)), rgb(70, 90, 140));
    }
    return img;
  }
  if (n == "tick_box.png") {  // fits the 9 px inside of a streak box
    Image img(9, 9);
    img.fillPolygon({0, 4, 2, 3, 3, 5, 7, 0, 9, 2, 3, 8}, rgb(80, 230, 90));
    img.outline(kInk);
    return img;
  }
  if (n == "button_play_mission_up.png" || n == "button_play_mission_down.png") {
    bool pressed = n == "button_play_mission_down.png";
    Image img = button(62, 24, rgb(60, 180, 80), pressed);
    int dy = pressed ? 1 : 0;
    playIcon(img, 5, 6 + dy, 6, kWhite);
    drawText(img, T(), 18, 5 + dy, "DAILY", kWhite);
    drawText(img, T(), 18, 12 + dy, "MISSION", rgb(255, 240, 120));
    return img;
  }
  if (n == "button_retry_mission_up.png" || n == "button_retry_mission_down.png" ||
      n == "button_retry_mission_disabled.png") {
    bool pressed = n == "button_retry_mission_down.png";
    bool disabled = n == "button_retry_mission_disabled.png";
    Image img = button(62, 24, disabled ? rgb(120, 120, 130) : rgb(240, 150, 30), pressed);
    int dy = pressed ? 1 : 0;
    drawTextCentered(img, R(), 24, 11 + dy, "RETRY",
                     disabled ? TextStyle{rgb(190, 190, 200)} : white());
    drawText(img, R(), 42, 8 + dy, "5", kWhite);  // on the baseline of "RETRY" (cap top 11 - 7 / 2)
    Image coin = drawCoin(9);
    if (disabled) coin.tint(rgb(160, 160, 160));
    img.blit(coin, 49, 7 + dy);
    return img;
  }
  // ---- daily mission and rewards ----
  if (n == "end_portal.png") {
    Image img(18, 58);
    for (int k = 0; k < 5; ++k) {
      Rgba c = k % 2 ? rgb(80, 230, 255) : rgb(190, 80, 255);
      img.fillEllipse(k * 2, k * 5, 18 - 4 * k, 58 - 10 * k, withAlpha(c, 200 + 11 * k));
    }
    img.fillEllipse(8, 20, 2, 18, kWhite);
    img.outline(withAlpha(kInk, 200));
    return img;
  }
  if (n == "hero_bg.png") {  // a sunburst that turns behind the popups
    Image img(160, 160);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        float dx = x + 0.5f - 80, dy = y + 0.5f - 80;
        float r = std::sqrt(dx * dx + dy * dy);
        if (r > 80) continue;
        float a = std::atan2(dy, dx);
        int ray = static_cast<int>(
            std::floor((a + std::numbers::pi_v<float>) / (2 * std::numbers::pi_v<float>)*16));
        float fade = 1.0f - r / 80;
        Rgba c = ray % 2 ? rgb(255, 220, 80) : rgb(255, 160, 40);
        img.set(x, y, withAlpha(c, static_cast<int>(230 * fade)));
      }
    return img;
  }
  if (n == "superhero.png") {  // the hero fish flying, cape streaming behind
    Image img(64, 58);
    for (int k = 0; k < 4; ++k)
      img.hline(0, 8 + 3 * k, 14 + 6 * k, withAlpha(kWhite, 160));  // speed lines
    img.fillPolygon({30, 12, 18, 6, 6, 10, 2, 6, 8, 18, 4, 24, 16, 22, 26, 26},
                    rgb(220, 30, 40));  // cape
    img.fillPolygon({30, 12, 20, 9, 10, 13, 22, 18}, rgb(170, 15, 30));
    Image fish = fishFigure(rgb(40, 100, 230), rgb(150, 190, 255)).scaled(2);
    img.blit(fish, 8, 2);
    img.fillRect(38, 16, 14, 5, rgb(20, 30, 90));  // mask over the eyes
    img.fillRect(48, 17, 3, 3, kWhite);
    img.set(50, 18, kInk);
    // Star emblem on the side.
    img.fillPolygon(
        {30, 21, 32, 26, 37, 26, 33, 29, 35, 34, 30, 31, 25, 34, 27, 29, 23, 26, 28, 26},
        rgb(255, 220, 40));
    img.outline(kInk);
    drawTextCentered(img, R(), 32, 51, "SUPER FISH", outlined(rgb(255, 220, 40)));
    return img;
  }
  if (n == "congratulations.png") {  // a ribbon with the word; 30 px high (C = 60 units)
    Image img(150, 30);
    img.fillPolygon({0, 8, 14, 8, 14, 26, 0, 26, 6, 17}, rgb(170, 20, 40));
    img.fillPolygon({150, 8, 136, 8, 136, 26, 150, 26, 144, 17}, rgb(170, 20, 40));
    img.fillRect(10, 3, 130, 20, rgb(230, 40, 60));
    img.hline(10, 139, 4, rgb(255, 120, 130));
    img.outline(kInk);
    drawTextCentered(img, R(), 75, 12, "CONGRATULATIONS!",
                     TextStyle{rgb(255, 230, 80), 1, kInk, kClear});
    return img;
  }
  if (n == "reward_coins.png") {
    // The amount and its spinning coin are drawn over the lower half (14 and 11.5
    // pixels below the centre): they get a slot of their own inside the face.
    const Rgba face = rgb(60, 180, 80);
    Image img = button(64, 44, face);
    img.blit(drawCoin(10), 5, 4);
    img.blit(drawCoin(10), 8, 13);
    drawTextCentered(img, R(), 40, 13, "COLLECT", white());
    img.fillRoundRect(5, 27, 54, 13, 1, shade(face, 0.75f));
    return img;
  }
  if (n == "reward_panel.png") {
    Image img = panel(145, 140, rgb(40, 55, 100), rgb(255, 200, 60));
    drawTextCentered(img, R(), 72, 8, "PICK A GIFT", outlined(rgb(255, 210, 60)));
    return img;
  }
  if (n == "present.png") {
    Image img(36, 36);
    img.fillRect(3, 12, 30, 22, rgb(220, 40, 60));
    img.fillRect(1, 8, 34, 7, rgb(240, 70, 90));
    img.fillRect(15, 8, 6, 26, kGold);
    img.hline(1, 34, 11, shade(rgb(240, 70, 90), 1.2f));
    img.fillEllipse(6, 0, 12, 9, kGold);
    img.fillEllipse(18, 0, 12, 9, kGold);
    img.fillEllipse(10, 3, 4, 4, rgb(220, 40, 60));
    img.fillEllipse(22, 3, 4, 4, rgb(220, 40, 60));
    img.outline(kInk);
    drawTextCentered(img, R(), 18, 22, "?", TextStyle{kWhite, 1, kInk, kClear});
    return img;
  }
  return Image();
}

Image drawLooseImage(const std::string& n) {
  // Screen-sized fills: a texture rectangle up to 320 x 704 units reads inside the image.
  if (n == "blackDot.png") return Image(160, 352, rgb(0, 0, 0));
  if (n == "whiteDot.png") return Image(160, 352, rgb(255, 255, 255));
  if (n == "shop_base.png") return Image(160, 352, rgb(24, 34, 66));
  if (n == "shop_frame_border_left.png" || n == "shop_frame_border_right.png") {
    // Stretched vertically: uniform along y.
    bool left = n == "shop_frame_border_left.png";
    Image img(4, 16);
    for (int y = 0; y < 16; ++y) {
      img.set(left ? 0 : 3, y, kInk);
      img.set(left ? 1 : 2, y, rgb(230, 120, 40));
      img.set(left ? 2 : 1, y, rgb(230, 120, 40));
      img.set(left ? 3 : 0, y, rgb(255, 220, 150));
    }
    return img;
  }
  return Image();
}

}  // namespace assetgen
