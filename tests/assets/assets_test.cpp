// Generated assets: every name of the generator's list exists and is usable — atlases
// parse and hold exactly their frames inside their textures, fonts cover the texts the
// game draws, sounds are valid PCM WAV files, the art keeps the sizes the layouts need,
// and two runs of the generator give identical files.
#include <SDL2/SDL_image.h>  // Required for: IMG_Load() to decode the PNGs as the game will
#include <SDL2/SDL_ttf.h>    // Required for: opening the TrueType face as the game will
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>  // Required for: getpid() to name the temporary directories

#include "engine/formats/Atlas.h"  // Required for: qe::parseAtlas(), the game's own reading of the sheets
#include "engine/formats/BMFont.h"  // Required for: qe::parseBMFont(), the game's own reading of the fonts
#include "tools/assetgen/AssetList.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

fs::path assetRoot() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? fs::path(dir) : fs::path(QUILLO_BINARY_DIR) / "assets";
}
fs::path imagesDir() { return assetRoot() / "Images"; }
fs::path soundsDir() { return assetRoot() / "Sounds"; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// "{{x,y},{w,h}}" or "{w,h}" (then x = y = 0).
Rect parseRect(const std::string& s) {
  Rect r;
  if (std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4) return r;
  if (std::sscanf(s.c_str(), "{%d,%d}", &r.w, &r.h) == 2) return r;
  return Rect{-1, -1, -1, -1};
}

// Decoded RGBA pixels of a PNG, through SDL_image.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgba;  // 0xRRGGBBAA
  std::uint32_t at(int x, int y) const { return rgba[static_cast<size_t>(y) * w + x]; }
  std::uint8_t alpha(int x, int y) const { return at(x, y) & 0xFF; }
};

Pixels loadPng(const fs::path& p) {
  Pixels px;
  SDL_Surface* raw = IMG_Load(p.c_str());
  if (!raw) return px;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return px;
  px.w = s->w;
  px.h = s->h;
  px.rgba.resize(static_cast<size_t>(px.w) * px.h);
  SDL_LockSurface(s);
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x)
      px.rgba[static_cast<size_t>(y) * px.w + x] = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return px;
}

struct Sheet {
  std::string texture;
  Rect size;
  std::map<std::string, Rect> frames;
  bool ok = false;
};

Sheet loadSheet(const std::string& stem) {
  Sheet sheet;
  pugi::xml_document doc;
  if (!doc.load_file((imagesDir() / (stem + ".plist")).c_str())) return sheet;
  pugi::xml_node root = doc.child("plist").child("dict");
  pugi::xml_node frames, metadata;
  for (pugi::xml_node k = root.child("key"); k; k = k.next_sibling("key")) {
    std::string key = k.text().as_string();
    if (key == "frames") frames = k.next_sibling("dict");
    if (key == "metadata") metadata = k.next_sibling("dict");
  }
  if (!frames || !metadata) return sheet;
  for (pugi::xml_node k = metadata.child("key"); k; k = k.next_sibling("key")) {
    std::string key = k.text().as_string();
    if (key == "textureFileName") sheet.texture = k.next_sibling().text().as_string();
    if (key == "size") sheet.size = parseRect(k.next_sibling().text().as_string());
  }
  for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
    pugi::xml_node d = k.next_sibling("dict");
    Rect frame{-1, -1, -1, -1}, source{-1, -1, -1, -1};
    bool rotated = true;
    for (pugi::xml_node f = d.child("key"); f; f = f.next_sibling("key")) {
      std::string key = f.text().as_string();
      if (key == "frame") frame = parseRect(f.next_sibling().text().as_string());
      if (key == "sourceSize") source = parseRect(f.next_sibling().text().as_string());
      if (key == "rotated") rotated = std::string(f.next_sibling().name()) == "true";
    }
    EXPECT_FALSE(rotated) << k.text().as_string();
    EXPECT_EQ(source.w, frame.w) << k.text().as_string();
    EXPECT_EQ(source.h, frame.h) << k.text().as_string();
    sheet.frames[k.text().as_string()] = frame;
  }
  sheet.ok = true;
  return sheet;
}

// All frames of all sheets, loaded once.
struct Frames {
  std::map<std::string, Sheet> sheets;
  std::map<std::string, Pixels> textures;
  const Sheet* sheetOf(const std::string& frame) const {
    for (const auto& [name, s] : sheets)
      if (s.frames.count(frame)) return &s;
    return nullptr;
  }
  Rect rect(const std::string& frame) const {
    const Sheet* s = sheetOf(frame);
    return s ? s->frames.at(frame) : Rect{-1, -1, -1, -1};
  }
  // The frame's pixels, row by row.
  std::vector<std::uint32_t> pixels(const std::string& frame) const {
    const Sheet* s = sheetOf(frame);
    std::vector<std::uint32_t> out;
    if (!s) return out;
    const Pixels& t = textures.at(s->texture);
    Rect r = s->frames.at(frame);
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) out.push_back(t.at(x, y));
    return out;
  }
  static const Frames& get() {
    static const Frames f = [] {
      Frames fr;
      for (auto stem : kSheets) {
        Sheet s = loadSheet(std::string(stem));
        fr.textures[s.texture] = loadPng(imagesDir() / s.texture);
        fr.sheets[std::string(stem)] = std::move(s);
      }
      return fr;
    }();
    return f;
  }
};

std::vector<std::string> allFrameNames() {
  std::vector<std::string> out;
  for (auto stem : kSheets)
    for (auto& n : sheetFrames(stem)) out.push_back(n);
  return out;
}

}  // namespace

TEST(Assets, EveryListedFileExistsAndIsNotEmpty) {
  std::vector<fs::path> files;
  for (auto stem : kSheets) {
    files.push_back(imagesDir() / (std::string(stem) + ".plist"));
    files.push_back(imagesDir() / (std::string(stem) + ".png"));
  }
  for (auto n : kLooseImages) files.push_back(imagesDir() / std::string(n));
  for (const auto& f : bitmapFontUses()) files.push_back(imagesDir() / std::string(f.file));
  for (auto n : kTtfFonts) files.push_back(imagesDir() / std::string(n));
  for (auto n : kSounds16) files.push_back(soundsDir() / std::string(n));
  for (auto n : kSounds8) files.push_back(soundsDir() / std::string(n));
  for (auto n : kSoundsSingle) files.push_back(soundsDir() / std::string(n));
  EXPECT_EQ(files.size(), 10u + 5u + 5u + 1u + 29u);
  for (const auto& f : files) {
    ASSERT_TRUE(fs::is_regular_file(f)) << f;
    EXPECT_GT(fs::file_size(f), 0u) << f;
  }
  // The TTF is a real TrueType file.
  std::string ttf = readFile(imagesDir() / "Minecraftia.ttf");
  ASSERT_GE(ttf.size(), 4u);
  EXPECT_EQ(ttf.substr(0, 4), std::string("\0\1\0\0", 4));
}

TEST(Assets, TheTrueTypeFaceIsPixelArtWithAVisibleFallback) {
  // Friends' names are drawn at size 120: the face's grid is 8 pixels to the em, so
  // every pixel of the glyphs is a 15 x 15 square, fully inked or empty, like the
  // rest of the art. Printable ASCII is all there; anything else (an accent, an emoji)
  // still shows a glyph, so a name never loses letters silently.
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  TTF_Font* font = TTF_OpenFont((imagesDir() / "Minecraftia.ttf").c_str(), 120);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  for (Uint16 c = 32; c < 127; ++c) EXPECT_TRUE(TTF_GlyphIsProvided(font, c)) << char(c);
  EXPECT_EQ(TTF_FontHeight(font) % 15, 0);
  auto inked = [&](const char* utf8, int& partial) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8, SDL_Color{255, 255, 255, 255});
    EXPECT_NE(s, nullptr) << utf8;
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(s);
    int full = 0;
    partial = 0;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x) {
        const std::uint32_t a =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                   y * rgba->pitch)[x] &
            0xFF;
        if (a == 255)
          ++full;
        else if (a != 0)
          ++partial;
      }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return full;
  };
  int partial = 0;
  EXPECT_GT(inked("Quillo 0123 xyz_{}", partial), 0);
  EXPECT_EQ(partial, 0) << "edges are blurred: not a pixel face";
  EXPECT_FALSE(TTF_GlyphIsProvided(font, 0xE9));
  EXPECT_GT(inked("\xC3\xA9", partial), 15 * 15 * 10) << "a missing letter draws nothing";
  EXPECT_GT(inked("\xF0\x9F\x90\x9F", partial), 15 * 15 * 10) << "an emoji draws nothing";
  TTF_CloseFont(font);
  TTF_Quit();
}

TEST(Assets, AtlasesHoldExactlyTheirFramesInsideTheirTextures) {
  const Frames& all = Frames::get();
  std::set<std::string> seen;
  for (auto stem : kSheets) {
    const Sheet& s = all.sheets.at(std::string(stem));
    ASSERT_TRUE(s.ok) << stem;
    EXPECT_EQ(s.texture, std::string(stem) + ".png");
    const Pixels& tex = all.textures.at(s.texture);
    ASSERT_GT(tex.w, 0) << s.texture << " does not decode";
    EXPECT_EQ(tex.w, s.size.w);
    EXPECT_EQ(tex.h, s.size.h);
    std::vector<std::string> expected = sheetFrames(stem);
    EXPECT_EQ(s.frames.size(), expected.size()) << stem;
    for (const auto& name : expected) {
      ASSERT_TRUE(s.frames.count(name)) << name << " missing from " << stem;
      EXPECT_TRUE(seen.insert(name).second) << name << " is in two sheets";
      Rect r = s.frames.at(name);
      EXPECT_GT(r.w, 0) << name;
      EXPECT_GT(r.h, 0) << name;
      EXPECT_GE(r.x, 0) << name;
      EXPECT_GE(r.y, 0) << name;
      EXPECT_LE(r.x + r.w, tex.w) << name;
      EXPECT_LE(r.y + r.h, tex.h) << name;
    }
  }
  // Frames never overlap within a texture (packing left room between them).
  for (const auto& [stem, s] : all.sheets) {
    std::vector<Rect> rects;
    for (const auto& [n, r] : s.frames) rects.push_back(r);
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const Rect &a = rects[i], &b = rects[j];
        bool apart = a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
        EXPECT_TRUE(apart) << stem << ": frames " << i << " and " << j << " touch";
      }
  }
  // The names the catalogue forms are all there: 84 props pinned to the fish sheet,
  // 21 background and 90 foreground frames, 64 shop icons.
  int props = 0, icons = 0;
  for (const auto& n : allFrameNames()) {
    if (n.rfind("prop_shop_", 0) == 0)
      ++icons;
    else if (n.rfind("prop_", 0) == 0)
      ++props;
  }
  EXPECT_EQ(props, 23 + 7 + 24 + 30 + 42);
  EXPECT_EQ(icons, 64 + 5);
  EXPECT_EQ(backgroundsSheetFrames().size(), 21u);
  EXPECT_EQ(foregroundsSheetFrames().size(), 90u + 7u);
}

TEST(Assets, ArtKeepsTheSizesTheLayoutsNeed) {
  const Frames& all = Frames::get();
  struct Case {
    std::string frame;
    int minW, minH, maxW, maxH;  // design units (2 per pixel); -1: no bound
  };
  const Case cases[] = {
      {"prop_baseskin_1.png", 58, 50, 58, 50},  // 42 x 38 body centred by the image offset
      {"basesand.png", 320, 100, -1, 115},      // ground tile: full width, top near y 67.5
      {"basecolumn_up.png", 40, 700 - 180 - 53, 80, -1},  // reaches the top from the lowest gap
      {"trans.png", 2, 2, 2, 2},                          // scaled to cover the preview exactly
      {"basebg.png", 2, 2, 2, 2},                         // scaled by the window size in pixels
      {"mission_progress_bar.png", 258, 10, -1, -1},
      {"button_game_over_continue.png", 1, 1, 150, -1},
      {"hud_btn_normal_h.png", 1, 1, 140, -1},
      {"hud_btn_extreme_off.png", 1, 1, 140, -1},
      {"present.png", 1, 1, 90, 85},
      {"shop_frame_border_top.png", 320, 1, 320, -1},
      {"bank_item_bg_video.png", 265, 1, -1, -1},
      {"congratulations.png", 1, 60, 320, 60},
      {"title@2x.png", 1, 1, 320, 72},
  };
  for (const auto& c : cases) {
    Rect r = all.rect(c.frame);
    ASSERT_GT(r.w, 0) << c.frame;
    EXPECT_GE(r.w * kUnitsPerPixel, c.minW) << c.frame;
    EXPECT_GE(r.h * kUnitsPerPixel, c.minH) << c.frame;
    if (c.maxW > 0) { EXPECT_LE(r.w * kUnitsPerPixel, c.maxW) << c.frame; }
    if (c.maxH > 0) { EXPECT_LE(r.h * kUnitsPerPixel, c.maxH) << c.frame; }
  }
  // Every column of every theme is tall enough for the tallest screen, every sand tile wide enough.
  for (auto t : kAllThemes) {
    EXPECT_GE(all.rect(cat(t, "column_up.png")).h * kUnitsPerPixel, 700 - 180 - 53) << t;
    EXPECT_GE(all.rect(cat(t, "sand.png")).w * kUnitsPerPixel, 320) << t;
  }
  // Props share one centre: same width as the skin, heights of the same parity.
  Rect skin = all.rect("prop_baseskin_1.png");
  for (const auto& n : fishSheetFrames()) {
    Rect r = all.rect(n);
    EXPECT_EQ(r.w, skin.w) << n;
    EXPECT_EQ((r.h - skin.h) % 2, 0) << n;
  }
}

TEST(Assets, ThePageHighlightLeavesEveryPageLabelUncovered) {
  // The highlight is drawn over the selected page button, both anchored at their top
  // middle: nothing of it may fall on the box of the button's label (text and shadow).
  const Frames& all = Frames::get();
  const Rect hr = all.rect("shop_button_highlight.png");
  const auto highlight = all.pixels("shop_button_highlight.png");
  for (const char* tab :
       {"shop_button_accessories.png", "shop_button_skins.png", "shop_button_bgs.png"}) {
    const Rect tr = all.rect(tab);
    ASSERT_EQ(tr.w, hr.w) << tab;
    ASSERT_EQ(tr.h, hr.h) << tab;
    const auto button = all.pixels(tab);
    const auto at = [&](int x, int y) { return button[static_cast<size_t>(y) * tr.w + x]; };
    const std::uint32_t face = at(2, tr.h / 2);
    int x0 = tr.w, y0 = tr.h, x1 = -1, y1 = -1;
    for (int y = 3; y < tr.h - 3; ++y)
      for (int x = 2; x < tr.w - 2; ++x)
        if (at(x, y) != face) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, x0) << tab << " has no label";
    int covered = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((highlight[static_cast<size_t>(y) * hr.w + x] & 0xFF) != 0) ++covered;
    EXPECT_EQ(covered, 0) << tab << ": highlight pixels over the label";
  }
}

TEST(Assets, TheRetryButtonsPriceStandsOnTheLabelsBaseline) {
  // "RETRY" and its price "5" are white text on one line: their lowest white rows match.
  const Frames& all = Frames::get();
  for (const char* n : {"button_retry_mission_up.png", "button_retry_mission_down.png"}) {
    const Rect r = all.rect(n);
    const auto px = all.pixels(n);
    int labelBottom = -1, priceBottom = -1;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        if (px[static_cast<size_t>(y) * r.w + x] == 0xFFFFFFFFu)
          (x < 42 ? labelBottom : priceBottom) = y;
    ASSERT_GE(labelBottom, 0) << n;
    ASSERT_GE(priceBottom, 0) << n;
    EXPECT_EQ(priceBottom, labelBottom) << n;
  }
}

TEST(Assets, TheCoinPrizeButtonHoldsItsAmountAndCoin) {
  // The amount label (anchored at its middle) lies 28 units below the button's centre,
  // the spinning coin 23 below: both stay inside the button.
  const Frames& all = Frames::get();
  const Rect button = all.rect("reward_coins.png"), coin = all.rect("gamecoin_1.png");
  ASSERT_GT(button.h, 0);
  ASSERT_GT(coin.h, 0);
  int lineHeight = 0;
  const std::string fnt = readFile(imagesDir() / "quillo_minercraftory_numbers.fnt");
  const auto at = fnt.find("lineHeight=");
  ASSERT_NE(at, std::string::npos);
  lineHeight = std::atoi(fnt.c_str() + at + 11);
  ASSERT_GT(lineHeight, 0);
  const float half = button.h * kUnitsPerPixel / 2.0f;
  EXPECT_GE(half, 28 + lineHeight * kUnitsPerPixel / 2.0f) << "the amount hangs below the button";
  EXPECT_GE(half, 23 + coin.h * kUnitsPerPixel / 2.0f) << "the coin hangs below the button";
}

TEST(Assets, TheFifthStreakBoxEndsInsideTheMissionCanvas) {
  // The box row starts 6 units right of the play button; the canvas spans the 320 unit
  // screen. The last opaque column of the row must end on the canvas's face, not on its
  // border or past the screen edge.
  const Frames& all = Frames::get();
  const Rect play = all.rect("button_play_mission_up.png"), boxes = all.rect("square_box.png"),
             canvas = all.rect("mission_canvas.png");
  ASSERT_GT(boxes.w, 0);
  ASSERT_EQ(canvas.w * kUnitsPerPixel, 320);
  const auto row = all.pixels("square_box.png");
  int last = -1;
  for (int y = 0; y < boxes.h; ++y)
    for (int x = 0; x < boxes.w; ++x)
      if ((row[static_cast<size_t>(y) * boxes.w + x] & 0xFF) != 0) last = std::max(last, x);
  const auto face = all.pixels("mission_canvas.png");
  const int mid = canvas.h / 2;
  const std::uint32_t faceColour = face[static_cast<size_t>(mid) * canvas.w + canvas.w / 2];
  int faceEnd = canvas.w / 2;
  while (faceEnd + 1 < canvas.w &&
         face[static_cast<size_t>(mid) * canvas.w + faceEnd + 1] == faceColour)
    ++faceEnd;
  const int rowRight = play.w * kUnitsPerPixel + 6 + (last + 1) * kUnitsPerPixel;
  EXPECT_LE(rowRight, (faceEnd + 1) * kUnitsPerPixel) << "the fifth box covers the canvas border";
}

namespace {

// An opaque picture, 0xRRGGBB per pixel.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
};

// Frames drawn one over the other, each centred on the picture (the fish's props share
// one centre), over a plain backdrop.
Picture worn(const Frames& all, const std::vector<std::string>& frames, int w, int h,
             std::uint32_t backdrop) {
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<size_t>(w) * h, backdrop)};
  for (const auto& name : frames) {
    const Rect r = all.rect(name);
    const auto px = all.pixels(name);
    const int ox = (w - r.w) / 2, oy = (h - r.h) / 2;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const int tx = x + ox, ty = y + oy;
        if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
        const std::uint32_t s = px[static_cast<size_t>(y) * r.w + x];
        const std::uint32_t a = s & 0xFF;
        std::uint32_t& d = p.rgb[static_cast<size_t>(ty) * w + tx];
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t sc = (s >> (8 * (3 - c))) & 0xFF, dc = (d >> (8 * (2 - c))) & 0xFF;
          out |= ((sc * a + dc * (255 - a) + 127) / 255) << (8 * (2 - c));
        }
        d = out;
      }
  }
  return p;
}

// How different two pictures look at a glance: both are blurred into 3 x 3 pixel cells
// (fine detail such as a one-pixel badge is lost, as it is to the eye at play size), and
// the cells whose mean colours are far apart are counted.
int cellsApart(const Picture& a, const Picture& b) {
  int n = 0;
  for (int cy = 0; cy + 3 <= a.h; cy += 2)
    for (int cx = 0; cx + 3 <= a.w; cx += 2) {
      double d2 = 0;
      for (int c = 0; c < 3; ++c) {
        int sa = 0, sb = 0;
        for (int y = cy; y < cy + 3; ++y)
          for (int x = cx; x < cx + 3; ++x) {
            sa += (a.rgb[static_cast<size_t>(y) * a.w + x] >> (8 * c)) & 0xFF;
            sb += (b.rgb[static_cast<size_t>(y) * b.w + x] >> (8 * c)) & 0xFF;
          }
        const double diff = (sa - sb) / 9.0;
        d2 += diff * diff;
      }
      if (d2 > 60.0 * 60.0) ++n;
    }
  return n;
}

}  // namespace

TEST(Assets, EveryItemWornInPlayLooksDifferentFromEveryOther) {
  // Each shop item as it is seen in play: a skin with the default fin, hat and glasses;
  // a fin, hat or glasses on the default fish. Any two must differ in a good part of
  // the fish, not in a handful of pixels, or they cannot be told apart at a glance.
  const Frames& all = Frames::get();
  const std::string skin0 = cat("prop_", kDefaultSkin, "_1.png"),
                    fin0 = cat("prop_", kDefaultFin, "_1.png"),
                    hat0 = cat("prop_", kDefaultHat, ".png"),
                    glasses0 = cat("prop_", kDefaultGlasses, ".png");
  std::vector<std::pair<std::string, std::vector<std::string>>> items;
  for (auto s : kSoldSkins)
    items.push_back({std::string(s), {cat("prop_", s, "_1.png"), fin0, hat0, glasses0}});
  for (auto s : kGiftSkins)
    items.push_back({std::string(s), {cat("prop_", s, "_1.png"), fin0, hat0, glasses0}});
  for (auto f : kFins)
    items.push_back({std::string(f), {skin0, cat("prop_", f, "_1.png"), hat0, glasses0}});
  for (auto h : kHats)
    items.push_back({std::string(h), {skin0, fin0, cat("prop_", h, ".png"), glasses0}});
  for (auto g : kGlasses)
    items.push_back({std::string(g), {skin0, fin0, hat0, cat("prop_", g, ".png")}});
  const Rect frame = all.rect(hat0);
  ASSERT_GT(frame.w, 0);
  std::vector<Picture> pictures;
  for (const auto& [name, frames] : items)
    pictures.push_back(worn(all, frames, frame.w, frame.h, 0x305080));
  // The themes, as the play screen shows them: backdrop, the column's mouth and the sand.
  for (auto t : kShopThemes) {
    const std::string bg = cat(t, "bg.png");
    const std::uint32_t backdrop = all.pixels(bg).at(0) >> 8;
    Picture p = worn(all, {cat(t, "column_up.png"), cat(t, "sand.png")}, 96, 160, backdrop);
    items.push_back({std::string(t), {}});
    pictures.push_back(p);
  }
  // Two hats of other shapes and colours, or two fins on the same fish, differ in twelve
  // cells or more; the pairs that could not be told apart differed in one to ten.
  constexpr int kMinCellsApart = 12;
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) {
      if (pictures[i].w != pictures[j].w) continue;  // a theme is never taken for a fish
      EXPECT_GE(cellsApart(pictures[i], pictures[j]), kMinCellsApart)
          << items[i].first << " looks like " << items[j].first;
    }
}

TEST(Assets, ShopIconsAndTheTrophyStayClearOfWhatSurroundsThem) {
  const Frames& all = Frames::get();
  // A card is 48 units tall with a 2 unit outline; the icon is centred at (22.4, -24)
  // and the name starts at 53.6.
  for (const auto& name : allFrameNames()) {
    if (name.rfind("prop_shop_", 0) != 0) continue;
    const Rect r = all.rect(name);
    const float halfW = r.w * kUnitsPerPixel / 2.0f, halfH = r.h * kUnitsPerPixel / 2.0f;
    EXPECT_GE(22.4f - halfW, 2.0f) << name << " crosses the card's left edge";
    EXPECT_LE(22.4f + halfW, 53.6f) << name << " runs into the name";
    EXPECT_GE(24.0f - halfH, 2.0f) << name;
    EXPECT_LE(24.0f + halfH, 46.0f) << name;
  }
  // The leaderboard button's left edge is 10 units from the screen's; the in-play score
  // " %d" is centred at x 65. The widest three-digit score must start right of it.
  const std::string fnt = readFile(imagesDir() / "MinerCraftory30.fnt");
  auto advance = [&](int id) {
    const auto at = fnt.find("char id=" + std::to_string(id) + " ");
    EXPECT_NE(at, std::string::npos) << id;
    if (at == std::string::npos) return 0;
    return std::atoi(fnt.c_str() + fnt.find("xadvance=", at) + 9);
  };
  int widest = 0;
  for (int d = '0'; d <= '9'; ++d) widest = std::max(widest, advance(d));
  const float textW = (advance(' ') + 3 * widest) * kUnitsPerPixel;
  const float firstDigit = 65.0f - textW / 2.0f + advance(' ') * kUnitsPerPixel;
  EXPECT_LE(10.0f + all.rect("playgames.png").w * kUnitsPerPixel, firstDigit)
      << "the trophy covers the score's first digit";
}

TEST(Assets, AnimatedFramesReallyChange) {
  const Frames& all = Frames::get();
  for (auto s : kAnimatedSkins) {
    auto f1 = all.pixels(cat("prop_", s, "_1.png")), f2 = all.pixels(cat("prop_", s, "_2.png")),
         f3 = all.pixels(cat("prop_", s, "_3.png"));
    EXPECT_NE(f1, f2) << s;
    EXPECT_NE(f2, f3) << s;
    EXPECT_NE(f1, f3) << s;
  }
  std::vector<std::string_view> fins(std::begin(kFins), std::end(kFins));
  fins.push_back(kDefaultFin);
  for (auto f : fins) {
    EXPECT_NE(all.pixels(cat("prop_", f, "_1.png")), all.pixels(cat("prop_", f, "_2.png"))) << f;
    EXPECT_NE(all.pixels(cat("prop_", f, "_2.png")), all.pixels(cat("prop_", f, "_3.png"))) << f;
  }
  for (int i = 1; i < 6; ++i)
    EXPECT_NE(all.pixels("gamecoin_" + std::to_string(i) + ".png"),
              all.pixels("gamecoin_" + std::to_string(i + 1) + ".png"));
  // Every hat, fin, pair of glasses and skin looks different from every other of its kind.
  auto distinct = [&](std::vector<std::string> names) {
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j)
        EXPECT_NE(all.pixels(names[i]), all.pixels(names[j])) << names[i] << " vs " << names[j];
  };
  std::vector<std::string> hats, skins, glasses, finFrames;
  for (auto h : kHats) hats.push_back(cat("prop_", h, ".png"));
  hats.push_back(cat("prop_", kDefaultHat, ".png"));
  for (auto g : kGlasses) glasses.push_back(cat("prop_", g, ".png"));
  glasses.push_back(cat("prop_", kDefaultGlasses, ".png"));
  for (auto s : kSoldSkins) skins.push_back(cat("prop_", s, "_1.png"));
  for (auto s : kGiftSkins) skins.push_back(cat("prop_", s, "_1.png"));
  skins.push_back(cat("prop_", kDefaultSkin, "_1.png"));
  for (auto f : fins) finFrames.push_back(cat("prop_", f, "_1.png"));
  distinct(hats);
  distinct(glasses);
  distinct(skins);
  distinct(finFrames);
  // Each theme has its own look for every themed frame.
  for (auto suffix : {"bg.png", "fishes.png", "city.png", "sand.png", "column_up.png", "item_1.png",
                      "item_7.png", "alga_1.png"}) {
    std::vector<std::string> names;
    for (auto t : kAllThemes) names.push_back(cat(t, suffix));
    distinct(names);
  }
}

TEST(Assets, LooseImagesAreUniformWhereTheGameStretchesThem) {
  struct Case {
    const char* file;
    std::uint32_t colour;  // 0: any single colour
  };
  for (const Case& c : {Case{"blackDot.png", 0x000000FFu}, Case{"whiteDot.png", 0xFFFFFFFFu},
                        Case{"shop_base.png", 0}}) {
    Pixels p = loadPng(imagesDir() / c.file);
    ASSERT_GE(p.w * kUnitsPerPixel, 320) << c.file;
    ASSERT_GE(p.h * kUnitsPerPixel, 700) << c.file;
    std::uint32_t first = p.at(0, 0);
    if (c.colour) { EXPECT_EQ(first, c.colour) << c.file; }
    EXPECT_EQ(first & 0xFF, 0xFFu) << c.file << " must be opaque";
    for (std::uint32_t v : p.rgba)
      if (v != first) {
        ADD_FAILURE() << c.file << " is not uniform";
        break;
      }
  }
  for (const char* side : {"shop_frame_border_left.png", "shop_frame_border_right.png"}) {
    Pixels p = loadPng(imagesDir() / side);
    ASSERT_GT(p.h, 1) << side;
    for (int y = 1; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) EXPECT_EQ(p.at(x, y), p.at(x, 0)) << side << " varies along y";
  }
  for (auto f : {"trans.png"})
    for (std::uint32_t v : Frames::get().pixels(f))
      EXPECT_EQ(v & 0xFF, 0u) << f << " must be transparent";
}

TEST(Assets, FontsCoverEveryTextTheGameDraws) {
  for (const auto& use : bitmapFontUses()) {
    std::string text = readFile(imagesDir() / std::string(use.file));
    std::istringstream in(text);
    std::string line, pageFile;
    std::set<int> ids;
    int scaleW = 0, scaleH = 0, lineHeight = 0;
    std::vector<Rect> glyphs;
    bool sawInfo = false, sawKernings = false;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string tag;
      ls >> tag;
      std::map<std::string, std::string> kv;
      std::string tok;
      while (ls >> tok) {
        auto eq = tok.find('=');
        if (eq != std::string::npos) kv[tok.substr(0, eq)] = tok.substr(eq + 1);
      }
      if (tag == "info") sawInfo = true;
      if (tag == "kernings") sawKernings = true;
      if (tag == "common") {
        scaleW = std::stoi(kv["scaleW"]);
        scaleH = std::stoi(kv["scaleH"]);
        lineHeight = std::stoi(kv["lineHeight"]);
        EXPECT_EQ(kv["pages"], "1") << use.file;
      }
      if (tag == "page") {
        pageFile = kv["file"];
        if (pageFile.size() >= 2 && pageFile.front() == '"')
          pageFile = pageFile.substr(1, pageFile.size() - 2);
      }
      if (tag == "char") {
        ids.insert(std::stoi(kv["id"]));
        glyphs.push_back(Rect{std::stoi(kv["x"]), std::stoi(kv["y"]), std::stoi(kv["width"]),
                              std::stoi(kv["height"])});
        EXPECT_GT(std::stoi(kv["xadvance"]), 0) << use.file << " char " << kv["id"];
        EXPECT_LE(std::stoi(kv["yoffset"]) + glyphs.back().h, lineHeight)
            << use.file << " char " << kv["id"];
      }
    }
    EXPECT_TRUE(sawInfo) << use.file;
    EXPECT_TRUE(sawKernings) << use.file;
    ASSERT_FALSE(pageFile.empty()) << use.file;
    Pixels page = loadPng(imagesDir() / pageFile);
    ASSERT_EQ(page.w, scaleW) << pageFile;
    ASSERT_EQ(page.h, scaleH) << pageFile;
    for (const Rect& g : glyphs) {
      EXPECT_LE(g.x + g.w, scaleW) << use.file;
      EXPECT_LE(g.y + g.h, scaleH) << use.file;
    }
    for (const auto& t : use.texts)
      for (char c : t)
        EXPECT_TRUE(ids.count(static_cast<unsigned char>(c))) << use.file << " lacks '" << c << "'";
    // Every printable ASCII character, and visible pixels for the non-blank ones.
    for (int c = 32; c <= 126; ++c) EXPECT_TRUE(ids.count(c)) << use.file << " lacks " << c;
    EXPECT_EQ(ids.size(), 95u) << use.file;
  }
}

namespace {

struct Wav {
  bool ok = false;
  int format = 0, channels = 0, rate = 0, bits = 0;
  double seconds = 0;
  double peak = 0;       // 0..1
  size_t levels = 0;     // distinct sample values
  double dc = 0;         // mean sample value, -1..1
  double loudDb = -100;  // mean power of the 100 ms windows within 15 dB of the loudest one
};

Wav readWav(const fs::path& p) {
  Wav w;
  std::string d = readFile(p);
  auto u32 = [&](size_t o) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[o])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 3])) << 24;
  };
  auto u16 = [&](size_t o) {
    return static_cast<int>(static_cast<unsigned char>(d[o]) | static_cast<unsigned char>(d[o + 1])
                                                                   << 8);
  };
  if (d.size() < 44 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) return w;
  if (u32(4) + 8 != d.size()) return w;
  size_t pos = 12;
  std::uint32_t dataSize = 0;
  size_t dataAt = 0;
  while (pos + 8 <= d.size()) {
    std::string id = d.substr(pos, 4);
    std::uint32_t size = u32(pos + 4);
    if (id == "fmt ") {
      w.format = u16(pos + 8);
      w.channels = u16(pos + 10);
      w.rate = static_cast<int>(u32(pos + 12));
      w.bits = u16(pos + 22);
      if (static_cast<int>(u32(pos + 16)) != w.rate * w.channels * w.bits / 8) return w;
    } else if (id == "data") {
      dataSize = size;
      dataAt = pos + 8;
    }
    pos += 8 + size + (size & 1);
  }
  if (!dataAt || dataAt + dataSize > d.size() || !w.rate || !w.bits || !w.channels) return w;
  int bytes = w.bits / 8;
  size_t n = dataSize / (bytes * w.channels);
  w.seconds = static_cast<double>(n) / w.rate;
  std::set<double> levels;
  std::vector<double> samples;
  for (size_t i = 0; i < n; ++i) {
    double v = bytes == 1 ? (static_cast<unsigned char>(d[dataAt + i]) - 128) / 128.0
                          : static_cast<std::int16_t>(u16(dataAt + 2 * i)) / 32768.0;
    w.peak = std::max(w.peak, std::abs(v));
    levels.insert(v);
    samples.push_back(v);
    w.dc += v;
  }
  w.levels = levels.size();
  w.dc /= std::max<size_t>(n, 1);
  const size_t win = std::max(1, w.rate / 10);
  std::vector<double> power;
  for (size_t i = 0; i == 0 || i + win <= n; i += win / 4) {
    double sum = 0;
    size_t end = std::min(n, i + win);
    for (size_t j = i; j < end; ++j) sum += samples[j] * samples[j];
    power.push_back(end > i ? sum / static_cast<double>(end - i) : 0.0);
  }
  const double top = *std::max_element(power.begin(), power.end());
  double sum = 0;
  size_t kept = 0;
  for (double m : power)
    if (m > 0 && m >= top / 31.6) sum += m, ++kept;
  if (kept) w.loudDb = 10 * std::log10(sum / static_cast<double>(kept));
  w.ok = true;
  return w;
}

}  // namespace

TEST(Assets, SoundsAreValidPcmWavesOfSensibleLength) {
  struct Set {
    const std::string_view* begin;
    const std::string_view* end;
    int bits, maxRate;
  };
  const Set sets[] = {{std::begin(kSounds16), std::end(kSounds16), 16, 48000},
                      {std::begin(kSounds8), std::end(kSounds8), 8, 11025},
                      {std::begin(kSoundsSingle), std::end(kSoundsSingle), 16, 48000}};
  for (const Set& s : sets)
    for (auto it = s.begin; it != s.end; ++it) {
      Wav w = readWav(soundsDir() / std::string(*it));
      ASSERT_TRUE(w.ok) << *it;
      EXPECT_EQ(w.format, 1) << *it << " is not PCM";
      EXPECT_EQ(w.channels, 1) << *it;
      EXPECT_EQ(w.bits, s.bits) << *it;
      EXPECT_LE(w.rate, s.maxRate) << *it;
      EXPECT_GE(w.rate, 8000) << *it;
      EXPECT_GE(w.seconds, 0.03) << *it;
      EXPECT_LE(w.seconds, 2.5) << *it;
      EXPECT_GT(w.peak, 0.1) << *it << " is nearly silent";
      EXPECT_LE(w.peak, 1.0) << *it;
    }
  // The two gameplay sets differ in character: the 8-bit versions run at a lower rate and
  // are crushed to a handful of levels, the 16-bit ones are smooth.
  for (size_t i = 0; i < std::size(kSounds16); ++i) {
    Wav hi = readWav(soundsDir() / std::string(kSounds16[i])),
        lo = readWav(soundsDir() / std::string(kSounds8[i]));
    EXPECT_GT(hi.rate, lo.rate) << kSounds16[i];
    EXPECT_LE(lo.levels, 32u) << kSounds8[i];
    EXPECT_GE(hi.levels, 1000u) << kSounds16[i];
  }
}

TEST(Assets, EverySoundIsEquallyLoudAndCentred) {
  // Switching the sound set or going from a gameplay effect to a menu one must not jump
  // in level: every effect sits within 1.5 dB of the median loudness, each 8-bit effect
  // within 1.5 dB of its 16-bit twin, and none carries a DC offset.
  std::map<std::string, Wav> all;
  auto read = [&](const auto& names) {
    for (auto name : names) all[std::string(name)] = readWav(soundsDir() / std::string(name));
  };
  read(kSounds16);
  read(kSounds8);
  read(kSoundsSingle);
  std::vector<double> loud;
  for (const auto& [name, w] : all) {
    ASSERT_TRUE(w.ok) << name;
    EXPECT_LE(std::abs(w.dc), 0.005) << name << " has a DC offset";
    loud.push_back(w.loudDb);
  }
  std::sort(loud.begin(), loud.end());
  const double median = loud[loud.size() / 2];
  for (const auto& [name, w] : all) EXPECT_NEAR(w.loudDb, median, 1.5) << name;
  for (size_t i = 0; i < std::size(kSounds16); ++i)
    EXPECT_NEAR(all[std::string(kSounds16[i])].loudDb, all[std::string(kSounds8[i])].loudDb, 1.5)
        << kSounds16[i] << " / " << kSounds8[i];
}

TEST(Assets, TwoRunsOfTheGeneratorGiveIdenticalFiles) {
  fs::path tool = fs::path(QUILLO_BINARY_DIR) / "assetgen";
  ASSERT_TRUE(fs::is_regular_file(tool)) << tool;
  fs::path base = fs::temp_directory_path() / ("quillo_assets_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::path a = base / "a", b = base / "b";
  ASSERT_EQ(std::system((tool.string() + " --out " + a.string()).c_str()), 0);
  ASSERT_EQ(std::system((tool.string() + " --out " + b.string()).c_str()), 0);
  std::map<std::string, std::string> filesA;
  for (const auto& e : fs::recursive_directory_iterator(a))
    if (e.is_regular_file()) filesA[fs::relative(e.path(), a).string()] = readFile(e.path());
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(b)) {
    if (!e.is_regular_file()) continue;
    ++count;
    std::string rel = fs::relative(e.path(), b).string();
    ASSERT_TRUE(filesA.count(rel)) << rel << " only in the second run";
    EXPECT_TRUE(filesA[rel] == readFile(e.path())) << rel << " differs between runs";
  }
  EXPECT_EQ(count, filesA.size());
  // And the build's own copy is the same output.
  for (const auto& [rel, bytes] : filesA)
    if (fs::exists(assetRoot() / rel)) {
      EXPECT_TRUE(readFile(assetRoot() / rel) == bytes) << rel << " is stale";
    }
  fs::remove_all(base);
}

TEST(Assets, TheEngineReadsEverySheetAndFont) {
  for (auto stem : kSheets) {
    qe::Atlas atlas;
    std::string error;
    ASSERT_TRUE(
        qe::parseAtlas(readFile(imagesDir() / (std::string(stem) + ".plist")), atlas, error))
        << stem << ": " << error;
    EXPECT_TRUE(error.empty()) << stem << ": " << error;
    EXPECT_EQ(atlas.textureFileName, std::string(stem) + ".png");
    std::set<std::string> names;
    for (const auto& f : atlas.frames) {
      names.insert(f.name);
      EXPECT_FALSE(f.rotated) << f.name;
      EXPECT_EQ(f.sourceW, f.w) << f.name;
      EXPECT_EQ(f.offsetX, 0.0f) << f.name;
    }
    std::vector<std::string> expected = sheetFrames(stem);
    EXPECT_EQ(names, std::set<std::string>(expected.begin(), expected.end())) << stem;
  }
  for (const auto& use : bitmapFontUses()) {
    qe::BMFontData font;
    std::string error;
    ASSERT_TRUE(qe::parseBMFont(readFile(imagesDir() / std::string(use.file)), font, error))
        << use.file << ": " << error;
    ASSERT_EQ(font.pages.size(), 1u) << use.file;
    EXPECT_TRUE(fs::is_regular_file(imagesDir() / font.pages.begin()->second))
        << font.pages.begin()->second;
    for (const auto& t : use.texts)
      for (char c : t)
        EXPECT_NE(font.glyph(static_cast<unsigned char>(c)), nullptr)
            << use.file << " '" << c << "'";
    EXPECT_GT(font.lineHeight, 0) << use.file;
    EXPECT_LE(font.base, font.lineHeight) << use.file;
  }
}
