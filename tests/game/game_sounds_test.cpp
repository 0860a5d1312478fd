// Sounds: the 16-bit and 8-bit sets, the three-finger switch between them
// with its floating label, and the effects of the one-file kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/store/Store.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;

namespace {

// The texts of the floating labels on the layer.
std::vector<std::string> floatingLabels(GameLayer* game) {
  std::vector<std::string> texts;
  for (qe::Node* child : game->getChildren()) {
    if (auto* label = dynamic_cast<qe::Label*>(child); label && child->getLocalZOrder() == 10)
      texts.push_back(label->getString());
  }
  return texts;
}

// Three fingers: the first, the second one frame later, the third `thirdAfter` frames after the first.
void threeFingers(GameHarness& h, int thirdAfter) {
  h.touchBegan(qe::Vec2(100.0f, 200.0f), 0);
  h.step(1);
  h.touchBegan(qe::Vec2(160.0f, 200.0f), 1);
  h.step(1);
  if (thirdAfter > 2) h.step(thirdAfter - 2);
  h.touchBegan(qe::Vec2(220.0f, 200.0f), 2);
  h.step(1);
  for (int id = 0; id < 3; ++id) h.touchEnded(qe::Vec2(100.0f, 200.0f), id);
  h.step(1);
}

}  // namespace

TEST(SoundSet, ThreeFingersWithin100MsSwitchTheSet) {
  struct Case {
    int thirdAfterFrames;  // 6 frames are 100 ms, 9 frames 150 ms
    bool switches;
  } const cases[] = {{2, true}, {6, true}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "third finger after " << c.thirdAfterFrames << " frames");
    GameHarness h;
    GameLayer* game = h.layer();
    game->_touchLocked = true;  // the gesture works whatever the play area does
    threeFingers(h, c.thirdAfterFrames);
    EXPECT_EQ(game->is8BitSoundEnabled(), c.switches);
    EXPECT_EQ(qe::Store::getInstance().getBoolForKey("is8BitEnabled", false), c.switches);
    EXPECT_EQ(floatingLabels(game),
              c.switches ? std::vector<std::string>{"SFX 8 BIT"} : std::vector<std::string>{});
    EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  }
}

TEST(SoundSet, ASingleTapNeverSwitches) {
  GameHarness h;
  for (int i = 0; i < 5; ++i) {
    h.tapPlay();
    h.step(1);
  }
  EXPECT_FALSE(h.layer()->is8BitSoundEnabled());
}

TEST(SoundSet, SwitchingTwiceComesBackWithBothLabels) {
  GameHarness h;
  GameLayer* game = h.layer();
  game->_touchLocked = true;
  threeFingers(h, 2);
  h.step(3);
  threeFingers(h, 2);
  EXPECT_FALSE(game->is8BitSoundEnabled());
  EXPECT_EQ(floatingLabels(game), (std::vector<std::string>{"SFX 8 BIT", "SFX 16 BIT"}));
  // Each label crosses the screen in a second and is removed.
  h.stepSeconds(1.1f);
  EXPECT_TRUE(floatingLabels(game).empty());
}

TEST(SoundSet, TheFloatingLabelCrossesFromTheRightEdge) {
  GameHarness h;
  GameLayer* game = h.layer();
  game->showLabelWithText("SFX 8 BIT");
  qe::Label* label = nullptr;
  for (qe::Node* child : game->getChildren())
    if (auto* l = dynamic_cast<qe::Label*>(child); l && l->getString() == "SFX 8 BIT") label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getPosition(), qe::Vec2(320.0f, 420.0f));
  EXPECT_EQ(label->getAnchorPoint(), qe::Vec2(0.0f, 1.0f));
  h.stepSeconds(0.5f);
  EXPECT_LT(label->getPositionX(), 200.0f);
  EXPECT_LT(label->getOpacity(), 255);
}

TEST(SoundSet, The8BitSetPlaysThe8BitGameplayEffects) {
  GameHarness h;
  GameLayer* game = h.layer();
  game->enable8BitSounds();
  h.tapPlay();
  h.step(1);
  EXPECT_EQ(h.countPlayed("F_fish_sound8.wav"), 1);
  EXPECT_EQ(h.countPlayed("F_fish_sound.wav"), 0);
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 1; }, 600), 0);
  EXPECT_EQ(h.countPlayed("F_colonna8.wav"), 1);
  // Without taps the fish falls (maybe through a column first) onto the ground.
  ASSERT_GT(h.stepUntil([&] { return h.countPlayed("F_impatto_terra8.wav") == 1; }, 600), 0);
  EXPECT_EQ(h.countPlayed("F_impatto_terra.wav"), 0);
  EXPECT_EQ(h.countPlayed("F_impatto_colonna.wav"), 0);
  game->restartGame();
  EXPECT_EQ(h.countPlayed("F_fade8.wav"), 1);
  // The menus' click has one file only.
  game->playClickSound();
  EXPECT_EQ(h.countPlayed("F_menu_click.wav"), 1);
}
