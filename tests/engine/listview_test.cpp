// ui::ListView: vertical layout with linear layout parameters and margins,
// the inner container, animated scrolls, dragging (also over buttons) and
// clipping through a ClippingRectangleNode, and the mouse wheel.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

using ui::LinearLayoutParameter;
using ui::ListView;
using ui::Margin;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;

Widget* item(float w, float h, Gravity gravity, const Margin& margin) {
  Widget* widget = ui::Layout::create();
  widget->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  widget->setContentSize(Size(w, h));
  auto* parameter = LinearLayoutParameter::create();
  parameter->setGravity(gravity);
  parameter->setMargin(margin);
  widget->setLayoutParameter(parameter);
  return widget;
}

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list = ListView::create();
    list->setDirection(ListView::Direction::VERTICAL);
    list->setBounceEnabled(false);
    list->setContentSize(Size(200, 100));
    list->setPosition(Vec2(10, 10));
    scene->addChild(list);
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) harness.step();
  }
  // Twelve zero-sized cards, 50 units apart, like the shop's.
  void addCards(int n = 12) {
    for (int i = 0; i < n; ++i)
      list->pushBackCustomItem(item(0, 0, Gravity::LEFT, Margin(0, 2, 0, 48)));
  }

  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  test::Harness harness;
  Scene* scene = harness.scene();
  ListView* list = nullptr;
};

TEST_F(ListViewTest, StacksItemsFromTheTopWithMarginsAndGravity) {
  Widget* left = item(100, 20, Gravity::LEFT, Margin(5, 4, 0, 6));
  Widget* right = item(50, 10, Gravity::RIGHT, Margin(0, 0, 8, 0));
  Widget* centred = item(40, 10, Gravity::CENTER_HORIZONTAL, Margin(0, 2, 0, 2));
  list->setItemsMargin(1);
  list->pushBackCustomItem(left);
  list->pushBackCustomItem(right);
  list->pushBackCustomItem(centred);
  // Heights 4+20+6, 10, 2+10+2 plus two items margins: 56, shorter than the list.
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
  EXPECT_EQ(left->getPosition(), Vec2(5 + 50, 100 - 4 - 10));
  EXPECT_EQ(right->getPosition(), Vec2(200 - 8 - 25, 100 - 30 - 1 - 5));
  EXPECT_EQ(centred->getPosition(), Vec2(100, 100 - 30 - 1 - 10 - 1 - 2 - 5));
  EXPECT_EQ(list->getItems().size(), 3u);
  EXPECT_EQ(list->getItem(1), right);
}

TEST_F(ListViewTest, ZeroSizedCardsStackFiftyApartAndGrowTheInnerContainer) {
  addCards();
  ASSERT_EQ(list->getInnerContainerSize(), Size(200, 600));
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(list->getItem(i)->getPositionY(), 600 - 2 - 50 * i);
  // Shown from the top: the first card sits 2 units under the list's top edge.
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), 100 - 600);
  EXPECT_FLOAT_EQ(list->getItem(0)->convertToWorldSpace(Vec2::ZERO).y, 10 + 100 - 2);
  // Rebuilding the items shows the top again.
  list->jumpToBottom();
  list->removeAllItems();
  addCards(4);
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), 100 - 200);
}

TEST_F(ListViewTest, ScrollToTopOverTimeWithAttenuation) {
  addCards();
  list->jumpToBottom();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), 0);
  list->scrollToTop(0.1f, true);
  EXPECT_TRUE(list->isScrolling());
  frames(3);  // half the time
  float y = list->getInnerContainerPositionY();
  EXPECT_LT(y, -500 * 0.5f) << "attenuated: more than half the way after half the time";
  EXPECT_GT(y, -500.0f);
  frames(4);
  EXPECT_FALSE(list->isScrolling());
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500);
  // A scroll over no time jumps.
  list->jumpToBottom();
  list->scrollToTop(0, false);
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500);
}

TEST_F(ListViewTest, DragScrollsAndStopsAtTheEndsWithoutBounce) {
  addCards();
  dispatcher->injectTouchBegan(0, Vec2(100, 50));
  dispatcher->injectTouchMoved(0, Vec2(100, 60));
  dispatcher->injectTouchMoved(0, Vec2(100, 90));
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500 + 40);
  dispatcher->injectTouchMoved(0, Vec2(100, 1000));  // far past the bottom end
  dispatcher->injectTouchEnded(0, Vec2(100, 1000));
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), 0);
  // Pulling down at the top goes nowhere.
  list->jumpToTop();
  dispatcher->injectTouchBegan(0, Vec2(100, 90));
  dispatcher->injectTouchMoved(0, Vec2(100, 20));
  dispatcher->injectTouchEnded(0, Vec2(100, 20));
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500);
}

TEST_F(ListViewTest, WithBounceADragPastTheEndSpringsBack) {
  addCards();
  list->setBounceEnabled(true);
  dispatcher->injectTouchBegan(0, Vec2(100, 90));
  dispatcher->injectTouchMoved(0, Vec2(100, 50));
  frames();
  EXPECT_LT(list->getInnerContainerPositionY(), -500.0f);
  dispatcher->injectTouchEnded(0, Vec2(100, 50));
  frames(20);
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500);
}

TEST_F(ListViewTest, DraggingOverAButtonScrollsAndCancelsItsTap) {
  Widget* button = item(200, 40, Gravity::LEFT, Margin());
  button->setTouchEnabled(true);
  std::vector<Widget::TouchEventType> events;
  button->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { events.push_back(type); });
  list->pushBackCustomItem(button);
  addCards();
  // The button covers the list's top 40 units: (10..210, 70..110) in the scene.
  dispatcher->injectTouchBegan(0, Vec2(100, 80));
  dispatcher->injectTouchMoved(0, Vec2(100, 82));  // a wobble is still a tap
  dispatcher->injectTouchEnded(0, Vec2(100, 82));
  frames();
  EXPECT_EQ(events, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                         Widget::TouchEventType::MOVED,
                                                         Widget::TouchEventType::ENDED}));
  float top = list->getInnerContainerPositionY();

  events.clear();
  dispatcher->injectTouchBegan(0, Vec2(100, 80));
  dispatcher->injectTouchMoved(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), top + 20);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), Widget::TouchEventType::CANCELED);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ListViewTest, OwnClippingKeepsItemsOutsideTheListFromTouches) {
  EXPECT_TRUE(list->isClippingEnabled());
  Widget* button = item(200, 40, Gravity::LEFT, Margin());
  button->setTouchEnabled(true);
  int taps = 0;
  button->addTouchEventListener(
      [&](Ref*, Widget::TouchEventType type) { taps += type == Widget::TouchEventType::ENDED; });
  list->pushBackCustomItem(button);
  addCards();
  list->jumpToBottom();  // the button is far above the list now
  Vec2 at = button->convertToWorldSpace(Vec2(100, 20));
  ASSERT_GT(at.y, 110.0f);
  dispatcher->injectTouchBegan(0, at);
  dispatcher->injectTouchEnded(0, at);
  frames();
  EXPECT_EQ(taps, 0);
  list->setClippingEnabled(false);
  dispatcher->injectTouchBegan(0, at);
  dispatcher->injectTouchEnded(0, at);
  frames();
  EXPECT_EQ(taps, 1);
}

TEST_F(ListViewTest, ClippingNodeKeepsScrolledOutItemsFromTouches) {
  // As the shop does it: the list without its own clipping inside a clipping rectangle node.
  list->setClippingEnabled(false);
  list->retain();
  list->removeFromParentAndCleanup(false);
  auto* clip = ClippingRectangleNode::create(Rect(10, 10, 200, 100));
  scene->addChild(clip);
  clip->addChild(list);
  list->release();
  Widget* button = item(200, 40, Gravity::LEFT, Margin());
  button->setTouchEnabled(true);
  int taps = 0;
  button->addTouchEventListener(
      [&](Ref*, Widget::TouchEventType type) { taps += type == Widget::TouchEventType::ENDED; });
  list->pushBackCustomItem(button);
  addCards();
  list->jumpToTop();
  frames();
  // Scroll the button 60 units up: it now spans y 130..170, above the clip.
  dispatcher->injectTouchBegan(0, Vec2(100, 30));
  dispatcher->injectTouchMoved(0, Vec2(100, 90));
  dispatcher->injectTouchEnded(0, Vec2(100, 90));
  frames();
  ASSERT_FLOAT_EQ(button->convertToWorldSpace(Vec2::ZERO).y, 130);
  dispatcher->injectTouchBegan(0, Vec2(100, 150));
  dispatcher->injectTouchEnded(0, Vec2(100, 150));
  frames();
  EXPECT_EQ(taps, 0);
  list->jumpToTop();
  dispatcher->injectTouchBegan(0, Vec2(100, 90));
  dispatcher->injectTouchEnded(0, Vec2(100, 90));
  frames();
  EXPECT_EQ(taps, 1);
}

TEST_F(ListViewTest, WheelScrollsAStepPerNotchWithinTheContent) {
  addCards();  // inner y: -500 at the top, 0 at the bottom
  const float step = ListView::kWheelStep;
  struct Turn {
    float notches;
    float expectedY;
  };
  // Towards the player (negative) goes down the list; fractions from smooth wheels count.
  const Turn turns[] = {
      {-1, -500 + step}, {-2.5f, -500 + 3.5f * step}, {-100, 0}, {-1, 0}, {1, -step}, {100, -500},
      {1, -500}};
  for (const Turn& turn : turns) {
    dispatcher->injectMouseScroll(Vec2(100, 50), turn.notches);
    frames();
    EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), turn.expectedY)
        << turn.notches << " notches";
  }
  // With bounce on a wheel still never pulls past an end.
  list->setBounceEnabled(true);
  dispatcher->injectMouseScroll(Vec2(100, 50), 3);
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -500);
  // A turn stops an animated scroll and steps from where it was.
  list->scrollToBottom(1.0f, false);
  frames(3);
  const float under = list->getInnerContainerPositionY();
  ASSERT_GT(under, -500.0f);
  dispatcher->injectMouseScroll(Vec2(100, 50), -1);
  frames();
  EXPECT_FALSE(list->isScrolling());
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), under + step);
  frames(3);
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), under + step);
}

TEST_F(ListViewTest, WheelReachesOnlyTheFrontMostListUnderThePointer) {
  addCards();
  // A second list in front, overlapping the first's right half: (110..310, 10..110).
  ListView* front = ListView::create();
  front->setBounceEnabled(false);
  front->setContentSize(Size(200, 100));
  front->setPosition(Vec2(110, 10));
  scene->addChild(front);
  for (int i = 0; i < 12; ++i)
    front->pushBackCustomItem(item(0, 0, Gravity::LEFT, Margin(0, 2, 0, 48)));
  int behind = 0;  // turns that reached a listener behind the scene graph
  auto* fallback = EventListenerMouse::create();
  fallback->onMouseScroll = [&](EventMouse*) { ++behind; };
  dispatcher->addEventListenerWithFixedPriority(fallback, 1);

  struct Case {
    Vec2 at;
    float backY, frontY;
    int behind;
  };
  const Case cases[] = {
      {Vec2(50, 50), -460, -500, 0},    // only the back list
      {Vec2(150, 50), -460, -460, 0},   // the overlap: the front list takes it
      {Vec2(250, 50), -460, -420, 0},   // only the front list
      {Vec2(100, 300), -460, -420, 1},  // neither: it goes on behind them
  };
  for (const Case& c : cases) {
    dispatcher->injectMouseScroll(c.at, -1);
    frames();
    EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), c.backY) << c.at.x << "," << c.at.y;
    EXPECT_FLOAT_EQ(front->getInnerContainerPositionY(), c.frontY) << c.at.x << "," << c.at.y;
    EXPECT_EQ(behind, c.behind) << c.at.x << "," << c.at.y;
  }
  // A disabled list lets the turn through, like a touch.
  front->setEnabled(false);
  dispatcher->injectMouseScroll(Vec2(250, 50), -1);
  frames();
  EXPECT_FLOAT_EQ(front->getInnerContainerPositionY(), -420);
  EXPECT_EQ(behind, 2);
  // A list taken out of the scene hears nothing more.
  list->retain();
  list->removeFromParentAndCleanup(false);
  dispatcher->injectMouseScroll(Vec2(50, 50), -1);
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), -460);
  EXPECT_EQ(behind, 3);
  list->release();
}

// A swallowing touch target in front of the list (a modal panel's shield)
// stops the wheel where it covers the pointer; the list's own buttons do not.
TEST_F(ListViewTest, WheelStopsAtASwallowingTargetInFrontButNotAtTheListsOwnButtons) {
  Widget* button = item(200, 40, Gravity::LEFT, Margin());
  button->setTouchEnabled(true);  // the list's top 40 units: (10..210, 70..110)
  list->pushBackCustomItem(button);
  addCards();
  const float top = list->getInnerContainerPositionY();
  dispatcher->injectMouseScroll(Vec2(50, 80), -1);
  frames();
  EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), top + ListView::kWheelStep)
      << "over its own button the list scrolls";

  Widget* shield = ui::Layout::create();  // covers the list's left half: (0..110, 0..120)
  shield->setContentSize(Size(110, 120));
  shield->setTouchEnabled(true);
  scene->addChild(shield, 1);
  struct Case {
    const char* name;
    Vec2 at;
    bool shieldEnabled;
    float moved;  // notches the list moves
  } cases[] = {
      {"under the shield", Vec2(50, 80), true, 0},
      {"beside the shield", Vec2(180, 80), true, 1},
      {"under a disabled shield", Vec2(50, 80), false, 1},
  };
  for (const Case& c : cases) {
    shield->setEnabled(c.shieldEnabled);
    const float before = list->getInnerContainerPositionY();
    dispatcher->injectMouseScroll(c.at, -1);
    frames();
    EXPECT_FLOAT_EQ(list->getInnerContainerPositionY(), before + c.moved * ListView::kWheelStep)
        << c.name;
  }
}
}  // namespace
}  // namespace qe
