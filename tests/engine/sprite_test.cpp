// Sprites: sizes under the content scale factor, texture rectangles (and the
// stretched one-pixel overlays), frame changes, flips, and frame animation.
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/app/Director.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

int px(float x) { return static_cast<int>(x * 2); }
int py(float y) { return static_cast<int>(960 - y * 2); }

using SpriteTest = DrawingTest;

TEST_F(SpriteTest, ImageSizesFollowTheContentScaleFactor) {
  writeSolidPng("img.png", 12, 8, Color4B::WHITE);
  EXPECT_EQ(Sprite::create("img.png")->getContentSize(), Size(24, 16));
  Director::getInstance()->setContentScaleFactor(1.0f);
  EXPECT_EQ(Sprite::create("img.png")->getContentSize(), Size(12, 8));
  Director::getInstance()->setContentScaleFactor(0.5f);
  Sprite* s = Sprite::create("img.png");
  EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
  EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 24, 16));
}

TEST_F(SpriteTest, TextureRectangleInDesignUnits) {
  // Left half red, right half green; a rectangle of the right half.
  writePngFile("halves.png", makeImage(8, 4, [](int x, int) {
                 return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
               }));
  Sprite* s = Sprite::create("halves.png", Rect(8, 0, 8, 8));
  EXPECT_EQ(s->getContentSize(), Size(8, 8));
  s->setPosition(100, 100);
  scene()->addChild(s);
  SurfaceOwner shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(97), py(100)), Color4B(0, 255, 0, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(103), py(100)), Color4B(0, 255, 0, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(100)), Color4B::BLACK));
}

TEST_F(SpriteTest, OnePixelImageStretchesOverALargeRectangle) {
  writeSolidPng("whiteDot.png", 1, 1, Color4B::WHITE);
  // The white flash: rect (0, 0, W, H) at the centre covers the whole screen.
  Sprite* flash = Sprite::create("whiteDot.png", Rect(0, 0, 320, 480));
  EXPECT_EQ(flash->getContentSize(), Size(320, 480));
  flash->setPosition(160, 240);
  flash->setColor(Color3B(25, 150, 0));
  scene()->addChild(flash);
  SurfaceOwner shot = render();
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 959}, {639, 959}, {320, 480}}) {
    EXPECT_TRUE(colorNear(pixelAt(shot.get(), x, y), Color4B(25, 150, 0, 255))) << x << "," << y;
  }
}

// A one-texel atlas frame stretched over the screen (a theme's backdrop
// colour) hands the renderer texture coordinates well inside that texel, so
// that a GPU's interpolation error, magnified by the stretch, never reaches
// the transparent padding around the frame.
TEST_F(SpriteTest, AStretchedOneTexelFrameSamplesInsideItsTexel) {
  struct Recorder final : Renderer {
    std::vector<RenderVertex> vertices;
    const char* name() const override { return "recorder"; }
    int outputWidth() const override { return 640; }
    int outputHeight() const override { return 960; }
    void setClip(const PixelRect*) override {}
    void drawGeometry(const Texture*, const RenderVertex* v, int vn, const int*, int) override {
      vertices.insert(vertices.end(), v, v + vn);
    }
    SurfaceOwner readPixels() override { return nullptr; }
  };
  // 7 rows high: the frame's top and bottom, 3/7 and 4/7, are no exact floats.
  writePngFile("sheet.png", makeImage(8, 7, [](int x, int y) {
                 return x == 5 && y == 3 ? Color4B(28, 56, 110, 255) : Color4B(0, 0, 0, 0);
               }));
  writeText("sheet.plist", atlasPlist("sheet.png", {{"bg.png", 5, 3, 1, 1}}));
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
  for (bool flipped : {false, true}) {
    Sprite* bg = Sprite::createWithSpriteFrameName("bg.png");
    ASSERT_NE(bg, nullptr);
    bg->setScale(160, 240);  // the frame's 2 x 2 design units over 320 x 480
    bg->setPosition(160, 240);
    bg->setFlippedY(flipped);
    scene()->removeAllChildren();
    scene()->addChild(bg);
    Recorder recorder;
    drawSceneRoot(recorder, scene());
    ASSERT_EQ(recorder.vertices.size(), 4u);
    for (const RenderVertex& v : recorder.vertices) {
      EXPECT_GT(v.u * 8, 5.25f) << "flipped " << flipped;
      EXPECT_LT(v.u * 8, 5.75f) << "flipped " << flipped;
      EXPECT_GT(v.v * 7, 3.25f) << "flipped " << flipped;
      EXPECT_LT(v.v * 7, 3.75f) << "flipped " << flipped;
    }
  }
  // The software renderer's picture is the frame's colour to every edge.
  SurfaceOwner shot = render();
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 959}, {639, 959}, {320, 480}})
    EXPECT_TRUE(colorNear(pixelAt(shot.get(), x, y), Color4B(28, 56, 110, 255))) << x << "," << y;
}

TEST_F(SpriteTest, SetSpriteFrameAndFlips) {
  writePngFile("sheet.png", makeImage(8, 4, [](int x, int) {
                 return x < 2   ? Color4B(255, 0, 0, 255)
                        : x < 4 ? Color4B(0, 0, 255, 255)
                                : Color4B(0, 255, 0, 255);
               }));
  writeText("sheet.plist",
            atlasPlist("sheet.png", {{"rb.png", 0, 0, 4, 4}, {"g.png", 4, 0, 2, 2}}));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("rb.png");
  EXPECT_EQ(s->getContentSize(), Size(8, 8));
  s->setScale(5);  // 40 x 40, red left half, blue right half
  s->setPosition(100, 100);
  scene()->addChild(s);
  SurfaceOwner shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(90), py(100)), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(100)), Color4B(0, 0, 255, 255)));
  s->setFlippedX(true);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(90), py(100)), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(110), py(100)), Color4B(255, 0, 0, 255)));

  SpriteFrame* g = SpriteFrameCache::getInstance()->getSpriteFrameByName("g.png");
  s->setSpriteFrame(g);
  EXPECT_EQ(s->getContentSize(), Size(4, 4));
  EXPECT_TRUE(s->isFrameDisplayed(g));
}

TEST_F(SpriteTest, TrimmedFramesKeepTheirPlaceInTheUntrimmedBox) {
  // A 2 x 2 opaque frame trimmed from a 6 x 6 image, its centre 2 pixels right of
  // and 2 above the image's centre: it covers image pixels x 4..6, y 4..6 (y up).
  writeSolidPng("t.png", 2, 2, Color4B(255, 255, 255, 255));
  writeText("t.plist", atlasPlist("t.png", {{"trim.png", 0, 0, 2, 2, false, 2, 2, 6, 6}}));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("t.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
  EXPECT_EQ(s->getContentSize(), Size(12, 12));
  s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  s->setScale(10);  // 120 x 120 units; one image pixel = 20 units
  s->setPosition(0, 0);
  scene()->addChild(s);
  SurfaceOwner shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(100), py(100)), Color4B::WHITE));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(70), py(100)), Color4B::BLACK));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(100), py(70)), Color4B::BLACK));
  // Flipped, the trimmed pixels mirror to the left.
  s->setFlippedX(true);
  shot = render();
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(20), py(100)), Color4B::WHITE));
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), px(100), py(100)), Color4B::BLACK));
}

TEST_F(SpriteTest, AnimateShowsEachFrameForItsDelayAndLoops) {
  writeSolidPng("anim.png", 8, 2, Color4B::WHITE);
  writeText("anim.plist", atlasPlist("anim.png", {{"f1.png", 0, 0, 2, 2},
                                                  {"f2.png", 2, 0, 2, 2},
                                                  {"f3.png", 4, 0, 2, 2},
                                                  {"start.png", 6, 0, 2, 2}}));
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("anim.plist"));
  RefPtr<Animation> animation = Animation::create();  // outlives the first action
  for (const char* name : {"f1.png", "f2.png", "f3.png", "f2.png"})
    animation->addSpriteFrameWithName(name);
  animation->setDelayPerUnit(0.1f);
  animation->setLoops(2);
  EXPECT_FLOAT_EQ(animation->getDuration(), 0.8f);

  Sprite* s = Sprite::createWithSpriteFrameName("start.png");
  scene()->addChild(s);
  Animate* animate = Animate::create(animation);
  animate->setTag(100177);
  s->runAction(animate);
  EXPECT_EQ(s->getActionByTag(100177), animate);

  // At 60 frames per second each frame lasts 6 ticks.
  const char* expected[] = {"f1.png", "f2.png", "f3.png", "f2.png",
                            "f1.png", "f2.png", "f3.png", "f2.png"};
  for (int unit = 0; unit < 8; ++unit) {
    step(unit == 0 ? 3 : 6);  // land in the middle of each frame's time
    EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName(expected[unit])))
        << "unit " << unit;
  }
  step(12);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("f2.png")));

  // Forever, with the original frame restored when stopped.
  animation->setLoops(1);
  animation->setRestoreOriginalFrame(true);
  s->setSpriteFrame("start.png");
  Action* forever = s->runAction(RepeatForever::create(Animate::create(animation)));
  step(100);
  EXPECT_FALSE(s->isFrameDisplayed(cache->getSpriteFrameByName("start.png")));
  s->stopAction(forever);
  EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("start.png")));
}

TEST_F(SpriteTest, AnimateOnAnEmptyAnimationOrANonSpriteDoesNothing) {
  Node* node = Node::create();
  scene()->addChild(node);
  node->runAction(Animate::create(nullptr));
  Sprite* s = Sprite::create();
  scene()->addChild(s);
  s->runAction(Animate::create(Animation::create()));
  step(3);
  EXPECT_EQ(s->getContentSize(), Size::ZERO);
}

}  // namespace
}  // namespace qe::test
