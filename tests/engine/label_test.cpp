// Labels: the BMFont text format, bitmap-font label sizes and alignment, and
// TTF labels with stroke and a fallback font.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Limits.h"
#include "engine/formats/BMFont.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

// A font of 8-pixel cells: 'A' 6 wide advancing 7, 'B' 5 wide advancing 6,
// space advancing 4; kerning A->B -1; line height 10, page "glyphs.png".
const char* kFont =
    "info face=\"Test Pixel\" size=8 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 "
    "spacing=1,1\r\n"
    "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1 packed=0\r\n"
    "page id=0 file=\"glyphs.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=0  y=0  width=6  height=8  xoffset=0 yoffset=1 xadvance=7 page=0 chnl=15\r\n"
    "char id=66   x=8  y=0  width=5  height=8  xoffset=1 yoffset=1 xadvance=6 page=0 chnl=15\r\n"
    "char id=32   x=0  y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=65 second=66 amount=-1\r\n";

TEST(BMFontParse, ReadsEveryLineKind) {
  BMFontData font;
  std::string error;
  ASSERT_TRUE(parseBMFont(kFont, font, error)) << error;
  EXPECT_EQ(font.face, "Test Pixel");
  EXPECT_EQ(font.size, 8);
  EXPECT_EQ(font.lineHeight, 10);
  EXPECT_EQ(font.base, 8);
  EXPECT_EQ(font.scaleW, 32);
  ASSERT_EQ(font.pages.size(), 1u);
  EXPECT_EQ(font.pages.at(0), "glyphs.png");
  ASSERT_EQ(font.glyphs.size(), 3u);
  const BMGlyph* b = font.glyph('B');
  ASSERT_TRUE(b);
  EXPECT_EQ(b->x, 8);
  EXPECT_EQ(b->width, 5);
  EXPECT_EQ(b->xoffset, 1);
  EXPECT_EQ(b->yoffset, 1);
  EXPECT_EQ(b->xadvance, 6);
  EXPECT_EQ(font.kerningBetween('A', 'B'), -1);
  EXPECT_EQ(font.kerningBetween('B', 'A'), 0);
  EXPECT_EQ(font.glyph('Z'), nullptr);
}

TEST(BMFontParse, IncompleteFontsAreRejected) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "common"},
      {"info face=x\npage id=0 file=\"a.png\"\nchar id=65 width=1 height=1\n", "common"},
      {"common lineHeight=10\nchar id=65 width=1 height=1\n", "page"},
      {"common lineHeight=10\npage id=0 file=\"a.png\"\n", "char"},
      {"common lineHeight=10\npage id=0 file=\"a.png\"\nchar width=3\nchar id=-4 width=1\n",
       "char"},
  };
  for (const Case& c : cases) {
    BMFontData font;
    std::string error;
    EXPECT_FALSE(parseBMFont(c.text, font, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

TEST(BMFontParse, NumbersPastTheLimitLeaveTheirGlyphOrPairOut) {
  const std::string big = std::to_string(limits::kMaxBitmapFontValue + 1);
  const std::string font =
      "common lineHeight=10 base=8 scaleW=32 scaleH=16\n"
      "page id=0 file=\"glyphs.png\"\n"
      "char id=65 x=0 y=0 width=6 height=8 xadvance=7\n"
      "char id=66 x=2147483647 y=0 width=2147483647 height=8 xadvance=6\n"
      "char id=67 x=0 y=0 width=6 height=8 xadvance=" +
      big +
      "\n"
      "char id=68 x=-1 y=0 width=6 height=8 xadvance=7\n"
      "char id=69 x=0 y=0 width=6 height=8 xoffset=99999999999999999999 xadvance=7\n"
      "char id=4294967361 x=0 y=0 width=6 height=8 xadvance=7\n"
      "kerning first=65 second=65 amount=" +
      big + "\nkerning first=65 second=70 amount=-2\n";
  BMFontData data;
  std::string error;
  ASSERT_TRUE(parseBMFont(font, data, error)) << error;
  EXPECT_NE(data.glyph('A'), nullptr);
  for (char32_t c : {U'B', U'C', U'D', U'E'}) EXPECT_EQ(data.glyph(c), nullptr) << char(c);
  EXPECT_EQ(data.glyphs.size(), 1u) << "an id past the code points is left out too";
  EXPECT_EQ(data.kerningBetween('A', 'A'), 0);
  EXPECT_EQ(data.kerningBetween('A', 'F'), -2);
}

class LabelTest : public DrawingTest {
 protected:
  void writeFont(const std::string& name) {
    writeText(name, kFont);
    writeSolidPng("glyphs.png", 32, 16, Color4B::WHITE);
  }
  // A one-glyph font 'I' on its own page: rows of the glyph art (`#` white, `.` clear).
  void writeGlyphFont(const std::string& name, const std::vector<std::string>& art) {
    const int w = static_cast<int>(art[0].size()), h = static_cast<int>(art.size());
    writeText(name + ".fnt",
              "common lineHeight=" + std::to_string(h) + " base=" + std::to_string(h) +
                  " scaleW=16 scaleH=16 pages=1\npage id=0 file=\"" + name +
                  ".png\"\nchar id=73 x=0 y=0 width=" + std::to_string(w) +
                  " height=" + std::to_string(h) + " xadvance=" + std::to_string(w) + "\n");
    writePngFile(name + ".png", makeImage(16, 16, [&](int x, int y) {
                   const bool on =
                       x < w && y < h &&
                       art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
                   return on ? Color4B::WHITE : Color4B(0, 0, 0, 0);
                 }));
  }
};

TEST_F(LabelTest, BitmapLabelSizeFollowsTheTextInDesignUnits) {
  // Any extension: the format is recognised from the content.
  writeFont("Test18.ivu");
  Label* label = Label::createWithBMFont("Test18.ivu", "AB");
  ASSERT_TRUE(label->isBitmapFont());
  EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
  // (7 - 1 + 6) pixels wide, 10 high; one pixel covers two units.
  EXPECT_EQ(label->getContentSize(), Size(24, 20));
  label->setString("A A\nB");
  EXPECT_EQ(label->getContentSize(), Size(36, 40));  // 7 + 4 + 7 = 18 px; two lines
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size(0, 20));
  EXPECT_FLOAT_EQ(label->getLineHeight(), 20);
}

TEST_F(LabelTest, BitmapLabelDrawsGlyphsAlignedInItsBox) {
  writeFont("t.fnt");
  Label* label = Label::createWithBMFont("t.fnt", "A\nAAA", TextHAlignment::RIGHT);
  EXPECT_EQ(label->getContentSize(), Size(42, 40));
  label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  label->setPosition(100, 100);
  label->setColor(Color3B(255, 0, 0));
  scene()->addChild(label);
  auto at = [](SDL_Surface* s, float x, float y) {
    return pixelAt(s, static_cast<int>(x * 2), static_cast<int>(960 - y * 2));
  };
  // Right-aligned: the single 'A' of the first line sits at the right end,
  // over the last 'A' of the second line. Glyph tops are 1 px (2 units) below the line top.
  SurfaceOwner shot = render();
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 28 + 6, 135), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 6, 135), Color4B::BLACK));
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 6, 115), Color4B(255, 0, 0, 255)));
  // Centre alignment moves the short line to the middle.
  label->setAlignment(TextHAlignment::CENTER);
  shot = render();
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 14 + 6, 135), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 28 + 10, 135), Color4B::BLACK));
  // Opacity and scale apply like any node's.
  label->setOpacity(0);
  shot = render();
  EXPECT_TRUE(colorNear(at(shot.get(), 100 + 6, 115), Color4B::BLACK));
}

TEST_F(LabelTest, DimensionsAndMaxLineWidth) {
  writeFont("d.fnt");
  Label* label = Label::createWithBMFont("d.fnt", "A");
  label->setDimensions(100, 60);
  EXPECT_EQ(label->getContentSize(), Size(100, 60));
  Label* wrapped = Label::createWithBMFont("d.fnt", "AB AB AB", TextHAlignment::LEFT, 30);
  EXPECT_EQ(wrapped->getContentSize(), Size(24, 60));  // three lines of "AB"
}

TEST_F(LabelTest, MissingFontOrGlyphNeverCrashes) {
  LogCounter missingFont("no_such_font.fnt");
  Label* label = Label::createWithBMFont("no_such_font.fnt", "hello");
  ASSERT_TRUE(label);
  EXPECT_EQ(missingFont.count(), 1);
  EXPECT_EQ(label->getContentSize(), Size::ZERO);
  scene()->addChild(label);

  writeFont("g.fnt");
  LogCounter missingGlyph("g.fnt has no glyph for U+005A");
  Label* odd = Label::createWithBMFont("g.fnt", "AZZ\xff");
  EXPECT_EQ(odd->getContentSize(), Size(14, 20));  // only the 'A' advances
  EXPECT_EQ(missingGlyph.count(), 1);
  scene()->addChild(odd);
  EXPECT_TRUE(render());
}

TEST_F(LabelTest, MalformedFontIsLoggedAndGivesAnEmptyLabel) {
  writeText("broken.fnt", "info face=broken\nchar id=65 width=1 height=1\n");
  LogCounter malformed("malformed bitmap font broken.fnt");
  Label* label = Label::createWithBMFont("broken.fnt", "A");
  EXPECT_FALSE(label->isBitmapFont());
  EXPECT_EQ(malformed.count(), 1);
}

// The mean light (red channel, 0 to 1) of the pixels that show any.
double meanLight(SDL_Surface* s) {
  double sum = 0;
  int lit = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const int r = pixelAt(s, x, y).r;
      sum += r;
      lit += r > 0 ? 1 : 0;
    }
  }
  return lit ? sum / 255.0 / lit : 0.0;
}

TEST_F(LabelTest, BitmapTextShownBelowAPixelPerArtPixelKeepsEveryStroke) {
  // Three one-texel lines with one-texel gaps, shown at 0.8 pixels a texel
  // (a texel is 2 units, 4 pixels of the 640-wide frame; scale 0.2): nearest
  // sampling shows two or three of the five rows as whole lines and skips
  // the others; the area filter spreads all five over the glyph's pixels,
  // three fifths lit.
  writeGlyphFont("thin", {"####", "....", "####", "....", "####"});
  Label* thin = Label::createWithBMFont("thin.fnt", "I");
  ASSERT_TRUE(thin->isBitmapFont());
  thin->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  thin->setScale(0.2f);
  scene()->addChild(thin);
  for (const Vec2& at : {Vec2(100, 100), Vec2(100.3f, 100.45f), Vec2(50.7f, 20.15f)}) {
    thin->setPosition(at);
    SurfaceOwner shot = render();
    EXPECT_NEAR(meanLight(shot.get()), 0.6, 0.08) << at.x << "," << at.y;
  }
  // Glyphs drawn at twice the art grid shown at 0.8 pixels a texel are 1.6
  // pixels an art pixel: sampled nearest, crisp (every pixel lit or dark).
  writeGlyphFont("blocky", {"##..##", "##..##", "..##..", "..##..", "##..##", "##..##"});
  Label* blocky = Label::createWithBMFont("blocky.fnt", "I");
  thin->removeFromParent();
  blocky->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  blocky->setScale(0.2f);
  blocky->setPosition(100.3f, 100.45f);
  scene()->addChild(blocky);
  SurfaceOwner shot = render();
  int lit = 0;
  for (int y = 0; y < shot->h; ++y) {
    for (int x = 0; x < shot->w; ++x) {
      const int r = pixelAt(shot.get(), x, y).r;
      EXPECT_TRUE(r == 0 || r == 255) << x << "," << y << ": " << r;
      lit += r == 255 ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 0);
}

bool haveFallbackFont() {
  return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST_F(LabelTest, TtfGlyphsAreRenderedAtTheSizeTheLabelsScaleShows) {
  if (!haveFallbackFont()) GTEST_SKIP() << "no system font to copy";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path("face.ttf"));
  Label* reference = Label::createWithTTF("Fish", "face.ttf", 12);
  Label* big = Label::createWithTTF("", "face.ttf", 120);
  big->setScale(0.1f);
  big->setString("Fish");
  ASSERT_TRUE(reference->getTextTexture() && big->getTextTexture());
  // The same pixels as the font shown at that size, and ten times the content.
  EXPECT_NEAR(big->getTextTexture()->getPixelsHigh(), reference->getTextTexture()->getPixelsHigh(),
              2);
  EXPECT_NEAR(big->getContentSize().width, reference->getContentSize().width * 10,
              reference->getContentSize().width);
  // Grown back to full size, it is rendered again at full size when drawn.
  big->setScale(1.0f);
  scene()->addChild(big);
  render();
  EXPECT_GT(big->getTextTexture()->getPixelsHigh(),
            reference->getTextTexture()->getPixelsHigh() * 4);
}

TEST_F(LabelTest, TtfLabelsOfOneTextShareARenderingThatNoneOfThemChanges) {
  if (!haveFallbackFont()) GTEST_SKIP() << "no system font to copy";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path("face.ttf"));
  Label* ann = Label::createWithTTF("Ann", "face.ttf", 12);
  Label* again = Label::createWithTTF("Ann", "face.ttf", 12);
  ASSERT_TRUE(ann->getTextTexture());
  EXPECT_EQ(again->getTextTexture(), ann->getTextTexture());
  EXPECT_EQ(again->getContentSize(), ann->getContentSize());
  // Anything that changes the pixels gives another rendering.
  Label* red = Label::createWithTTF("Ann", "face.ttf", 12);
  red->setTextColor(Color4B(255, 0, 0, 255));
  Label* stroked = Label::createWithTTF("Ann", "face.ttf", 12);
  stroked->enableOutline(Color4B::BLACK, 1);
  for (Label* other : {red, stroked, Label::createWithTTF("Ann", "face.ttf", 24)})
    EXPECT_NE(other->getTextTexture(), ann->getTextTexture());

  // A new text on one of them leaves the shared pixels alone.
  const Texture* shared = ann->getTextTexture();
  const std::uint32_t version = shared->version();
  const int width = shared->getPixelsWide();
  again->setString("Bob and Cleo");
  EXPECT_NE(again->getTextTexture(), shared);
  EXPECT_EQ(shared->version(), version);
  EXPECT_EQ(shared->getPixelsWide(), width);
  again->setString("Ann");
  EXPECT_EQ(again->getTextTexture(), shared);
}

TEST_F(LabelTest, TtfGlyphsFollowTheDensityOfTheFrameTheyAreDrawnIn) {
  if (!haveFallbackFont()) GTEST_SKIP() << "no system font to copy";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path("face.ttf"));
  Label* label = Label::createWithTTF("Fish", "face.ttf", 12);
  scene()->addChild(label);
  render();  // 640 x 960: two pixels a unit, the full density
  ASSERT_TRUE(label->getTextTexture());
  const int full = label->getTextTexture()->getPixelsHigh();
  const Size content = label->getContentSize();
  // A frame of 320 x 480 shows a pixel a unit: glyphs for those pixels, not
  // twice as big ones sampled down; the label keeps its size in the scene.
  auto small = SoftwareRenderer::create(320, 480);
  ASSERT_TRUE(small);
  renderFrame(*small, *scene(), RenderContext::projectionFor(320, 480, Rect(0, 0, 320, 480)));
  EXPECT_NEAR(label->getTextTexture()->getPixelsHigh(), full / 2, 2);
  EXPECT_NEAR(label->getContentSize().height, content.height, 2);
  render();
  EXPECT_EQ(label->getTextTexture()->getPixelsHigh(), full) << "back in the full frame";
}

TEST_F(LabelTest, TtfLabelFallsBackStrokesAndAligns) {
  if (!haveFallbackFont()) GTEST_SKIP() << "no system font for the fallback";
  LogCounter fallback("missing font NoSuchFont.ttf");
  Label* plain = Label::createWithTTF("Fish", "NoSuchFont.ttf", 12);
  EXPECT_EQ(fallback.count(), 1);
  Size size = plain->getContentSize();
  EXPECT_GT(size.width, 12);
  EXPECT_GT(size.height, 10);
  EXPECT_LT(size.height, 24);

  // The stroke widens the text by twice its size on each axis.
  Label* stroked = Label::createWithTTF("Fish", "NoSuchFont.ttf", 12);
  stroked->enableOutline(Color4B::BLACK, 2);
  EXPECT_NEAR(stroked->getContentSize().width, size.width + 4, 0.51);
  EXPECT_NEAR(stroked->getContentSize().height, size.height + 4, 0.51);

  // Longer text, wider label; a box keeps its size.
  plain->setString("Fish and chips");
  EXPECT_GT(plain->getContentSize().width, size.width * 2);
  Label* boxed = Label::createWithTTF("Hi", "NoSuchFont.ttf", 12, Size(100, 40),
                                      TextHAlignment::CENTER, TextVAlignment::TOP);
  EXPECT_EQ(boxed->getContentSize(), Size(100, 40));

  // Drawn white text in the middle of the box, top-aligned.
  boxed->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  boxed->setPosition(0, 0);
  scene()->addChild(boxed);
  SurfaceOwner shot = render();
  int lit = 0, litOutsideTheTop = 0;
  for (int y = 960 - 80; y < 960; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (pixelAt(shot.get(), x, y).r > 128) {
        ++lit;
        if (y > 960 - 80 + 40) ++litOutsideTheTop;  // below the upper half of the box
        EXPECT_GT(x, 60);
        EXPECT_LT(x, 140);
      }
    }
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litOutsideTheTop, 0);
}

}  // namespace
}  // namespace qe::test
