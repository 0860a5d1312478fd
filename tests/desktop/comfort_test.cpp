// Comfort: with reduced motion a hit dims the screen instead of shaking it
// and flashes dim grey instead of white, drawing the same random numbers; the
// signs show while the sound is off and while the game waits in the
// background; the keys and options keep the player's choices.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "desktop/Options.h"
#include "desktop/PlayerKeys.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "game/data/Comfort.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"

namespace {

// Holds what one run showed from the frame of the hit onwards: peaks over the sampled frames, plus
// two values read after the last one. The zero defaults suit a running maximum, so a flash or fade
// that was never visible leaves its peak at 0.
struct HitSeen {
  float largestMove = 0.0f;
  int flashPeak = 0;
  // Overwritten on each sampled frame in which the flash is visible, so it ends as the last colour
  // seen, not the one at the peak.
  qe::Color3B flashColour;
  int fadePeak = 0;
  bool fadeGone = true;
  // Shows how far the random generator had got: a run that drew one number more or fewer would be
  // expected to give another value here.
  int nextRandom = 0;
};

// Starts a run with a single tap and sends no more, so the fish ends it by itself. Both calls use
// seed 42 and the same steps, which leaves the motion setting as the only difference between the
// two results.
HitSeen hitWith(bool reducedMotion) {
  qe::test::GameHarnessOptions options;
  options.seed = 42;
  options.prepareStore = [reducedMotion] { Comfort::setReducedMotion(reducedMotion); };
  qe::test::GameHarness h(options);
  GameLayer* game = h.layer();
  h.stepUntil([game] { return !game->_touchLocked; }, 120);
  h.tapPlay();
  h.stepUntil([game] { return game->_gameState == GameLayer::kStateOver; }, 900);
  HitSeen seen;
  // The step comes at the end of the body, so sample 0 is the frame in which the game was first
  // found over, before any further step.
  for (int i = 0; i < 40; ++i) {
    const qe::Vec2 p = game->getPosition();
    seen.largestMove = std::max({seen.largestMove, std::fabs(p.x), std::fabs(p.y)});
    // The opacity counts only while the node is visible, since a hidden node can still hold an old
    // value.
    if (game->_whiteFlash && game->_whiteFlash->isVisible()) {
      seen.flashPeak = std::max(seen.flashPeak, static_cast<int>(game->_whiteFlash->getOpacity()));
      seen.flashColour = game->_whiteFlash->getColor();
    }
    if (qe::Node* fade = game->getChildByTag(GameLayer::kComfortFadeTag); fade && fade->isVisible())
      seen.fadePeak = std::max(seen.fadePeak, static_cast<int>(fade->getOpacity()));
    if (const char* dir = std::getenv("QUILLO_SHOT_DIR"); dir && i == 6)
      qe::saveSceneScreenshot(std::string(dir) + (reducedMotion ? "/hit-reduced-motion.png"
                                                                : "/hit-normal-motion.png"));
    h.step(1);
  }
  const qe::Node* fade = game->getChildByTag(GameLayer::kComfortFadeTag);
  // A fade that was removed and one that is only hidden both count as gone after the 40 steps.
  seen.fadeGone = !fade || !fade->isVisible();
  // Must come after the last step, so that it depends on every number the hit's effects drew.
  seen.nextRandom = qe::Random::next();
  return seen;
}

TEST(ReducedMotion, AHitDimsInsteadOfShakingAndFlashesGreyWithTheSameDraws) {
  const HitSeen normal = hitWith(false);
  const HitSeen reduced = hitWith(true);
  EXPECT_GE(normal.largestMove, 1.0f) << "the screen shakes";
  EXPECT_GT(normal.flashPeak, 200) << "a bright flash";
  EXPECT_EQ(normal.flashColour, qe::Color3B::WHITE);
  EXPECT_EQ(normal.fadePeak, 0);

  EXPECT_EQ(reduced.largestMove, 0.0f) << "nothing moves";
  EXPECT_GT(reduced.flashPeak, 0);
  EXPECT_LE(reduced.flashPeak, GameLayer::kReducedFlashOpacity);
  // White has 255 in red, so a smaller red is enough to rule it out.
  EXPECT_LT(reduced.flashColour.r, 255);
  EXPECT_GE(reduced.fadePeak, GameLayer::kReducedFadeOpacity - 10);
  EXPECT_TRUE(reduced.fadeGone) << "the dimming is short";
  EXPECT_EQ(reduced.nextRandom, normal.nextRandom) << "the game's later numbers are the same";
}

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

// The order matters: each block starts from the state the one before left, with mute and reduced
// motion both off again before the options are tried.
TEST(ComfortSigns, ShowWhileMutedAndWhilePausedAndTheKeysKeepTheChoices) {
  qe::test::GameHarness h;
  h.step(2);
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  // Looks the sign up by tag on every call, and a sign that does not exist counts as not shown. It
  // keeps the scene pointer, so it holds only while that scene lives.
  auto shown = [scene](int tag) {
    const qe::Node* sign = scene->getChildByTag(tag);
    return sign && sign->isVisible();
  };
  qe::AudioEngine* audio = qe::AudioEngine::getInstance();
  desktop::updateComfortSigns(false);
  EXPECT_FALSE(shown(desktop::kMutedSignTag));
  EXPECT_FALSE(shown(desktop::kPausedSignTag));

  // M: the window mutes, then the key's choice is kept and signed.
  audio->setMuted(true);
  EXPECT_TRUE(desktop::handlePlayerKey(keyDown(SDLK_m)));
  EXPECT_TRUE(Comfort::muted());
  EXPECT_TRUE(shown(desktop::kMutedSignTag));
  // Losing the focus pauses the game: the sign says so until it comes back.
  EXPECT_FALSE(desktop::handlePlayerKey(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  // The focus event returned false and still had its effect, so the return value does not tell
  // whether a sign changed.
  EXPECT_TRUE(shown(desktop::kPausedSignTag));
  if (const char* dir = std::getenv("QUILLO_SHOT_DIR"))
    qe::saveSceneScreenshot(std::string(dir) + "/comfort-signs.png");
  desktop::handlePlayerKey(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(shown(desktop::kPausedSignTag));
  audio->setMuted(false);
  desktop::handlePlayerKey(keyDown(SDLK_m));
  EXPECT_FALSE(Comfort::muted());
  EXPECT_FALSE(shown(desktop::kMutedSignTag));

  // R switches reduced motion; the options set both choices, and the kept mute applies.
  EXPECT_TRUE(desktop::handlePlayerKey(keyDown(SDLK_r)));
  EXPECT_TRUE(Comfort::reducedMotion());
  EXPECT_TRUE(desktop::handlePlayerKey(keyDown(SDLK_r)));
  EXPECT_FALSE(Comfort::reducedMotion());
  desktop::Options options;
  std::string error;
  const char* argv[] = {"quillo", "--reduced-motion", "on", "--mute", "on"};
  ASSERT_TRUE(options.parse(5, argv, error)) << error;
  ASSERT_TRUE(desktop::applyComfortOptions(options, error)) << error;
  EXPECT_TRUE(Comfort::reducedMotion());
  // The sound was switched back on above, so being muted here can come only from the options.
  EXPECT_TRUE(audio->isMuted());
  const char* bad[] = {"quillo", "--mute", "loud"};
  // The parser accepts "loud" as the value of --mute; the word is refused only when the options
  // are applied, hence one true and one false result.
  ASSERT_TRUE(options.parse(3, bad, error));
  EXPECT_FALSE(desktop::applyComfortOptions(options, error));
  EXPECT_NE(error.find("on or off"), std::string::npos);
}

}  // namespace
