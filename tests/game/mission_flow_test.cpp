// The daily mission's course in the game scene: availability by the server's
// day, the dressing drawn from the day, the intro and the daily run, failed
// runs raising the simplifier counter, and completion writing the record.
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Label.h"
#include "engine/store/Store.h"
#include "game/daily/RandomNumbers.h"
#include "game/daily/SpecialPlatform.h"
#include "game/data/ShopData.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Fish.h"
#include "tests/game/mission_fixture.h"

namespace {

using qe::Vec2;

// The server's day in most of these tests. The day value is also the seed that the dressing test
// feeds to the generator.
constexpr MissionDate kToday{2024, 3, 15};  // day value 2100
constexpr MissionDate kYesterday{2024, 3, 14};

// Adds only a suite name to the fixture. Each test must call boot itself before anything else,
// since layer and logo are null until then.
class MissionFlow : public MissionFixture {};

TEST_F(MissionFlow, MissionIsOfferedOnANewDayAndNotTwiceTheSameDay) {
  boot(at(kToday, 12));
  // The two answers differ in one case: a mission begun today but not finished gives no play
  // button, yet the daily is still offered, as a retry.
  struct Case {
    const char* name;
    MissionRecord record;
    MissionDate server;
    bool play;   // showPlayButton
    bool offer;  // canShowPlayDaily
  } cases[] = {
      {"nothing recorded", {{1900, 1, 0}, 0, 0, 0}, kToday, true, true},
      {"completed yesterday", {kYesterday, 2, 0, 1}, kToday, true, true},
      {"completed today", {kToday, 2, 0, 1}, kToday, false, false},
      {"unfinished today", {kToday, 2, 1, 0}, kToday, false, true},
      {"next month, earlier day", {{2024, 2, 20}, 1, 0, 1}, {2024, 3, 2}, true, true},
      {"field by field: 30 April after 1 May", {{2024, 5, 1}, 1, 0, 1}, {2024, 4, 30}, true, true},
      {"next year's first day after 31 December",
       {{2023, 12, 31}, 1, 0, 1},
       {2024, 1, 1},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveRecord(c.record);
    // The device clock stays on kToday for all cases and only the server's time changes, so it is
    // the server's day that decides. A date earlier in the calendar can count as new too: 30 April
    // after 1 May is offered.
    layer->_remoteTimestamp = static_cast<int>(at(c.server, 12));
    EXPECT_EQ(layer->showPlayButton(), c.play);
    EXPECT_EQ(layer->canShowPlayDaily(), c.offer);
  }
}

TEST_F(MissionFlow, DressingIsDrawnFromTheDayAndLeavesTheSavedItems) {
  boot(at(kToday, 12));
  // Read before the dressing, to show at the end that only the sprites changed and not the saved
  // choice.
  const std::string savedSkin = SaveHelper::getInstance()->getStringForSkin();
  // The dressing needs the server's time; the next test shows that it does nothing without it.
  layer->_remoteTimestamp = static_cast<int>(at(kToday, 12));
  layer->_dailyRandomizer();
  step();

  // The ten draws of the day, in order.
  RandomNumbers* random = RandomNumbers::getInstance();
  // Seeding again restarts the shared generator, so the sequence can be checked from its first
  // value. The fish is already dressed at this point, so these draws cannot alter what the checks
  // below see.
  random->setSeed(2100);
  const unsigned expected[] = {84474374u,   3271209535u, 1287386694u, 19309673u,   1136440961u,
                               1421909891u, 3344587419u, 4083919861u, 1438974887u, 95007259u};
  // The values are compared exactly and in order: a change in the generator would give the same
  // day another look.
  for (unsigned value : expected) EXPECT_EQ(random->getRandom(), value);

  Fish* fish = layer->_fish;
  EXPECT_TRUE(shows(fish->_hat, "prop_cowboyhat.png"));
  EXPECT_TRUE(shows(fish->_glasses, "prop_aviatorgoggles.png"));
  EXPECT_TRUE(shows(fish->_fin, "prop_firefin_1.png"));
  EXPECT_TRUE(shows(fish->_skin, "prop_greentripskin_1.png"));
  EXPECT_TRUE(shows(layer->_background->_bgSprite, "christmasbg.png"));
  EXPECT_TRUE(shows(layer->_groundA, "spacesand.png"));
  EXPECT_EQ(SaveHelper::getInstance()->getStringForSkin(), savedSkin);
}

TEST_F(MissionFlow, WithoutServerTimeTheDressingDoesNothing) {
  boot(at(kToday, 12));
  // The harness has no network, so after the boot no server time has arrived.
  const unsigned seed = RandomNumbers::getInstance()->getSeed();
  layer->_dailyRandomizer();
  step();
  // An unchanged seed shows that the dressing stopped before it touched the shared generator.
  EXPECT_EQ(RandomNumbers::getInstance()->getSeed(), seed);
  // The cowboy hat is what this day would have put on the fish, as the previous test shows.
  EXPECT_FALSE(shows(layer->_fish->_hat, "prop_cowboyhat.png"));
}

TEST_F(MissionFlow, PlayRunsTheIntroThenADailyRunAtNormalSpeed) {
  // The difficulty is stored before the launch, and the scene comes up with extreme mode on.
  boot(at(kToday, 12), [] { qe::Store::getInstance().setIntegerForKey("difficulty", 1); });
  // The answer also refreshes the panel, so it has to come before the tap on the play button.
  serverAnswers(at(kToday, 12));
  ASSERT_TRUE(layer->_extremeMode);
  tapOn(logo->getPlayButton());

  // The intro: menu gone, fish in the middle growing, taps locked.
  EXPECT_TRUE(layer->_dailyMode);
  EXPECT_EQ(layer->_dailyStarted, 1);
  // The menu has moved up by a whole view height, out of sight.
  EXPECT_EQ(logo->getPositionY(), layer->_visibleSize.height);
  EXPECT_TRUE(layer->_touchLocked);
  // Raised from its usual 12 for the length of the intro and put back when the run starts.
  EXPECT_EQ(layer->_fish->getLocalZOrder(), 100);
  EXPECT_EQ(layer->_fish->getPosition(),
            Vec2(layer->_visibleSize.width / 2, layer->_visibleSize.height / 2));
  EXPECT_EQ(_harness->countPlayed("super_hero_mod_d.wav"), 1);
  EXPECT_EQ(layer->_hud->getScoreLabel()->getOpacity(), 0);
  EXPECT_EQ(layer->_hud->getCoinsLabel()->getOpacity(), 0);
  EXPECT_EQ(layer->_hud->getCoinIcon()->getOpacity(), 0);
  stepSeconds(0.5f);
  // Half a second into the one-second intro the fish is about three times its size. The tolerance
  // leaves room for the exact frame on which the scale is read.
  EXPECT_NEAR(layer->_fish->getScale(), 3.0f, 0.25f);
  _harness->tapPlay();  // ignored during the intro
  step();
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);

  // About half of the intro has passed, so 60 more frames are ample.
  _harness->stepUntil([this] { return layer->_gameState == GameLayer::kStatePlaying; }, 60);
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  EXPECT_FALSE(layer->_touchLocked);
  EXPECT_EQ(layer->_fish->getLocalZOrder(), 12);
  EXPECT_EQ(layer->_fish->getScale(), 1.0f);
  EXPECT_EQ(layer->_speedFactor, 1.0f) << "extreme is chosen, the daily run keeps normal speed";
  EXPECT_TRUE(layer->_columns.empty());
  EXPECT_TRUE(layer->_hud->getProgressTrack()->isVisible());
  // The gap level is the simplifier counter plus 3, so a first attempt with counter 0 gets 3.
  EXPECT_EQ(layer->_specialPlatform->_gapLevel, 3)
      << "a new mission starts with the narrowest gaps";

  const std::vector<std::string> sent = events();
  ASSERT_FALSE(sent.empty());
  // The label is the simplifier counter padded to three digits: 000 here, and 002 after two
  // failures in the next test.
  EXPECT_EQ(sent.front(), "Missions/Daily Started/000");
  EXPECT_FALSE(_peer->receivedNamed("hideAppButtons").empty());
}

TEST_F(MissionFlow, FailedRunsWidenTheGapsAndTheCompletionRecordsThem) {
  boot(at(kToday, 12), [] {
    // Yesterday's mission was completed with a run of 2 days, so starting today's makes it 3.
    saveRecord({kYesterday, 2, 0, 1});
    SaveHelper::getInstance()->setNumberOfCoins(20);
  });
  serverAnswers(at(kToday, 12));
  // An ASSERT inside a helper leaves only that helper. The wrapper stops the test as well, so it
  // does not go on in a wrong state.
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  // The record is written when the mission starts, not when it ends: day and streak are already
  // today's, with completed still 0.
  EXPECT_EQ(savedRecord(), recordOf(kToday, 3, 0, 0));

  for (int failures = 1; failures <= 2; ++failures) {
    SCOPED_TRACE(failures);
    // Limits the event check below to what this failed run sends.
    _peer->clearReceived();
    ASSERT_NO_FATAL_FAILURE(fallToGameOver());
    EXPECT_EQ(layer->_simplifierCounter, failures);
    // Only the counter rises. The streak stays at 3, so trying again on the same day neither adds
    // to it nor breaks it.
    EXPECT_EQ(savedRecord(), recordOf(kToday, 3, failures, 0));
    EXPECT_EQ(layer->_gameOver->getMessageLabel()->getString(), "TAP TO CONTINUE");
    // rfind with position 0 matches only at the start of the text, so this rejects events whose
    // category begins with Game: a daily failure is not reported as an ordinary run.
    for (const std::string& e : events()) EXPECT_EQ(e.rfind("Game", 0), std::string::npos) << e;

    // Back at the title in the player's own dress, with the retry on offer.
    ASSERT_NO_FATAL_FAILURE(restartToTitle());
    EXPECT_FALSE(layer->_dailyMode);
    // The ground's frame name is built from the saved choice, so this holds only if the day's
    // dressing has been taken off.
    EXPECT_TRUE(shows(layer->_groundA, SaveHelper::getInstance()->getStringForFg() + "sand.png"));
    ASSERT_TRUE(logo->getRetryButton()->isVisible());
    EXPECT_FALSE(logo->getPlayButton()->isVisible());

    ASSERT_NO_FATAL_FAILURE(playMission(logo->getRetryButton()));
    EXPECT_EQ(layer->_simplifierCounter, failures);
    // With numbers: one failure gives level 4, two give level 5.
    EXPECT_EQ(layer->_specialPlatform->_gapLevel, failures + 3) << "each failure widens the gaps";
  }
  // 20 - 2 * 5 = 10, so the first attempt through the play button cost nothing.
  EXPECT_EQ(layer->getCoins(), 10) << "two retries at 5 coins";

  _peer->clearReceived();
  // Called directly, without the flight into the portal, to check what completion itself does.
  layer->setDailyCompleted();
  EXPECT_TRUE(layer->_dailyCompleted);
  EXPECT_TRUE(layer->_touchLocked);
  EXPECT_FALSE(layer->_fish->getPhysicsBody()->isGravityEnabled());
  // With gravity off and no speed left, the fish hangs where it was.
  EXPECT_EQ(layer->_fish->getPhysicsBody()->getVelocity(), Vec2::ZERO);
  EXPECT_EQ(layer->_hud->getCoinIcon()->getOpacity(), 255);
  EXPECT_EQ(layer->_hud->getCoinsLabel()->getOpacity(), 255);
  EXPECT_FALSE(layer->_hud->getProgressTrack()->isVisible());
  // The counter keeps the two failures and only the completed field changes, from 0 to 1.
  EXPECT_EQ(savedRecord(), recordOf(kToday, 3, 2, 1));
  EXPECT_EQ(events(), std::vector<std::string>{"Missions/Daily Completed/002"});

  // The day's mission is done: the title will count down instead.
  EXPECT_FALSE(layer->showPlayButton());
  EXPECT_FALSE(layer->canShowPlayDaily());
}

// A daily run counts as normal even with extreme chosen: its score is checked
// against the normal best, and the normal best goes to leaderboard 0.
TEST_F(MissionFlow, AFailedMissionWithExtremeChosenSubmitsTheNormalBest) {
  boot(at(kToday, 12), [] {
    qe::Store::getInstance().setIntegerForKey("difficulty", 1);
    // The two bests differ, so a mix-up between the modes would show in the submitted number.
    SaveHelper::getInstance()->setBestScore(30);
    SaveHelper::getInstance()->setBestExtremeScore(7);
  });
  serverAnswers(at(kToday, 12));
  ASSERT_TRUE(layer->_extremeMode);
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  // Messages from the boot and the start of the mission must not count as submissions of the
  // failed run.
  _peer->clearReceived();
  ASSERT_NO_FATAL_FAILURE(fallToGameOver());
  const auto submissions = _peer->receivedNamed("submitScoreReceiver");
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0].params.asValueMap().at("leaderboard").asInt(), 0);
  // The submitted score is the saved best, 30, not what the failed run reached. It travels as
  // text, while the leaderboard is a number.
  EXPECT_EQ(submissions[0].params.asValueMap().at("score").asString(), "30");
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), 30);
  EXPECT_EQ(SaveHelper::getInstance()->getBestExtremeScore(), 7);
}

// The whole road: the play button, the intro, the day's level scrolled to its
// end, the fish in the finish portal, the prize popup and the record.
TEST_F(MissionFlow, ReachingTheFinishPortalCompletesTheMission) {
  boot(at(kToday, 12), [] { SaveHelper::getInstance()->setNumberOfCoins(7); });
  serverAnswers(at(kToday, 12));
  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  qe::PhysicsBody* body = layer->_fish->getPhysicsBody();
  // Holds the fish still while the level is moved, so it neither falls to the ground nor drifts
  // away from the measured position.
  body->setGravityEnable(false);
  body->setVelocity(Vec2::ZERO);

  // Bring the closing entry on screen, right of the fish, and let the culling draw it.
  qe::Node* level = layer->_dailyContainer;
  ASSERT_FALSE(layer->_specialPlatform->_sequenceNodes.empty());
  qe::Node* closing = layer->_specialPlatform->_sequenceNodes.back();
  const Vec2 fish = layer->_fish->getPosition();
  // Shifts the whole level so that the closing entry lands 150 units to the right of the fish. For
  // example, with the fish at 100 and the entry at 5000 on screen, the level moves by 100 + 150 -
  // 5000 = -4750.
  level->setPositionX(level->getPositionX() + fish.x + 150.0f -
                      level->convertToWorldSpace(closing->getPosition()).x);
  step(30);
  // A depth-first search by tag that returns the first match, or null if there is none. It is a
  // std::function because a lambda held in auto could not call itself by name.
  std::function<qe::Node*(qe::Node*)> findPortal = [&](qe::Node* node) -> qe::Node* {
    if (node->getTag() == GameLayer::kDailyPortalTag) return node;
    for (qe::Node* child : node->getChildren())
      if (qe::Node* found = findPortal(child)) return found;
    return nullptr;
  };
  qe::Node* portal = findPortal(closing);
  ASSERT_NE(portal, nullptr) << "the closing entry carries the portal";
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);

  // The fish flies into it.
  _peer->clearReceived();
  _harness->clearPlayedSounds();
  // Falling again, as in play (a body at rest for long is put to sleep and reports no contact).
  body->setGravityEnable(true);
  // Contact is reported while the physics steps, so the fish gets up to five frames to register
  // it, and the loop stops at the first success.
  for (int i = 0; i < 5 && !layer->_dailyCompleted; ++i) {
    // The level goes on scrolling, so the portal's place is worked out again on each pass and
    // converted from world to layer coordinates, the space in which the fish is positioned.
    layer->_fish->setPosition(layer->convertToNodeSpace(portal->convertToWorldSpaceAR(Vec2::ZERO)));
    body->setVelocity(Vec2(0.0f, -10.0f));
    step();
  }
  ASSERT_TRUE(layer->_dailyCompleted);
  EXPECT_EQ(_harness->countPlayed("F_happy.wav"), 1);
  // No mission had been recorded before, so the streak is 1, with no failures and completed set.
  EXPECT_EQ(savedRecord(), recordOf(kToday, 1, 0, 1));
  // The prize of 50 coins is in the saved balance as soon as the portal is reached, without the
  // reward button being tapped.
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 7 + 50);
  EXPECT_EQ(events(), std::vector<std::string>{"Missions/Daily Completed/000"});
  ASSERT_NE(layer->_rewardButton, nullptr);
  EXPECT_EQ(layer->_gameState, GameLayer::kStatePlaying) << "the run goes on under the popup";
}

}  // namespace
