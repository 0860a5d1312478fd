// The widget demo scene, driven headless with taps as a player's clicks
// would arrive: the buttons, the menu item, the list and its clipping react.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/DemoScene.h"
#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/ListView.h"
#include "tests/support/Harness.h"

namespace qe {
namespace {

// Runs the widget demo scene on a headless harness and checks what taps and drags do to it. The
// fixture adds the image path, builds the scene and steps once. Tests then find widgets by name,
// queue touches through the harness and step again, because touches are delivered during a step.
// Results are read mostly from the scene's status text, so each check depends on the taps before
// it.
class DemoWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("QUILLO_ASSET_DIR");
    FileUtils::getInstance()->addSearchPath(std::string(assets ? assets : QUILLO_ASSET_DIR) +
                                            "/Images");
    scene = desktop::createWidgetDemoScene();
    Director::getInstance()->runWithScene(scene);
    harness.step();
  }
  void TearDown() override { SpriteFrameCache::getInstance()->removeSpriteFrames(); }
  template <class T>
  T* named(const char* name, Node* parent = nullptr) {
    // The cast is unchecked, so the caller must pair each name with its real widget type. Without
    // a parent the search starts at the scene.
    return static_cast<T*>((parent ? parent : scene)->getChildByName(name));
  }
  void tapOn(Node* node) {
    harness.tap(node->convertToWorldSpace(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
    harness.step();
  }

  // The harness must leave the director without a scene, because SetUp runs its own. The lambda is
  // called at once to set that option in a member initialiser.
  test::Harness harness{[] {
    test::HarnessOptions options;
    options.runScene = false;
    return options;
  }()};
  Scene* scene = nullptr;
};

TEST_F(DemoWidgetsTest, ButtonsAndMenuItemReactToTaps) {
  auto* play = named<ui::Button>(desktop::DemoNames::playButton);
  auto* retry = named<ui::Button>(desktop::DemoNames::retryButton);
  ASSERT_TRUE(play && retry);
  ASSERT_GT(play->getContentSize().width, 0) << "the demo's frames come from the generated sheets";
  tapOn(play);
  // Dimmed is not disabled: retry still takes the next tap, unlike after the menu item below.
  EXPECT_FALSE(retry->isBright());
  EXPECT_EQ(desktop::widgetDemoStatus(scene), "play 1: retry is dimmed");
  tapOn(retry);
  EXPECT_EQ(desktop::widgetDemoStatus(scene), "retry tapped 1");

  // The menu itself is not looked up by name, so it is found as the scene child that holds the
  // named item.
  Node* menu = nullptr;
  for (Node* child : scene->getChildren()) {
    if (child->getChildByName(desktop::DemoNames::menuItem)) menu = child;
  }
  ASSERT_NE(menu, nullptr);
  tapOn(menu->getChildByName(desktop::DemoNames::menuItem));
  EXPECT_FALSE(retry->isEnabled());
  EXPECT_EQ(desktop::widgetDemoStatus(scene), "menu item: retry disabled");
  tapOn(retry);
  EXPECT_EQ(desktop::widgetDemoStatus(scene), "menu item: retry disabled")
      << "a disabled button takes no tap";
}

TEST_F(DemoWidgetsTest, ListScrollsAndOnlyRowsInsideTheClipTakeTaps) {
  auto* clip = named<ClippingRectangleNode>(desktop::DemoNames::clip);
  auto* list = named<ui::ListView>(desktop::DemoNames::list, clip);
  ASSERT_TRUE(clip && list);
  const Rect region = clip->getClippingRegion();
  Node* firstRow = list->getItem(0);
  Node* firstBuy = firstRow->getChildren().back();
  // Shows that the button works while its row is visible, so silence after the drag can be put
  // down to the clip.
  tapOn(firstBuy);
  EXPECT_EQ(desktop::widgetDemoStatus(scene), "row 1 tapped");

  // Drag the list up by 100: the first row leaves the clip region.
  float before = list->getInnerContainerPositionY();
  Vec2 start(region.getMidX(), region.getMinY() + 20);
  harness.touchBegan(start);
  harness.touchMoved(start + Vec2(0, 50));
  harness.touchMoved(start + Vec2(0, 100));
  harness.touchEnded(start + Vec2(0, 100));
  harness.step();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), before + 100);
  Vec2 buyAt = firstBuy->convertToWorldSpace(
      Vec2(firstBuy->getContentSize().width / 2, firstBuy->getContentSize().height / 2));
  // If the button's centre were still inside the clip, the last check would prove nothing.
  ASSERT_GT(buyAt.y, region.getMaxY());
  // The status may still hold the first tap's text, which would fail the last check without a new
  // tap.
  named<Label>(desktop::DemoNames::status)->setString("");
  harness.tap(buyAt);
  harness.step();
  EXPECT_NE(desktop::widgetDemoStatus(scene), "row 1 tapped")
      << "the row's button lies outside the clip now";
}

}  // namespace
}  // namespace qe
