// The fish and its props: skins, fins, hats and glasses, and their shop icons.
// Geometry is in skin-frame pixels (29 x 25, fish facing right); hats use a taller frame
// (29 x 41) with the same centre, so every prop registers on the skin.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/AssetList.h"

namespace assetgen {

namespace {

constexpr int kSW = 29, kSH = 25;  // skin, fin and glasses frames
constexpr int kHatH = 41;          // hat frames: 8 extra rows above and below
constexpr int kHatDY = 8;

bool startsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

Image bodyMask() {
  Image m(kSW, kSH);
  m.fillEllipse(7, 5, 19, 15, kWhite);
  m.fillPolygon({10, 10, 3, 4, 5, 12, 3, 20, 10, 15}, kWhite);
  return m;
}

bool inBody(const Image& mask, int x, int y) { return mask.get(x, y).a > 0; }

// ---- skins -------------------------------------------------------------------------

using Painter = std::function<Rgba(int x, int y)>;

Rgba hsv(float h, float s, float v) {
  h = std::fmod(h, 1.0f);
  if (h < 0) h += 1;
  float i = std::floor(h * 6), f = h * 6 - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  float r, g, b;
  switch (static_cast<int>(i) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return rgb(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

// Plain body: back, sides and belly in three tones.
Painter plain(Rgba body, Rgba belly, Rgba back) {
  return [=](int, int y) { return y >= 14 ? belly : (y <= 7 ? back : body); };
}

Image paintSkin(const Painter& paint, bool eyeMask = false, Rgba maskColour = kClear) {
  Image mask = bodyMask();
  Image img(kSW, kSH);
  for (int y = 0; y < kSH; ++y)
    for (int x = 0; x < kSW; ++x)
      if (inBody(mask, x, y)) img.set(x, y, paint(x, y));
  // Volume: a darker tail, a gill line and light along the back.
  for (int y = 0; y < kSH; ++y)
    for (int x = 0; x < 9; ++x)
      if (inBody(mask, x, y)) img.set(x, y, shade(img.get(x, y), (x + y) % 3 == 0 ? 0.72f : 0.85f));
  for (auto [gx, gy] : {std::pair{17, 9}, {16, 10}, {16, 11}, {16, 12}, {16, 13}, {17, 14}})
    img.set(gx, gy, shade(img.get(gx, gy), 0.7f));
  img.bevel(1.3f, 0.8f);
  if (eyeMask) img.fillRect(17, 7, 8, 4, maskColour);
  // Eye and mouth.
  img.fillRect(20, 8, 3, 3, kWhite);
  img.set(21, 9, kInk);
  img.set(22, 9, kInk);
  img.set(24, 13, shade(paint(24, 13), 0.55f));
  img.set(23, 14, shade(paint(23, 14), 0.55f));
  img.outline(kInk);
  return img;
}

Image drawSkin(const std::string& skin, int frame) {
  const int f = frame - 1;  // 0..2
  if (skin == "baseskin")
    return paintSkin(plain(rgb(255, 150, 40), rgb(255, 220, 140), rgb(225, 105, 30)));
  if (skin == "redskin")
    return paintSkin(plain(rgb(225, 45, 45), rgb(255, 150, 140), rgb(160, 20, 35)));
  if (skin == "blackskin")
    return paintSkin(plain(rgb(55, 55, 70), rgb(130, 130, 145), rgb(30, 30, 40)));
  if (skin == "greenskin")
    return paintSkin(plain(rgb(70, 190, 70), rgb(180, 240, 150), rgb(35, 130, 55)));
  if (skin == "pinkskin")
    return paintSkin(plain(rgb(255, 130, 190), rgb(255, 210, 235), rgb(220, 80, 150)));
  if (skin == "blueskin")
    return paintSkin(plain(rgb(60, 120, 235), rgb(170, 210, 255), rgb(35, 70, 170)));
  if (skin == "blackgreenskin")
    return paintSkin([](int x, int y) {
      if (y >= 15) return rgb(120, 230, 110);
      return ((x / 3) % 2 == 0) ? rgb(40, 40, 50) : rgb(60, 200, 80);
    });
  if (skin == "greentripskin")  // animated: diagonal acid bands sliding along the body
    return paintSkin([f](int x, int y) {
      int k = ((x + y + 2 * f) / 2) % 3;
      return k == 0 ? rgb(60, 255, 90) : (k == 1 ? rgb(200, 255, 40) : rgb(20, 150, 90));
    });
  if (skin == "goldskin")  // polished metal: bright gold with diagonal white glints
    return paintSkin([](int x, int y) {
      if ((x + 2 * y) % 11 == 0) return rgb(255, 255, 235);
      if ((x + 2 * y) % 11 == 1) return rgb(255, 245, 170);
      return y >= 14 ? rgb(255, 240, 120) : (y <= 7 ? rgb(190, 120, 0) : rgb(255, 215, 30));
    });
  if (skin == "rainbowskin")  // animated: hue bands cycling
    return paintSkin([f](int, int y) { return hsv((y / 3 + f * 2) / 6.0f, 0.75f, 1.0f); });
  if (skin == "flounderskin")  // lemon yellow with three broad royal-blue bands and a blue tail
    return paintSkin([](int x, int y) {
      if (x <= 5) return rgb(30, 70, 190);
      if ((x >= 9 && x <= 11) || (x >= 15 && x <= 16) || (x >= 24 && x <= 25))
        return rgb(30, 70, 190);
      return y >= 15 ? rgb(255, 250, 200) : rgb(255, 235, 60);
    });
  if (skin == "nemoskin")
    return paintSkin([](int x, int) {
      if (x == 9 || x == 15 || x == 21) return kInk;
      if (x == 10 || x == 11 || x == 16 || x == 17) return kWhite;
      return rgb(255, 120, 20);
    });
  if (skin == "batmanskin") {
    // Grey body under a black cowl and cape, a yellow belt and a yellow chest emblem.
    Image img = paintSkin(
        [](int x, int y) {
          if (y == 15 || y == 16) return rgb(255, 210, 30);  // belt
          if (y <= 8 || x <= 8) return rgb(25, 25, 35);      // cowl and cape
          return y >= 17 ? rgb(90, 90, 110) : rgb(140, 140, 160);
        },
        true, rgb(25, 25, 35));
    img.fillRect(20, 8, 3, 2, kWhite);                 // eye slit in the mask
    img.fillEllipse(19, 11, 7, 4, rgb(255, 220, 40));  // emblem in front of the side fin
    img.set(21, 12, kInk);
    img.set(23, 12, kInk);
    img.fillTriangle(17, 6, 18, 2, 20, 6, rgb(25, 25, 35));  // ears
    img.fillTriangle(21, 6, 23, 2, 24, 7, rgb(25, 25, 35));
    img.outline(kInk);
    return img;
  }
  if (skin == "ironmanskin") {  // animated: the chest light pulses
    Image img = paintSkin([](int x, int y) {
      if (x >= 18 && y >= 7 && y <= 12) return rgb(255, 200, 50);  // face plate
      return y >= 14 ? rgb(200, 40, 40) : rgb(180, 25, 30);
    });
    img.fillRect(20, 8, 3, 2, f == 1 ? kWhite : rgb(140, 230, 255));  // eye slits glow
    Rgba glow[] = {rgb(120, 220, 255), kWhite, rgb(60, 160, 255)};
    img.fillRect(13, 12, 3, 3, glow[f]);
    img.set(12, 13, withAlpha(glow[f], 160));
    img.set(16, 13, withAlpha(glow[f], 160));
    return img;
  }
  if (skin == "robocopskin") {
    Image img = paintSkin([](int x, int y) {
      if ((x + y) % 5 == 0 && y < 14) return rgb(230, 235, 245);
      return y >= 14 ? rgb(200, 205, 215) : rgb(160, 168, 182);
    });
    img.fillRect(17, 8, 8, 3, rgb(30, 30, 40));  // visor
    img.hline(18, 24, 9, rgb(255, 60, 60));
    return img;
  }
  if (skin == "supermanskin") {
    Image img = paintSkin([](int x, int y) {
      if (x <= 8) return rgb(220, 30, 40);  // red tail like a cape
      return y >= 15 ? rgb(120, 170, 255) : rgb(40, 90, 220);
    });
    img.fillPolygon({11, 10, 17, 10, 18, 12, 14, 16, 10, 12}, rgb(255, 220, 40));  // diamond shield
    img.fillRect(13, 11, 3, 1, rgb(220, 30, 40));
    img.fillRect(13, 13, 3, 1, rgb(220, 30, 40));
    return img;
  }
  if (skin == "thethingskin")  // brown-orange rock slabs between dark cracks
    return paintSkin([](int x, int y) {
      bool crack = (y % 4 == 1) || ((x + (y / 4) * 2) % 5 == 0);
      return crack ? rgb(70, 35, 15) : (y >= 14 ? rgb(235, 165, 100) : rgb(205, 115, 55));
    });
  if (skin == "spidermanskin") {
    Image img = paintSkin([](int x, int y) {
      if (y >= 15) return rgb(40, 70, 200);
      bool web = (x % 4 == 0) || ((x + y) % 6 == 0) || (y % 4 == 0);
      return web ? rgb(80, 0, 10) : rgb(220, 30, 40);
    });
    img.fillRect(19, 7, 4, 4, kWhite);  // mask eye
    img.set(19, 7, kInk);
    return img;
  }
  if (skin == "wolverineskin") {
    // Yellow with black flank stripes and a blue cowl down over the face.
    Image img = paintSkin([](int x, int y) {
      if (y <= 11 && x >= 17) return rgb(40, 60, 150);  // cowl
      if (y >= 14) return rgb(255, 235, 120);
      return (x % 4 == 0 && x < 16) ? rgb(30, 30, 40) : rgb(250, 200, 30);
    });
    img.fillTriangle(17, 6, 16, 1, 19, 6, rgb(40, 60, 150));  // cowl points
    img.fillTriangle(22, 6, 24, 1, 24, 7, rgb(40, 60, 150));
    for (int k = 0; k < 3; ++k)
      img.line(26, 12 + 2 * k, 28, 11 + 2 * k, rgb(210, 215, 225));  // claws
    img.outline(kInk);
    return img;
  }
  if (skin == "hulkskin")
    return paintSkin([](int, int y) {
      if (y >= 15) return rgb(120, 50, 160);  // torn purple shorts
      return y <= 7 ? rgb(40, 140, 40) : rgb(90, 200, 60);
    });
  if (skin == "greenlanternskin") {
    Image img = paintSkin([](int x, int y) {
      if (x >= 10 && x <= 15) return rgb(25, 30, 30);  // black band
      return y >= 14 ? rgb(150, 255, 150) : rgb(40, 200, 70);
    });
    img.fillRect(18, 7, 6, 3, rgb(20, 110, 40));  // domino mask
    img.fillRect(20, 8, 2, 1, kWhite);
    img.ellipse(11, 10, 4, 4, kWhite);  // ring emblem
    return img;
  }
  if (skin == "flashskin") {
    // Red with a yellow tail and a big yellow bolt down the front, clear of the side fin.
    Image img = paintSkin([](int x, int y) {
      if (x <= 7) return rgb(255, 215, 30);
      return y >= 14 ? rgb(250, 110, 90) : (y <= 7 ? rgb(170, 15, 20) : rgb(220, 30, 30));
    });
    img.fillPolygon({23, 10, 19, 15, 21, 15, 18, 20, 25, 14, 22, 14, 25, 10},
                    rgb(255, 230, 40));  // bolt
    return img;
  }
  if (skin == "daredevilskin") {
    Image img = paintSkin(plain(rgb(150, 15, 25), rgb(200, 60, 60), rgb(100, 5, 15)));
    img.fillTriangle(17, 6, 18, 1, 20, 6, rgb(120, 5, 15));  // horns
    img.fillTriangle(21, 6, 23, 1, 23, 7, rgb(120, 5, 15));
    img.fillRect(18, 7, 7, 4, rgb(50, 0, 5));  // mask
    img.fillRect(20, 8, 2, 2, rgb(255, 120, 120));
    img.fillRect(19, 12, 2, 5, rgb(40, 0, 5));  // DD in front of the side fin
    img.fillRect(22, 12, 2, 5, rgb(40, 0, 5));
    img.outline(kInk);
    return img;
  }
  if (skin == "captainamericaskin") {
    Image img = paintSkin([](int, int y) {
      if (y <= 11) return rgb(40, 70, 190);
      return (y % 2 == 0) ? rgb(220, 30, 40) : kWhite;
    });
    img.fillPolygon({13, 6, 14, 9, 17, 9, 15, 11, 16, 14, 13, 12, 10, 14, 11, 11, 9, 9, 12, 9},
                    kWhite);  // star
    return img;
  }
  return Image();
}

// ---- fins --------------------------------------------------------------------------

struct FinLook {
  Rgba fill, edge, accent;
  int size = 0;  // extra length of the side fin
  bool spiky = false;
  bool striped = false;
  bool flame = false;
  bool fan = false;  // a wide fan with three rays
};

FinLook finLook(const std::string& fin) {
  if (fin == "silverfin") return {rgb(225, 230, 240), rgb(90, 100, 130), kWhite, 1};
  if (fin == "goldfin") return {rgb(255, 230, 40), kGoldDark, rgb(255, 255, 220), 1};
  if (fin == "flounderfin")
    return {rgb(255, 230, 60), rgb(20, 50, 160), rgb(30, 70, 200), 2, false, true};
  if (fin == "blackfin") return {rgb(55, 55, 66), rgb(10, 10, 14), rgb(150, 150, 165), 1, true};
  if (fin == "nemofin") return {rgb(255, 120, 20), kInk, kWhite, 0, false, true};
  if (fin == "platinumfin")
    return {
        rgb(235, 235, 250), rgb(110, 110, 150), rgb(190, 170, 255), 3, false, false, false, true};
  if (fin == "firefin")
    return {rgb(235, 50, 20), rgb(140, 10, 5), rgb(255, 230, 60), 2, false, false, true};
  return {rgb(230, 100, 30), rgb(160, 60, 20), rgb(255, 180, 90)};  // basefin
}

Image drawFin(const std::string& fin, int frame) {
  const FinLook look = finLook(fin);
  const int f = frame - 1;
  Image img(kSW, kSH);
  if (fin == kDefaultFin) {
    // The default fin is a small side fin only: it leaves the skins' marks in view, and
    // it still lands on the smaller fish of the gift panel's previews, which draw it
    // 2 px right of a skin's shop icon.
    const int tip[] = {11, 13, 15};
    img.fillPolygon({17, 11, 12, tip[f] - 1, 11, tip[f] + 1, 17, 15}, look.fill);
    img.line(16, 13, 12, tip[f], look.accent);
    img.outline(look.edge);
    return img;
  }
  // Dorsal fin on the back.
  if (look.spiky)
    img.fillPolygon({10, 7, 11, 1, 13, 5, 15, 0, 17, 4, 19, 1, 20, 6}, look.fill);
  else if (look.flame)
    img.fillPolygon({10, 7, 12, 2 + f % 2, 14, 4, 16, 0 + (f + 1) % 2, 18, 3, 20, 6}, look.fill);
  else
    img.fillPolygon({10, 7, 14, 1, 18, 2, 20, 6}, look.fill);
  // Side fin, flapping: tip up, level, down.
  const int tipY[] = {8, 13, 18};
  const int s = look.size;
  int ty = tipY[f];
  if (look.flame)
    img.fillPolygon({18, 11, 10 - s, ty - 2, 12 - s, ty, 9 - s, ty + 2, 13, ty + 3, 18, 16},
                    look.fill);
  else if (look.spiky)
    img.fillPolygon({18, 11, 10 - s, ty - 1, 13, ty + 1, 10 - s, ty + 3, 18, 16}, look.fill);
  else if (look.fan) {
    img.fillPolygon({18, 11, 9 - s, ty - 3, 8 - s, ty + 1, 9 - s, ty + 5, 18, 16}, look.fill);
    img.line(18, 13, 9 - s, ty - 2, look.accent);
    img.line(18, 13, 8 - s, ty + 1, look.accent);
    img.line(18, 14, 9 - s, ty + 4, look.accent);
  } else
    img.fillPolygon({18, 11, 11 - s, ty - 1, 10 - s, ty + 2, 18, 16}, look.fill);
  // Markings over the fill.
  Image marked = img;
  for (int y = 0; y < kSH; ++y)
    for (int x = 0; x < kSW; ++x) {
      if (img.get(x, y).a == 0) continue;
      if (look.striped && x % 3 == 0) marked.set(x, y, look.accent);
      if (look.flame && (y + x + f) % 4 == 0) marked.set(x, y, look.accent);
      if (!look.striped && !look.flame && !look.fan && (y == ty || x == 14) && (x + y) % 2 == 0)
        marked.set(x, y, look.accent);
    }
  marked.outline(look.edge);
  return marked;
}

// ---- hats --------------------------------------------------------------------------
// Drawn in skin coordinates (y + kHatDY in the frame). The top of the head is at (19, 5).

struct HatPen {
  Image img{kSW, kHatH};
  void rect(int x, int y, int w, int h, Rgba c) { img.fillRect(x, y + kHatDY, w, h, c); }
  void ellipse(int x, int y, int w, int h, Rgba c) { img.fillEllipse(x, y + kHatDY, w, h, c); }
  void poly(std::vector<int> xy, Rgba c) {
    for (size_t i = 1; i < xy.size(); i += 2) xy[i] += kHatDY;
    img.fillPolygon(xy, c);
  }
  void px(int x, int y, Rgba c) { img.set(x, y + kHatDY, c); }
  void line(int x0, int y0, int x1, int y1, Rgba c) {
    img.line(x0, y0 + kHatDY, x1, y1 + kHatDY, c);
  }
  // A band around the head at rows y0..y1, clipped to the body's outline.
  void band(int y0, int y1, int xmin, Rgba c) {
    Image mask = bodyMask();
    mask.outline(kWhite);  // include the outline ring
    for (int y = y0; y <= y1; ++y)
      for (int x = xmin; x < kSW; ++x)
        if (mask.get(x, y).a) img.set(x, y + kHatDY, c);
  }
  // Clears everything below row y (skin coordinates): hats end at the brim.
  void clearBelow(int y) {
    for (int j = y + 1 + kHatDY; j < kHatH; ++j)
      for (int x = 0; x < kSW; ++x) img.set(x, j, kClear);
  }
  Image done(bool outline = true) {
    if (outline) img.outline(kInk);
    return img;
  }
};

Image drawCrown(Rgba metal, Rgba metalDark, Rgba gem, Rgba gem2, bool tall) {
  HatPen p;
  int top = tall ? -3 : -1;
  p.poly({13, 6, 13, top, 15, 2, 17, top - 1, 19, 1, 21, top - 1, 23, 2, 25, top, 25, 6}, metal);
  p.rect(13, 4, 13, 2, metalDark);
  p.rect(15, 4, 2, 2, gem);
  p.rect(19, 4, 2, 2, gem2);
  p.rect(23, 4, 2, 2, gem);
  p.px(17, top - 1, gem2);
  p.px(21, top - 1, gem2);
  return p.done();
}

Image drawHat(const std::string& hat) {
  HatPen p;
  if (hat == "basehat") {  // a little white sailor cap with a blue band
    p.ellipse(14, 1, 11, 6, rgb(245, 245, 250));
    p.rect(14, 4, 11, 2, rgb(40, 80, 190));
    p.rect(13, 5, 13, 1, rgb(40, 80, 190));
    return p.done();
  }
  if (hat == "rubycrown")
    return drawCrown(kGold, kGoldDark, rgb(230, 20, 50), rgb(255, 80, 110), false);
  if (hat == "topazcrown")
    return drawCrown(rgb(215, 220, 235), rgb(130, 140, 160), rgb(60, 200, 255), rgb(255, 170, 40),
                     true);
  if (hat == "bluebandana" || hat == "piratebandana") {
    // A cloth cap hugging the top of the head, knotted at the back: the blue one in
    // navy with white dots, the pirate one black with a skull.
    bool pirate = hat == "piratebandana";
    Rgba c = pirate ? rgb(30, 30, 36) : rgb(30, 60, 150);
    p.band(3, 7, 12, c);
    p.band(3, 3, 12, shade(c, 1.25f));
    p.rect(12, 7, 14, 1, shade(c, 0.7f));
    p.poly({13, 6, 7, 4, 8, 8}, c);  // knot tails
    p.poly({13, 7, 6, 10, 9, 11}, shade(c, 0.8f));
    p.ellipse(11, 5, 4, 4, shade(c, 0.9f));  // the knot
    if (pirate) {
      p.rect(18, 3, 5, 3, kWhite);  // skull
      p.px(19, 4, kInk);
      p.px(21, 4, kInk);
      p.rect(19, 6, 3, 1, kWhite);
      p.line(16, 7, 24, 4, rgb(230, 230, 230));  // crossed bones behind it
      p.rect(18, 3, 5, 3, kWhite);
      p.px(19, 4, kInk);
      p.px(21, 4, kInk);
      p.rect(23, 8, 2, 2, kGold);  // gold earring below the knot line
    } else {
      for (int k = 0; k < 4; ++k) p.rect(14 + 3 * k, 4 + (k % 2) * 2, 2, 1, kWhite);
    }
    return p.done();
  }
  if (hat == "tophat") {
    p.rect(14, -6, 10, 11, rgb(30, 30, 36));
    p.rect(14, 1, 10, 2, rgb(200, 30, 40));
    p.rect(11, 4, 16, 2, rgb(30, 30, 36));
    p.px(15, -5, rgb(90, 90, 100));
    return p.done();
  }
  if (hat == "baseballhat" || hat == "baseballbackhat") {
    bool back = hat == "baseballbackhat";
    Rgba c = back ? rgb(40, 90, 210) : rgb(220, 40, 40);
    p.ellipse(13, -1, 12, 14, c);  // dome
    p.clearBelow(5);
    p.rect(13, 4, 12, 2, shade(c, 0.85f));
    if (back)
      p.rect(7, 4, 7, 2, shade(c, 0.65f));  // visor behind
    else
      p.rect(24, 4, 6, 2, shade(c, 0.65f));  // visor in front
    p.rect(18, -1, 2, 1, kWhite);
    if (!back)
      p.rect(19, 1, 4, 2, kWhite);  // front badge
    else
      p.rect(14, 2, 3, 1, kWhite);  // strap at the back
    return p.done();
  }
  if (hat == "ninjaheadbandblue" || hat == "ninjaheadband" || hat == "ninjaheadbandred") {
    Rgba c = hat == "ninjaheadbandblue"
                 ? rgb(40, 100, 230)
                 : (hat == "ninjaheadbandred" ? rgb(220, 30, 40) : rgb(35, 35, 40));
    // A band across the brow with long tails flying back and a wide metal plate.
    p.band(5, 7, 11, c);
    p.poly({12, 5, 2, 1, 4, 6}, c);  // tails flying back
    p.poly({12, 7, 1, 10, 5, 11}, shade(c, 0.8f));
    p.rect(18, 4, 7, 4, rgb(200, 205, 215));  // plate
    p.rect(18, 4, 7, 1, kWhite);
    p.rect(20, 6, 3, 1, rgb(60, 60, 70));  // engraved mark
    return p.done();
  }
  if (hat == "chinesehat") {  // wide cone of pale straw
    p.poly({8, 6, 19, -3, 29, 6}, rgb(240, 225, 175));
    p.rect(8, 5, 21, 1, rgb(170, 130, 60));
    p.line(19, -2, 12, 5, rgb(190, 160, 80));
    p.line(19, -2, 25, 5, rgb(190, 160, 80));
    return p.done();
  }
  if (hat == "walkhat") {  // khaki bucket hat
    p.poly({14, 0, 24, 0, 25, 5, 13, 5}, rgb(190, 170, 120));
    p.poly({11, 5, 27, 5, 28, 7, 10, 7}, rgb(160, 140, 95));
    p.rect(14, 3, 11, 1, rgb(110, 90, 60));
    return p.done();
  }
  if (hat == "countryhat") {  // straw, very wide brim, red band
    p.ellipse(14, -1, 11, 8, rgb(240, 215, 120));
    p.rect(14, 3, 11, 1, rgb(210, 40, 40));
    p.ellipse(7, 4, 24, 4, rgb(225, 195, 100));
    return p.done();
  }
  if (hat == "cowboyhat") {
    Rgba c = rgb(140, 85, 40);
    p.poly({14, 5, 14, -1, 17, 0, 19, -2, 21, 0, 24, -1, 24, 5}, c);
    p.rect(14, 3, 10, 1, rgb(70, 40, 20));
    p.poly({8, 3, 10, 6, 28, 6, 30, 3, 26, 5, 12, 5}, shade(c, 0.85f));  // curled brim
    return p.done();
  }
  if (hat == "bowlerhat") {  // navy dome with a gold band and a narrow brim
    p.ellipse(14, -2, 11, 13, rgb(35, 50, 120));
    p.clearBelow(4);
    p.rect(14, 2, 11, 2, rgb(250, 200, 40));
    p.px(16, 0, rgb(120, 140, 200));
    p.rect(12, 5, 15, 1, rgb(35, 50, 120));
    return p.done();
  }
  if (hat == "rangerhat") {  // forest-green campaign hat: tall pinched peak, flat brim, badge
    Rgba c = rgb(70, 170, 80);
    p.poly({14, 5, 19, -6, 24, 5}, c);
    p.line(19, -5, 19, 2, shade(c, 0.7f));  // the pinch
    p.rect(14, 3, 11, 1, rgb(240, 200, 60));
    p.rect(18, 1, 3, 2, rgb(240, 200, 60));  // badge
    p.rect(7, 5, 24, 1, shade(c, 0.8f));
    return p.done();
  }
  if (hat == "minerhat") {  // hard hat with a lamp on the front
    p.ellipse(13, -2, 13, 15, rgb(255, 110, 0));
    p.clearBelow(5);
    p.rect(11, 5, 17, 1, rgb(180, 60, 0));
    p.rect(18, -2, 2, 7, rgb(255, 230, 100));  // ridge
    p.ellipse(21, -2, 7, 7, rgb(60, 60, 70));  // lamp
    p.ellipse(22, -1, 5, 5, rgb(255, 255, 210));
    p.px(28, 1, rgb(255, 250, 170));
    p.px(28, 3, rgb(255, 250, 170));
    return p.done();
  }
  if (hat == "vikinghelm") {
    p.ellipse(13, -1, 13, 14, rgb(160, 165, 175));
    p.clearBelow(5);
    p.rect(13, 4, 13, 2, rgb(120, 80, 40));
    p.rect(18, -1, 2, 7, rgb(120, 125, 135));
    p.px(15, 1, rgb(220, 225, 235));
    p.poly({13, 3, 9, -1, 9, -5, 12, 1}, rgb(250, 240, 210));  // horns
    p.poly({25, 3, 29, -1, 28, -5, 25, 0}, rgb(250, 240, 210));
    return p.done();
  }
  if (hat == "witchhat") {
    Rgba c = rgb(110, 40, 160);
    p.poly({14, 5, 18, -3, 15, -7, 21, -4, 24, 5}, c);
    p.rect(15, 2, 9, 2, rgb(40, 20, 50));
    p.rect(18, 2, 3, 2, rgb(250, 210, 40));  // buckle
    p.rect(10, 5, 19, 2, c);
    return p.done();
  }
  if (hat == "aviatorhat") {  // leather cap with flaps and goggles on the brow
    Rgba c = rgb(120, 70, 35);
    p.ellipse(12, 0, 14, 10, c);
    p.rect(12, 5, 4, 5, c);  // ear flap
    p.rect(13, 9, 2, 2, rgb(90, 50, 25));
    p.rect(16, 2, 10, 2, rgb(60, 60, 70));  // goggle strap
    p.rect(19, 1, 3, 3, rgb(140, 220, 255));
    p.rect(23, 1, 3, 3, rgb(140, 220, 255));
    return p.done();
  }
  if (hat == "robinhoodhat") {
    Rgba c = rgb(40, 140, 50);
    p.poly({11, 5, 27, 5, 24, 0, 16, -1}, c);
    p.poly({11, 5, 8, 3, 16, -1}, shade(c, 0.8f));  // point at the back
    p.rect(12, 4, 15, 1, shade(c, 0.7f));
    p.line(16, 3, 11, -5, rgb(230, 40, 40));  // feather
    p.line(17, 3, 12, -5, rgb(230, 40, 40));
    return p.done();
  }
  if (hat == "santahat") {
    Rgba c = rgb(220, 25, 35);
    p.poly({13, 5, 17, -2, 22, -4, 9, -3, 25, 5}, c);
    p.poly({13, 5, 15, 0, 22, -4, 25, 5}, c);
    p.rect(12, 4, 14, 3, kWhite);
    p.ellipse(6, -5, 5, 5, kWhite);  // pompom hanging back
    p.poly({9, -3, 17, -2, 15, 1}, c);
    return p.done();
  }
  return Image();
}

// ---- glasses -----------------------------------------------------------------------

Image drawGlasses(const std::string& g) {
  Image img(kSW, kSH);
  if (g == "baseglasses") return img;  // nothing worn by default
  if (g == "whiteglasses") {
    img.rect(19, 7, 5, 5, kWhite);
    img.fillRect(20, 8, 3, 3, rgb(200, 230, 255, 110));
    img.hline(14, 18, 8, kWhite);
    img.set(24, 8, kWhite);
    img.set(25, 8, kWhite);
    img.outline(kInk);
    return img;
  }
  if (g == "yellowglasses") {  // big round sunglasses, yellow lenses in a red frame
    img.fillEllipse(18, 6, 7, 7, rgb(255, 230, 30));
    img.ellipse(18, 6, 7, 7, rgb(200, 30, 40));
    img.set(20, 8, kWhite);
    img.hline(13, 17, 8, rgb(200, 30, 40));
    img.outline(kInk);
    return img;
  }
  if (g == "longglasses" || g == "bluelongglasses") {  // wrap-around shades
    Rgba lens = g == "longglasses" ? rgb(25, 25, 30) : rgb(30, 120, 255);
    img.fillPolygon({15, 8, 26, 7, 26, 10, 24, 11, 17, 11}, lens);
    img.hline(12, 15, 8, lens);
    img.hline(18, 23, 8, g == "longglasses" ? rgb(110, 110, 120) : rgb(170, 220, 255));
    img.outline(kInk);
    return img;
  }
  if (g == "submask") {  // diving mask with a snorkel
    img.fillRoundRect(17, 6, 9, 6, 1, rgb(255, 120, 20));
    img.fillRect(18, 7, 7, 4, rgb(150, 225, 255));
    img.set(19, 8, kWhite);
    img.hline(11, 16, 8, rgb(40, 40, 45));
    img.fillRect(14, -1, 2, 9, rgb(255, 200, 30));  // snorkel
    img.fillRect(14, 0, 2, 1, rgb(220, 60, 30));
    img.outline(kInk);
    return img;
  }
  if (g == "aviatorgoggles") {
    img.hline(9, 27, 9, rgb(90, 55, 30));  // strap
    img.hline(9, 27, 10, rgb(90, 55, 30));
    img.fillRect(17, 7, 4, 5, rgb(150, 110, 60));
    img.fillRect(22, 7, 4, 5, rgb(150, 110, 60));
    img.fillRect(18, 8, 2, 3, rgb(120, 230, 200));
    img.fillRect(23, 8, 2, 3, rgb(120, 230, 200));
    img.outline(kInk);
    return img;
  }
  return Image();
}

// Crops an image to its opaque pixels (at least 1 x 1).
Image cropOpaque(const Image& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.get(x, y).a) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return Image(1, 1);
  return img.sub(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// The art shrunk by nearest-neighbour sampling to fit w x h: the ink outline is taken
// off first and drawn again around the result, so it stays one clean pixel wide.
Image shrunk(const Image& art, int w, int h) {
  // Only the outer ring goes: ink next to a transparent pixel (an eye's pupil stays).
  auto clear = [&](int x, int y) {
    return x < 0 || y < 0 || x >= art.width() || y >= art.height() || art.get(x, y).a == 0;
  };
  Image bare(art.width(), art.height());
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x) {
      const bool ring = art.get(x, y) == kInk &&
                        (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1));
      if (!ring) bare.set(x, y, art.get(x, y));
    }
  bare = cropOpaque(bare);
  const float k =
      std::min(static_cast<float>(w - 2) / bare.width(), static_cast<float>(h - 2) / bare.height());
  const int sw = std::max(1, static_cast<int>(bare.width() * k)),
            sh = std::max(1, static_cast<int>(bare.height() * k));
  Image out(sw + 2, sh + 2);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      out.set(x + 1, y + 1,
              bare.get(std::min(bare.width() - 1, static_cast<int>((x + 0.5f) / k)),
                       std::min(bare.height() - 1, static_cast<int>((y + 0.5f) / k))));
  out.outline(kInk);
  return out;
}

// The art centred on a w x h icon: doubled when it is small, shrunk when it would
// pass the icon's edge.
Image centredIcon(const Image& art, int w, int h) {
  Image c = cropOpaque(art);
  if (c.width() * 2 <= w - 2 && c.height() * 2 <= h - 2)
    c = c.scaled(2);
  else if (c.width() > w || c.height() > h)
    c = shrunk(c, w, h);
  Image icon(w, h);
  icon.blit(c, (w - c.width()) / 2, (h - c.height()) / 2);
  return icon;
}

// A skin's icon: the fish shrunk to the icon and set 1 pixel right of its centre, so
// the default fin the gift panel draws 4 units right of the icon lands on its side.
Image skinIcon(const std::string& skin, int w, int h) {
  Image fish = shrunk(drawSkin(skin, 1), w - 1, h);
  Image icon(w, h);
  icon.blit(fish, (w - fish.width()) / 2 + 1, (h - fish.height()) / 2);
  return icon;
}

template <size_t N>
bool inList(const std::string_view (&list)[N], std::string_view s) {
  for (auto v : list)
    if (v == s) return true;
  return false;
}

}  // namespace

Image drawFishFrame(const std::string& name) {
  // "prop_<short>.png" or "prop_<short>_<n>.png"
  if (!startsWith(name, "prop_") || name.size() < 10) return Image();
  std::string stem = name.substr(5, name.size() - 9);
  int frame = 0;
  if (stem.size() > 2 && stem[stem.size() - 2] == '_') {
    frame = stem.back() - '0';
    stem = stem.substr(0, stem.size() - 2);
  }
  if (frame == 0) {
    if (stem == kDefaultHat || inList(kHats, stem)) return drawHat(stem);
    if (stem == kDefaultGlasses || inList(kGlasses, stem)) return drawGlasses(stem);
    return Image();
  }
  if (frame < 1 || frame > 3) return Image();
  if (stem == kDefaultFin || inList(kFins, stem)) return drawFin(stem, frame);
  if (stem == kDefaultSkin || inList(kSoldSkins, stem) || inList(kGiftSkins, stem)) {
    // Still skins repeat frame 1 in frames 2 and 3.
    return drawSkin(stem, inList(kAnimatedSkins, stem) ? frame : 1);
  }
  return Image();
}

Image drawShopIcon(const std::string& s) {
  const int w = kShopIconW, h = kShopIconH;
  if (s == kDefaultHat || inList(kHats, s)) return centredIcon(drawHat(s), w, h);
  if (s == kDefaultGlasses) return skinIcon("baseskin", w, h);
  if (inList(kGlasses, s)) return centredIcon(drawGlasses(s), w, h);
  if (s == kDefaultFin || inList(kFins, s)) return centredIcon(drawFin(s, 2), w, h);
  if (s == kDefaultSkin || inList(kSoldSkins, s) || inList(kGiftSkins, s)) return skinIcon(s, w, h);
  if (s == "base" || inList(kShopThemes, s)) return drawThemeIcon(s, w, h);
  return Image();
}

}  // namespace assetgen
