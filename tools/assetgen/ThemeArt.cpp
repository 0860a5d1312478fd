// Themes: for "base" and the six shop themes, the water colour, the small fishes, the
// skyline, the sand tile, the columns, seven ground items and three algae; and the coin.
// Sizes (pixels): bg 1x1, fishes 12x8, city 160x140, sand 160x54 (tiles seamlessly),
// column 28x300 with its mouth at the bottom edge, coin 12x12.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/AssetList.h"

namespace assetgen {

namespace {

// Turns an asset file name into pixels. drawThemeFrame splits the name into theme and piece,
// theme() supplies the palette, and one draw function per kind of piece paints it, choosing its
// details by comparing Theme::name. Shapes are painted back to front, so the order of calls
// decides what stays visible. Variation comes from hash() with fixed seeds and not from a running
// generator, so a picture depends just on its arguments and pieces can be drawn in any order. Many
// shapes reach past the canvas edge, so the code relies on Image clipping them.
constexpr int kCityW = 160, kCityH = 140;
constexpr int kSandW = 160, kSandH = 54;
constexpr int kColW = 28, kColH = 300;

// Stable pseudo-random value in [0, 1) from integers (no global state).
float hash(int a, int b, int c = 0) {
  // The casts to unsigned make overflow wrap in a defined way, also for negative arguments.
  // Changing a multiplier, a shift or a seed at a call site redraws the art that uses it.
  std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^
                    static_cast<std::uint32_t>(b) * 19349663u ^
                    static_cast<std::uint32_t>(c) * 83492791u;
  // The shifts and the multiply spread the high bits downwards, since the result is taken from the
  // low bits alone.
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Keeps 24 bits, which a float holds exactly, so the result stays below 1. That is why
  // static_cast<int>(hash(...) * n) gives 0 to n - 1 and not n: with n = 8 the largest value is 7.
  return (h & 0xFFFFFF) / float(0x1000000);
}

// Palette of one theme. theme() fills it by position and the 17 colours share one type, so moving
// or inserting a field without changing the seven initialisers still compiles but swaps colours.
struct Theme {
  // Also selects the drawing style: the draw functions branch on this string, so it must be one of
  // the names that theme() knows.
  std::string name;
  Rgba bg;
  Rgba far, near, light;  // skyline layers and window lights
  Rgba fish, fishFin;     // small fishes
  Rgba sandTop, sand, sandDark, sandDot;
  Rgba col, colLight, colDark, colAccent;
  Rgba alga, algaDark, algaTip;
};

// A name that matches no branch gets the base palette with name set to "base", so the draw
// functions then follow their base branch too. A new theme needs an entry here and a branch in the
// draw functions whose base look does not suit it.
Theme theme(const std::string& n) {
  if (n == "mario")
    return {n,
            rgb(92, 170, 255),
            rgb(120, 200, 120),
            rgb(60, 160, 70),
            rgb(255, 255, 255),
            rgb(235, 70, 50),
            rgb(255, 230, 90),
            rgb(90, 200, 60),
            rgb(205, 110, 50),
            rgb(140, 60, 30),
            rgb(240, 170, 110),
            rgb(210, 100, 45),
            rgb(245, 160, 100),
            rgb(130, 50, 20),
            rgb(60, 25, 10),
            rgb(60, 180, 60),
            rgb(30, 110, 40),
            rgb(255, 90, 80)};
  if (n == "space")
    return {n,
            rgb(14, 14, 42),
            rgb(60, 50, 110),
            rgb(40, 35, 80),
            rgb(255, 255, 220),
            rgb(150, 240, 255),
            rgb(255, 120, 220),
            rgb(190, 190, 205),
            rgb(130, 130, 150),
            rgb(80, 80, 100),
            rgb(170, 170, 185),
            rgb(140, 150, 170),
            rgb(200, 210, 225),
            rgb(70, 75, 95),
            rgb(80, 200, 255),
            rgb(170, 70, 230),
            rgb(90, 30, 140),
            rgb(120, 255, 250)};
  if (n == "medieval")
    return {n,
            rgb(112, 82, 145),
            rgb(90, 70, 120),
            rgb(55, 45, 80),
            rgb(255, 210, 100),
            rgb(180, 185, 200),
            rgb(220, 60, 60),
            rgb(80, 140, 60),
            rgb(130, 115, 95),
            rgb(85, 75, 60),
            rgb(165, 150, 125),
            rgb(140, 135, 125),
            rgb(185, 180, 170),
            rgb(85, 80, 75),
            rgb(60, 55, 50),
            rgb(50, 120, 50),
            rgb(25, 70, 30),
            rgb(120, 200, 90)};
  if (n == "future")
    return {n,
            rgb(18, 28, 62),
            rgb(40, 50, 100),
            rgb(25, 30, 65),
            rgb(0, 255, 230),
            rgb(255, 60, 200),
            rgb(0, 240, 255),
            rgb(0, 230, 255),
            rgb(50, 60, 90),
            rgb(30, 35, 60),
            rgb(255, 60, 200),
            rgb(45, 55, 90),
            rgb(90, 110, 160),
            rgb(25, 30, 55),
            rgb(0, 255, 230),
            rgb(40, 200, 255),
            rgb(20, 80, 160),
            rgb(255, 255, 255)};
  if (n == "halloween")
    return {n,
            rgb(58, 28, 72),
            rgb(75, 45, 90),
            rgb(30, 15, 40),
            rgb(255, 170, 30),
            rgb(235, 235, 220),
            rgb(170, 170, 160),
            rgb(90, 60, 40),
            rgb(65, 45, 40),
            rgb(40, 25, 25),
            rgb(230, 120, 20),
            rgb(85, 60, 45),
            rgb(120, 90, 65),
            rgb(45, 30, 25),
            rgb(255, 150, 20),
            rgb(40, 30, 35),
            rgb(20, 12, 18),
            rgb(255, 140, 20)};
  if (n == "christmas")
    return {n,
            rgb(28, 56, 110),
            rgb(50, 90, 140),
            rgb(30, 110, 70),
            rgb(255, 220, 120),
            rgb(240, 245, 255),
            rgb(220, 40, 50),
            rgb(250, 252, 255),
            rgb(220, 235, 250),
            rgb(160, 190, 225),
            rgb(255, 255, 255),
            rgb(230, 40, 50),
            rgb(255, 255, 255),
            rgb(150, 20, 30),
            rgb(250, 252, 255),
            rgb(40, 140, 70),
            rgb(20, 90, 45),
            rgb(230, 40, 50)};
  // base: open sea, coral and a green column
  return {"base",
          rgb(38, 148, 205),
          rgb(40, 120, 175),
          rgb(28, 98, 150),
          rgb(120, 220, 255),
          rgb(255, 210, 90),
          rgb(255, 150, 50),
          rgb(250, 225, 150),
          rgb(235, 200, 120),
          rgb(200, 160, 90),
          rgb(255, 240, 190),
          rgb(235, 120, 110),
          rgb(255, 200, 180),
          rgb(170, 60, 70),
          rgb(110, 30, 40),
          rgb(60, 170, 80),
          rgb(30, 110, 60),
          rgb(140, 230, 120)};
}

// ---- small fishes (facing left) -------------------------------------------------------

Image drawSmallFish(const Theme& t) {
  // The canvas starts transparent. Body and tail nearly fill its 12x8 pixels, so theme details
  // have to lie on top of the body or within a pixel or so of it.
  Image img(12, 8);
  if (t.name == "halloween") {  // a bony fish
    // Spine first, then ribs at x 3, 5 and 7, then the head, which covers the front end of the
    // spine. The eye comes after the head or it would be painted over.
    img.hline(2, 8, 4, t.fish);
    for (int x = 3; x <= 7; x += 2) img.vline(x, 2, 6, t.fish);
    img.fillEllipse(0, 2, 4, 5, t.fish);
    img.set(1, 3, kInk);
    img.fillTriangle(8, 4, 11, 1, 11, 7, t.fishFin);
    return img;
  }
  // The body covers x 0 to 8 and the tail starts at x 7, so the two overlap and no gap opens
  // between them.
  img.fillEllipse(0, 1, 9, 6, t.fish);
  img.fillTriangle(7, 4, 11, 1, 11, 7, t.fishFin);
  img.set(2, 3, kInk);
  if (t.name == "space") {  // a bubble helmet
    img.ellipse(-1, 0, 6, 7, withAlpha(kWhite, 180));
  } else if (t.name == "medieval") {  // plated
    img.vline(4, 2, 5, shade(t.fish, 0.7f));
    img.vline(6, 2, 5, shade(t.fish, 0.7f));
  } else if (t.name == "future") {
    img.hline(3, 7, 4, t.fishFin);
  } else if (t.name == "christmas") {
    img.fillTriangle(2, 1, 4, -2, 6, 1, t.fishFin);  // a tiny red cap
    img.set(4, -1, kWhite);
  } else if (t.name == "mario") {
    img.set(5, 2, kWhite);
    img.set(6, 3, kWhite);
  } else {
    img.vline(5, 2, 5, shade(t.fish, 1.3f));
  }
  return img;
}

// ---- skyline ----------------------------------------------------------------------------

Image drawCity(const Theme& t) {
  Image img(kCityW, kCityH);
  const int H = kCityH;
  // Paints one row of towers from left to right. Width and height are drawn from the inclusive
  // ranges minW..maxW and minH..maxH: with minW 10, maxW 20 and a hash of 0.5 the width is 10 +
  // int(5.5) = 15. minW must be positive or the loop would not advance. Give each row its own
  // seed, otherwise two rows get the same rhythm.
  auto towerRow = [&](Rgba c, int baseY, int seed, int minW, int maxW, int minH, int maxH,
                      bool windows) {
    // Starting left of the canvas hides the first tower's edge, so the row does not seem to begin
    // at the border. The last tower may run over the right edge in the same way.
    int x = -2;
    int k = 0;
    while (x < kCityW) {
      int w = minW + static_cast<int>(hash(seed, k) * (maxW - minW + 1));
      // The third argument (7 here, 3 for the gap below) separates the values drawn for the same
      // tower. Without it width, height and gap would rise and fall together.
      int h = minH + static_cast<int>(hash(seed, k, 7) * (maxH - minH + 1));
      // The extra H of height carries the tower past the bottom of the canvas, so nothing shows
      // through below baseY.
      img.fillRect(x, baseY - h, w, h + H, c);
      // Windows sit on a grid 3 pixels wide and 4 high, inset from the walls, and about 45% are
      // lit. The hash takes the pixel position, so the pattern is not repeated from tower to
      // tower.
      if (windows)
        for (int wy = baseY - h + 3; wy < baseY - 2; wy += 4)
          for (int wx = x + 2; wx < x + w - 2; wx += 3)
            if (hash(wx, wy, seed) < 0.45f) img.set(wx, wy, t.light);
      // About three towers in ten are followed by a 2 pixel gap; the others touch their neighbour.
      x += w + (hash(seed, k, 3) < 0.3f ? 2 : 0);
      ++k;
    }
  };
  if (t.name == "base") {  // coral reef and rock arches
    // Each rock is an ellipse centred on the ground line H - 58, so the ground painted later hides
    // its lower half and h is the height that shows. Centres lie 12 to 26 pixels apart and the
    // ellipses are 26 wide, so neighbours touch or overlap.
    for (int k = 0; k < 9; ++k) {
      int cx = k * 19 + static_cast<int>(hash(1, k) * 8);
      int h = 30 + static_cast<int>(hash(2, k) * 40);
      img.fillEllipse(cx - 13, H - 58 - h, 26, 2 * h, t.far);
    }
    // Corals in front of the rocks: fans, brains and tubes, hazy with distance.
    const Rgba coral[] = {rgb(240, 110, 130), rgb(250, 170, 80), rgb(190, 110, 220),
                          rgb(120, 220, 190)};
    // Colour repeats every 4 corals and shape every 3, so a pair of the two would recur only after
    // 12, and the 11 corals all differ. Their base is at H - 60, two rows above the flat ground,
    // where the wavy rim painted later covers their feet.
    for (int k = 0; k < 11; ++k) {
      int x = k * 15 + static_cast<int>(hash(3, k) * 6), base = H - 60;
      Rgba c = mix(coral[k % 4], t.bg, 0.4f), d = shade(c, 0.8f);
      switch (k % 3) {
        case 0: {  // fan
          // r is 9 to 14. The full circle is centred on the base line, and the next call clears
          // its lower half to leave a fan.
          int r = 9 + static_cast<int>(hash(4, k) * 6);
          img.fillEllipse(x - r, base - r, 2 * r, 2 * r, c);
          // This also clears the rock behind, from row 80 down. The hole does not remain: the rim
          // and the ground fill painted after the corals cover those rows.
          img.fillRect(x - r, base, 2 * r, r, kClear);
          // Five ribs spread evenly from the foot, with the odd ones 3 pixels shorter. For r = 9
          // they end at x - 7, x - 4, x, x + 3 and x + 7. Multiplying by a before dividing by 4
          // keeps the spacing even in integer arithmetic.
          for (int a = 0; a < 5; ++a)
            img.line(x, base, x - r + 2 + a * (2 * r - 4) / 4, base - r + 2 + (a % 2) * 3, d);
          img.vline(x, base - 2, base + 2, d);
          break;
        }
        case 1: {  // brain
          img.fillEllipse(x - 8, base - 9, 16, 12, c);
          // Zigzag grooves: even q on one row, odd q on the next, and the opposite phase in the
          // row above. The test is q % 2 == 0 because q % 2 is -1, not 1, for negative odd q.
          for (int q = -5; q <= 5; ++q) img.set(x + q, base - 5 + (q % 2 == 0 ? 0 : 1), d);
          for (int q = -3; q <= 3; ++q) img.set(x + q, base - 8 + (q % 2 == 0 ? 1 : 0), d);
          break;
        }
        default: {  // tubes
          // Three tubes 4 pixels wide stand side by side from x - 6 to x + 5. q goes into the hash
          // so each has its own height, 8 to 21. The lighter top row marks the opening.
          for (int q = 0; q < 3; ++q) {
            int h = 8 + static_cast<int>(hash(5, k, q) * 14);
            img.fillRoundRect(x - 6 + q * 4, base - h, 4, h + 2, 1, c);
            img.hline(x - 6 + q * 4, x - 3 + q * 4, base - h, shade(c, 1.3f));
          }
          break;
        }
      }
    }
    // Must follow the rocks and corals, because it hides their lower parts. The loop after it adds
    // an uneven rim that starts between rows 76 and 80 and joins the flat ground at row 82.
    img.fillRect(0, H - 58, kCityW, 58, t.near);
    for (int x = 0; x < kCityW; ++x)
      img.vline(x, H - 62 - static_cast<int>(3 * std::sin(x * 0.15f)), H - 58, t.near);
    // Each ray is 8 pixels wide at the top and 12 at H - 60, leaning left. Drawn last so the faint
    // light falls on the reef, and ended above the ground so the ground stays even.
    for (int k = 0; k < 6; ++k)  // light rays from the surface
      img.fillPolygon({k * 30 + 5, 0, k * 30 + 13, 0, k * 30 - 10, H - 60, k * 30 - 22, H - 60},
                      withAlpha(t.light, 28));
  } else if (t.name == "mario") {  // round hills, bushes and clouds
    for (int k = 0; k < 5; ++k) {
      // r is 24 to 41. The ellipse is 40 pixels taller than wide and its centre lies at H - 34,
      // below the ground line, so only a steep rounded top shows.
      int cx = k * 40 + 10, r = 24 + static_cast<int>(hash(4, k) * 18);
      img.fillEllipse(cx - r, H - 54 - r, 2 * r, 2 * r + 40, t.far);
      img.fillEllipse(cx - r / 2, H - 54 - r + 6, r / 2, r / 3,
                      shade(t.far, 1.15f));  // sunlit side
    }
    // Each bush is two overlapping ellipses, the right one 4 pixels higher. The ground fill then
    // cuts off their undersides.
    for (int k = 0; k < 8; ++k) {
      int cx = k * 22 + 6;
      img.fillEllipse(cx - 8, H - 64, 16, 14, t.near);
      img.fillEllipse(cx, H - 68, 14, 16, t.near);
    }
    img.fillRect(0, H - 58, kCityW, 58, t.near);
    for (int k = 0; k < 3; ++k) {  // clouds
      int cx = 20 + k * 55, cy = 14 + k * 11;
      img.fillEllipse(cx, cy, 20, 9, kWhite);
      img.fillEllipse(cx + 6, cy - 5, 14, 10, kWhite);
      img.fillEllipse(cx + 14, cy, 14, 9, kWhite);
    }
  } else if (t.name == "space") {  // stars, a ringed planet, alien spires
    // Stars come first so that planets and spires cover them. They stay in the top H - 60 rows,
    // and their alpha runs from 120 to 254 for uneven brightness.
    for (int k = 0; k < 70; ++k)
      img.set(static_cast<int>(hash(5, k) * kCityW), static_cast<int>(hash(6, k) * (H - 60)),
              withAlpha(t.light, 120 + static_cast<int>(hash(7, k) * 135)));
    // The order gives the planet its depth: disc, dark band, translucent ring across both, then a
    // smaller disc over the middle of the ring, so the ring seems to pass behind the planet.
    img.fillCircle(120, 28, 13, rgb(230, 140, 90));
    img.fillRect(107, 26, 27, 2, rgb(180, 90, 60));
    img.fillEllipse(100, 25, 41, 6, withAlpha(rgb(255, 220, 170), 150));
    img.fillCircle(120, 28, 9, rgb(240, 160, 100));
    img.fillCircle(30, 40, 6, rgb(120, 200, 255));
    // Spires are 24 to 63 pixels high and stand at H - 54, four rows below the ground line, so
    // their bases are buried by the ground fill.
    for (int k = 0; k < 10; ++k) {
      int x = k * 17 + static_cast<int>(hash(8, k) * 6), h = 24 + static_cast<int>(hash(9, k) * 40);
      img.fillTriangle(x - 7, H - 54, x, H - 54 - h, x + 7, H - 54, t.far);
    }
    img.fillRect(0, H - 58, kCityW, 58, t.near);
    for (int x = 0; x < kCityW; x += 26) img.fillEllipse(x, H - 64, 22, 10, t.near);
  } else if (t.name == "medieval") {  // a castle on a hill
    img.fillEllipse(-20, H - 80, 200, 60, t.far);
    // x is the left edge and h the height above H - 60; the wall runs on to the bottom of the
    // canvas. Merlons are 2 pixels wide every 4, so widths of the form 4n + 2, such as 14 or 18,
    // end on a merlon at both sides.
    auto tower = [&](int x, int w, int h) {
      img.fillRect(x, H - 60 - h, w, h + 60, t.near);
      for (int bx = x; bx < x + w; bx += 4) img.fillRect(bx, H - 63 - h, 2, 3, t.near);
      img.fillRect(x + w / 2 - 1, H - 52 - h, 2, 4, t.light);
    };
    tower(20, 14, 40);
    tower(48, 44, 22);
    tower(60, 18, 52);
    tower(96, 14, 40);
    // The roof is placed by hand on the tower at x 60 with width 18 and height 52: its base is
    // that tower's top, H - 60 - 52 = H - 112. The pole rises from the tip at H - 128. If that
    // tower moves, the roof, pole and banner have to move with it.
    img.fillTriangle(60, H - 112, 69, H - 128, 78, H - 112, rgb(150, 40, 60));
    img.vline(69, H - 136, H - 128, t.near);
    img.fillRect(70, H - 136, 6, 4, rgb(230, 200, 60));
    img.fillRect(62, H - 60, 10, 12, rgb(30, 20, 40));  // gate
    tower(130, 12, 30);
    img.fillRect(0, H - 58, kCityW, 58, t.near);
    img.fillCircle(140, 18, 8, rgb(255, 230, 170));
  } else if (t.name == "future") {  // neon towers
    // The far row is drawn first and may be taller, 30 to 80 against 14 to 50, so it shows above
    // and between the near towers. Both stand at H - 50, two rows inside the ground that is filled
    // from H - 52.
    towerRow(t.far, H - 50, 11, 10, 20, 30, 80, true);
    towerRow(t.near, H - 50, 12, 8, 16, 14, 50, true);
    for (int k = 0; k < 5; ++k) {
      int x = 8 + k * 34;
      img.vline(x, H - 120, H - 50, withAlpha(rgb(255, 60, 200), 200));
      img.set(x, H - 121, kWhite);
    }
    img.fillRect(0, H - 52, kCityW, 52, t.near);
    img.hline(0, kCityW - 1, H - 52, t.light);
  } else if (t.name == "halloween") {  // moon, haunted house, bare trees
    img.fillCircle(118, 30, 18, rgb(255, 235, 170));
    img.fillCircle(112, 26, 3, rgb(235, 210, 150));
    img.fillCircle(124, 36, 2, rgb(235, 210, 150));
    img.fillEllipse(-30, H - 78, 140, 50, t.far);
    img.fillRect(30, H - 100, 40, 50, t.near);  // house
    img.fillTriangle(26, H - 100, 50, H - 122, 74, H - 100, t.near);
    img.fillRect(56, H - 120, 6, 14, t.near);
    for (int k = 0; k < 3; ++k) img.fillRect(36 + k * 11, H - 92, 5, 6, t.light);
    img.fillRect(46, H - 78, 7, 10, t.light);
    // x is the left edge of a 3 pixel trunk of height h. The branches start 8 and 14 pixels below
    // its top, and the last twig starts on the left branch, so changing that branch leaves the
    // twig loose.
    auto tree = [&](int x, int h) {
      img.fillRect(x, H - 56 - h, 3, h, t.near);
      img.line(x + 1, H - 56 - h + 8, x - 8, H - 56 - h - 2, t.near);
      img.line(x + 1, H - 56 - h + 14, x + 10, H - 56 - h + 2, t.near);
      img.line(x - 4, H - 56 - h + 2, x - 6, H - 56 - h - 6, t.near);
    };
    tree(100, 40);
    tree(140, 32);
    tree(12, 28);
    img.fillRect(0, H - 58, kCityW, 58, t.near);
    // Drawn after the moon on purpose: the third bat, at (114, 38), lies inside the disc of radius
    // 18 around (118, 30) and reads as a silhouette.
    for (int k = 0; k < 3; ++k) {  // bats
      int x = 80 + k * 17, y = 20 + k * 9;
      img.hline(x - 3, x + 3, y, t.near);
      img.set(x - 4, y - 1, t.near);
      img.set(x + 4, y - 1, t.near);
    }
  } else if (t.name == "christmas") {  // snowy pines and warm houses
    // Snowflakes are drawn before the hill, trees and houses, so they appear only in the open sky.
    for (int k = 0; k < 60; ++k)
      img.set(static_cast<int>(hash(13, k) * kCityW), static_cast<int>(hash(14, k) * (H - 60)),
              withAlpha(kWhite, 200));
    img.fillEllipse(-20, H - 76, 200, 50, t.far);
    // Three stacked tiers, each wider than the one above. Tops are a quarter of h apart but tiers
    // are a third of h tall, so they overlap: for h = 26 the tops are at 0, 6 and 13 and each tier
    // is 8 high.
    auto pine = [&](int x, int h) {
      for (int k = 0; k < 3; ++k) {
        int y = H - 56 - h + k * h / 4;
        img.fillTriangle(x - 6 - 2 * k, y + h / 3, x, y, x + 6 + 2 * k, y + h / 3, t.near);
        img.hline(x - 2 - k, x + 2 + k, y + 2, kWhite);
      }
    };
    for (int k = 0; k < 7; ++k) pine(8 + k * 24, 26 + static_cast<int>(hash(15, k) * 16));
    auto house = [&](int x) {
      img.fillRect(x, H - 74, 22, 20, rgb(120, 60, 50));
      img.fillTriangle(x - 3, H - 74, x + 11, H - 86, x + 25, H - 74, kWhite);
      img.fillRect(x + 4, H - 69, 5, 5, t.light);
      img.fillRect(x + 13, H - 69, 5, 5, t.light);
    };
    house(28);
    house(108);
    // Uses the hill colour, not t.near, so the ground runs on from the hill and the darker pines
    // stand out against it. It also buries the lowest rows of the houses.
    img.fillRect(0, H - 58, kCityW, 58, t.far);
  }
  return img;
}

// ---- sand -------------------------------------------------------------------------------

Image drawSand(const Theme& t) {
  Image img(kSandW, kSandH, t.sand);
  const int W = kSandW;
  // Grain for the whole tile: about 6% light dots and 5% dark ones, on a fixed pattern. It comes
  // first, so the theme patterns and top strips lie over it.
  for (int y = 0; y < kSandH; ++y)
    for (int x = 0; x < W; ++x) {
      float h = hash(x, y, 21);
      if (h < 0.06f)
        img.set(x, y, t.sandDot);
      else if (h > 0.95f)
        img.set(x, y, t.sandDark);
    }
  if (t.name == "mario") {  // bricks under a grass strip
    // Courses are 8 rows high and bricks 16 wide, with odd courses shifted by half a brick: y = 8
    // starts its joints at x = 8, y = 16 at x = 0. 160 is a multiple of 16, so the joints line up
    // across tiles. The grass comes last and covers the top rows.
    for (int y = 8; y < kSandH; y += 8) img.hline(0, W - 1, y, t.sandDark);
    for (int y = 8; y < kSandH; y += 8)
      for (int x = ((y / 8) % 2) * 8; x < W; x += 16) img.vline(x, y, y + 7, t.sandDark);
    img.fillRect(0, 0, W, 6, t.sandTop);
    for (int x = 0; x < W; x += 4) img.set(x, 6, t.sandTop);
  } else if (t.name == "space") {  // craters
    // Craters are 20 pixels apart, which divides 160, and the last one ends at x 157, so none is
    // cut by the tile edge.
    for (int k = 0; k < 8; ++k) {
      int cx = k * 20 + 6, cy = 14 + static_cast<int>(hash(22, k) * 30);
      img.fillEllipse(cx, cy, 12, 5, t.sandDark);
      img.hline(cx + 2, cx + 9, cy, t.sandDot);
    }
    img.fillRect(0, 0, W, 3, t.sandTop);
  } else if (t.name == "medieval") {  // cobbles
    for (int y = 6; y < kSandH; y += 6)
      for (int x = ((y / 6) % 2) * 5; x < W; x += 10) img.rect(x, y, 10, 6, t.sandDark);
    img.fillRect(0, 0, W, 5, t.sandTop);
    for (int x = 0; x < W; x += 3) img.set(x, 5, t.sandTop);
  } else if (t.name == "future") {  // dark floor with a glowing grid
    // Wipes the grain painted above, because this floor should be smooth.
    img.fill(t.sand);
    for (int y = 6; y < kSandH; y += 8) img.hline(0, W - 1, y, withAlpha(t.sandTop, 90));
    for (int x = 0; x < W; x += 16) img.vline(x, 6, kSandH - 1, withAlpha(t.sandTop, 90));
    img.fillRect(0, 0, W, 2, t.sandTop);
    img.fillRect(0, 2, W, 1, t.sandDot);
  } else if (t.name == "halloween") {  // dirt and fallen leaves
    for (int k = 0; k < 30; ++k) {
      int x = static_cast<int>(hash(23, k) * W), y = 4 + static_cast<int>(hash(24, k) * 46);
      img.fillRect(x, y, 2, 1, t.sandDot);
      img.set(x + 1, y + 1, shade(t.sandDot, 0.8f));
    }
    img.fillRect(0, 0, W, 4, t.sandTop);
    for (int x = 0; x < W; x += 5) img.vline(x, 0, 5, t.sandDark);
  } else if (t.name == "christmas") {  // soft snow
    // The lower edge of the snow moves between rows 1 and 4 as a sine with a period of 40 pixels.
    // Periods here must divide 160 or a step appears where two tiles meet; the drifts below use 32
    // and the sea ripples 20.
    for (int x = 0; x < W; ++x)
      img.vline(x, 0, 1 + static_cast<int>(1.5f + 1.5f * std::sin(x * 2 * 3.14159f / 40)), kWhite);
    // Marks a dash wherever the sine exceeds 0.7, about 8 pixels out of 32. The y * 3 term shifts
    // the phase, so rows 9 apart are offset by 27 pixels and the dashes do not stack up.
    for (int y = 10; y < kSandH; y += 9)
      for (int x = 0; x < W; ++x)
        if (std::sin((x + y * 3) * 2 * 3.14159f / 32) > 0.7f) img.set(x, y, t.sandDark);
  } else {  // sandy sea floor with ripples
    // Same method with shorter dashes, about 4 pixels in every 20. Rows 7 apart move by 35 pixels,
    // which is 15 within the period, so the ripples look staggered.
    for (int y = 8; y < kSandH; y += 7)
      for (int x = 0; x < W; ++x)
        if (std::sin((x + y * 5) * 2 * 3.14159f / 20) > 0.8f) img.set(x, y, t.sandDark);
    img.fillRect(0, 0, W, 3, t.sandTop);
  }
  return img;
}

// ---- columns -------------------------------------------------------------------------------

Image drawColumn(const Theme& t) {
  // Layout: the shaft covers x 2 to 25 and rows 0 to 285, and the mouth the full width of rows 286
  // to 299. Each is textured pixel by pixel, then the outline goes over both.
  Image img(kColW, kColH);
  const int lip = 14;               // mouth height
  const int x0 = 2, w = kColW - 4;  // shaft
  const int mouthY = kColH - lip;
  // Lightens 3 pixel columns on the left and darkens 4 on the right to make the shaft look round.
  // The outline later takes the outermost one on each side, leaving 2 light and 3 dark.
  auto shadeAcross = [&](int x, Rgba c) {  // light on the left, dark on the right
    int rel = x - x0;
    if (rel <= 2) return shade(c, 1.3f);
    if (rel >= w - 4) return shade(c, 0.7f);
    return c;
  };
  for (int y = 0; y < mouthY; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgba c = t.col;
      if (t.name == "mario") {
        // Courses of 6 rows, the last one mortar. Joints are 12 pixels apart and shifted by 6 in
        // odd courses, so the 24 pixel shaft holds two bricks per course.
        bool mortar = (y % 6 == 5) || ((x - x0 + ((y / 6) % 2) * 6) % 12 == 0);
        c = mortar ? t.colDark : t.col;
      } else if (t.name == "space") {
        // Dark seams every 24 rows, and two lines of rivets that alternate, since one uses rows
        // with y % 6 == 0 and the other y % 6 == 3.
        if ((y % 24 == 0) || (x == x0 + 5 && y % 6 == 0) || (x == x0 + w - 6 && y % 6 == 3))
          c = t.colDark;
        // A lamp 4 rows tall in the middle, repeated every 24 rows: rows 0 to 3, then 24 to 27. It
        // is tested after the seam so that it wins where both fall on the same pixel.
        if (x == x0 + w / 2 && (y / 4) % 6 == 0) c = t.colAccent;
      } else if (t.name == "medieval") {
        bool joint = (y % 10 == 9) || ((x - x0 + ((y / 10) % 2) * 6) % 12 == 0);
        c = joint ? t.colDark : (hash(x, y, 31) < 0.1f ? t.colLight : t.col);
      } else if (t.name == "future") {
        c = t.col;
        // Glowing bands 2 rows high every 30 rows; the vertical tubes on the next line override
        // them where they cross.
        if (y % 30 < 2) c = t.colAccent;
        if (x == x0 + 3 || x == x0 + w - 4) c = withAlpha(t.colAccent, 200);
      } else if (t.name == "halloween") {
        // Boards 6 pixels wide with dark grooves between them. The accent fills the last 3 rows of
        // every 40 but skips the grooves, so the boards stay separate.
        c = ((x - x0) % 6 == 0) ? t.colDark : t.col;
        if (y % 40 > 36 && (x - x0) % 6 != 0) c = t.colAccent;
      } else if (t.name == "christmas") {
        // Adding x and y makes the 6 pixel stripes diagonal: one row further down, the pattern
        // moves one pixel to the left.
        c = (((x - x0) + y) / 6) % 2 == 0 ? t.col : t.colLight;
      } else {  // coral stone: growth rings and barnacle spots
        // Later lines win: the spots may fall on the dark ring rows, but the light row under each
        // ring is set last and stays unbroken.
        c = (y % 18 == 0 || y % 18 == 1) ? t.colDark : t.col;
        if (hash(x, y, 33) < 0.05f) c = t.colLight;
        if (y % 18 == 2) c = t.colLight;
      }
      img.set(x, y, shadeAcross(x, c));
    }
  // Mouth.
  for (int y = mouthY; y < kColH; ++y)
    for (int x = 0; x < kColW; ++x) {
      Rgba c = t.col;
      if (t.name == "medieval") {  // battlements pointing at the gap
        // Notches are x 4 to 7, 12 to 15 and 20 to 23 in the last 4 rows. Skipping the pixel
        // leaves it transparent, which the outline code below depends on.
        bool notch = (y >= kColH - 4) && ((x / 4) % 2 == 1);
        if (notch) continue;
        c = (y == mouthY + 4) ? t.colDark : t.col;
      } else if (t.name == "christmas") {
        c = y >= kColH - 6 ? t.colAccent : t.col;  // snow cap
      } else if (t.name == "future") {
        c = (y == mouthY + 2 || y == kColH - 3) ? t.colAccent : t.colLight;
      } else if (t.name == "halloween") {
        c = y >= kColH - 4 ? t.colAccent : t.colLight;
      } else if (t.name == "mario") {
        c = (y == mouthY + 6) ? t.colDark : t.colLight;
      } else if (t.name == "space") {
        c = (x % 5 == 2 && y == mouthY + 6) ? t.colAccent : t.colLight;
      } else {
        c = t.colLight;
      }
      img.set(x, y, x <= 2 ? shade(c, 1.2f) : (x >= kColW - 4 ? shade(c, 0.72f) : c));
    }
  // Outline: sides of the shaft and the whole mouth.
  for (int y = 0; y < mouthY; ++y) {
    img.set(x0, y, t.colDark);
    img.set(x0 + w - 1, y, t.colDark);
  }
  // The alpha tests keep the outline off transparent pixels; without them a dark line would close
  // the medieval notches along the bottom row.
  for (int x = 0; x < kColW; ++x) {
    if (img.get(x, mouthY).a) img.set(x, mouthY, t.colDark);
    if (img.get(x, kColH - 1).a) img.set(x, kColH - 1, t.colDark);
  }
  for (int y = mouthY; y < kColH; ++y) {
    if (img.get(0, y).a) img.set(0, y, t.colDark);
    if (img.get(kColW - 1, y).a) img.set(kColW - 1, y, t.colDark);
  }
  // Comes after the outline because it has to break it: the rows just above are already in the
  // accent colour, so what shows are the gaps in the dark bottom line at x 4, 11 and 18.
  if (t.name == "halloween")  // drips under the mouth edge
    for (int x = 4; x < kColW - 4; x += 7) img.vline(x, kColH - 3, kColH - 1, t.colAccent);
  return img;
}

// ---- ground items ----------------------------------------------------------------------------

Image finish(Image img) {
  // Runs once an item's shapes are complete, so the ink follows the whole silhouette and not the
  // separate parts.
  img.outline(kInk);
  return img;
}

// The metal band is drawn over the row where lid and body meet, and the two dark straps after it,
// so they cross the band. Only the two colours vary; the size is fixed at 14x11.
Image chest(Rgba wood, Rgba metal) {
  Image i(14, 11);
  i.fillRect(1, 4, 12, 7, wood);
  i.fillRoundRect(1, 1, 12, 4, 1, shade(wood, 1.15f));
  i.hline(1, 12, 4, metal);
  i.fillRect(6, 4, 2, 3, metal);
  i.vline(3, 1, 10, shade(wood, 0.7f));
  i.vline(10, 1, 10, shade(wood, 0.7f));
  return finish(i);
}
Image rock(Rgba c, int w, int h) {
  Image i(w, h);
  // The ellipse is twice as tall as the canvas, so only its upper half lands on it and the rock
  // gets a flat underside. For h = 7 it is 14 high, centred on the bottom edge.
  i.fillEllipse(0, 0, w, h * 2, c);
  i.fillEllipse(2, 1, w / 2, h / 2, shade(c, 1.2f));
  return finish(i);
}
Image crystal(Rgba c) {
  Image i(11, 14);
  // Polygon points are flat lists of x, y pairs. The darker side shards come after the main one
  // and overlap it, so they seem to stand in front.
  i.fillPolygon({5, 0, 8, 4, 7, 13, 3, 13, 2, 4}, c);
  i.fillPolygon({1, 7, 3, 9, 3, 13, 0, 13}, shade(c, 0.8f));
  i.fillPolygon({8, 6, 10, 8, 10, 13, 7, 13}, shade(c, 0.8f));
  i.vline(4, 3, 11, shade(c, 1.4f));
  return finish(i);
}
Image flag(Rgba pole, Rgba cloth, Rgba mark) {
  Image i(10, 18);
  i.fillRect(1, 0, 1, 18, pole);
  i.fillRect(2, 1, 7, 5, cloth);
  i.fillRect(4, 2, 3, 3, mark);
  i.fillRect(0, 16, 4, 2, shade(pole, 0.8f));
  return finish(i);
}

// n is 1 to 7, checked by drawThemeFrame. The default case of each switch is item 7, so an n
// outside the range would draw that item as well. Themes are tested in turn, and the last switch
// serves christmas without a test of its own.
Image drawItem(const Theme& t, int n) {
  const std::string& th = t.name;
  if (th == "base") {
    switch (n) {
      case 1: {  // scallop shell
        Image i(12, 9);
        // The ellipse is taller than the canvas, so the shell is cut off flat below. All ribs
        // start at the hinge (6, 8) and end at x 2, 5, 8 and 11; the hinge plate then covers the
        // point where they meet.
        i.fillEllipse(0, 0, 12, 14, rgb(255, 190, 170));
        for (int x = 2; x < 12; x += 3) i.line(6, 8, x, 1, rgb(220, 130, 120));
        i.fillRect(4, 7, 4, 2, rgb(240, 160, 150));
        return finish(i);
      }
      case 2: {  // starfish
        Image i(13, 12);
        i.fillPolygon({6, 0, 8, 4, 12, 4, 9, 7, 10, 11, 6, 9, 2, 11, 3, 7, 0, 4, 4, 4},
                      rgb(255, 120, 80));
        i.set(6, 5, rgb(255, 200, 160));
        return finish(i);
      }
      case 3: return rock(rgb(120, 130, 140), 14, 7);
      case 4: {  // crab
        Image i(14, 9);
        i.fillEllipse(3, 3, 8, 5, rgb(230, 60, 40));
        i.fillRect(1, 1, 2, 3, rgb(230, 60, 40));
        i.fillRect(11, 1, 2, 3, rgb(230, 60, 40));
        for (int k = 0; k < 3; ++k) {
          i.set(2 + k, 8, rgb(200, 40, 30));
          i.set(9 + k, 8, rgb(200, 40, 30));
        }
        i.set(5, 3, kWhite);
        i.set(8, 3, kWhite);
        return finish(i);
      }
      case 5: {  // anchor
        Image i(11, 14);
        Rgba c = rgb(90, 95, 110);
        i.ellipse(3, 0, 5, 4, c);
        i.vline(5, 3, 12, c);
        i.hline(2, 8, 5, c);
        i.line(0, 9, 5, 13, c);
        i.line(10, 9, 5, 13, c);
        return finish(i);
      }
      case 6: return chest(rgb(150, 90, 40), kGold);
      default: {  // message bottle
        Image i(13, 7);
        // An alpha of 220 keeps the glass slightly see-through. The label is painted afterwards in
        // an opaque colour.
        i.fillRoundRect(0, 1, 9, 5, 2, rgb(110, 200, 150, 220));
        i.fillRect(9, 2, 3, 3, rgb(110, 200, 150, 220));
        i.fillRect(12, 2, 1, 3, rgb(150, 100, 50));
        i.fillRect(3, 2, 4, 2, rgb(250, 240, 200));
        return finish(i);
      }
    }
  }
  if (th == "mario") {
    switch (n) {
      case 1: {  // brick block
        Image i(12, 12, t.col);
        // Courses are 3 rows of brick and 1 of mortar. The joints start at x 0, 3 and 0 in the
        // three courses and are 3 rows long, stopping at the mortar line.
        for (int y = 3; y < 12; y += 4) i.hline(0, 11, y, t.colDark);
        for (int y = 0; y < 12; y += 4)
          for (int x = ((y / 4) % 2) * 3; x < 12; x += 6) i.vline(x, y, y + 2, t.colDark);
        return finish(i);
      }
      case 2: {  // cherries
        Image i(12, 12);
        i.line(3, 6, 7, 0, rgb(60, 140, 40));
        i.line(9, 6, 7, 0, rgb(60, 140, 40));
        i.fillRect(7, 0, 3, 1, rgb(60, 180, 60));
        i.fillCircle(3, 8, 3, rgb(220, 20, 40));
        i.fillCircle(9, 8, 3, rgb(220, 20, 40));
        i.set(2, 7, kWhite);
        i.set(8, 7, kWhite);
        return finish(i);
      }
      case 3: {  // bonus block with a coin mark
        Image i(12, 12, rgb(250, 180, 40));
        i.rect(0, 0, 12, 12, rgb(190, 110, 20));
        i.fillEllipse(4, 3, 4, 6, rgb(255, 240, 150));
        // Both loop values serve as x, with y fixed at 1 and 10, so the two passes set the four
        // corner studs.
        for (int k : {1, 10}) {
          i.set(k, 1, rgb(140, 70, 10));
          i.set(k, 10, rgb(140, 70, 10));
        }
        return finish(i);
      }
      case 4: {  // flower
        Image i(9, 14);
        i.vline(4, 6, 13, rgb(40, 160, 40));
        i.fillRect(5, 10, 2, 1, rgb(40, 160, 40));
        i.fillEllipse(0, 0, 9, 7, rgb(255, 140, 40));
        i.fillEllipse(2, 1, 5, 5, rgb(255, 240, 120));
        return finish(i);
      }
      case 5: {  // bush
        Image i(18, 8);
        i.fillEllipse(0, 2, 8, 8, t.alga);
        i.fillEllipse(5, 0, 8, 10, t.alga);
        i.fillEllipse(10, 2, 8, 8, t.alga);
        i.set(7, 3, shade(t.alga, 1.4f));
        return finish(i);
      }
      case 6: {  // pixel heart
        Image i(11, 10);
        i.fillPolygon({0, 3, 2, 0, 5, 1, 8, 0, 11, 3, 5, 10}, rgb(240, 50, 80));
        i.set(2, 2, kWhite);
        i.set(3, 2, kWhite);
        return finish(i);
      }
      default: {  // star
        Image i(13, 12);
        i.fillPolygon({6, 0, 8, 4, 12, 4, 9, 7, 10, 11, 6, 9, 2, 11, 3, 7, 0, 4, 4, 4},
                      rgb(255, 230, 50));
        i.set(5, 5, kInk);
        i.set(7, 5, kInk);
        return finish(i);
      }
    }
  }
  if (th == "space") {
    switch (n) {
      case 1: {
        // rock() has already outlined the image, so the crater is added on top and the result is
        // returned without a second finish().
        Image i = rock(rgb(150, 150, 165), 14, 7);
        i.fillEllipse(8, 2, 4, 2, rgb(100, 100, 115));
        return i;
      }
      case 2: {  // satellite dish
        Image i(12, 13);
        i.fillEllipse(0, 0, 11, 8, rgb(210, 215, 225));
        i.line(5, 4, 9, 0, rgb(120, 120, 130));
        i.set(9, 0, rgb(255, 60, 60));
        i.fillRect(4, 7, 3, 4, rgb(120, 125, 140));
        i.fillRect(1, 11, 9, 2, rgb(90, 95, 110));
        return finish(i);
      }
      case 3: {  // small ringed planet on a stand
        Image i(14, 12);
        i.fillCircle(7, 5, 4, rgb(120, 220, 140));
        i.hline(0, 13, 6, rgb(255, 220, 160));
        i.fillRect(6, 10, 2, 2, rgb(100, 100, 120));
        return finish(i);
      }
      case 4: {  // rocket
        Image i(9, 17);
        i.fillRoundRect(2, 2, 5, 11, 2, kWhite);
        i.fillTriangle(2, 3, 4, -1, 7, 3, rgb(230, 50, 50));
        i.fillTriangle(0, 14, 2, 9, 2, 14, rgb(230, 50, 50));
        i.fillTriangle(8, 14, 6, 9, 6, 14, rgb(230, 50, 50));
        i.fillRect(3, 5, 3, 3, rgb(90, 180, 255));
        i.fillRect(3, 14, 3, 2, rgb(255, 170, 30));
        return finish(i);
      }
      case 5: return crystal(rgb(200, 90, 255));
      case 6: {  // astronaut helmet
        Image i(12, 11);
        i.fillEllipse(0, 0, 12, 11, kWhite);
        i.fillEllipse(3, 2, 7, 6, rgb(60, 90, 160));
        i.set(4, 3, kWhite);
        i.fillRect(1, 9, 10, 2, rgb(190, 190, 200));
        return finish(i);
      }
      default: return flag(rgb(220, 220, 230), rgb(80, 200, 255), kWhite);
    }
  }
  if (th == "medieval") {
    switch (n) {
      case 1: {  // shield
        Image i(11, 13);
        i.fillPolygon({0, 0, 11, 0, 11, 7, 5, 13, 0, 7}, rgb(40, 80, 180));
        i.fillRect(4, 0, 3, 11, rgb(250, 210, 60));
        i.fillRect(0, 4, 11, 3, rgb(250, 210, 60));
        return finish(i);
      }
      case 2: {  // sword in a stone
        Image i(12, 17);
        // Painted in layers: a full-length blade, the guard, the grip over the top 3 rows of the
        // blade, and the stone last to hide the tip. With the stone earlier the sword would lie in
        // front of it.
        i.fillRect(5, 0, 2, 11, rgb(220, 225, 235));
        i.fillRect(2, 3, 8, 2, rgb(200, 160, 40));
        i.fillRect(5, 0, 2, 3, rgb(120, 70, 30));
        i.fillEllipse(0, 10, 12, 10, rgb(130, 125, 120));
        return finish(i);
      }
      case 3: {  // knight helmet
        Image i(11, 12);
        i.fillRoundRect(0, 1, 11, 11, 3, rgb(180, 185, 195));
        i.fillRect(2, 5, 7, 1, kInk);
        i.fillRect(4, 7, 1, 3, kInk);
        i.fillRect(6, 7, 1, 3, kInk);
        i.fillRect(4, 0, 3, 2, rgb(220, 40, 40));
        return finish(i);
      }
      case 4: {  // barrel
        Image i(10, 12);
        i.fillRoundRect(0, 0, 10, 12, 2, rgb(150, 95, 45));
        i.hline(0, 9, 3, rgb(90, 90, 100));
        i.hline(0, 9, 8, rgb(90, 90, 100));
        i.vline(3, 1, 10, rgb(120, 75, 35));
        return finish(i);
      }
      case 5: {  // torch
        Image i(7, 16);
        i.fillRect(2, 6, 3, 10, rgb(120, 70, 30));
        i.fillEllipse(0, 0, 7, 8, rgb(255, 150, 20));
        i.fillEllipse(2, 2, 3, 5, rgb(255, 240, 120));
        return finish(i);
      }
      case 6: return chest(rgb(110, 60, 40), rgb(190, 190, 200));
      default: return flag(rgb(100, 70, 40), rgb(180, 30, 50), rgb(250, 210, 60));
    }
  }
  if (th == "future") {
    switch (n) {
      case 1: {  // little robot
        Image i(10, 13);
        i.fillRect(1, 4, 8, 7, rgb(170, 180, 200));
        i.fillRect(2, 0, 6, 4, rgb(200, 210, 225));
        i.fillRect(3, 1, 1, 2, rgb(0, 255, 230));
        i.fillRect(6, 1, 1, 2, rgb(0, 255, 230));
        i.fillRect(2, 11, 2, 2, rgb(90, 100, 120));
        i.fillRect(6, 11, 2, 2, rgb(90, 100, 120));
        i.fillRect(4, 6, 2, 2, rgb(255, 60, 200));
        return finish(i);
      }
      case 2: {  // antenna mast
        Image i(9, 18);
        i.vline(4, 2, 17, rgb(150, 160, 190));
        i.line(0, 17, 4, 8, rgb(150, 160, 190));
        i.line(8, 17, 4, 8, rgb(150, 160, 190));
        i.fillCircle(4, 2, 2, rgb(255, 60, 200));
        return finish(i);
      }
      case 3: {  // glowing cube
        Image i(11, 11, rgb(40, 60, 110));
        i.rect(0, 0, 11, 11, rgb(0, 255, 230));
        i.rect(3, 3, 5, 5, rgb(0, 255, 230));
        return finish(i);
      }
      case 4: {  // energy orb on a pedestal
        Image i(10, 13);
        i.fillCircle(5, 4, 4, rgb(255, 80, 220));
        i.fillCircle(4, 3, 1, kWhite);
        i.fillRect(2, 9, 6, 4, rgb(60, 70, 110));
        return finish(i);
      }
      case 5: {  // hover drone
        Image i(14, 8);
        i.fillRoundRect(3, 3, 8, 4, 1, rgb(180, 190, 210));
        i.hline(0, 4, 1, rgb(0, 240, 255));
        i.hline(9, 13, 1, rgb(0, 240, 255));
        i.vline(2, 1, 3, rgb(120, 130, 150));
        i.vline(11, 1, 3, rgb(120, 130, 150));
        i.set(7, 5, rgb(255, 60, 60));
        return finish(i);
      }
      case 6: {  // light pylon
        Image i(6, 18);
        i.fillRect(1, 2, 4, 16, rgb(50, 60, 95));
        for (int y = 4; y < 18; y += 4) i.hline(1, 4, y, rgb(0, 255, 230));
        i.fillRect(0, 0, 6, 2, rgb(255, 60, 200));
        return finish(i);
      }
      default: return crystal(rgb(0, 230, 255));
    }
  }
  if (th == "halloween") {
    switch (n) {
      case 1: {  // pumpkin
        Image i(13, 11);
        i.fillEllipse(0, 2, 13, 9, rgb(245, 130, 20));
        i.vline(4, 3, 9, rgb(200, 90, 10));
        i.vline(8, 3, 9, rgb(200, 90, 10));
        i.fillRect(6, 0, 2, 3, rgb(70, 120, 30));
        i.fillTriangle(2, 5, 4, 4, 4, 6, rgb(255, 230, 80));
        i.fillTriangle(9, 4, 11, 5, 9, 6, rgb(255, 230, 80));
        i.hline(4, 9, 8, rgb(255, 230, 80));
        return finish(i);
      }
      case 2: {  // tombstone
        Image i(11, 13);
        i.fillRoundRect(0, 0, 11, 13, 4, rgb(140, 140, 150));
        i.fillRect(5, 3, 1, 6, rgb(80, 80, 90));
        i.fillRect(3, 5, 5, 1, rgb(80, 80, 90));
        return finish(i);
      }
      case 3: {  // skull
        Image i(10, 10);
        i.fillEllipse(0, 0, 10, 8, rgb(240, 235, 220));
        i.fillRect(2, 7, 6, 3, rgb(240, 235, 220));
        i.fillRect(2, 3, 2, 2, kInk);
        i.fillRect(6, 3, 2, 2, kInk);
        i.set(3, 9, kInk);
        i.set(5, 9, kInk);
        return finish(i);
      }
      case 4: {  // candles
        Image i(10, 12);
        i.fillRect(1, 4, 3, 8, rgb(240, 230, 200));
        i.fillRect(6, 6, 3, 6, rgb(240, 230, 200));
        i.fillRect(2, 1, 1, 3, rgb(255, 180, 30));
        i.fillRect(7, 3, 1, 3, rgb(255, 180, 30));
        return finish(i);
      }
      case 5: {  // cauldron
        Image i(14, 11);
        i.fillEllipse(0, 2, 14, 9, rgb(45, 40, 50));
        i.fillRect(1, 1, 12, 2, rgb(60, 55, 65));
        i.fillEllipse(2, 0, 10, 3, rgb(120, 240, 60));
        i.set(4, 0, rgb(200, 255, 150));
        return finish(i);
      }
      case 6: {  // a sleeping bat on a post
        Image i(13, 14);
        i.fillRect(6, 6, 1, 8, rgb(90, 60, 40));
        i.fillPolygon({0, 2, 4, 0, 6, 3, 8, 0, 12, 2, 9, 6, 6, 4, 3, 6}, rgb(40, 25, 45));
        i.set(5, 2, rgb(255, 60, 40));
        i.set(7, 2, rgb(255, 60, 40));
        return finish(i);
      }
      default: {  // bone
        Image i(14, 6);
        i.fillRect(2, 2, 10, 2, rgb(240, 235, 220));
        // One pass per end: x + 1 gives centres at 1 and 12, with a knob above and one below the
        // shaft.
        for (int x : {0, 11}) {
          i.fillCircle(x + 1, 1, 1, rgb(240, 235, 220));
          i.fillCircle(x + 1, 4, 1, rgb(240, 235, 220));
        }
        return finish(i);
      }
    }
  }
  // christmas
  switch (n) {
    case 1: {  // gift box
      Image i(12, 12, rgb(40, 160, 80));
      // The canvas starts filled, so the box proper begins at row 3. The two kClear fills remove
      // the top corners on either side of the ribbon, which makes room for the bow; the bow must
      // therefore be drawn after them.
      i.fillRect(0, 3, 12, 9, rgb(40, 160, 80));
      i.fillRect(5, 0, 2, 12, rgb(250, 220, 60));
      i.fillRect(0, 5, 12, 2, rgb(250, 220, 60));
      i.fillRect(0, 0, 5, 3, kClear);
      i.fillRect(7, 0, 5, 3, kClear);
      i.fillTriangle(2, 0, 5, 3, 2, 3, rgb(250, 220, 60));
      i.fillTriangle(9, 0, 6, 3, 9, 3, rgb(250, 220, 60));
      return finish(i);
    }
    case 2: {  // snowman
      Image i(11, 17);
      i.fillCircle(5, 12, 4, kWhite);
      i.fillCircle(5, 5, 3, kWhite);
      i.fillRect(3, 0, 5, 2, kInk);
      i.fillRect(2, 2, 7, 1, kInk);
      i.set(6, 5, rgb(255, 140, 30));
      i.set(7, 5, rgb(255, 140, 30));
      i.hline(2, 8, 8, rgb(220, 40, 50));
      return finish(i);
    }
    case 3: {  // little pine tree with lights
      Image i(13, 17);
      i.fillTriangle(0, 14, 6, 0, 12, 14, rgb(30, 130, 60));
      i.fillRect(5, 14, 3, 3, rgb(120, 70, 30));
      // 2 * k % 7 means (2 * k) % 7, so x takes 3, 5, 7, 9 and 4 while y goes down from 5 to 13 in
      // steps of 2. The colours alternate.
      for (int k = 0; k < 5; ++k)
        i.set(3 + 2 * k % 7, 5 + 2 * k, k % 2 ? rgb(255, 220, 60) : rgb(230, 40, 50));
      i.set(6, 0, rgb(255, 240, 100));
      return finish(i);
    }
    case 4: {  // candy cane
      Image i(8, 16);
      // Stripes are 2 rows high because y / 2 is the same for two rows: rows 4 and 5 are white, 6
      // and 7 red. The hook above goes on with red, white and red blocks.
      for (int y = 4; y < 16; ++y) i.fillRect(5, y, 2, 1, (y / 2) % 2 ? rgb(230, 40, 50) : kWhite);
      i.fillRect(1, 1, 2, 4, rgb(230, 40, 50));
      i.fillRect(2, 0, 4, 2, kWhite);
      i.fillRect(5, 1, 2, 3, rgb(230, 40, 50));
      return finish(i);
    }
    case 5: {  // bell
      Image i(11, 12);
      i.fillPolygon({3, 2, 8, 2, 9, 8, 11, 10, 0, 10, 2, 8}, rgb(250, 200, 40));
      i.fillCircle(5, 10, 1, rgb(190, 130, 20));
      i.fillRect(4, 0, 3, 2, rgb(220, 40, 50));
      return finish(i);
    }
    case 6: {  // stocking
      Image i(10, 14);
      i.fillRect(2, 2, 5, 9, rgb(220, 40, 50));
      i.fillEllipse(2, 8, 8, 6, rgb(220, 40, 50));
      i.fillRect(1, 0, 7, 3, kWhite);
      return finish(i);
    }
    default: {  // snowball pile
      Image i(15, 9);
      i.fillCircle(3, 6, 3, kWhite);
      i.fillCircle(10, 6, 3, kWhite);
      i.fillCircle(7, 3, 3, kWhite);
      i.set(6, 2, rgb(200, 220, 240));
      return finish(i);
    }
  }
}

// ---- algae ------------------------------------------------------------------------------------

Image drawAlga(const Theme& t, int n) {
  // Heights are 22, 28 and 34 for n 1 to 3. The width is fixed, and its centre column is 5.
  const int h = 16 + 6 * n, w = 11;
  Image img(w, h);
  const std::string& th = t.name;
  // Column of the stem at row y: the centre plus a rounded sine of at most 2 pixels, so 3 to 7,
  // with a period of about 14 rows. n shifts the phase, so the three sizes bend differently and
  // are not just longer copies.
  auto swayAt = [&](int y) {
    return w / 2 + static_cast<int>(std::lround(std::sin((y + n * 3) * 0.45f) * 2.0f));
  };
  if (th == "future") {  // straight fibre-optic cables with light running up them
    for (int k = 0; k < 3; ++k) {
      // The tops are staggered at 4, 8 and 12, and n rotates which cable gets which: for n = 1
      // they are 8, 12 and 4 from left to right.
      int x = 2 + 3 * k, top = 4 + ((k + n) % 3) * 4;
      img.vline(x, top, h - 1, t.algaDark);
      for (int y = top; y < h; y += 5) img.set(x, y + (k + n) % 5, t.alga);
      img.fillRect(x - 1, top - 2, 3, 2, t.algaTip);
    }
  } else if (th == "christmas") {  // a pine sprig with berries
    int cx = w / 2;
    img.vline(cx, 2, h - 1, rgb(110, 70, 40));
    for (int y = 3; y < h - 2; y += 2) {
      // Needles get longer downwards, from 2 up to the limit of 4. For h = 22, y = 3 gives 2, y =
      // 7 gives 3 and y = 11 gives 4. The limit keeps them inside the 11 pixel width.
      int len = std::min(4, 1 + (y * 4) / h + 1);
      img.line(cx - 1, y + 1, cx - len, y - 1, t.alga);
      img.line(cx + 1, y + 1, cx + len, y - 1, t.algaDark);
    }
    img.fillRect(cx - 1, 0, 3, 3, t.alga);
    img.set(cx - 2, h / 2, t.algaTip);
    img.set(cx + 2, h / 2 + 3, t.algaTip);
    img.set(cx - 1, h / 2 + 1, t.algaTip);
  } else {
    for (int y = 0; y < h; ++y) {
      int cx = swayAt(y);
      if (th == "space") {  // glowing tendrils
        img.set(cx, y, t.alga);
        // The fainter side strand changes sides every 3 rows, so it seems to wind around the stem.
        img.set(cx + (y % 6 < 3 ? -2 : 2), y, withAlpha(t.alga, 150));
      } else if (th == "halloween") {  // thorny dead branch
        img.set(cx, y, t.alga);
        img.set(cx + 1, y, t.algaDark);
        // Thorns come every 5 rows on alternate sides. The offsets are -2 and 3 because the stem
        // is two pixels wide, so both lie equally far from it.
        if (y % 5 == 0) img.set(cx + (y % 10 == 0 ? -2 : 3), y - 1, t.alga);
      } else if (th == "mario") {  // a vine with round leaves
        img.set(cx, y, t.algaDark);
        // Left leaves at rows 2, 8, 14 and right leaves at 5, 11, 17, so the sides take turns
        // every 3 rows. They are placed from cx and therefore follow the bend.
        if (y % 6 == 2) img.fillEllipse(cx - 4, y - 1, 4, 3, t.alga);
        if (y % 6 == 5) img.fillEllipse(cx + 1, y - 1, 4, 3, t.alga);
      } else if (th == "medieval") {  // ivy: dark stem, pointed leaves
        img.set(cx, y, rgb(80, 60, 40));
        if (y % 5 == 1) img.fillTriangle(cx - 4, y, cx - 1, y - 2, cx - 1, y + 2, t.alga);
        if (y % 5 == 3) img.fillTriangle(cx + 4, y, cx + 1, y - 2, cx + 1, y + 2, t.algaDark);
      } else {  // kelp: a wide ribbon with air bladders
        img.set(cx, y, t.alga);
        img.set(cx + 1, y, t.alga);
        img.set(cx - 1, y, t.algaDark);
        if (y % 7 == 3) img.fillEllipse(cx + 2, y - 1, 3, 3, t.algaTip);
        if (y % 7 == 6) img.hline(cx - 4, cx - 2, y, t.alga);
      }
    }
    // The tips are added after the stem loop so that no stem pixel covers them, and use the same
    // sway as row 0 to sit on the end of the stem.
    int tipX = swayAt(0);
    if (th == "space") img.fillCircle(tipX, 1, 1, t.algaTip);
    if (th == "mario") {
      img.fillCircle(tipX, 2, 2, t.algaTip);
      img.set(tipX, 2, rgb(255, 240, 120));
    }
    if (th == "medieval") img.fillRect(tipX - 1, 0, 3, 2, t.algaTip);
    if (th == "halloween") img.set(tipX, 0, t.algaTip);
  }
  // A translucent dark shade of the plant's own colour instead of kInk, so algae have a softer
  // edge than the ground items.
  img.outline(withAlpha(shade(t.algaDark, 0.5f), 200));
  return img;
}

// ---- coin ----------------------------------------------------------------------------------

Image coinFrame(int frame) {
  // Frames 1..6 of a turning coin: full, narrower, edge, narrower (back), full again.
  const int widths[] = {12, 9, 5, 2, 5, 9};
  // frame must be 1 to 6, as it indexes the table directly; drawThemeFrame checks this before
  // calling.
  int w = widths[frame - 1];
  Image img(12, 12);
  // Centres the narrowed coin so that it turns about its own axis: x is 0, 1, 3, 5, 3 and 1 for
  // the six frames.
  int x = (12 - w) / 2;
  bool back = frame == 4 || frame == 5;
  img.fillEllipse(x, 0, w, 12, back ? kGoldDark : kGold);
  // The 2 pixel frame has no room for inner detail. The stamped bar needs a width of 9 and the
  // front side, so it appears in frames 1, 2 and 6.
  if (w >= 5) {
    img.fillEllipse(x + w / 4, 2, std::max(1, w / 2), 8,
                    back ? shade(kGoldDark, 1.2f) : rgb(255, 235, 130));
    if (!back && w >= 9) img.fillRect(x + w / 2 - 1, 3, 2, 6, kGoldDark);
  }
  img.outline(rgb(130, 70, 10));
  return img;
}

bool endsWith(const std::string& s, std::string_view suf) {
  // The length test has to come first: the sizes are unsigned, so the subtraction would wrap for a
  // string shorter than the suffix.
  return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

}  // namespace

Image drawCoin(int size) {
  Image img(size, size);
  img.fillEllipse(0, 0, size, size, kGold);
  // Proportions follow size, while the bar stays 2 pixels wide. For size 12 the bar lands at x 5,
  // y 3, 2 by 6, the same place as in the first turning frame.
  img.fillEllipse(size / 4, size / 5, size / 2, size * 3 / 5, rgb(255, 235, 130));
  img.fillRect(size / 2 - 1, size / 4, 2, size / 2, kGoldDark);
  img.outline(rgb(130, 70, 10));
  return img.sub(0, 0, size, size);
}

Image drawThemeFrame(const std::string& name) {
  // "gamecoin_" has 9 characters, and a digit plus ".png" makes 14, so the length test allows
  // exactly one digit and makes name[9] valid. Any other character there falls outside 1 to 6 and
  // gives an empty image.
  if (name.rfind("gamecoin_", 0) == 0 && name.size() == 14) {
    int f = name[9] - '0';
    return f >= 1 && f <= 6 ? coinFrame(f) : Image();
  }
  // The theme is recognised by prefix. If the rest of the name fits no piece, the loop goes on to
  // the next theme, and an empty image is returned when none matches.
  for (auto tn : kAllThemes) {
    std::string n(tn);
    if (name.rfind(n, 0) != 0) continue;
    std::string rest = name.substr(n.size());
    Theme t = theme(n);
    if (rest == "bg.png") return Image(1, 1, t.bg);
    if (rest == "fishes.png") return drawSmallFish(t);
    if (rest == "city.png") return drawCity(t);
    if (rest == "sand.png") return drawSand(t);
    if (rest == "column_up.png") return drawColumn(t);
    // The same drawing upside down, which puts the mouth at the top. Both columns therefore match
    // in texture, and a change to drawColumn affects both.
    if (rest == "column_down.png") return drawColumn(t).flippedY();
    // "item_" plus one digit plus ".png" is 10 characters, so the digit is at index 5. A digit
    // outside 1 to 7 ends the search with an empty image.
    if (rest.rfind("item_", 0) == 0 && endsWith(rest, ".png") && rest.size() == 10) {
      int k = rest[5] - '0';
      return k >= 1 && k <= 7 ? drawItem(t, k) : Image();
    }
    if (rest.rfind("alga_", 0) == 0 && rest.size() == 10) {
      int k = rest[5] - '0';
      return k >= 1 && k <= 3 ? drawAlga(t, k) : Image();
    }
  }
  return Image();
}

Image drawThemeIcon(const std::string& name, int w, int h) {
  // A tiny still of the theme: water, a third-size skyline, sand, one column and a fish.
  Theme t = theme(name);
  Image icon(w, h, t.bg);
  Image city = drawCity(t);
  // Takes every third skyline pixel without averaging. It is anchored at the bottom: the first
  // sand row, h - 5, maps to row 84 and the row above it to 81, just above the usual ground line.
  // Samples stay within the 160x140 skyline up to w = 47 and h = 33. blend is used so that the
  // water shows through transparent parts.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      icon.blend(x, y, city.get(x * 3 + 20, kCityH - 56 - (h - 5 - y) * 3));
  Image sand = drawSand(t);
  // Only the top 5 rows of the tile are used, so the icon shows the theme's surface strip. They
  // cover the lowest rows of the skyline.
  icon.blit(sand.sub(0, 0, w, 5), 0, h - 5);
  Image col = drawColumn(t);
  Image piece(8, 11);
  // Squeezes the mouth from 28 to 8 pixels by keeping 4 columns from each edge, so both outlines
  // survive: x 3 reads column 3 and x 4 reads column 24. The rows are the last 11, the mouth end.
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 8; ++x) piece.set(x, y, col.get(x < 4 ? x : x + 20, kColH - 11 + y));
  // Placed at the top edge, 2 pixels in from the right, so the column hangs down with its mouth
  // facing the sand.
  icon.blit(piece, w - 10, 0);
  icon.blit(drawSmallFish(t), 3, 5);
  // The frame is last because sky, sand and column all touch the border pixels.
  icon.rect(0, 0, w, h, kInk);
  return icon;
}

}  // namespace assetgen
