// Screenshots: a small scene drawn by the software back end into a PNG must
// match a picture computed from the scene's geometry; the quillo binary writes
// one without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/render_fixture.h"
#include "tests/support/TestScene.h"

namespace qe::test {
namespace {

using Screenshot = DrawingTest;

struct Box {
  int x0, y0, x1, y1;  // frame pixels, y down, half-open
  Color4B color;
};

TEST_F(Screenshot, SmallSceneMatchesTheExpectedPicture) {
  // A sheet with a red and a blue frame; a 1-pixel white image; a one-glyph font.
  writePngFile("sheet.png", makeImage(8, 4, [](int x, int) {
                 return x < 4 ? Color4B(220, 30, 30, 255) : Color4B(30, 30, 220, 255);
               }));
  writeText("sheet.plist",
            atlasPlist("sheet.png", {{"red.png", 0, 0, 4, 4}, {"blue.png", 4, 0, 4, 4}}));
  writeSolidPng("whiteDot.png", 1, 1, Color4B::WHITE);
  writeSolidPng("font_0.png", 8, 8, Color4B::WHITE);
  writeText("block.fnt",
            "common lineHeight=8 base=8 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"font_0.png\"\n"
            "char id=35 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n");
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  TextureCache::getInstance()->addImage("sheet.png")->setAliasTexParameters();

  scene()->addChild(LayerColor::create(Color4B(20, 60, 20, 255)), -1);  // background
  SpriteBatchNode* batch = SpriteBatchNode::create("sheet.png");
  Sprite* red = Sprite::createWithSpriteFrameName("red.png");  // 8 x 8 units
  red->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  red->setPosition(10, 10);
  red->setScale(5);  // 40 x 40 units at (10, 10)
  batch->addChild(red);
  Sprite* blue = Sprite::createWithSpriteFrameName("blue.png");
  blue->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  blue->setPosition(30, 30);
  blue->setScale(5);  // over the red one's top-right quarter
  batch->addChild(blue);
  scene()->addChild(batch);
  Sprite* bar = Sprite::create("whiteDot.png", Rect(0, 0, 320, 20));
  bar->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
  bar->setPosition(0, 480);
  bar->setColor(Color3B(255, 204, 0));
  scene()->addChild(bar);
  Label* text = Label::createWithBMFont("block.fnt", "##");
  text->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  text->setPosition(200, 200);  // two 16-unit squares, 20 units apart
  scene()->addChild(text);

  ASSERT_TRUE(saveSceneScreenshot(path("shot.png")));
  SurfaceOwner loaded(IMG_Load(path("shot.png").c_str()));
  ASSERT_TRUE(loaded) << IMG_GetError();
  SurfaceOwner shot(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  ASSERT_EQ(shot->w, 640);
  ASSERT_EQ(shot->h, 960);

  // Later boxes cover earlier ones; design (x, y) maps to pixel (2x, 960 - 2y).
  auto box = [](float x, float y, float w, float h, Color4B c) {
    return Box{int(x * 2), int(960 - (y + h) * 2), int((x + w) * 2), int(960 - y * 2), c};
  };
  const std::vector<Box> boxes = {
      box(10, 10, 40, 40, Color4B(220, 30, 30, 255)),
      box(30, 30, 40, 40, Color4B(30, 30, 220, 255)),
      box(0, 460, 320, 20, Color4B(255, 204, 0, 255)),
      box(200, 200, 16, 16, Color4B::WHITE),
      box(220, 200, 16, 16, Color4B::WHITE),
  };
  SurfaceOwner expected = makeImage(640, 960, [&](int x, int y) {
    Color4B c(20, 60, 20, 255);
    for (const Box& b : boxes) {
      if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) c = b.color;
    }
    return c;
  });

  // Allow a one-pixel seam along edges (rasterisation rounding), nothing more.
  long long total = 0;
  int badPixels = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 640; ++x) {
      Color4B a = pixelAt(shot.get(), x, y), e = pixelAt(expected.get(), x, y);
      int d = std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b);
      total += d;
      if (d > 12) ++badPixels;
    }
  }
  const double meanDifference = static_cast<double>(total) / (640.0 * 960.0 * 3.0);
  EXPECT_LT(meanDifference, 0.5);
  EXPECT_LT(badPixels, 640 * 4) << "more than a seam of pixels differs";
}

TEST_F(Screenshot, TheHostsTestSceneDrawsFromTheGeneratedSheets) {
  // The generated assets of the build (ctest points QUILLO_ASSET_DIR at them).
  const char* assets = std::getenv("QUILLO_ASSET_DIR");
  if (!assets || !std::filesystem::exists(std::string(assets) + "/Images/fish.plist")) {
    GTEST_SKIP() << "no generated assets";
  }
  FileUtils::getInstance()->setAssetRoot(assets);
  RefPtr<Scene> test = qe::test::createTestScene();  // not running: keep it past the frames
  ASSERT_TRUE(SpriteFrameCache::getInstance()->findSpriteFrame("prop_baseskin_1.png"));
  step(10);
  ASSERT_TRUE(test);
  SurfaceOwner shot = render(test.get());
  ASSERT_TRUE(shot);
  if (const char* keep = std::getenv("QUILLO_KEEP_SHOT")) writePng(shot.get(), keep);
  // Many colours: the sheets, the fonts and the background all drew.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 960; y += 4) {
    for (int x = 0; x < 640; x += 4) {
      Color4B c = pixelAt(shot.get(), x, y);
      colours.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
                     c.b);
    }
  }
  EXPECT_GT(colours.size(), 20u);
}

TEST(ScreenshotBinary, QuilloWritesAPngWithoutADisplay) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("quillo-shot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "shot.png").string();
  const std::string command =
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy ") + QUILLO_BINARY_DIR +
      "/quillo --screenshot " + png + " --frames 5 --data-dir " + (dir / "data").string() + " > " +
      (dir / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SurfaceOwner loaded(IMG_Load(png.c_str()));
  ASSERT_TRUE(loaded) << IMG_GetError();
  EXPECT_EQ(loaded->w, 640);
  EXPECT_EQ(loaded->h, 960);
  // Something was drawn: the picture is not one flat colour.
  SurfaceOwner shot(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  const Color4B first = pixelAt(shot.get(), 0, 0);
  int different = 0;
  for (int y = 0; y < 960; y += 8) {
    for (int x = 0; x < 640; x += 8) different += pixelAt(shot.get(), x, y) != first;
  }
  EXPECT_GT(different, 100);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qe::test
