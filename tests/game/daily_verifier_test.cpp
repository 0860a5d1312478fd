// The daily levels flown in the game scene by the planner: every distinct
// level of three years passes at five taps a second or fewer, and a level
// made impassable is reported as such, with the sequence where the fish was
// stopped.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "desktop/DailyVerifier.h"
#include "engine/base/Clock.h"
#include "game/daily/SpecialPlatform.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"

namespace {

class DailyVerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::test::GameHarnessOptions options;
    options.timeZone = "UTC";
    _harness = std::make_unique<qe::test::GameHarness>(options);
    _harness->step(2);
    ASSERT_NE(_harness->layer(), nullptr);
    verifier =
        std::make_unique<desktop::DailyVerifier>(_harness->layer(), [this] { _harness->step(1); });
  }
  void TearDown() override {
    verifier.reset();
    _harness.reset();
  }
  static std::time_t noon(int year, int month, int day) {
    return qe::Clock::makeLocalTime(year, month, day, 12);
  }

  std::unique_ptr<qe::test::GameHarness> _harness;
  std::unique_ptr<desktop::DailyVerifier> verifier;
};

// The distinct levels of 2024 to 2026 (about 380), split into four parts that run side by side.
class DailyLevelsOfThreeYears : public DailyVerifierTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(DailyLevelsOfThreeYears, PassWithAtMostFiveTapsASecond) {
  constexpr int kParts = 4;
  std::map<std::vector<int>, std::time_t> levels;
  for (std::time_t t = noon(2024, 1, 1); t <= noon(2026, 12, 31); t += 86400)
    levels.emplace(verifier->sequenceFor(t), t);
  ASSERT_GT(levels.size(), 370u);
  int index = 0, flown = 0;
  for (const auto& [sequence, day] : levels) {
    if (index++ % kParts != GetParam()) continue;
    const desktop::DailyFlight f = verifier->fly(day);
    ++flown;
    ASSERT_TRUE(f.passed) << desktop::sequenceText(sequence) << ": " << f.failure;
    EXPECT_EQ(f.sequence, sequence);
    EXPECT_LE(f.peakTapsPerSecond, 5.0f);
    EXPECT_GT(f.closestApproach, 0.0f);
    EXPECT_GT(f.taps, 0);
  }
  EXPECT_GT(flown, 90);
}

INSTANTIATE_TEST_SUITE_P(Parts, DailyLevelsOfThreeYears, ::testing::Range(0, 4));

TEST_F(DailyVerifierTest, NamesTheSequenceOfALevelMadeImpassable) {
  GameLayer* game = _harness->layer();
  // 15 March 2024: 24, 17, 19, 26, 9, 2, 41. Sequence 17 is five plain pairs:
  // closing their gaps makes walls of them.
  const std::time_t day = noon(2024, 3, 15);
  ASSERT_EQ(verifier->sequenceFor(day), (std::vector<int>{24, 17, 19, 26, 9, 2, 41}));
  ASSERT_TRUE(verifier->fly(day).passed);
  game->_specialPlatform->_platformTypes[0].gap = -20;

  const desktop::DailyFlight f = verifier->fly(day);
  EXPECT_FALSE(f.passed);
  EXPECT_FALSE(f.tooFast);
  EXPECT_EQ(f.failedEntry, 1);
  EXPECT_NE(f.failure.find("impassable"), std::string::npos) << f.failure;
  EXPECT_NE(f.failure.find("sequence 17 (entry 2 of 7)"), std::string::npos) << f.failure;
  EXPECT_NE(desktop::describeFlight(f).find("FAILED"), std::string::npos);
  // The verifier leaves the title screen ready for the next level.
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_FALSE(game->_dailyMode);
}

}  // namespace
