// Shared set-up for the drawing tests: a headless harness (frame 640 x 960,
// design 320 x 480, content scale factor 0.5), an asset root in a fresh
// temporary directory, helpers that write small PNGs, atlases and fonts there,
// and a software renderer to look at the pixels.
#pragma once

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/TextureCache.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/Harness.h"

namespace qe::test {

using PixelFn = std::function<Color4B(int x, int y)>;

// Calls pixel once for each position, row by row from the top, so a stateful callback sees x run
// fastest. Alpha is stored exactly as returned, not multiplied into the colour.
inline SurfaceOwner makeImage(int w, int h, const PixelFn& pixel) {
  SurfaceOwner s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by pitch, which SDL may make larger than w * 4.
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      Color4B c = pixel(x, y);
      row[x * 4 + 0] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = c.a;
    }
  }
  return s;
}

// Reads the same R, G, B, A byte order that makeImage writes, with y counted down from the top.
// Nothing checks x and y, so callers must keep them inside the surface.
inline Color4B pixelAt(SDL_Surface* s, int x, int y) {
  EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return Color4B(p[0], p[1], p[2], p[3]);
}

// Compares red, green and blue separately and ignores alpha, so a test that cares about alpha has
// to compare whole colours. With the default tolerance 126 matches 128, but 125 does not.
inline ::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected,
                                            int tolerance = 2) {
  auto off = [&](int a, int b) { return a > b ? a - b : b - a; };
  if (off(actual.r, expected.r) <= tolerance && off(actual.g, expected.g) <= tolerance &&
      off(actual.b, expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << ","
                                       << int(actual.b) << ") expected (" << int(expected.r) << ","
                                       << int(expected.g) << "," << int(expected.b) << ")";
}

// One atlas frame to write: name, place in the sheet, and trim data.
struct FrameSpec {
  std::string name;
  // w and h are the upright size even for a rotated frame: 3 x 2 with rotated set covers 2 x 3
  // pixels of the sheet.
  int x, y, w, h;
  bool rotated = false;
  float offsetX = 0, offsetY = 0;
  int sourceW = 0, sourceH = 0;  // 0: same as w, h
};

// Names are pasted into the XML unescaped, so they must not contain characters such as & or <.
inline std::string atlasPlist(const std::string& texture, const std::vector<FrameSpec>& frames) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
      "version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
  for (const FrameSpec& f : frames) {
    // Each side falls back by itself: w 4, h 4 with sourceW 10 and sourceH 0 gives a source size
    // of {10,4}.
    int sw = f.sourceW ? f.sourceW : f.w, sh = f.sourceH ? f.sourceH : f.h;
    char buf[1024];
    // One entry, name included, must fit in 1023 characters, because snprintf cuts off the rest.
    std::snprintf(buf, sizeof buf,
                  "<key>%s</key>\n<dict>\n<key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                  "<key>offset</key><string>{%g,%g}</string>\n<key>rotated</key><%s/>\n"
                  "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>\n"
                  "<key>sourceSize</key><string>{%d,%d}</string>\n</dict>\n",
                  f.name.c_str(), f.x, f.y, f.w, f.h, f.offsetX, f.offsetY,
                  f.rotated ? "true" : "false", f.w, f.h, sw, sh);
    s += buf;
  }
  // The first closing tag ends the frames dictionary, which makes metadata its sibling under the
  // root.
  s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
       "<key>textureFileName</key><string>" +
       texture + "</string>\n</dict>\n</dict>\n</plist>\n";
  return s;
}

class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() {
    // _harness is already built when this body runs. Sharing its directory with path() lets tests
    // load what they wrote by bare file name.
    FileUtils::getInstance()->setAssetRoot(_harness.dataDir());
    clearCaches();
  }
  // The body runs before _harness is destroyed, so the caches are emptied while the harness still
  // exists.
  ~DrawingTest() override { clearCaches(); }

  // These caches outlive a single test, and tests reuse names such as cells.png for different
  // images, so a leftover entry could stand in for the new file.
  static void clearCaches() {
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    BitmapFont::purgeCache();
  }

  const std::string& dir() const { return _harness.dataDir(); }
  std::string path(const std::string& name) const { return dir() + "/" + name; }
  void writeText(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(path(name), std::ios::binary) << text;
  }
  void writePngFile(const std::string& name, const SurfaceOwner& image) const {
    // A failed assertion leaves only this helper; the calling test is marked failed but carries
    // on.
    ASSERT_EQ(IMG_SavePNG(image.get(), path(name).c_str()), 0) << IMG_GetError();
  }
  void writeSolidPng(const std::string& name, int w, int h, const Color4B& c) const {
    writePngFile(name, makeImage(w, h, [&](int, int) { return c; }));
  }

  // Draws root (default: the running scene) with the software back end at 640 x 960.
  SurfaceOwner render(Node* root = nullptr) {
    auto renderer = SoftwareRenderer::create(640, 960);
    EXPECT_TRUE(renderer);
    // ASSERT_TRUE cannot be used in a function that returns a value, so failure yields null for
    // the caller to check, and lastStats keeps its earlier numbers.
    if (!renderer) return nullptr;
    drawSceneRoot(*renderer, root ? root : static_cast<Node*>(_harness.scene()));
    // Copied out here because the renderer is destroyed on return.
    lastStats = renderer->stats();
    return renderer->readPixels();
  }

  Scene* scene() const { return _harness.scene(); }
  void step(int frames = 1) { _harness.step(frames); }

  RenderStats lastStats;

 private:
  Harness _harness;
};

// Counts log lines that contain a piece of text (a sink is a plain function).
class LogCounter {
 public:
  // Needle and count are static, so only one counter can be in use at a time; a second would reset
  // both. They are set before the sink goes in, so no line is matched against an old needle.
  explicit LogCounter(std::string needle) {
    needle_() = std::move(needle);
    count_() = 0;
    setLogSink(&sink);
  }
  ~LogCounter() { setLogSink(nullptr); }
  int count() const { return count_(); }

 private:
  static std::string& needle_() {
    static std::string n;
    return n;
  }
  static int& count_() {
    static int c = 0;
    return c;
  }
  static void sink(LogLevel, const std::string& line) {
    // Adds one per matching line, however often the text occurs in it, and whatever the log level.
    if (line.find(needle_()) != std::string::npos) ++count_();
  }
};

}  // namespace qe::test
