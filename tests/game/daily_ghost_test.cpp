// The ghost of the day's last daily try: nothing on the first try; on a retry
// a bodiless fish flies the recorded taps where the first try's fish flew and
// a marker stands where it ended; G hides and shows it; the record is the
// ghost's own and goes when the server's day changes.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/PlayerKeys.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/store/Store.h"
#include "game/daily/DailyGhost.h"
#include "game/world/Fish.h"
#include "tests/game/mission_fixture.h"

namespace {

constexpr MissionDate kToday{2024, 3, 15};
constexpr MissionDate kTomorrow{2024, 3, 16};

class DailyGhostTest : public MissionFixture {
 protected:
  // Flies a daily run with a tap every `every` frames, `taps` times, then lets it fall;
  // returns the fish's height after each frame from the run's first.
  std::vector<float> flyAndFall(int every, int taps) {
    std::vector<float> heights{layer->_fish->getPositionY()};
    for (int frame = 1; layer->_gameState == GameLayer::kStatePlaying && frame < 900; ++frame) {
      if (frame % every == 0 && frame / every <= taps) _harness->tapPlay();
      step();
      heights.push_back(layer->_fish->getPositionY());
      onFrame(frame);
    }
    return heights;
  }
  std::function<void(int)> onFrame = [](int) {};
  static std::string stored(const char* key) {
    return qe::Store::getInstance().getStringForKey(key, "");
  }
  static void pressG() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_g;
    ASSERT_TRUE(desktop::handlePlayerKey(event));
  }
};

TEST_F(DailyGhostTest, ARetryFliesThePreviousTryAndMarksWhereItEnded) {
  boot(at(kToday, 9), [] { SaveHelper::getInstance()->setNumberOfCoins(20); });
  serverAnswers(at(kToday, 9));
  DailyGhost* ghost = layer->_dailyGhost;
  ASSERT_NE(ghost, nullptr);

  // The first try of the day has no ghost.
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  EXPECT_FALSE(ghost->isFlying());
  EXPECT_FALSE(ghost->getGhostSprite()->isVisible());
  const std::vector<float> first = flyAndFall(35, 3);
  ASSERT_EQ(layer->_gameState, GameLayer::kStateOver);
  const qe::Vec2 end = layer->_dailyContainer->convertToNodeSpace(layer->_fish->getPosition());
  EXPECT_EQ(stored(DailyGhost::kDayKey), "2024-03-15");
  EXPECT_EQ(stored(DailyGhost::kTapsKey), "0,35,70,105");  // the start's jump and three taps
  const std::vector<int> recordAfterFirst = savedRecord();
  EXPECT_EQ(recordAfterFirst, recordOf(kToday, 1, 1, 0));

  // The retry: the ghost flies where the first try's fish flew, frame by frame.
  ASSERT_NO_FATAL_FAILURE(restartToTitle());
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getRetryButton()));
  ASSERT_TRUE(ghost->isFlying());
  EXPECT_TRUE(ghost->getGhostSprite()->isVisible());
  EXPECT_EQ(ghost->getGhostSprite()->getPhysicsBody(), nullptr);
  ASSERT_NE(ghost->getEndMarker(), nullptr);
  EXPECT_EQ(ghost->getEndMarker()->getParent(), layer->_dailyContainer);
  EXPECT_NEAR(ghost->getEndMarker()->getPositionX(), end.x, 0.5f);
  EXPECT_NEAR(ghost->getEndMarker()->getPositionY(), end.y, 0.5f);
  int ghostFrames = 0;
  float worst = 0.0f;
  onFrame = [&](int frame) {
    if (ghost->isFlying()) {
      ++ghostFrames;
      worst = std::max(worst, std::fabs(ghost->ghostY() - first[static_cast<std::size_t>(frame)]));
    }
    if (frame == static_cast<int>(first.size()) - 8) {
      if (const char* dir = std::getenv("QUILLO_SHOT_DIR"))
        qe::saveSceneScreenshot(std::string(dir) + "/daily-ghost.png");
      // G hides the ghost and its marker, and shows them again.
      pressG();
      EXPECT_FALSE(ghost->getGhostSprite()->isVisible());
      EXPECT_FALSE(ghost->getEndMarker()->isVisible());
      EXPECT_FALSE(qe::Store::getInstance().getBoolForKey(DailyGhost::kShownKey, true));
      pressG();
      EXPECT_TRUE(ghost->getGhostSprite()->isVisible());
      EXPECT_TRUE(ghost->getEndMarker()->isVisible());
    }
  };
  const std::vector<float> retry = flyAndFall(35, 5);
  ASSERT_GT(retry.size(), first.size()) << "the retry outlives the ghost";
  EXPECT_LE(worst, 1.0f);
  EXPECT_GE(ghostFrames, static_cast<int>(first.size()) - 3);
  EXPECT_FALSE(ghost->getGhostSprite()->isVisible()) << "the ghost's try ended";
  // The ghost changed nothing the game keeps: the record is the one of a failed retry.
  EXPECT_EQ(savedRecord(), recordOf(kToday, 1, 2, 0));
  EXPECT_EQ(stored(DailyGhost::kTapsKey), "0,35,70,105,140,175");

  // Back at the title the ghost and its marker are gone; the next day drops the record.
  ASSERT_NO_FATAL_FAILURE(restartToTitle());
  EXPECT_EQ(ghost->getEndMarker(), nullptr);
  EXPECT_FALSE(ghost->getGhostSprite()->isVisible());
  serverAnswers(at(kTomorrow, 0, 0, 5));
  step(61);
  for (const char* key : {DailyGhost::kDayKey, DailyGhost::kTapsKey, DailyGhost::kEndKey})
    EXPECT_FALSE(qe::Store::getInstance().hasKey(key)) << key;
  // Tomorrow's first try has no ghost again.
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  EXPECT_FALSE(ghost->isFlying());
}

TEST_F(DailyGhostTest, AHiddenGhostStaysHiddenOnTheNextRetry) {
  boot(at(kToday, 9), [] { SaveHelper::getInstance()->setNumberOfCoins(20); });
  serverAnswers(at(kToday, 9));
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  pressG();  // hidden before there is anything to show
  flyAndFall(35, 2);
  ASSERT_NO_FATAL_FAILURE(restartToTitle());
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getRetryButton()));
  EXPECT_TRUE(layer->_dailyGhost->isFlying());
  EXPECT_FALSE(layer->_dailyGhost->getGhostSprite()->isVisible());
  EXPECT_FALSE(layer->_dailyGhost->getEndMarker()->isVisible());
}

}  // namespace
