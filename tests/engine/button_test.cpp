// ui::Button: images per state, the touch event sequence, dimmed and disabled
// states, swallowing and hit testing under transforms.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

using ui::Button;
using ui::Widget;
using Type = Widget::TouchEventType;

// Drives one button in a harness scene through injected touches, then compares the events its
// listener collected and the image on show. SetUp builds the button from frames without textures
// and places it at (100, 100), so the tests can work with fixed coordinates. After injecting
// touches a test steps a frame before it reads the results. Images are compared by visibility
// through shown() and by their cached frame through showsFrame().
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* cache = SpriteFrameCache::getInstance();
    // Frames without a texture still have their sizes, which is all a button needs here
    // (pixels: at the content scale factor 0.5 each is 60 x 30 design units).
    cache->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 30, 15)),
                          "test_btn.png");
    // The three frames have equal size and differ only by name, so a state change cannot alter the
    // touch area.
    cache->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 30, 15)),
                          "test_btn_h.png");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 30, 15)),
                          "test_btn_off.png");
    button = Button::create();
    button->loadTextures("test_btn.png", "test_btn_h.png", "test_btn_off.png",
                         Widget::TextureResType::PLIST);
    button->setPosition(Vec2(100, 100));  // middle anchor: covers (70..130, 85..115)
    button->addTouchEventListener([this](Ref* sender, Type type) {
      EXPECT_EQ(sender, button);
      events.push_back(type);
    });
    scene->addChild(button, 1);
  }
  // The frame cache is a singleton and would carry these names over to later tests.
  void TearDown() override { SpriteFrameCache::getInstance()->removeSpriteFrames(); }
  void frame() { harness.step(); }
  // Which image is on show: 0 normal, 1 pressed, 2 disabled.
  int shown() const {
    int visible = -1, count = 0;
    Sprite* images[] = {button->getNormalImage(), button->getPressedImage(),
                        button->getDisabledImage()};
    for (int i = 0; i < 3; ++i) {
      if (images[i]->isVisible()) {
        visible = i;
        ++count;
      }
    }
    EXPECT_EQ(count, 1);
    return visible;
  }
  // Compares against the frame now in the cache under that name, so it works only while the frames
  // from SetUp are registered.
  bool showsFrame(Sprite* sprite, const char* name) const {
    return sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->findSpriteFrame(name));
  }

  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  // Must stay above scene: members are initialized in declaration order and scene is read from the
  // harness.
  test::Harness harness;
  Scene* scene = harness.scene();
  Button* button = nullptr;
  std::vector<Type> events;
};

TEST_F(ButtonTest, TakesItsSizeAndImagesFromTheFrames) {
  EXPECT_EQ(button->getContentSize(), Size(60, 30));
  EXPECT_TRUE(showsFrame(button->getNormalImage(), "test_btn.png"));
  EXPECT_TRUE(showsFrame(button->getPressedImage(), "test_btn_h.png"));
  EXPECT_TRUE(showsFrame(button->getDisabledImage(), "test_btn_off.png"));
  EXPECT_EQ(shown(), 0);
  // Without pressed and disabled names every state shows the normal image.
  Button* plain = Button::create("test_btn.png", "", "", Widget::TextureResType::PLIST);
  EXPECT_TRUE(showsFrame(plain->getPressedImage(), "test_btn.png"));
  EXPECT_TRUE(showsFrame(plain->getDisabledImage(), "test_btn.png"));
}

TEST_F(ButtonTest, EventSequenceForTouchesEndingInsideOutsideAndCancelled) {
  // One injected touch call and its position in design units.
  struct Step {
    enum { BEGIN, MOVE, END, CANCEL } what;
    Vec2 at;
  };
  // Expected holds the listener's events for the whole sequence. An empty list means the button
  // never took the touch, which the checks in the loop also rely on.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Type> expected;
  };
  // Where the finger is released decides the last event. (120, 110) lies inside the box 70..130 by
  // 85..115 and gives ENDED; (200, 100) lies outside and gives CANCELED. Leaving and returning
  // still ends in ENDED, and a touch that began outside reports nothing even when it moves in.
  const Case cases[] = {
      {"tap", {{Step::BEGIN, {100, 100}}, {Step::END, {101, 100}}}, {Type::BEGAN, Type::ENDED}},
      {"drag inside",
       {{Step::BEGIN, {100, 100}}, {Step::MOVE, {120, 110}}, {Step::END, {120, 110}}},
       {Type::BEGAN, Type::MOVED, Type::ENDED}},
      {"released outside",
       {{Step::BEGIN, {100, 100}}, {Step::MOVE, {200, 100}}, {Step::END, {200, 100}}},
       {Type::BEGAN, Type::MOVED, Type::CANCELED}},
      {"out and back in",
       {{Step::BEGIN, {100, 100}},
        {Step::MOVE, {200, 100}},
        {Step::MOVE, {100, 100}},
        {Step::END, {100, 100}}},
       {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
      {"cancelled",
       {{Step::BEGIN, {100, 100}}, {Step::CANCEL, {100, 100}}},
       {Type::BEGAN, Type::CANCELED}},
      {"began outside",
       {{Step::BEGIN, {10, 10}}, {Step::MOVE, {100, 100}}, {Step::END, {100, 100}}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one button, so each must leave it released; the checks after the steps make
    // sure of that.
    events.clear();
    for (const Step& s : c.steps) {
      switch (s.what) {
        case Step::BEGIN: dispatcher->injectTouchBegan(0, s.at); break;
        case Step::MOVE: dispatcher->injectTouchMoved(0, s.at); break;
        case Step::END: dispatcher->injectTouchEnded(0, s.at); break;
        case Step::CANCEL: dispatcher->injectTouchCancelled(0, s.at); break;
      }
      frame();
      if (s.what == Step::BEGIN && !c.expected.empty()) {
        EXPECT_EQ(shown(), 1) << "pressed while held";
      }
      if (s.what == Step::MOVE) {
        // The pressed image follows the finger: 0 at (200, 100), 1 again after moving back to
        // (100, 100). In "began outside" the point hits the box, but the expected list is empty,
        // so the result is 0.
        EXPECT_EQ(shown(), button->hitTest(s.at) && !c.expected.empty() ? 1 : 0);
      }
    }
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(button->isHighlighted());
  }
}

TEST_F(ButtonTest, DimmedLooksDisabledButStillTakesTouches) {
  // Changes only the look: the disabled image shows, yet the touch below still reports BEGAN and
  // ENDED.
  button->setBright(false);
  EXPECT_EQ(shown(), 2);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(shown(), 2) << "a dimmed button keeps its dimmed image while pressed";
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
  button->setBright(true);
  EXPECT_EQ(shown(), 0);
}

TEST_F(ButtonTest, DisabledTakesNothingAndLetsTheTouchThrough) {
  int below = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  // Counts the touches that get past the button; returning true claims them.
  listener->onTouchBegan = [&](Touch*, Event*) {
    ++below;
    return true;
  };
  // Tied to the scene, the button's parent, so the button is offered a touch first.
  dispatcher->addEventListenerWithSceneGraphPriority(listener, scene);

  button->setEnabled(false);
  EXPECT_EQ(shown(), 2);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  EXPECT_TRUE(events.empty());
  // The disabled button did not swallow the touch, so the scene's listener got it.
  EXPECT_EQ(below, 1);

  // Enabled, it swallows the touch it takes.
  button->setEnabled(true);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchEnded(0, Vec2(100, 100));
  frame();
  // BEGAN and ENDED went to the button, and the count below stays at 1.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(below, 1);

  // Touch disabled: same as disabled for touches, but it looks normal.
  events.clear();
  // Unlike setEnabled(false), this keeps the normal image. The next touch passes through and
  // raises the count to 2.
  button->setTouchEnabled(false);
  EXPECT_EQ(shown(), 0);
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  frame();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(below, 2);
}

TEST_F(ButtonTest, DisabledByItsOwnBeganHandlerReportsNothingMore) {
  // Takes the place of the listener from SetUp; were both active, BEGAN would be recorded twice.
  button->addTouchEventListener([this](Ref*, Type type) {
    events.push_back(type);
    // Disables the button while it holds the touch. The move and the end that follow must not
    // reach the listener, not even as CANCELED.
    if (type == Type::BEGAN) button->setEnabled(false);
  });
  dispatcher->injectTouchBegan(0, Vec2(100, 100));
  dispatcher->injectTouchMoved(0, Vec2(101, 100));
  dispatcher->injectTouchEnded(0, Vec2(101, 100));
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN}));
}

TEST_F(ButtonTest, HitTestFollowsRotationScaleAndFlips) {
  // The half sizes swap, so the box covers 85..115 by 70..130: (100, 125) is inside and (125, 100)
  // is outside.
  button->setRotation(90);  // the 60 x 30 box stands upright around (100, 100)
  EXPECT_TRUE(button->hitTest(Vec2(100, 125)));
  EXPECT_FALSE(button->hitTest(Vec2(125, 100)));
  button->setRotation(0);
  // Half the width is now 30 * 2 = 60, so x runs from 40 to 160 while y stays 85..115. The
  // negative sign must not turn the hit area inside out.
  button->setScale(-2, 1);  // mirrored and twice as wide
  // Exactly on the left edge, which counts as inside.
  EXPECT_TRUE(button->hitTest(Vec2(40, 100)));
  // 116.5 is just above the top edge at 115; the height was not scaled.
  EXPECT_FALSE(button->hitTest(Vec2(100, 114.5f + 2)));
  // The opposite edge, this time through the dispatcher, so real touches are held to the same
  // transform.
  dispatcher->injectTouchBegan(0, Vec2(160, 100));
  dispatcher->injectTouchEnded(0, Vec2(160, 100));
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTest, OpacityCascadesToTheImages) {
  button->setOpacity(100);
  EXPECT_EQ(button->getNormalImage()->getDisplayedOpacity(), 100);
  // The disabled image is hidden here but must follow too, or it would appear at the wrong opacity
  // on a later state change.
  EXPECT_EQ(button->getDisabledImage()->getDisplayedOpacity(), 100);
}

}  // namespace
}  // namespace qe
