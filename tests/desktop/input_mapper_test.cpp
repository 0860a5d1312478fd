// Desktop input mapping: SDL events to engine touches, keys and wheel turns, and window
// coordinates to design units through the letterbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/InputMapper.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

using desktop::InputMapper;

// Feeds hand-built SDL events to the mapper and records what reaches engine listeners. The mapper
// turns each event into engine input, a harness step dispatches it, and the fixture's listeners
// append touches and key releases to one list and wheel turns to another. Tests compare those
// lists with expected values in design units, where y grows upwards while window y grows
// downwards. With the default 640 x 960 window over a 320 x 480 design, two window pixels make one
// unit, so window (100, 200) becomes (50, 380).
struct Seen {
  std::string what;  // "began", "moved", "ended", "cancelled", "key"
  int id;
  Vec2 at;
  bool operator==(const Seen& o) const {
    // Positions come out of float scaling, so they match within 0.01 units, while kind and id must
    // match exactly.
    return what == o.what && id == o.id && at.fuzzyEquals(o.at, 0.01f);
  }
};
// gtest uses this to print readable touches when a comparison of lists fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.what << "#" << s.id << "(" << s.at.x << "," << s.at.y << ")";
}

class InputMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The harness's window: 640 x 960 pixels showing the 320-unit-wide design.
    mapper.setWindowSize(640, 960);

    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch* t, Event*) {
      seen.push_back({"began", t->getID(), t->getLocation()});
      // Returning true claims the touch; an unclaimed one would bring no moved or ended calls to
      // this listener.
      return true;
    };
    touches->onTouchMoved = [this](Touch* t, Event*) {
      seen.push_back({"moved", t->getID(), t->getLocation()});
    };
    touches->onTouchEnded = [this](Touch* t, Event*) {
      seen.push_back({"ended", t->getID(), t->getLocation()});
    };
    dispatcher->addEventListenerWithFixedPriority(touches, 1);
    auto* keys = EventListenerKeyboard::create();
    // Only releases are recorded, so a full press and release of a key leaves one entry. The id
    // field carries the key code as a number and the position stays at zero.
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) {
      seen.push_back({"key", static_cast<int>(key), Vec2()});
    };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [this](EventMouse* e) {
      scrolls.push_back({e->getLocation(), e->getScrollY()});
    };
    dispatcher->addEventListenerWithFixedPriority(wheel, 1);
  }
  // Steps one frame so that queued input reaches the listeners, then hands over the touches and
  // keys and leaves the list empty. Each call therefore returns only what arrived since the last
  // one. Wheel turns are not cleared here and add up over the whole test.
  std::vector<Seen> deliver() {
    harness.step();
    std::vector<Seen> out;
    out.swap(seen);
    return out;
  }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and motion and button events lay out their coordinates differently, so
    // the member must fit the type. Motion events carry no button state here, so a drag is known
    // only from the earlier button-down event.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
    }
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // As SDL sends it: whole notches in y, the exact amount in preciseY.
  static SDL_Event wheel(int x, int y, float notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    // The cast drops the fraction: 0.25 notches gives y = 0 and preciseY = 0.25, so a mapper
    // reading only y would miss a smooth wheel's small turns.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = direction;
    return e;
  }
  static SDL_Event button(Uint32 type, Uint8 which) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = which;
    return e;
  }

  test::Harness harness;
  // Members are initialised in declaration order, so the dispatcher is fetched once the harness
  // exists.
  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  InputMapper mapper;
  std::vector<Seen> seen;
  std::vector<std::pair<Vec2, float>> scrolls;  // location, notches
};

// Each block changes one part of the chain from window to design. In the half-size window (160,
// 120) stands for drawable pixel (320, 240), which is 160 units across and 120 down, so y = 480 -
// 120 = 360.
TEST_F(InputMapperTest, WindowPixelsToDesignUnitsThroughTheLetterbox) {
  EXPECT_EQ(mapper.windowToDesign(0, 0), Vec2(0, 480));
  EXPECT_EQ(mapper.windowToDesign(640, 960), Vec2(320, 0));
  EXPECT_EQ(mapper.windowToDesign(320, 480), Vec2(160, 240));
  // A window whose mouse units are half its drawable pixels.
  mapper.setWindowSize(320, 480);
  EXPECT_EQ(mapper.windowToDesign(160, 120), Vec2(160, 360));
  // A window that puts the frame in a box of its own.
  mapper.setWindowSize(840, 960);
  // The frame starts 100 pixels into the window, so x = 100 maps to 0 and x = 740 to (740 - 100) /
  // 2 = 320.
  mapper.setFrameRectInWindow(Rect(100, 0, 640, 960));
  EXPECT_EQ(mapper.windowToDesign(100, 0), Vec2(0, 480));
  EXPECT_EQ(mapper.windowToDesign(740, 960), Vec2(320, 0));
  // The director's own bars: the whole design area shown in a wider frame.
  mapper.setFrameRectInWindow(Rect());
  mapper.setWindowSize(800, 960);
  Director::getInstance()->setFrameSize(800, 960);
  // SHOW_ALL takes the smaller of the scales 800 / 320 = 2.5 and 960 / 480 = 2. The design is then
  // 640 pixels wide, which leaves bars of (800 - 640) / 2 = 80 pixels on each side.
  Director::getInstance()->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
  EXPECT_EQ(mapper.windowToDesign(80, 0), Vec2(0, 480));
  EXPECT_EQ(mapper.windowToDesign(720, 960), Vec2(320, 0));
}

TEST_F(InputMapperTest, LeftMouseButtonIsTouchZero) {
  EXPECT_TRUE(mapper.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 200)));
  mapper.handleEvent(mouse(SDL_MOUSEMOTION, 110, 210));
  mapper.handleEvent(mouse(SDL_MOUSEBUTTONUP, 120, 220));
  mapper.handleEvent(mouse(SDL_MOUSEMOTION, 130, 230));  // button up: no touch
  EXPECT_FALSE(mapper.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)));
  SDL_Event fromFinger = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  // SDL can also report a finger as a mouse event with this id. Taking both would turn one finger
  // into two touches.
  fromFinger.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(mapper.handleEvent(fromFinger));
  EXPECT_EQ(deliver(),
            (std::vector<Seen>{
                {"began", 0, {50, 380}}, {"moved", 0, {55, 375}}, {"ended", 0, {60, 370}}}));
}

TEST_F(InputMapperTest, WheelScrollsAtThePointerInDesignUnits) {
  EXPECT_TRUE(mapper.handleEvent(wheel(100, 200, 1)));      // away from the player
  EXPECT_TRUE(mapper.handleEvent(wheel(640, 960, -2)));     // towards the player
  EXPECT_TRUE(mapper.handleEvent(wheel(320, 480, 0.25f)));  // a smooth wheel's fraction
  // A flipped wheel reports the opposite sign, so -1 has to arrive as +1.
  EXPECT_TRUE(
      mapper.handleEvent(wheel(0, 0, -1, SDL_MOUSEWHEEL_FLIPPED)));  // natural scrolling undone
  // A purely horizontal turn has no vertical amount, so it is not consumed and adds no entry to
  // the scroll list.
  SDL_Event sideways = wheel(10, 10, 0);
  sideways.wheel.x = 1;
  sideways.wheel.preciseX = 1;
  EXPECT_FALSE(mapper.handleEvent(sideways));
  SDL_Event fromFinger = wheel(10, 10, 1);
  fromFinger.wheel.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(mapper.handleEvent(fromFinger));
  // Through a window that letterboxes the frame itself.
  mapper.setWindowSize(840, 960);
  mapper.setFrameRectInWindow(Rect(100, 0, 640, 960));
  // The pointer is placed through the same boxed frame as a click: (740 - 100) / 2 = 320 across,
  // and the top edge is 480.
  mapper.handleEvent(wheel(740, 0, 1));
  EXPECT_TRUE(deliver().empty()) << "a wheel is not a touch";
  const std::vector<std::pair<Vec2, float>> expected = {
      {{50, 380}, 1}, {{320, 0}, -2}, {{160, 240}, 0.25f}, {{0, 480}, 1}, {{320, 480}, 1}};
  // Stops before the loop indexes both lists. Five entries also prove that the sideways and
  // finger-made turns were dropped.
  ASSERT_EQ(scrolls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(scrolls[i].first.fuzzyEquals(expected[i].first, 0.01f))
        << i << ": (" << scrolls[i].first.x << "," << scrolls[i].first.y << ")";
    EXPECT_FLOAT_EQ(scrolls[i].second, expected[i].second) << i;
  }
}

// Ids are small slots, not SDL's finger ids: 77, 12 and 40 take 0, 1 and 2. Lifting finger 12
// frees 1, which finger 5 then takes, while finger 40 keeps 2 for its later move. The whole
// sequence goes through one step, so the order of events must survive the queue.
TEST_F(InputMapperTest, FingersTakeIdsInOrderOfLanding) {
  mapper.handleEvent(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  mapper.handleEvent(finger(SDL_FINGERDOWN, 12, 0.25f, 0.5f));
  mapper.handleEvent(finger(SDL_FINGERDOWN, 40, 0.75f, 0.5f));
  mapper.handleEvent(finger(SDL_FINGERUP, 12, 0.25f, 0.5f));
  mapper.handleEvent(finger(SDL_FINGERDOWN, 5, 0.0f, 0.0f));  // lands in the freed place
  mapper.handleEvent(finger(SDL_FINGERMOTION, 40, 1.0f, 1.0f));
  EXPECT_EQ(deliver(), (std::vector<Seen>{{"began", 0, {160, 240}},
                                          {"began", 1, {80, 240}},
                                          {"began", 2, {240, 240}},
                                          {"ended", 1, {80, 240}},
                                          {"began", 1, {0, 480}},
                                          {"moved", 2, {320, 0}}}));
}

TEST_F(InputMapperTest, TapKeysTouchTheMiddleOfTheScreen) {
  // Each key must release its touch before the next turn of the loop, or the next one would not
  // begin with id 0 again.
  for (SDL_Keycode sym : {SDLK_SPACE, SDLK_UP, SDLK_w}) {
    SCOPED_TRACE(SDL_GetKeyName(sym));
    EXPECT_TRUE(mapper.handleEvent(key(SDL_KEYDOWN, sym)));
    mapper.handleEvent(key(SDL_KEYDOWN, sym, 1));  // auto-repeat: still the same touch
    mapper.handleEvent(key(SDL_KEYUP, sym));
    EXPECT_EQ(deliver(), (std::vector<Seen>{{"began", 0, {160, 240}}, {"ended", 0, {160, 240}}}));
  }
  // A key without a mapping is reported as not handled.
  EXPECT_FALSE(mapper.handleEvent(key(SDL_KEYDOWN, SDLK_q)));
}

TEST_F(InputMapperTest, EscapeAndBackspaceAreTheBackKey) {
  for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
    mapper.handleEvent(key(SDL_KEYDOWN, sym));
    mapper.handleEvent(key(SDL_KEYUP, sym));
  }
  // Each press and release gives a single back key, whose engine code is 6 as a number.
  EXPECT_EQ(deliver(), (std::vector<Seen>{{"key", 6, {}}, {"key", 6, {}}}));
}

TEST_F(InputMapperTest, TKeySendsTheThreeFingerGestureInOneFrame) {
  mapper.handleEvent(key(SDL_KEYDOWN, SDLK_t));
  mapper.handleEvent(key(SDL_KEYUP, SDLK_t));
  std::vector<Seen> got = deliver();
  // One step must bring all six touches: three begin with ids 0 to 2 before the first one ends.
  // The loop does not check which id ends first.
  ASSERT_EQ(got.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].what, "began");
    EXPECT_EQ(got[i].id, i);
    EXPECT_EQ(got[3 + i].what, "ended");
  }
}

TEST_F(InputMapperTest, ControllerATapsAndBOrBackIsTheBackKey) {
  mapper.handleEvent(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  mapper.handleEvent(button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  mapper.handleEvent(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B));
  mapper.handleEvent(button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B));
  // Back is sent without a press, and its release alone is enough to record a key.
  mapper.handleEvent(button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_BACK));
  EXPECT_EQ(
      deliver(),
      (std::vector<Seen>{
          {"began", 0, {160, 240}}, {"ended", 0, {160, 240}}, {"key", 6, {}}, {"key", 6, {}}}));
}

// Mouse and keys share one pool of touch ids. The held mouse button occupies 0, so the space key's
// touch gets 1 and cannot be mistaken for the mouse.
TEST_F(InputMapperTest, KeyTapWhileTheMouseIsDownTakesTheNextId) {
  mapper.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
  mapper.handleEvent(key(SDL_KEYDOWN, SDLK_SPACE));
  std::vector<Seen> got = deliver();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], (Seen{"began", 1, {160, 240}}));
}

}  // namespace
}  // namespace qe
