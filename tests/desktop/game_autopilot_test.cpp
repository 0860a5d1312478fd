// The autopilot: it plays through the real touch path, passes 50 columns in
// most runs on both difficulties, and restarts through the game-over panel.
#include <gtest/gtest.h>

#include "desktop/Autopilot.h"
#include "engine/store/Store.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

TEST(Autopilot, PassesFiftyColumnsInMostRunsOnBothDifficulties) {
  for (bool extreme : {false, true}) {
    int passed = 0;
    for (std::uint32_t seed = 100; seed < 106; ++seed) {
      GameHarnessOptions options;
      options.seed = seed;
      GameHarness h(options);
      GameLayer* game = h.layer();
      game->_extremeMode = extreme;
      desktop::Autopilot::Settings settings;
      settings.restart = false;
      desktop::Autopilot pilot(settings);
      for (int frame = 0;
           frame < 60 * 120 && game->getScore() < 50 && game->_gameState != GameLayer::kStateOver;
           ++frame) {
        h.step(1);
        pilot.update(game);
      }
      if (game->getScore() >= 50) ++passed;
      // Its taps went through the touch listeners: each delivered one made a jump and its
      // sound (the tap of the last frame is still queued).
      const auto jumps = static_cast<std::uint64_t>(h.countPlayed("F_fish_sound.wav"));
      EXPECT_LE(jumps, pilot.taps());
      EXPECT_GE(jumps + 1, pilot.taps());
    }
    EXPECT_GE(passed, 5) << (extreme ? "extreme" : "normal");
  }
}

TEST(Autopilot, GivesUpAtAScoreAndPlaysTenRunsThroughTheGameOverPanel) {
  // The SDK has an interstitial ready whenever asked, so the pacing shows its
  // overlay over the title screen now and then: a start tap it swallows must
  // not leave the autopilot waiting on the title for ever.
  qe::test::ScriptedSdkPeer peer;
  peer.on("loadInterstitial", [](const qe::Envelope&) {
    return std::vector<qe::Envelope>{{"interstitialLoadCallback", qe::Value()}};
  });
  GameHarnessOptions options;
  // The overlay stays up for two seconds, past the autopilot's first start tap.
  options.prepareStore = [] {
    qe::Store::getInstance().setFloatForKey("vm_interstitialDelay", 2.0f);
  };
  GameHarness h(options);
  GameLayer* game = h.layer();
  desktop::Autopilot::Settings settings;
  settings.giveUpAtScore = 3;
  desktop::Autopilot pilot(settings);
  int runsEnded = 0;
  int last = game->_gameState;
  for (int frame = 0; frame < 60 * 60 * 4 && runsEnded < 10; ++frame) {
    h.step(1);
    pilot.update(game);
    if (last == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver) {
      ++runsEnded;
      EXPECT_EQ(game->getScore(), 3);
    }
    last = game->_gameState;
  }
  EXPECT_EQ(runsEnded, 10);
  EXPECT_FALSE(peer.receivedNamed("displayInterstitial").empty())
      << "the runs went through an interstitial";
}
