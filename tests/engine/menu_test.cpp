// Menu and MenuItemSprite: pressed state, callback on release inside,
// enabled flags, opacity cascading and hit testing under transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

// A bare node with a size is enough as an image here, since the tests look at its size, parent,
// visibility and opacity and not at anything drawn.
Node* image(float w, float h) {
  Node* node = Node::create();
  node->setContentSize(Size(w, h));
  return node;
}

// One item with separate normal, pressed and disabled images sits in a menu above the scene. Tests
// inject touches into the dispatcher, step a frame, then read the item's state, which image is
// visible, and taps, which the item's callback raises.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    normal = image(40, 20);
    pressed = image(40, 20);
    disabled = image(40, 20);
    // The lambda captures the fixture and not the pointer, so item is read when the callback runs,
    // after this assignment has finished.
    item = MenuItemSprite::create(normal, pressed, disabled, [this](Ref* sender) {
      EXPECT_EQ(sender, item);
      ++taps;
    });
    item->setPosition(Vec2(100, 100));  // anchor in the middle: covers (80..120, 90..110)
    menu = Menu::create({item});
    scene->addChild(menu, 1);
  }
  void frame() { harness.step(); }

  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  test::Harness harness;
  // Has to stay below harness, because members initialise in declaration order.
  Scene* scene = harness.scene();
  Node *normal = nullptr, *pressed = nullptr, *disabled = nullptr;
  MenuItemSprite* item = nullptr;
  Menu* menu = nullptr;
  int taps = 0;
};

TEST_F(MenuTest, ItemIsSelectedWhilePressedAndFiresOnReleaseInside) {
  EXPECT_EQ(item->getContentSize(), Size(40, 20));
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  frame();
  EXPECT_TRUE(item->isSelected());
  EXPECT_TRUE(pressed->isVisible());
  EXPECT_FALSE(normal->isVisible());
  dispatcher->injectTouchMoved(0, Vec2(200, 100));  // slides off
  frame();
  EXPECT_FALSE(item->isSelected());
  EXPECT_TRUE(normal->isVisible());
  // The item still follows the touch that began on it, so returning to (110, 95), inside 80..120
  // by 90..110, selects it again.
  dispatcher->injectTouchMoved(0, Vec2(110, 95));  // and back on
  frame();
  EXPECT_TRUE(item->isSelected());
  dispatcher->injectTouchEnded(0, Vec2(110, 95));
  frame();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(item->isSelected());

  // Released outside: no callback.
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 150));
  frame();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(item->isSelected());

  // Cancelled: no callback.
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  // The point is inside the item, so it is the cancelled phase alone that holds back the callback.
  dispatcher->injectTouchCancelled(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, MenuSwallowsTouchesOnItemsOnly) {
  int below = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch*, Event*) {
    ++below;
    return true;
  };
  dispatcher->addEventListenerWithSceneGraphPriority(listener, scene);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  // A second touch id, so this touch is independent of the finished one. It is the only one to
  // reach the scene's listener, hence below is 1 while the item got its tap.
  dispatcher->injectTouchBegan(1, Vec2(10, 10));  // misses every item
  frame();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(below, 1);
}

TEST_F(MenuTest, DisabledItemOrMenuTakesNoTap) {
  item->setEnabled(false);
  // The images swap inside setEnabled; no frame is needed first.
  EXPECT_TRUE(disabled->isVisible());
  EXPECT_FALSE(normal->isVisible());
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(item->isSelected());

  item->setEnabled(true);
  EXPECT_TRUE(normal->isVisible());
  // The item is enabled again here, so the menu's own flag is what blocks the tap.
  menu->setEnabled(false);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(taps, 0);

  menu->setEnabled(true);
  menu->setVisible(false);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(taps, 0);
}

TEST_F(MenuTest, OpacityCascadesFromMenuThroughItemsToImages) {
  menu->setOpacity(100);
  EXPECT_EQ(normal->getDisplayedOpacity(), 100);
  item->setOpacity(128);
  // 100 * 128 / 255 is about 50.2; the tolerance of 1 accepts either way of rounding. The pressed
  // image is hidden at this point and still takes the cascade.
  EXPECT_NEAR(pressed->getDisplayedOpacity(), 100 * 128 / 255, 1);
}

TEST_F(MenuTest, NewImagesReplaceTheOldOnes) {
  Node* wide = image(80, 30);
  item->setNormalImage(wide);
  item->setSelectedImage(image(80, 30));
  // The item's size follows its new images, growing from 40 x 20 to 80 x 30.
  EXPECT_EQ(item->getContentSize(), Size(80, 30));
  EXPECT_EQ(normal->getParent(), nullptr);
  EXPECT_EQ(wide->getParent(), item);
  EXPECT_TRUE(wide->isVisible());
}

TEST_F(MenuTest, HitTestFollowsRotationScaleAndFlips) {
  // The first four transforms act on the item, parentScaleX on the menu. Scaled by (2, 0.5) the
  // box is 80 x 10, covering 60..140 by 95..105, so (138, 100) is in and (100, 107) out. With the
  // menu flipped the item is mirrored to x -120..-80.
  struct Case {
    const char* name;
    float rotation, scaleX, scaleY, parentScaleX;
    Vec2 inside, outside;
  };
  // The item's middle stays at (100, 100); its 40 x 20 box turns and stretches around it.
  const Case cases[] = {
      {"plain", 0, 1, 1, 1, Vec2(118, 100), Vec2(100, 115)},
      {"rotated 90", 90, 1, 1, 1, Vec2(100, 118), Vec2(118, 100)},
      {"scaled", 0, 2, 0.5f, 1, Vec2(138, 100), Vec2(100, 107)},
      {"flipped", 0, -1, 1, 1, Vec2(82, 100), Vec2(125, 100)},
      {"flipped parent", 0, 1, 1, -1, Vec2(-118, 100), Vec2(118, 100)},
  };
  // Each pass sets every transform again, so no case inherits one from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    item->setRotation(c.rotation);
    item->setScale(c.scaleX, c.scaleY);
    menu->setScaleX(c.parentScaleX);
    EXPECT_TRUE(item->containsWorldPoint(c.inside));
    EXPECT_FALSE(item->containsWorldPoint(c.outside));
    // Taps add up over the cases, so each is checked as a difference. The direct hit test and the
    // dispatched touch have to agree.
    int before = taps;
    dispatcher->injectTouchBegan(0, c.inside);
    dispatcher->injectTouchEnded(0, c.inside);
    frame();
    EXPECT_EQ(taps, before + 1);
  }
}

TEST_F(MenuTest, FrontMostItemWinsWhereItemsOverlap) {
  std::vector<int> hits;
  auto* a = MenuItemSprite::create(image(40, 40), nullptr, [&](Ref*) { hits.push_back(1); });
  auto* b = MenuItemSprite::create(image(40, 40), nullptr, [&](Ref*) { hits.push_back(2); });
  a->setPosition(Vec2(200, 200));
  b->setPosition(Vec2(210, 200));
  Menu* overlapping = Menu::create({a, b});
  scene->addChild(overlapping, 2);
  // The items cover x 180..220 and 190..230, so 205 is in both. The later one is in front, and the
  // single entry shows that the other gets nothing.
  dispatcher->injectTouchBegan(0, Vec2(205, 200));
  dispatcher->injectTouchEnded(0, Vec2(205, 200));
  frame();
  EXPECT_EQ(hits, (std::vector<int>{2}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  // This replaces the fixture's callback and detaches the menu while its own touch is still being
  // handled.
  item->setCallback([this](Ref*) {
    ++taps;
    menu->removeFromParent();
  });
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  // A further frame after the removal shows that nothing goes on using the menu or fires a second
  // time.
  frame();
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace qe
