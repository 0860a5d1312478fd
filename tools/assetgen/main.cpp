// assetgen: draws every sprite sheet, loose image and bitmap font the game names,
// builds its TrueType font from the pixel glyphs and synthesises its sounds.
//
//   assetgen --out DIR               writes DIR/Images/... and DIR/Sounds/...
//   assetgen --contact-sheet FILE    writes one PNG showing every frame with its name
//   assetgen --worn-sheet FILE       writes one PNG of every shop item worn in play
//   assetgen --icon FILE             writes the 256 x 256 desktop icon
//
// Output depends on nothing but this program: no clock, no random seed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Atlas.h"
#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/PixelFont.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/Review.h"
#include "tools/assetgen/Sound.h"
#include "tools/assetgen/TrueType.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

Image drawFrame(std::string_view sheet, const std::string& name) {
  if (sheet == "fish") return drawFishFrame(name);
  if (sheet == "backgrounds" || sheet == "foregrounds") return drawThemeFrame(name);
  if (name.rfind("prop_shop_", 0) == 0) return drawShopIcon(name.substr(10, name.size() - 14));
  return drawUiFrame(name);
}

bool collectFrames(std::string_view sheet, std::vector<Frame>& out) {
  bool ok = true;
  for (const std::string& name : sheetFrames(sheet)) {
    Image img = drawFrame(sheet, name);
    if (img.empty()) {
      std::fprintf(stderr, "ASSETGEN: no drawing for frame %s of %.*s.plist\n", name.c_str(),
                   static_cast<int>(sheet.size()), sheet.data());
      ok = false;
      continue;
    }
    out.push_back(Frame{name, std::move(img)});
  }
  return ok;
}

struct FontRecipe {
  const char* file;
  const char* face;
  const PixelFont& font;
  TextStyle style;
  int upscale;
};

std::vector<FontRecipe> fontRecipes() {
  const Rgba shadow = withAlpha(kInk, 220);
  // Numbers stand over every theme, light columns and the game-over dimmer included:
  // white digits with a dark drop shadow, all of it ringed by a dark outline.
  const TextStyle number{kWhite, 1, kInk, kInk};
  return {
      // In-play score: big white digits, 32 units tall.
      {"MinerCraftory30.fnt", "MinerCraftory", PixelFont::regular(), number, 2},
      // Coins and best scores beside their icons.
      {"quillo_minercraftory_numbers.fnt", "MinerCraftoryNumbers", PixelFont::regular(), number, 1},
      // Drawn at scale 0.5 by the game: glyphs at twice the art grid.
      {"RidozIdavirad18.ivu", "RidozIdavirad", PixelFont::regular(), number, 2},
      // The countdown, tinted by the game: plain white.
      {"quillo_pixel.fnt", "QuilloPixel", PixelFont::regular(), {kWhite, 1, kClear, kClear}, 1},
      // Shop cards and the coins panel's rows.
      {"Minecraftia8.fnt", "Minecraftia", PixelFont::regular(), {kWhite, 1, kClear, shadow}, 1},
  };
}

bool generate(const fs::path& root) {
  fs::path images = root / "Images", sounds = root / "Sounds";
  std::error_code ec;
  fs::create_directories(images, ec);
  fs::create_directories(sounds, ec);
  if (!fs::is_directory(images) || !fs::is_directory(sounds)) {
    std::fprintf(stderr, "ASSETGEN: cannot create %s\n", root.c_str());
    return false;
  }
  bool ok = true;
  for (auto sheet : kSheets) {
    std::vector<Frame> frames;
    ok = collectFrames(sheet, frames) && ok;
    ok = writeSheet(images.string(), std::string(sheet), frames) && ok;
  }
  for (auto name : kLooseImages) {
    Image img = drawLooseImage(std::string(name));
    if (img.empty()) {
      std::fprintf(stderr, "ASSETGEN: no drawing for image %.*s\n", static_cast<int>(name.size()),
                   name.data());
      ok = false;
      continue;
    }
    ok = writePng((images / std::string(name)).string(), img) && ok;
  }
  for (const FontRecipe& f : fontRecipes())
    ok = writeBitmapFont(images.string(), f.file, f.font,
                         BitmapFontStyle{f.face, f.style, f.upscale}) &&
         ok;
  // The TrueType face the game names is the regular pixel face, made into outlines.
  for (auto ttf : kTtfFonts)
    ok =
        writeTrueType((images / std::string(ttf)).string(), PixelFont::regular(), "Quillo Pixel") &&
        ok;
  auto sound = [&](std::string_view name) {
    Pcm pcm = synthesise(std::string(name));
    if (pcm.samples.empty()) {
      std::fprintf(stderr, "ASSETGEN: no synthesis for %.*s\n", static_cast<int>(name.size()),
                   name.data());
      ok = false;
      return;
    }
    ok = writeWav((sounds / std::string(name)).string(), pcm) && ok;
  };
  for (auto s : kSounds16) sound(s);
  for (auto s : kSounds8) sound(s);
  for (auto s : kSoundsSingle) sound(s);
  return ok;
}

// ---- contact sheet ------------------------------------------------------------------

Image checker(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.set(x, y, ((x / 4 + y / 4) % 2) ? rgb(96, 96, 104) : rgb(120, 120, 128));
  return img;
}

bool contactSheet(const std::string& file) {
  struct Entry {
    std::string label;
    Image img;
    bool newRow = false;  // starts a group on a row of its own
  };
  std::vector<Entry> entries;
  bool ok = true;
  std::map<std::string, Image> byName;
  for (auto sheet : kSheets) {
    std::vector<Frame> frames;
    ok = collectFrames(sheet, frames) && ok;
    for (auto& f : frames) byName[f.name] = f.image;
  }
  auto frame = [&](const std::string& n) -> const Image& {
    static const Image none(1, 1);
    auto it = byName.find(n);
    return it == byName.end() ? none : it->second;
  };
  // Review composites first: every theme as a 320 x 480 unit screen, then the fish
  // wearing each prop on the default skin.
  const std::string dressHat[] = {"basehat", "santahat",  "witchhat", "vikinghelm",
                                  "tophat",  "rubycrown", "minerhat"};
  int k = 0;
  for (auto t : kAllThemes) {
    std::string th(t);
    entries.push_back(
        {"SCENE " + th,
         reviewScene(frame, th, "prop_" + std::string(kSoldSkins[k * 2 % 14]) + "_1.png",
                     "prop_" + dressHat[k] + ".png")});
    ++k;
  }
  entries.front().newRow = true;
  for (int h : {427, 568, 700})
    entries.push_back({"TITLE H" + std::to_string(h), reviewTitle(frame, h)});
  entries[entries.size() - 3].newRow = true;
  entries.push_back({"GAME OVER H480", reviewGameOver(frame, 480)});
  for (int h : {427, 700}) entries.push_back({"SHOP H" + std::to_string(h), reviewShop(frame, h)});
  entries.push_back({"COINS PANEL H568", reviewBank(frame, 568)});
  {
    // The gift panel's previews: each gift skin's shop icon with the default fin drawn
    // 4 units (2 px) right of the icon's centre, as the game places it.
    Image gifts(3 * 30, 3 * 26, rgb(40, 55, 100));
    int i = 0;
    for (auto g : kGiftSkins) {
      const Image& icon = frame(cat("prop_shop_", g, ".png"));
      const Image& fin = frame("prop_basefin_1.png");
      const int cx = 15 + 30 * (i % 3), cy = 13 + 26 * (i / 3);
      gifts.blit(icon, cx - icon.width() / 2, cy - icon.height() / 2);
      gifts.blit(fin, cx + 2 - fin.width() / 2, cy - fin.height() / 2);
      ++i;
    }
    entries.push_back({"GIFT PANEL PREVIEWS", gifts});
  }
  auto dressed = [&](const std::string& skin, const std::string& fin, const std::string& hat,
                     const std::string& glasses) {
    return wornFish(frame, skin, fin, hat, glasses);
  };
  size_t dressedFrom = entries.size();
  for (auto h : kHats)
    entries.push_back(
        {"ON " + std::string(h), dressed("prop_baseskin_1.png", "prop_basefin_1.png",
                                         cat("prop_", h, ".png"), "prop_baseglasses.png")});
  for (auto g : kGlasses)
    entries.push_back(
        {"ON " + std::string(g), dressed("prop_baseskin_1.png", "prop_basefin_1.png",
                                         "prop_basehat.png", cat("prop_", g, ".png"))});
  for (auto f : kFins)
    for (int i = 1; i <= 3; ++i)
      entries.push_back(
          {"ON " + std::string(f) + " " + std::to_string(i),
           dressed("prop_baseskin_1.png", cat("prop_", f, "_" + std::to_string(i) + ".png"),
                   "prop_basehat.png", "prop_baseglasses.png")});
  entries[dressedFrom].newRow = true;
  for (auto sheet : kSheets) {
    size_t first = entries.size();
    for (const auto& n : sheetFrames(sheet)) entries.push_back({n, byName[n]});
    entries[first].newRow = true;
  }
  size_t looseFrom = entries.size();
  for (auto name : kLooseImages) {
    Image img = drawLooseImage(std::string(name));
    if (img.height() > 64) img = img.sub(0, 0, img.width(), 32);  // uniform fills: show a strip
    entries.push_back({std::string(name), img});
  }
  entries[looseFrom].newRow = true;
  // Font samples.
  for (const FontRecipe& f : fontRecipes()) {
    std::string sample =
        std::string(f.file) == "Minecraftia8.fnt" ? "Halloween Scenario 1000" : "0123456789 TAP";
    Image t = textImage(f.font, sample, f.style).scaled(f.upscale);
    Image bg(t.width() + 4, t.height() + 4, rgb(40, 50, 90));
    bg.blit(t, 2, 2);
    entries.push_back({f.file, bg});
  }

  const int sheetW = 1800, pad = 6, labelH = 8;
  const PixelFont& font = PixelFont::tiny();
  struct Placed {
    int x, y, scale;
  };
  std::vector<Placed> placed;
  int x = pad, y = pad, rowH = 0;
  for (const Entry& e : entries) {
    int scale = (e.img.width() <= 90 && e.img.height() <= 90) ||
                        e.label.find(" H") != std::string::npos || e.label.rfind("SCENE", 0) == 0
                    ? 2
                    : 1;
    int w = std::max(e.img.width() * scale, textWidth(font, e.label)) + pad;
    int h = e.img.height() * scale + labelH + pad;
    if (x + w > sheetW || (e.newRow && x > pad)) {
      x = pad;
      y += rowH;
      rowH = 0;
    }
    placed.push_back({x, y, scale});
    x += w;
    rowH = std::max(rowH, h);
  }
  Image out(sheetW, y + rowH + pad, rgb(32, 32, 40));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Placed& p = placed[i];
    Image big = e.img.scaled(p.scale);
    out.copy(checker(big.width(), big.height()), p.x, p.y);
    out.blit(big, p.x, p.y);
    drawText(out, font, p.x, p.y + big.height() + 2, e.label, rgb(230, 230, 240));
  }
  return writePng(file, out) && ok;
}

// Calls draw with a lookup of every generated sprite frame by name.
bool withFrames(const std::function<bool(const FrameLookup&)>& draw) {
  bool ok = true;
  std::map<std::string, Image> byName;
  for (auto sheet : kSheets) {
    std::vector<Frame> frames;
    ok = collectFrames(sheet, frames) && ok;
    for (auto& f : frames) byName[f.name] = f.image;
  }
  static const Image none(1, 1);
  auto frame = [&](const std::string& n) -> const Image& {
    auto it = byName.find(n);
    return it == byName.end() ? none : it->second;
  };
  return draw(frame) && ok;
}

bool wornSheet(const std::string& file) {
  return withFrames(
      [&](const FrameLookup& frame) { return writePng(file, wornItemsSheet(frame)); });
}

// The desktop icon: the fish in its own items, six times its size, on a 256 x 256 clear square.
bool icon(const std::string& file) {
  return withFrames([&](const FrameLookup& frame) {
    const Image big = wornFish(frame, "prop_baseskin_1.png", "prop_basefin_1.png",
                               "prop_basehat.png", "prop_baseglasses.png")
                          .scaled(6);
    Image out(256, 256);
    out.blit(big, (256 - big.width()) / 2, (256 - big.height()) / 2);
    return writePng(file, out);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, sheet, worn, iconFile;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--contact-sheet") && i + 1 < argc)
      sheet = argv[++i];
    else if (!std::strcmp(argv[i], "--worn-sheet") && i + 1 < argc)
      worn = argv[++i];
    else if (!std::strcmp(argv[i], "--icon") && i + 1 < argc)
      iconFile = argv[++i];
    else {
      std::fprintf(stderr,
                   "usage: assetgen [--out DIR] [--contact-sheet FILE.png] [--worn-sheet FILE.png] "
                   "[--icon FILE.png]\n");
      return 2;
    }
  }
  if (out.empty() && sheet.empty() && worn.empty() && iconFile.empty()) {
    std::fprintf(stderr,
                 "usage: assetgen [--out DIR] [--contact-sheet FILE.png] [--worn-sheet FILE.png] "
                 "[--icon FILE.png]\n");
    return 2;
  }
  bool ok = true;
  if (!out.empty()) ok = generate(out) && ok;
  if (!sheet.empty()) ok = contactSheet(sheet) && ok;
  if (!worn.empty()) ok = wornSheet(worn) && ok;
  if (!iconFile.empty()) ok = icon(iconFile) && ok;
  return ok ? 0 : 1;
}
