// Rendering through the software back end: draw order, colour and opacity,
// filtering, clipping, rotated atlas frames, batching per texture, what is
// left out because it cannot show, and turned quads to the byte against a
// per-pixel reference (with the float stepping of texture coordinates).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"
#include "engine/render/software/FloatSteps.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

// Design point (x, y) to frame pixel at 640 x 960 (two pixels per unit, y down).
int px(float x) { return static_cast<int>(x * 2); }
int py(float y) { return static_cast<int>(960 - y * 2); }

// Draws its children clipped to a rectangle of its content space.
struct ClipNode : Node {
  Rect clip;
  void visit(RenderContext& context, const AffineTransform& parentToWorld) override {
    AffineTransform world = AffineTransform::concat(getNodeToParentTransform(), parentToWorld);
    context.pushClip(world, clip);
    Node::visit(context, parentToWorld);
    context.popClip();
  }
};

class Render : public DrawingTest {
 protected:
  Sprite* square(const std::string& file, const Color4B& c, float x, float y, int z = 0) {
    writeSolidPng(file, 10, 10, c);  // 20 x 20 design units
    Sprite* s = Sprite::create(file);
    s->setPosition(x, y);
    scene()->addChild(s, z);
    return s;
  }
};

TEST_F(Render, ProjectionMapsTheVisibleAreaOntoTheFrame) {
  AffineTransform p = RenderContext::projectionFor(640, 960, Rect(0, 0, 320, 480));
  EXPECT_EQ(p.apply(Vec2(0, 0)), Vec2(0, 960));
  EXPECT_EQ(p.apply(Vec2(320, 480)), Vec2(640, 0));
  AffineTransform shifted = RenderContext::projectionFor(640, 960, Rect(10, 20, 320, 480));
  EXPECT_EQ(shifted.apply(Vec2(10, 20)), Vec2(0, 960));
}

TEST_F(Render, DrawOrderFollowsZOrderThenArrival) {
  // Three overlapping squares; the middle of the overlap shows the front-most.
  Sprite* first = square("r.png", kRed, 100, 100, 5);
  square("g.png", kGreen, 105, 100, 5);  // same z, later: in front of red
  square("b.png", kBlue, 110, 100, 1);   // lower z: behind both though added last
  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(106), py(100)), kGreen));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(92), py(100)), kRed));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(118), py(100)), kBlue));

  // Raising the z-order brings red to the front.
  first->setLocalZOrder(9);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(106), py(100)), kRed));

  // Negative z children draw before their parent.
  Sprite* parent = square("p.png", kRed, 200, 200);
  writeSolidPng("c.png", 10, 10, kGreen);
  Sprite* child = Sprite::create("c.png");
  child->setPosition(10, 10);  // centre of the parent's content
  parent->addChild(child, -1);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(200), py(200)), kRed));
  child->setLocalZOrder(1);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(200), py(200)), kGreen));
}

TEST_F(Render, ColourOpacityAndVisibility) {
  writeSolidPng("white.png", 4, 4, Color4B::WHITE);
  Sprite* tinted = Sprite::create("white.png");
  tinted->setPosition(50, 50);
  tinted->setColor(Color3B(255, 128, 0));
  scene()->addChild(tinted);
  Sprite* faded = Sprite::create("white.png");
  faded->setPosition(100, 50);
  faded->setOpacity(128);
  scene()->addChild(faded);
  Sprite* hidden = Sprite::create("white.png");
  hidden->setPosition(150, 50);
  hidden->setVisible(false);
  scene()->addChild(hidden);
  LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
  layer->setPosition(200, 40);
  scene()->addChild(layer);

  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(50), py(50)), Color4B(255, 128, 0, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(100), py(50)), Color4B(128, 128, 128, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(150), py(50)), Color4B::BLACK));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(210), py(50)), kBlue));
}

TEST_F(Render, NearestFilteringKeepsPixelEdgesLinearBlends) {
  // A 2 x 1 image, black | white, shown 200 design units wide.
  writePngFile("edge.png",
               makeImage(2, 1, [](int x, int) { return x ? Color4B::WHITE : Color4B::BLACK; }));
  Sprite* s = Sprite::create("edge.png");
  s->setScale(50);
  s->setPosition(160, 240);
  scene()->addChild(s);
  // A quarter of the way across, well inside the black pixel's half.
  const int x = px(160 - 50), y = py(240);

  s->getTexture()->setAliasTexParameters();
  SurfaceOwner nearest = render();
  EXPECT_TRUE(colorNear(pixelAt(nearest.get(), x, y), Color4B::BLACK));

  s->getTexture()->setAntiAliasTexParameters();
  SurfaceOwner linear = render();
  Color4B blended = pixelAt(linear.get(), px(160 - 10), y);
  EXPECT_GT(blended.r, 40) << "linear sampling should blend near the middle";
  EXPECT_LT(blended.r, 215);
}

TEST_F(Render, ClipRectanglesNestAndRestrict) {
  auto* outer = new ClipNode();
  outer->init();
  outer->clip = Rect(0, 0, 100, 100);
  auto* inner = new ClipNode();
  inner->init();
  inner->clip = Rect(50, 50, 100, 100);  // overlaps the outer clip on (50..100)
  LayerColor* fill = LayerColor::create(kRed, 320, 480);
  inner->addChild(fill);
  outer->addChild(inner);
  scene()->addChild(outer);
  outer->release();
  inner->release();
  LayerColor* after = LayerColor::create(kGreen, 10, 10);
  after->setPosition(300, 300);
  scene()->addChild(after);  // drawn after the clips are popped

  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(75), py(75)), kRed));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(25), py(25)), Color4B::BLACK));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(125), py(75)), Color4B::BLACK));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(305), py(305)), kGreen));
}

TEST_F(Render, RotatedAtlasFrameIsDrawnUpright) {
  // A 3 x 2 frame with four distinct corners, stored turned 90 degrees clockwise
  // (so it occupies 2 x 3 pixels in the sheet): its left column becomes the top row.
  const Color4B tl(255, 0, 0, 255), tr(0, 255, 0, 255), bl(0, 0, 255, 255), br(255, 255, 0, 255),
      mid(255, 255, 255, 255);
  auto upright = [&](int x, int y) -> Color4B {  // y down, 3 wide, 2 high
    if (x == 0) return y == 0 ? tl : bl;
    if (x == 2) return y == 0 ? tr : br;
    return mid;
  };
  // Turned clockwise: sheet pixel (sx, sy) of the 2 x 3 region shows upright (sy, 1 - sx).
  writePngFile("turned.png", makeImage(4, 4, [&](int sx, int sy) {
                 return sx < 2 && sy < 3 ? upright(sy, 1 - sx) : Color4B(0, 0, 0, 0);
               }));
  writeText("turned.plist", atlasPlist("turned.png", {{"t.png", 0, 0, 3, 2, true}}));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("turned.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("t.png");
  EXPECT_EQ(s->getContentSize(), Size(6, 4));
  s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  s->setScale(10);  // 60 x 40 units: each image pixel is 20 x 20 units
  s->setPosition(100, 100);
  s->getTexture()->setAliasTexParameters();
  scene()->addChild(s);
  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(130)), tl));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(150), py(130)), tr));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(110)), bl));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(150), py(110)), br));

  s->setFlippedX(true);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(130)), tr));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(150), py(110)), bl));
}

TEST_F(Render, TurnedQuadsCoverEachPixelOnceAndKeepTheirOrientation) {
  // A half-transparent white square turned 30 degrees: were the diagonal shared
  // by its two triangles drawn twice or not at all, a seam would show.
  writeSolidPng("w.png", 4, 4, Color4B::WHITE);
  Sprite* square = Sprite::create("w.png");
  square->setScale(10);  // 80 x 80 units
  square->setRotation(30);
  square->setOpacity(128);
  square->setPosition(100, 100);
  scene()->addChild(square);
  SurfaceOwner shot = render();
  int inside = 0;
  // The turned 160-pixel square contains the upright 116-pixel one about its centre.
  for (int y = py(100) - 56; y < py(100) + 56; ++y) {
    for (int x = px(100) - 56; x < px(100) + 56; ++x) {
      Color4B c = pixelAt(shot.get(), x, y);
      EXPECT_TRUE(c.r == 0 || c.r == 128)
          << "seam or double blend at " << x << "," << y << ": " << int(c.r);
      inside += c.r == 128;
    }
  }
  EXPECT_EQ(inside, 112 * 112);

  // Left half red, right half blue, turned 90 degrees clockwise: red on top.
  writePngFile("rb.png", makeImage(2, 1, [](int x, int) {
                 return x ? Color4B(0, 0, 255, 255) : Color4B(255, 0, 0, 255);
               }));
  Sprite* turned = Sprite::create("rb.png");
  turned->getTexture()->setAliasTexParameters();
  turned->setScale(10);  // 40 x 20 units before turning
  turned->setRotation(90);
  turned->setPosition(250, 100);
  scene()->addChild(turned);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(250), py(110)), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(250), py(90)), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(265), py(100)), Color4B::BLACK));
}

TEST_F(Render, BlendingIsExactForEveryAlphaColourAndTurn) {
  // Straight-alpha "over" with colour modulation, channel by channel, each
  // division by 255 rounded down: the exact bytes every drawing path must give.
  auto over = [](Color4B dst, Color4B texel, Color4B tint) {
    auto mod = [](int t, int c) { return t * c / 255; };
    const int r = mod(texel.r, tint.r), g = mod(texel.g, tint.g), b = mod(texel.b, tint.b),
              a = mod(texel.a, tint.a);
    auto mix = [&](int s, int d) {
      return static_cast<std::uint8_t>((s * a + d * (255 - a)) / 255);
    };
    return Color4B(mix(r, dst.r), mix(g, dst.g), mix(b, dst.b),
                   static_cast<std::uint8_t>(a + dst.a * (255 - a) / 255));
  };
  // The background: 16 x 24 opaque texels, 40 frame pixels each.
  auto ground = [](int x, int y) {
    return Color4B(static_cast<std::uint8_t>(x * 15), static_cast<std::uint8_t>(y * 10),
                   static_cast<std::uint8_t>(255 - x * 7), 255);
  };
  writePngFile("ground.png", makeImage(16, 24, ground));
  Sprite* back = Sprite::create("ground.png");
  back->getTexture()->setAliasTexParameters();
  back->setScale(10);  // two design units per texel before scaling
  back->setPosition(160, 240);
  scene()->addChild(back);
  // 4 x 4 texels: transparent, opaque and partial alphas side by side.
  const int alphas[16] = {0, 255, 1, 128, 254, 64, 200, 255, 37, 0, 255, 90, 180, 3, 255, 128};
  auto texel = [&](int x, int y) {
    return Color4B(static_cast<std::uint8_t>(x * 60 + 20), static_cast<std::uint8_t>(y * 70 + 10),
                   static_cast<std::uint8_t>(255 - x * 40),
                   static_cast<std::uint8_t>(alphas[y * 4 + x]));
  };
  writePngFile("cells.png", makeImage(4, 4, texel));
  // Whole texel rows that are empty, opaque, or empty at both ends; and a fully opaque image.
  const int rowAlphas[16] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 128, 255, 0, 0, 0, 77, 0};
  auto rowsTexel = [&](int x, int y) {
    Color4B t = texel(x, y);
    t.a = static_cast<std::uint8_t>(rowAlphas[y * 4 + x]);
    return t;
  };
  auto solidTexel = [&](int x, int y) {
    Color4B t = texel(x, y);
    t.a = 255;
    return t;
  };
  writePngFile("rows.png", makeImage(4, 4, rowsTexel));
  // One translucent colour throughout (a veil made of an image).
  const Color4B plainTexel(120, 60, 200, 150);
  writePngFile("plain.png", makeImage(4, 4, [&](int, int) { return plainTexel; }));
  writePngFile("solid.png", makeImage(4, 4, solidTexel));
  // rows.png as the right half of a wider image (the sprite shows that half only).
  writePngFile("pair.png", makeImage(8, 4, [&](int x, int y) {
                 return x < 4 ? Color4B(9, 9, 9, 255) : rowsTexel(x - 4, y);
               }));
  const Color3B white(255, 255, 255), tinted(200, 100, 50);
  struct Case {
    const char* file;
    float scale;  // 4 frame pixels per texel at 1
    float x, y, rotation;
    Color3B colour;
    std::uint8_t opacity;
  } cases[] = {
      {"cells.png", 2.5f, 60, 300, 0, white, 255},    // upright, plain copy of texels
      {"cells.png", 2.5f, 110, 300, 0, white, 160},   // upright, opacity only
      {"cells.png", 2.5f, 160, 300, 0, tinted, 160},  // upright, colour and opacity
      {"cells.png", 2.5f, 60, 200, 90, white, 255},   // turned by a quarter
      {"cells.png", 2.5f, 110, 200, 90, white, 160},
      {"cells.png", 2.5f, 160, 200, 90, tinted, 160},
      {"cells.png", 2.5f, 260, 200, 10, tinted, 160},  // turned freely: triangles
      {"rows.png", 2.5f, 60, 100, 0, white, 255},
      {"rows.png", 2.5f, 110, 100, 0, white, 160},
      {"rows.png", 2.5f, 160, 100, 0, tinted, 160},
      {"rows.png", 2.5f, 210, 100, 90, white, 255},
      {"rows.png", 2.5f, 260, 100, 10, white, 255},
      {"solid.png", 2.5f, 260, 400, 10, white, 255},
      {"solid.png", 2.5f, 210, 400, 10, tinted, 255},
      {"solid.png", 2.5f, 160, 400, 0, tinted, 255},
      {"solid.png", 2.5f, 110, 400, 10, white, 160},
      {"cells.png", 0.25f, 60, 400, 0, white, 255},  // one texel per pixel: texels read in place
      {"rows.png", 0.25f, 70, 400, 0, white, 255},
      {"rows.png", 0.25f, 80, 400, 0, white, 160},
      {"pair.png", 0.25f, 90, 400, 0, white, 255},
      {"plain.png", 2.5f, 60, 450, 0, white, 255},
      {"plain.png", 2.5f, 110, 450, 0, tinted, 160},
      {"plain.png", 2.5f, 160, 450, 90, white, 200},
      {"plain.png", 2.5f, 210, 450, 10, tinted, 200},  // one colour, turned freely
  };
  auto texelOf = [&](const std::string& file, int x, int y) {
    return file == "rows.png" || file == "pair.png" ? rowsTexel(x, y)
           : file == "solid.png"                    ? solidTexel(x, y)
           : file == "plain.png"                    ? plainTexel
                                                    : texel(x, y);
  };
  for (const Case& c : cases) {
    Sprite* s = Sprite::create(c.file);
    s->getTexture()->setAliasTexParameters();
    if (std::string(c.file) == "pair.png") {
      const Rect r = s->getTextureRect();
      s->setTextureRect(
          Rect(r.origin.x + r.size.width / 2, r.origin.y, r.size.width / 2, r.size.height));
    }
    s->setScale(c.scale);
    s->setPosition(c.x, c.y);
    s->setRotation(c.rotation);
    s->setColor(c.colour);
    s->setOpacity(c.opacity);
    scene()->addChild(s);
  }
  LayerColor* veil = LayerColor::create(Color4B(90, 200, 30, 100), 20, 20);
  veil->setPosition(200, 290);
  scene()->addChild(veil);

  SurfaceOwner shot = render();
  ASSERT_TRUE(shot);
  auto groundAt = [&](int fx, int fy) { return ground(fx / 40, fy / 40); };
  auto expectPixel = [&](int fx, int fy, Color4B expected, const char* what) {
    const Color4B got = pixelAt(shot.get(), fx, fy);
    EXPECT_TRUE(got == expected) << what << " at " << fx << "," << fy << ": got " << int(got.r)
                                 << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
                                 << " expected " << int(expected.r) << "," << int(expected.g) << ","
                                 << int(expected.b) << "," << int(expected.a);
  };
  for (const Case& c : cases) {
    const Color4B tint(c.colour, c.opacity);
    // Each texel's centre, turned clockwise about the sprite's centre, lands
    // well inside the pixels that show it.
    const double p = 4 * c.scale, turn = c.rotation * 3.14159265358979323846 / 180;
    const double cx = px(c.x), cy = py(c.y);
    for (int ty = 0; ty < 4; ++ty) {
      for (int tx = 0; tx < 4; ++tx) {
        const double dx = (tx + 0.5) * p - 2 * p, dy = (ty + 0.5) * p - 2 * p;
        const int fx = static_cast<int>(std::floor(cx + dx * std::cos(turn) - dy * std::sin(turn)));
        const int fy = static_cast<int>(std::floor(cy + dx * std::sin(turn) + dy * std::cos(turn)));
        expectPixel(fx, fy, over(groundAt(fx, fy), texelOf(c.file, tx, ty), tint), c.file);
      }
    }
  }
  for (int fy = py(310) + 3; fy < py(290); fy += 7) {
    for (int fx = px(200) + 3; fx < px(220); fx += 7) {
      expectPixel(fx, fy, over(groundAt(fx, fy), Color4B(90, 200, 30, 100), Color4B::WHITE),
                  "colour layer");
    }
  }
}

TEST(FloatSteps, GiveTheValuesOfRepeatedAdditionToTheBit) {
  auto check = [](float start, float step, int n) {
    std::vector<float> got(static_cast<std::size_t>(n)), want(static_cast<std::size_t>(n));
    floatSteps(start, step, n, got.data());
    float x = start;
    for (int i = 0; i < n; ++i, x += step) want[static_cast<std::size_t>(i)] = x;
    const bool same = std::memcmp(got.data(), want.data(), got.size() * sizeof(float)) == 0;
    EXPECT_TRUE(same) << "start " << start << " step " << step << " n " << n;
    return same;
  };
  const float inf = INFINITY, spacing3 = std::ldexp(1.0f, -22);  // of the floats in [2, 4)
  // Where counting must give way to additions: powers of two and zero
  // crossed either way, starting on a power of two, steps halfway between two
  // counts of spacings (3 + 1.5 spacings rounds to even), steps too small to
  // move the value, values and steps that are zero, not normal or not finite.
  const struct {
    float start, step;
  } edges[] = {{0.0f, 0.001f},
               {-0.3f, 0.0011f},
               {0.3f, -0.0011f},
               {0.5f, -1e-3f},
               {0.5f, 1e-3f},
               {-0.5f, -1e-3f},
               {1.0f, 1e-9f},
               {1.0f, -1e-9f},
               {1.0f, -4e-8f},
               {3.0f, 1.5f * spacing3},
               {3.0f, -1.5f * spacing3},
               {3.0f, 2.5f * spacing3},
               {3.0f, 0.5f * spacing3},
               {2.0f, -0.5f * spacing3},
               {1e-40f, 1e-41f},
               {0.25f, 1e-41f},
               {0.25f, 0.0f},
               {inf, 1.0f},
               {1.0f, inf},
               {NAN, 0.1f},
               {3e38f, 1e37f},
               {-3e38f, -1e37f},
               {0.99f, 1.0f / 768},
               {0.0078125f, -1.0f / 3000}};
  for (const auto& e : edges) check(e.start, e.step, 3000);
  // Starts of either sign over many sizes, steps from near their size to
  // far below a spacing, rows of any length.
  std::mt19937 random(20261225);
  int failures = 0;
  for (int i = 0; i < 4000 && failures < 5; ++i) {
    const float start = std::ldexp(std::uniform_real_distribution<float>(-1.0f, 1.0f)(random),
                                   std::uniform_int_distribution<int>(-20, 12)(random));
    const float step =
        start * std::ldexp(std::uniform_real_distribution<float>(-1.0f, 1.0f)(random),
                           -std::uniform_int_distribution<int>(0, 34)(random));
    failures += !check(start, step, std::uniform_int_distribution<int>(1, 2500)(random));
  }
}

// One quad drawn turned, compared to the byte with a reference that works
// every pixel out on its own: the top-left rule on 8-bit fixed-point edges,
// texture coordinates stepped along the row by float additions from the
// row's first pixel, nearest or linear sampling with the edges clamped,
// colour modulation (per vertex where the vertices differ) and the "over"
// blend, channel by channel. The texture's transparent margins, holes and
// partial alphas are what the rasteriser may skip and must not.
TEST_F(Render, TurnedQuadsMatchAPerPixelReferenceToTheByte) {
  constexpr int kW = 23, kH = 17, kFrame = 200;
  // Alpha 0 in the margins (the top and bottom rows show in part) and in
  // holes; the smallest and largest partial alphas and full opacity between.
  auto texelOf = [](int x, int y) {
    static const std::uint8_t alphas[10] = {1, 255, 2, 128, 254, 64, 0, 200, 37, 255};
    const bool margin = x < 3 || x >= kW - 4 || (y < 2 && x < 12) || (y >= kH - 3 && x > 9);
    return Color4B(static_cast<std::uint8_t>(40 + x * 9), static_cast<std::uint8_t>(200 - y * 11),
                   static_cast<std::uint8_t>((x * y * 13) % 256),
                   margin ? 0 : alphas[(x * 7 + y * 3) % 10]);
  };
  Texture* texture = Texture::createWithSurface(makeImage(kW, kH, texelOf), "turned");
  ASSERT_TRUE(texture);
  texture->retain();
  auto renderer = SoftwareRenderer::create(kFrame, kFrame);
  ASSERT_TRUE(renderer);
  const Color4B clear(30, 60, 90, 200);

  auto reference = [&](std::vector<Color4B>& frame, const PixelRect& clip, bool linear,
                       RenderVertex a, RenderVertex b, RenderVertex c) {
    auto fx = [](float v) { return static_cast<std::int64_t>(std::lround(v * 256.0f)); };
    std::int64_t ax = fx(a.x), ay = fx(a.y), bx = fx(b.x), by = fx(b.y), cx = fx(c.x), cy = fx(c.y);
    std::int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0) return;
    if (area < 0) {
      std::swap(b, c);
      std::swap(bx, cx);
      std::swap(by, cy);
      area = -area;
    }
    struct Edge {
      std::int64_t x0, y0, dx, dy, bias;
    };
    auto edge = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
      const std::int64_t dx = x1 - x0, dy = y1 - y0;
      return Edge{x0, y0, dx, dy, (dy == 0 && dx > 0) || dy < 0 ? 0 : -1};
    };
    const Edge e[3] = {edge(bx, by, cx, cy), edge(cx, cy, ax, ay), edge(ax, ay, bx, by)};
    auto at = [&](int k, std::int64_t px, std::int64_t py) {
      return e[k].dx * (py - e[k].y0) - e[k].dy * (px - e[k].x0);
    };
    int xs, xe, ys, ye;
    pixelSpan(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}) + 1.0f, clip.x, clip.x + clip.w,
              xs, xe);
    pixelSpan(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}) + 1.0f, clip.y, clip.y + clip.h,
              ys, ye);
    const float inv = 1.0f / static_cast<float>(area);
    const float ub = (b.u - a.u) * inv, uc = (c.u - a.u) * inv, vb = (b.v - a.v) * inv,
                vc = (c.v - a.v) * inv;
    const float dudx =
        ub * static_cast<float>(-e[1].dy * 256) + uc * static_cast<float>(-e[2].dy * 256);
    const float dvdx =
        vb * static_cast<float>(-e[1].dy * 256) + vc * static_cast<float>(-e[2].dy * 256);
    auto texel = [&](int x, int y, int k) {
      const Color4B t = texelOf(std::clamp(x, 0, kW - 1), std::clamp(y, 0, kH - 1));
      return k == 0 ? t.r : k == 1 ? t.g : k == 2 ? t.b : t.a;
    };
    for (int y = ys; y < ye; ++y) {
      bool started = false;
      float u = 0, v = 0;
      for (int x = xs; x < xe; ++x) {
        const std::int64_t px = x * 256 + 128, py = y * 256 + 128;
        const std::int64_t f1 = at(1, px, py), f2 = at(2, px, py);
        if (at(0, px, py) + e[0].bias < 0 || f1 + e[1].bias < 0 || f2 + e[2].bias < 0) continue;
        if (started) {
          u += dudx;
          v += dvdx;
        } else {
          started = true;
          u = a.u + ub * static_cast<float>(f1) + uc * static_cast<float>(f2);
          v = a.v + vb * static_cast<float>(f1) + vc * static_cast<float>(f2);
        }
        unsigned s[4];
        for (int k = 0; k < 4; ++k) {
          if (!linear) {
            s[k] = texel(static_cast<int>(u * kW), static_cast<int>(v * kH), k);
            continue;
          }
          const float tu = u * kW - 0.5f, tv = v * kH - 0.5f;
          const int x0 = static_cast<int>(std::floor(tu)), y0 = static_cast<int>(std::floor(tv));
          const float wx = tu - static_cast<float>(x0), wy = tv - static_cast<float>(y0);
          const int p00 = texel(x0, y0, k), p10 = texel(x0 + 1, y0, k), p01 = texel(x0, y0 + 1, k),
                    p11 = texel(x0 + 1, y0 + 1, k);
          const float top = p00 + (p10 - p00) * wx, bottom = p01 + (p11 - p01) * wx;
          s[k] = static_cast<unsigned>(top + (bottom - top) * wy + 0.5f);
        }
        unsigned tint[4] = {a.color.r, a.color.g, a.color.b, a.color.a};
        if (!(a.color == b.color && a.color == c.color)) {
          const float w1 = static_cast<float>(f1) * inv, w2 = static_cast<float>(f2) * inv,
                      w0 = 1.0f - w1 - w2;
          const Color4B* vc3[3] = {&a.color, &b.color, &c.color};
          for (int k = 0; k < 4; ++k) {
            auto ch = [&](const Color4B* col) {
              return k == 0 ? col->r : k == 1 ? col->g : k == 2 ? col->b : col->a;
            };
            tint[k] = static_cast<unsigned>(std::clamp(
                ch(vc3[0]) * w0 + ch(vc3[1]) * w1 + ch(vc3[2]) * w2 + 0.5f, 0.0f, 255.0f));
          }
        }
        unsigned m[4];
        for (int k = 0; k < 4; ++k) m[k] = s[k] * tint[k] / 255;
        Color4B& d = frame[static_cast<std::size_t>(y * kFrame + x)];
        auto mix = [&](unsigned src, unsigned dst) {
          return static_cast<std::uint8_t>((src * m[3] + dst * (255 - m[3])) / 255);
        };
        d = Color4B(mix(m[0], d.r), mix(m[1], d.g), mix(m[2], d.b),
                    static_cast<std::uint8_t>(m[3] + d.a * (255 - m[3]) / 255));
      }
    }
  };

  const Color4B white = Color4B::WHITE, faded(255, 255, 255, 150), tinted(200, 120, 60, 230);
  const float scales[] = {0.45f, 1.0f, 2.7f, 6.1f};
  for (int i = 0; i < 40; ++i) {
    const bool linear = i % 2 == 1;
    const float scale = scales[i % 4], turn = (7.3f + 41.7f * static_cast<float>(i)) * 0.0174533f;
    const PixelRect clip = i % 3 == 1 ? PixelRect{37, 41, 90, 77} : PixelRect{0, 0, kFrame, kFrame};
    const int colours = i % 5;  // white, faded, tinted, one colour per vertex (twice)
    // Texels 1 to kW - 1 across, 1 to kH - 1 down (the edge texels beyond
    // them are read by linear sampling); every fifth case flipped, every
    // seventh reaching past the texture's edges (clamped to them).
    float u0 = 1.0f / kW, u1 = (kW - 1.0f) / kW, v0 = 1.0f / kH, v1 = (kH - 1.0f) / kH;
    if (i % 7 == 2) u0 = -0.08f, u1 = 1.06f, v0 = -0.1f, v1 = 1.1f;
    if (i % 5 == 3) std::swap(u0, u1);
    const float hw = (kW - 2) * scale * 0.5f, hh = (kH - 2) * scale * 0.5f;
    const float cx = 100.3f + static_cast<float>(i % 7) * 0.37f,
                cy = 99.6f - static_cast<float>(i % 3) * 0.29f;
    auto corner = [&](float lx, float ly, float u, float v, Color4B c) {
      return RenderVertex{cx + lx * std::cos(turn) - ly * std::sin(turn),
                          cy + lx * std::sin(turn) + ly * std::cos(turn), u, v, c};
    };
    const Color4B one = colours == 0 ? white : colours == 1 ? faded : tinted;
    const bool perVertex = colours >= 3;
    const RenderVertex q[4] = {
        corner(-hw, hh, u0, v1, perVertex ? Color4B(255, 40, 40, 255) : one),
        corner(hw, hh, u1, v1, perVertex ? Color4B(40, 255, 40, 120) : one),
        corner(-hw, -hh, u0, v0, perVertex ? Color4B(40, 40, 255, 200) : one),
        corner(hw, -hh, u1, v0, perVertex ? white : one)};
    texture->setFilter(linear ? TextureFilter::Linear : TextureFilter::Nearest);
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    renderer->beginFrame(clear);
    renderer->setClip(&clip);
    renderer->drawGeometry(texture, q, 4, indices, 6);
    std::vector<Color4B> want(kFrame * kFrame, clear);
    reference(want, clip, linear, q[0], q[1], q[2]);
    reference(want, clip, linear, q[1], q[3], q[2]);
    SDL_Surface* got = renderer->frame();
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kFrame; ++y) {
      for (int x = 0; x < kFrame; ++x) {
        if (pixelAt(got, x, y) == want[static_cast<std::size_t>(y * kFrame + x)]) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(wrong, 0) << "case " << i << " (" << (linear ? "linear" : "nearest") << ", scale "
                        << scale << "): first at " << firstX << "," << firstY;
  }
  texture->release();
}

TEST_F(Render, OneBatchPerRunOfOneTexture) {
  writeSolidPng("sheet.png", 16, 16, Color4B::WHITE);
  writeSolidPng("other.png", 4, 4, Color4B::WHITE);
  writeText("sheet.plist", atlasPlist("sheet.png", {{"a.png", 0, 0, 4, 4}, {"b.png", 4, 0, 4, 4}}));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  SpriteBatchNode* batch = SpriteBatchNode::create("sheet.png");
  ASSERT_TRUE(batch->getTexture());
  for (int i = 0; i < 20; ++i) {
    Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "a.png" : "b.png");
    s->setPosition(10.0f * i, 100);
    batch->addChild(s);
  }
  scene()->addChild(batch);
  render();
  EXPECT_EQ(lastStats.batches, 1);
  EXPECT_EQ(lastStats.triangles, 40);

  // Another texture in the middle of the run splits it, keeping the order.
  LogCounter foreign("was given a sprite on other.png");
  Sprite* intruder = Sprite::create("other.png");
  batch->addChild(intruder, 0);
  batch->addChild(Sprite::createWithSpriteFrameName("a.png"), 0);
  render();
  EXPECT_EQ(lastStats.batches, 3);
  EXPECT_EQ(foreign.count(), 1);
}

TEST_F(Render, WhatCannotShowIsNotSubmitted) {
  square("red.png", kRed, 100, 100);
  Sprite* away = square("blue.png", kBlue, 100, 100);
  away->setPosition(-50, 100);  // wholly left of the frame
  render();
  EXPECT_EQ(lastStats.triangles, 2) << "the sprite outside the frame is not submitted";

  // An opaque full-frame layer hides everything drawn before it; a
  // translucent one, or an image with one transparent texel, hides nothing.
  struct Case {
    const char* what;
    bool layer;
    std::uint8_t alpha;  // layer alpha, or the image's one corner texel's
    int triangles;       // submitted in all
  } cases[] = {
      {"opaque layer", true, 255, 2 + 2},
      {"translucent layer", true, 254, 2 + 2 + 2},
      {"opaque image", false, 255, 2 + 2},
      {"image with a hole", false, 0, 2 + 2 + 2},
  };
  for (const Case& c : cases) {
    scene()->removeAllChildren();
    square("red.png", kRed, 100, 100);
    Node* cover = nullptr;
    if (c.layer) {
      cover = LayerColor::create(Color4B(0, 255, 0, c.alpha));
    } else {
      writePngFile("cover.png", makeImage(32, 48, [&c](int x, int y) {
                     return x == 0 && y == 0 ? Color4B(0, 255, 0, c.alpha) : kGreen;
                   }));
      TextureCache::getInstance()->removeAllTextures();  // each case reads its own file
      Sprite* image = Sprite::create("cover.png");
      image->setScale(10);
      image->setPosition(160, 240);
      cover = image;
    }
    scene()->addChild(cover);
    square("blue.png", kBlue, 200, 200);
    SurfaceOwner shot = render();
    ASSERT_TRUE(shot);
    EXPECT_EQ(lastStats.triangles, c.triangles) << c.what;
    EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(200), py(200)), kBlue)) << c.what;
    const Color4B underCover = pixelAt(shot.get(), px(100), py(100));
    if (c.alpha == 255) {
      EXPECT_TRUE(colorNear(underCover, kGreen)) << c.what;
    } else if (c.layer) {
      EXPECT_TRUE(colorNear(underCover, Color4B(1, 254, 0, 255))) << c.what;
    }
  }
}

// Drawing is left out under a large opaque rectangle drawn later (the renderer
// is told which pixels it will paint over), with the same picture as drawing
// everything: flat colours, translucent layers, nearest and linear images,
// tints, quarter and free turns, and a cover that is itself clipped.
TEST_F(Render, PixelsPaintedOverLaterAreLeftOutAndThePictureStaysTheSame) {
  // Forwards everything to a software renderer, hints only when asked, and
  // keeps the hints it gets.
  struct Forward final : Renderer {
    std::unique_ptr<SoftwareRenderer> inner = SoftwareRenderer::create(640, 960);
    bool hints = true;
    std::vector<PixelRect> covers;
    const char* name() const override { return "forward"; }
    int outputWidth() const override { return 640; }
    int outputHeight() const override { return 960; }
    void beginFrame(const Color4B& clear) override { inner->beginFrame(clear); }
    void setClip(const PixelRect* clip) override { inner->setClip(clip); }
    void setCoveredLater(const PixelRect* area) override {
      if (area) covers.push_back(*area);
      if (hints) inner->setCoveredLater(area);
    }
    void drawGeometry(const Texture* t, const RenderVertex* v, int vn, const int* i,
                      int in) override {
      inner->drawGeometry(t, v, vn, i, in);
    }
    SurfaceOwner readPixels() override { return inner->readPixels(); }
  };
  writePngFile("ground.png", makeImage(16, 24, [](int x, int y) {
                 return Color4B(static_cast<std::uint8_t>(x * 15),
                                static_cast<std::uint8_t>(y * 10), 90, 255);
               }));
  writePngFile("cells.png", makeImage(4, 4, [](int x, int y) {
                 return Color4B(static_cast<std::uint8_t>(x * 60), 80,
                                static_cast<std::uint8_t>(y * 60),
                                static_cast<std::uint8_t>((x + y * 4) * 17));
               }));
  writeSolidPng("panel.png", 8, 8, Color4B(30, 40, 120, 255));
  auto sprite = [&](const char* file, float scale, float x, float y, float turn, bool nearest,
                    Node* parent) {
    Sprite* s = Sprite::create(file);
    if (nearest) s->getTexture()->setAliasTexParameters();
    s->setScale(scale);
    s->setPosition(x, y);
    s->setRotation(turn);
    parent->addChild(s);
    return s;
  };
  sprite("ground.png", 10, 160, 240, 0, true, scene());
  for (int i = 0; i < 5; ++i) {
    const float x = 40.0f + 60.0f * static_cast<float>(i);
    sprite("cells.png", 6, x, 120, 0, true, scene())->setColor(Color3B(200, 100, 50));
    sprite("cells.png", 6, x, 240, 90, true, scene())->setOpacity(160);
    sprite("cells.png", 6, x, 360, 10, true, scene());
    sprite("cells.png", 6, x, 420, 0, false, scene());
  }
  scene()->addChild(LayerColor::create(Color4B(10, 20, 30, 170)));  // a dimming veil
  auto* clip = new ClipNode();
  clip->init();
  clip->clip = Rect(0, 0, 320, 300);  // cuts the panel's top off
  scene()->addChild(clip);
  clip->release();
  sprite("panel.png", 12.5f, 160, 250, 0, true, clip);  // 200 x 200 design units
  sprite("cells.png", 3, 160, 250, 0, true, scene());   // over the panel

  Forward hinted, plain;
  plain.hints = false;
  drawSceneRoot(hinted, scene());
  drawSceneRoot(plain, scene());
  SurfaceOwner a = hinted.readPixels(), b = plain.readPixels();
  ASSERT_TRUE(a && b);
  ASSERT_FALSE(hinted.covers.empty());
  const PixelRect& cover = hinted.covers.front();
  EXPECT_EQ(cover.x, px(60));
  EXPECT_EQ(cover.w, px(200));
  EXPECT_EQ(cover.y, py(300)) << "the clip's edge";
  EXPECT_EQ(cover.y + cover.h, py(150));
  // The veil over the ground beside the panel and where the clip cuts it off; the panel itself.
  auto veiled = [](int fx, int fy) {
    constexpr int a = 170;
    auto mix = [](int src, int dst) {
      return static_cast<std::uint8_t>((src * a + dst * (255 - a)) / 255);
    };
    return Color4B(mix(10, fx / 40 * 15), mix(20, fy / 40 * 10), mix(30, 90), 255);
  };
  for (const Vec2& at : {Vec2(300, 180), Vec2(160, 320)})
    EXPECT_TRUE(pixelAt(a.get(), px(at.x), py(at.y)) == veiled(px(at.x), py(at.y)))
        << at.x << "," << at.y;
  EXPECT_TRUE(pixelAt(a.get(), px(100), py(200)) == Color4B(30, 40, 120, 255));
  int differing = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 640; ++x) differing += !(pixelAt(a.get(), x, y) == pixelAt(b.get(), x, y));
  EXPECT_EQ(differing, 0);
}

TEST_F(Render, TheClearShowsWhereverTheFramesFirstQuadDoesNotPaintOpaquely) {
  // Each frame starts over what the one before left; only an opaque first
  // quad may stand in for the clear, and only where it paints.
  std::unique_ptr<SoftwareRenderer> r = SoftwareRenderer::create(64, 48);
  ASSERT_TRUE(r);
  const Color4B kClear(0, 0, 90, 255), kHalfGreen(0, 255, 0, 128);
  const int quad[6] = {0, 1, 2, 1, 3, 2};
  auto rect = [](float x0, float x1, const Color4B& c) {
    return std::vector<RenderVertex>{
        {x0, 48, 0, 0, c}, {x1, 48, 0, 0, c}, {x0, 0, 0, 0, c}, {x1, 0, 0, 0, c}};
  };
  struct Case {
    const char* what;
    std::vector<RenderVertex> first;  // empty: nothing drawn
    Color4B left, right;              // at x = 10 and x = 50
  };
  const Color4B blended(0, 128, 45, 255);  // half green over the clear colour
  const Case cases[] = {
      {"opaque over the whole frame", rect(0, 64, kRed), kRed, kRed},
      {"translucent over the whole frame", rect(0, 64, kHalfGreen), blended, blended},
      {"opaque over the left half", rect(0, 32, kRed), kRed, kClear},
      {"nothing drawn", {}, kClear, kClear},
  };
  for (const Case& c : cases) {
    // The frame before paints everything white, so a missed clear shows.
    r->beginFrame(Color4B::WHITE);
    r->present();
    r->beginFrame(kClear);
    if (!c.first.empty()) r->drawGeometry(nullptr, c.first.data(), 4, quad, 6);
    r->present();
    SurfaceOwner shot = r->readPixels();
    ASSERT_TRUE(shot);
    for (int y : {0, 24, 47}) {
      EXPECT_TRUE(colorNear(pixelAt(shot.get(), 10, y), c.left)) << c.what << " y " << y;
      EXPECT_TRUE(colorNear(pixelAt(shot.get(), 50, y), c.right)) << c.what << " y " << y;
    }
  }
}

TEST_F(Render, NullRendererCountsWithoutPixels) {
  NullRenderer null(640, 960);
  square("n.png", kRed, 10, 10);
  drawSceneRoot(null, scene());
  EXPECT_EQ(null.stats().batches, 1);
  EXPECT_EQ(null.stats().frames, 1);
  EXPECT_EQ(null.readPixels(), nullptr);
}

}  // namespace
}  // namespace qe::test
