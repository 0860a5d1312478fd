// ui::Layout: solid background, touch shield with or without a handler, clipping.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/ui/Layout.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

using ui::Layout;
using ui::Widget;

// The scene itself carries a touch listener that counts in below, so a tap swallowed by a layout
// leaves the count unchanged and one that passes through raises it by one. Each touch test puts
// layouts over the scene, taps, and compares the count; the drawing test counts triangles instead.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
      ++below;
      return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, scene);
  }
  // Both phases go in at the same point under touch id 0 before one frame is stepped, so
  // expectations may be checked as soon as this returns.
  void tapAt(const Vec2& p) {
    dispatcher->injectTouchBegan(0, p);
    dispatcher->injectTouchEnded(0, p);
    harness.step();
  }
  // The renderer is local to the call, so its statistics cover this one frame and nothing drawn
  // earlier.
  int trianglesDrawn() {
    NullRenderer renderer(320, 480);
    renderFrame(renderer, *scene, RenderContext::projectionFor(320, 480, Rect(0, 0, 320, 480)));
    return renderer.stats().triangles;
  }

  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  test::Harness harness;
  // Members initialise in declaration order, so harness has to stay above scene, which is read
  // from it.
  Scene* scene = harness.scene();
  int below = 0;
};

TEST_F(LayoutTest, DimmingBackdropSwallowsTapsWithoutAHandler) {
  Layout* backdrop = Layout::create();
  backdrop->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  backdrop->setBackGroundColor(Color3B::BLACK);
  backdrop->setBackGroundColorOpacity(192);
  backdrop->setContentSize(Size(320, 480));
  backdrop->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  backdrop->setPosition(Vec2(160, 240));
  backdrop->setName("backdrop");
  backdrop->setTouchEnabled(true);
  scene->addChild(backdrop, 500);
  EXPECT_EQ(scene->getChildByName("backdrop"), backdrop);

  // Centred at (160, 240), the backdrop spans 0..320 by 0..480, so a tap near the top left corner
  // still lands on it.
  tapAt(Vec2(10, 470));
  EXPECT_EQ(below, 0);
  // Hiding is enough to let the tap through, although touch stays enabled.
  backdrop->setVisible(false);
  tapAt(Vec2(10, 470));
  EXPECT_EQ(below, 1);
  backdrop->setVisible(true);
  // Being visible is not enough either: without touch enabled the second tap in a row passes,
  // taking the count to 2.
  backdrop->setTouchEnabled(false);
  tapAt(Vec2(10, 470));
  EXPECT_EQ(below, 2);
}

TEST_F(LayoutTest, HandlerSeesEveryTouchEventOnIt) {
  Layout* area = Layout::create();
  area->setContentSize(Size(100, 100));
  area->setTouchEnabled(true);
  std::vector<Widget::TouchEventType> events;
  area->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { events.push_back(type); });
  scene->addChild(area);
  tapAt(Vec2(50, 50));
  tapAt(Vec2(150, 50));  // beside it
  // The tap at x 150 is past the 100 unit width, so it adds no events here and is the one counted
  // in below.
  EXPECT_EQ(events, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                         Widget::TouchEventType::ENDED}));
  EXPECT_EQ(below, 1);
}

TEST_F(LayoutTest, BackgroundIsDrawnWithItsOpacityTimesTheNodes) {
  Layout* layout = Layout::create();
  layout->setContentSize(Size(50, 50));
  scene->addChild(layout);
  EXPECT_EQ(trianglesDrawn(), 0) << "no background by default";
  layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  layout->setBackGroundColor(Color3B(10, 20, 30));
  layout->setBackGroundColorOpacity(192);
  // One solid rectangle is two triangles.
  EXPECT_EQ(trianglesDrawn(), 2);
  layout->setOpacity(128);
  // Integer arithmetic: 192 * 128 / 255 is 96. The colour channels stay as set.
  EXPECT_EQ(layout->getBackGroundDisplayedColor(), Color4B(10, 20, 30, 192 * 128 / 255));
}

TEST_F(LayoutTest, ClippingLayoutHidesChildrenFromTouchesOutside) {
  Layout* clip = Layout::create();
  clip->setContentSize(Size(100, 40));
  clip->setPosition(Vec2(0, 0));
  clip->setClippingEnabled(true);
  scene->addChild(clip, 1);
  Layout* child = Layout::create();
  child->setContentSize(Size(100, 200));  // sticks out above the clip
  child->setTouchEnabled(true);
  clip->addChild(child);
  tapAt(Vec2(50, 20));
  EXPECT_EQ(below, 0);
  // At y 120 the point is inside the child's 200 units but above the clip's 40, so the touch goes
  // on to the scene.
  tapAt(Vec2(50, 120));
  EXPECT_EQ(below, 1);
  // The same point now hits the child, which swallows it, so the count stays at 1.
  clip->setClippingEnabled(false);
  tapAt(Vec2(50, 120));
  EXPECT_EQ(below, 1);
}

}  // namespace
}  // namespace qe
