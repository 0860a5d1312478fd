// The in-play display, the game-over panel and the title menu on the real
// game scene: booted headless through the application object, driven through
// the engine's touch path, with a scripted SDK peer recording what reaches
// the platform.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>  // Required for: the store file that outlives a launch
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/RenderContext.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopNode.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

namespace {

using qe::Vec2;

// What is saved before the game starts.
struct Saved {
  // A zero here is never written by boot, so the key stays as the store has it: absent on a fresh
  // store, or whatever an earlier launch saved when a store file is reused.
  int best = 0;
  int extremeBest = 0;
  int coins = 0;
  int difficulty = -1;  // -1: key absent
};

// A test may call boot several times, and each call replaces the game. The raw pointers below
// point into the booted scene, so a pointer fetched before a second boot or a shutdown must not be
// used after it.
class PanelsTest : public ::testing::Test {
 protected:
  void TearDown() override { _shutDown(); }

  // Boots the whole game on a fresh store holding `saved`; with storeFile,
  // on that SQLite file instead.
  void boot(const Saved& saved = {}, const std::string& storeFile = "") {
    // Without this, assigning the new harness would construct it while the previous one still
    // existed, since the old object is only destroyed by the assignment. On a first boot both
    // pointers are empty and the call does nothing.
    _shutDown();
    // The peer must be the bridge's transport before the game sends anything.
    qe::test::GameHarnessOptions options;
    // Construction and launch are kept apart so that the peer, the store file and the saved values
    // are all in place when the game starts and reads them.
    options.launch = false;
    _harness = std::make_unique<qe::test::GameHarness>(options);
    _peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    // Comes before the writes below, because values such as the best score have to land in the
    // file for a later boot on it to find them.
    if (!storeFile.empty()) qe::SqliteStore::openFile(storeFile);
    SaveHelper* save = SaveHelper::getInstance();
    if (saved.best) save->setBestScore(saved.best);
    if (saved.extremeBest) save->setBestExtremeScore(saved.extremeBest);
    if (saved.coins) save->setNumberOfCoins(saved.coins);
    // Zero is a real choice here, so the test is for a non-negative number and not for a non-zero
    // one as above. Only -1 leaves the key unset, which is the state of a fresh install.
    if (saved.difficulty >= 0)
      qe::Store::getInstance().setIntegerForKey("difficulty", saved.difficulty);
    _harness->launch();
    layer = _harness->layer();
    ASSERT_NE(layer, nullptr);
    hud = layer->_hud;
    gameOver = layer->_gameOver;
    logo = layer->_logo;
    ASSERT_TRUE(hud && gameOver && logo);
    step(1);
  }

  void step(int frames = 1) { _harness->step(frames); }
  void stepSeconds(float seconds) { _harness->stepSeconds(seconds); }
  // A whole tap, delivered in the next frame.
  void tapAt(const Vec2& p) {
    _harness->tap(p);
    step(1);
  }
  void tapOn(qe::Node* node) { tapAt(centreOf(node)); }
  // The two halves of a tap, each delivered in its own frame.
  void touchBeganAt(const Vec2& p) {
    _harness->touchBegan(p);
    step(1);
  }
  void touchEndedAt(const Vec2& p) {
    _harness->touchEnded(p);
    step(1);
  }

  // Where a node's content centre is on screen.
  static Vec2 centreOf(const qe::Node* node) {
    // The centre is worked out in the node's own space, so (20, 10) for a 40 by 20 node, and then
    // converted to world space. The node's current place in the scene therefore counts, which
    // matters for buttons on a panel that slides.
    const qe::Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
  }

  // A tap on the empty middle of the screen: the play area on the title
  // screen, the restart area on the game-over panel (between the two buttons).
  Vec2 middle() const { return Vec2(160, layer->_visibleSize.height / 2); }

  // Starts a run from the title screen and lets the fish fall to the ground.
  void playToGameOver() {
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
    tapAt(middle());
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    fallToGameOver();
  }
  void fallToGameOver() {
    // Sends no taps, so the fish drops. The wait ends on any state other than playing or when the
    // bound of 900 runs out, and the assertion after it tells a real game over from both other
    // outcomes.
    _harness->stepUntil([this] { return layer->_gameState != GameLayer::kStatePlaying; }, 900);
    ASSERT_EQ(layer->_gameState, GameLayer::kStateOver);
  }
  // From a presented panel: the restart tap, then the curtain's way back to the title.
  void restartToTitle() {
    tapAt(middle());
    // The restart tap also takes the touch lock, which is a flag separate from the game state. The
    // wait needs both conditions because callers go on to tap the title screen.
    _harness->stepUntil(
        [this] { return layer->_gameState == GameLayer::kStateReady && !layer->_touchLocked; },
        120);
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
  }

  // Keeps the fish level with the next gap until `points` columns are passed.
  void flyThrough(int points) {
    // The frame limit of 3600 keeps a stalled run from looping forever. The assertion after the
    // loop then reports the score that was not reached.
    for (int frame = 0; frame < 60 * 60 && layer->getScore() < points; ++frame) {
      // A fatal assertion only returns from this helper, not from the test. The caller wraps the
      // call in ASSERT_NO_FATAL_FAILURE so that the test stops as well.
      ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying)
          << "the autopilot crashed at score " << layer->getScore();
      float target = layer->_visibleSize.height / 2;
      for (Column* column : layer->_columns) {
        const Vec2 centre = column->getCentreNodeScenePosition();
        // A column stays the target until its centre is 25 or more behind the fish: with the fish
        // at x 100, a centre at 76 still counts and one at 75 does not. The first match wins, so
        // this relies on the columns being listed in the order the fish meets them. With no match
        // the target stays at mid-height.
        if (centre.x + 25 > layer->_fish->getPositionX()) {
          target = centre.y;
          break;
        }
      }
      const float vy = layer->_fish->getPhysicsBody()->getVelocity().y;
      // Flaps only when the fish is more than 18 below the target and not rising. For a target of
      // 300 it taps at 281 but not at 282, and the speed check keeps taps from piling up during a
      // climb. The tap is queued before the step, which delivers it.
      if (layer->_fish->getPositionY() < target - 18 && vy <= 0) _harness->tap(Vec2(160, 300));
      step();
    }
    // The score may end above the requested points, so a caller that needs the exact value reads
    // it back from the layer.
    ASSERT_GE(layer->getScore(), points);
  }

  // The peer keeps everything received since the last boot, so the counts checked in the tests are
  // running totals: a second request is seen as 2, not as another 1.
  std::vector<qe::Envelope> sent(const std::string& name) const {
    return _peer->receivedNamed(name);
  }

  // Quits the game; the store survives only when it lives in a file outside the harness.
  void _shutDown() {
    // Taken down in the reverse order of boot, the peer before the harness. Calling this twice is
    // harmless because resetting an empty pointer does nothing, so a test may shut down by itself
    // before TearDown does it again.
    _peer.reset();
    _harness.reset();
    layer = nullptr;
  }

  GameLayer* layer = nullptr;
  HUDNode* hud = nullptr;
  GameOverNode* gameOver = nullptr;
  LogoNode* logo = nullptr;

 private:
  std::unique_ptr<qe::test::GameHarness> _harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> _peer;
};

bool shows(const qe::Node* node) { return node->isVisible(); }

// Gives false also when the node is no sprite or the frame name is not in the cache. A mistyped
// name thus fails an EXPECT_TRUE, but it would pass an EXPECT_FALSE.
bool showsFrame(qe::Node* image, const char* frameName) {
  auto* sprite = dynamic_cast<qe::Sprite*>(image);
  qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  return sprite && frame && sprite->isFrameDisplayed(frame);
}

// ----- in-play display ---------------------------------------------------------------

TEST_F(PanelsTest, HudLabelsShowTheNumberAfterASpace) {
  boot();
  hud->updateScoreLabel(7);
  hud->updateCoinsLabel(0);
  hud->updateBestScoreLabel(37);
  hud->updateExtremeBestScoreLabel(1204);
  EXPECT_EQ(hud->getScoreLabel()->getString(), " 7");
  EXPECT_EQ(hud->getCoinsLabel()->getString(), " 0");
  EXPECT_EQ(hud->getBestLabel()->getString(), " 37");
  EXPECT_EQ(hud->getExtremeBestLabel()->getString(), " 1204");
}

TEST_F(PanelsTest, SceneLabelHelpersShowTheLargerOfSavedBestAndScore) {
  boot({.best = 5, .extremeBest = 30, .coins = 42});
  // The scene's coin refresh ends with the shop's, which writes this label without the space.
  EXPECT_EQ(hud->getCoinsLabel()->getString(), "42");
  EXPECT_EQ(hud->getBestLabel()->getString(), " 5");
  EXPECT_EQ(hud->getExtremeBestLabel()->getString(), " 30");
  // A score of 12 beats the saved 5 but not the saved 30, so one label has to change and the other
  // has to stay.
  layer->setScore(12);
  layer->updateBestScoreLabel();
  layer->updateExtremeBestScoreLabel();
  EXPECT_EQ(hud->getBestLabel()->getString(), " 12");
  EXPECT_EQ(hud->getExtremeBestLabel()->getString(), " 30");
}

TEST_F(PanelsTest, HudTitleSetShowsTheNormalCrownOnlyBelowTwenty) {
  struct Case {
    int best;
    bool crownShown;
  };
  // 19 and 20 sit on either side of the limit. For 0 boot saves nothing, so that case also covers
  // a missing best score.
  for (const Case& c : {Case{0, true}, Case{19, true}, Case{20, false}, Case{57, false}}) {
    SCOPED_TRACE(c.best);
    boot({.best = c.best});
    // Called directly because the ready state leaves the crowns hidden after boot, as the next
    // test checks.
    hud->showHudButtons();
    EXPECT_EQ(shows(hud->getCrown()), c.crownShown);
    EXPECT_EQ(shows(hud->getBestLabel()), c.crownShown);
    EXPECT_FALSE(shows(hud->getExtremeCrown()));
    EXPECT_FALSE(shows(hud->getExtremeBestLabel()));
  }
}

TEST_F(PanelsTest, HudReadyStateShowsOnlyTheCoinsAndTheRunShowsTheCurrentDifficulty) {
  struct Case {
    int difficulty;
    int best;
  };
  // With a best of 25 the title set hides the normal crown, yet a run on difficulty 0 must show
  // it. During a run the difficulty alone decides which crown and best score appear, not the limit
  // of twenty.
  for (const Case& c : {Case{0, 3}, Case{0, 25}, Case{1, 25}}) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " best " << c.best);
    boot({.best = c.best, .difficulty = c.difficulty});
    for (const qe::Node* node : std::initializer_list<const qe::Node*>{
             hud->getScoreLabel(), hud->getBestLabel(), hud->getCrown(), hud->getExtremeBestLabel(),
             hud->getExtremeCrown()}) {
      EXPECT_FALSE(shows(node));
    }
    EXPECT_TRUE(shows(hud->getCoinsLabel()));
    EXPECT_TRUE(shows(hud->getCoinIcon()));

    tapAt(middle());
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    const bool extreme = c.difficulty == 1;
    EXPECT_TRUE(shows(hud->getScoreLabel()));
    EXPECT_EQ(shows(hud->getCrown()), !extreme);
    EXPECT_EQ(shows(hud->getBestLabel()), !extreme);
    EXPECT_EQ(shows(hud->getExtremeCrown()), extreme);
    EXPECT_EQ(shows(hud->getExtremeBestLabel()), extreme);
  }
}

TEST_F(PanelsTest, MissionProgressGrowsInWholeUnits) {
  boot();
  qe::Sprite* fill = hud->getProgressFill();
  // The expected fractions below are built on this width, so a fill of another size stops the test
  // here.
  ASSERT_FLOAT_EQ(fill->getContentSize().width, 198.0f);
  EXPECT_FALSE(shows(hud->getProgressBase()) || shows(hud->getProgressTrack()) || shows(fill) ||
               shows(hud->getProgressFrame()));
  hud->showMissionProgressBar();
  EXPECT_TRUE(shows(hud->getProgressBase()) && shows(hud->getProgressTrack()) && shows(fill) &&
              shows(hud->getProgressFrame()));

  struct Case {
    float progress;
    float scale;
  };
  // The filled width is rounded down to a whole unit: 0.503 of 198 is 99.594 and gives 99, where
  // rounding to nearest would give 100. In the same way 0.999 gives 197.802, hence 197, so the bar
  // looks full only at 1.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}, Case{0.503f, 99.0f / 198.0f},
                        Case{0.999f, 197.0f / 198.0f}, Case{1.0f, 1.0f}}) {
    hud->setMissionProgress(c.progress);
    EXPECT_FLOAT_EQ(fill->getScaleX(), c.scale) << c.progress;
  }
  // The frame is drawn over the track and the fill.
  const auto& children = hud->getChildren();
  std::size_t track = 0, fillAt = 0, frame = 0;
  // The index in the child list is used as the drawing order. A fill or a frame that is not found
  // keeps index 0 and fails the strict comparisons below.
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children.at(i) == hud->getProgressTrack()) track = i;
    if (children.at(i) == fill) fillAt = i;
    if (children.at(i) == hud->getProgressFrame()) frame = i;
  }
  EXPECT_LT(track, fillAt);
  EXPECT_LT(fillAt, frame);
}

// The track shows one colour whatever scrolls behind it (a column, the sky).
TEST_F(PanelsTest, MissionProgressTrackHidesWhatIsBehindIt) {
  boot();
  hud->showMissionProgressBar();
  // At zero progress the fill is scaled to nothing, so both sampled points show the track and not
  // the fill.
  hud->setMissionProgress(0.0f);
  const qe::Size visible = qe::Director::getInstance()->getVisibleSize();
  const int w = static_cast<int>(visible.width), h = static_cast<int>(visible.height);
  auto drawOver = [&](const qe::Color4B& behind) {
    // Only the display is drawn, over a plain colour and into a fresh surface. The projection maps
    // the visible area one to one, so world coordinates can be used as pixel positions.
    auto renderer = qe::SoftwareRenderer::create(w, h);
    qe::renderFrame(*renderer, *hud, qe::RenderContext::projectionFor(w, h, qe::Rect(0, 0, w, h)),
                    behind);
    return renderer->readPixels();
  };
  // Black and white are the two extremes, so a track that let even part of the background through
  // would give different pixels in the two pictures.
  const qe::SurfaceOwner overBlack = drawOver(qe::Color4B::BLACK);
  const qe::SurfaceOwner overWhite = drawOver(qe::Color4B::WHITE);
  qe::Sprite* track = hud->getProgressTrack();
  const qe::Size size = track->getContentSize();
  // The flag's cell and the empty part right of the fill.
  for (float at : {0.05f, 0.75f}) {
    const qe::Vec2 p = track->convertToWorldSpace(qe::Vec2(at * size.width, size.height / 2));
    // World y grows upwards while the surface's rows run from the top down. In a picture 480 high,
    // a point at y 450 is read from row 29.
    const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    auto rgb = [x, y](SDL_Surface* s) {
      // Rows are found through the pitch because a surface may pad them beyond four bytes per
      // pixel. The fourth byte is left out of the comparison.
      const auto* px = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      return std::vector<int>{int(px[0]), int(px[1]), int(px[2])};
    };
    EXPECT_EQ(rgb(overBlack.get()), rgb(overWhite.get())) << "at " << at;
  }
}

// ----- game-over panel -----------------------------------------------------------------

TEST_F(PanelsTest, RestartTapsAreIgnoredUntilThePanelHasSlidIn) {
  boot();
  // With no ads the continue button would be dimmed. The opacity check would then fail, and the
  // last part of the test would find no video request for the wrong reason.
  layer->_canShowAds = true;
  EXPECT_FALSE(gameOver->isVisible()) << "a parked panel is not walked when the frame is drawn";
  playToGameOver();
  EXPECT_EQ(gameOver->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(gameOver->isVisible());
  EXPECT_FALSE(gameOver->isPresented());

  stepSeconds(0.3f);
  // The content slides down from one screen height to 0. Below half the height it already covers
  // the middle of the screen, so an ignored tap was refused by the panel and did not merely miss
  // it.
  ASSERT_LT(gameOver->getContent()->getPositionY(), layer->_visibleSize.height / 2)
      << "the tap must reach the panel";
  tapAt(middle());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
  // The curtain may not have been created yet, so a null pointer counts as no restart, just as a
  // hidden curtain does.
  EXPECT_TRUE(layer->_blackCurtain == nullptr || !layer->_blackCurtain->isVisible());

  stepSeconds(0.25f);
  ASSERT_TRUE(gameOver->isPresented());
  EXPECT_EQ(gameOver->getContent()->getPosition(), Vec2(0, 0));
  EXPECT_EQ(gameOver->getDimmer()->getOpacity(), 200);
  ASSERT_EQ(gameOver->getContinueButton()->getOpacity(), 255);
  // The same tap as before, now that the panel is presented. Only this changes the outcome.
  tapAt(middle());
  ASSERT_NE(layer->_blackCurtain, nullptr);
  EXPECT_TRUE(layer->_blackCurtain->isVisible());
  EXPECT_TRUE(layer->_touchLocked);
  EXPECT_FALSE(gameOver->isPresented());

  // Behind the curtain the run can no longer be continued.
  stepSeconds(0.1f);
  // The curtain is not yet black after 0.1 s and the panel is still in place behind it, so the tap
  // does land on the button's position.
  tapOn(gameOver->getContinueButton());
  EXPECT_TRUE(sent("showIncentVideo").empty());
  EXPECT_EQ(layer->_pendingReward, "");
}

TEST_F(PanelsTest, VideoButtonsAreDimmedByTheRunAndTheAds) {
  boot();
  playToGameOver();
  struct Case {
    bool daily, hasContinued, ads;
    int runCoins;
    bool shown;
    // The value -1 is only a filler for the case with hidden buttons, where the opacities are not
    // compared.
    int continueOpacity, doubleOpacity;
  };
  const Case cases[] = {
      {false, false, true, 3, true, 255, 255},   // everything allowed
      {false, false, true, 0, true, 255, 100},   // no coins earned: nothing to double
      {false, true, true, 3, true, 100, 255},    // the one continue is used
      {false, false, false, 3, true, 100, 100},  // no ads
      {true, false, true, 3, false, -1, -1},     // daily mission: no videos at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "daily " << c.daily << " continued " << c.hasContinued
                                    << " ads " << c.ads << " coins " << c.runCoins);
    // Each case sets all four inputs and presents the panel again, so nothing carries over from
    // the case before and no new run has to be played.
    layer->_dailyMode = c.daily;
    layer->_hasContinued = c.hasContinued;
    layer->_canShowAds = c.ads;
    layer->_runCoins = c.runCoins;
    gameOver->present();
    for (qe::ui::Button* button : {gameOver->getContinueButton(), gameOver->getDoubleButton()}) {
      EXPECT_EQ(button->isVisible(), c.shown);
      EXPECT_EQ(button->isEnabled(), c.shown);
    }
    if (c.shown) {
      EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), c.continueOpacity);
      EXPECT_EQ(gameOver->getDoubleButton()->getOpacity(), c.doubleOpacity);
    }
  }
}

TEST_F(PanelsTest, ADimmedVideoButtonIgnoresTapsAndDoesNotRestart) {
  boot();
  // With ads allowed, the missing coins are the only reason left for the double button to be
  // dimmed.
  layer->_canShowAds = true;
  playToGameOver();  // no column passed: no coins to double
  stepSeconds(0.6f);
  ASSERT_TRUE(gameOver->isPresented());
  ASSERT_EQ(gameOver->getDoubleButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);

  tapOn(gameOver->getDoubleButton());
  EXPECT_TRUE(sent("showIncentVideo").empty());
  EXPECT_EQ(layer->_pendingReward, "");
  // A tap elsewhere on the presented panel restarts the game. The dimmed button must swallow its
  // tap instead of letting it through to that restart.
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
  EXPECT_TRUE(gameOver->isPresented());
  EXPECT_TRUE(layer->_blackCurtain == nullptr || !layer->_blackCurtain->isVisible());
}

TEST_F(PanelsTest, VideoButtonsActOnTheTouchEnd) {
  boot();
  layer->_canShowAds = true;
  playToGameOver();
  stepSeconds(0.6f);
  // The run passed no column and earned nothing, so coins are set by hand. The panel has to be
  // presented again to take them into account, otherwise the double button would stay dimmed.
  layer->_runCoins = 4;
  gameOver->present();
  stepSeconds(0.6f);

  // Continue: nothing on the touch's beginning, the request on its end.
  const Vec2 continueAt = centreOf(gameOver->getContinueButton());
  touchBeganAt(continueAt);
  EXPECT_TRUE(sent("showIncentVideo").empty());
  // Both flags are set as if left over from an earlier video. The new request must clear them,
  // because the two together are what lets checkIfShouldContinue resume a run.
  layer->_continueRewarded = layer->_videoHidden = true;
  touchEndedAt(continueAt);
  EXPECT_EQ(sent("showIncentVideo").size(), 1u);
  EXPECT_EQ(layer->_pendingReward, "continue");
  EXPECT_FALSE(layer->_continueRewarded);
  EXPECT_FALSE(layer->_videoHidden);

  // Double coins dims both buttons at once, so neither asks again.
  tapOn(gameOver->getDoubleButton());
  EXPECT_EQ(sent("showIncentVideo").size(), 2u);
  EXPECT_EQ(layer->_pendingReward, "doubleCoins");
  EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  EXPECT_EQ(gameOver->getDoubleButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  tapOn(gameOver->getContinueButton());
  tapOn(gameOver->getDoubleButton());
  EXPECT_EQ(sent("showIncentVideo").size(), 2u);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
}

TEST_F(PanelsTest, LeaderboardButtonOpensAllLeaderboards) {
  boot();
  playToGameOver();
  stepSeconds(0.6f);
  tapOn(gameOver->getLeaderboardItem());
  EXPECT_EQ(sent("openAllLeaderboardsReceiver").size(), 1u);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
}

TEST_F(PanelsTest, MessageShowsForSixtyFramesAndHidesForThirty) {
  boot();
  playToGameOver();
  EXPECT_EQ(gameOver->getMessageLabel()->getString(), "TAP TO RESTART");
  std::vector<std::pair<bool, int>> runs;  // (shown, frames)
  for (int i = 0; i < 300; ++i) {
    const bool shown = gameOver->getMessageLabel()->isVisible();
    // A new entry starts whenever the visibility changes, and every frame adds one to the latest
    // entry. The list then reads like (shown, 58), (hidden, 30), (shown, 60).
    if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
    ++runs.back().second;
    step();
  }
  // The first and the last entry may be cut short and are not measured. Four entries therefore
  // leave at least one whole hidden phase and one whole shown phase to check.
  ASSERT_GE(runs.size(), 4u);
  EXPECT_TRUE(runs[0].first);
  // The first run started before the first frame was counted; the later ones are whole.
  for (std::size_t i = 1; i + 1 < runs.size(); ++i)
    EXPECT_EQ(runs[i].second, runs[i].first ? 60 : 30) << i;
}

TEST_F(PanelsTest, AContinuedRunLeavesThePanelAndDimsContinueAtTheNextGameOver) {
  boot();
  layer->_canShowAds = true;
  playToGameOver();
  stepSeconds(0.6f);
  // Sets by hand the two flags that a video request clears and then calls the check directly, so
  // the test needs no reply from the platform.
  layer->_continueRewarded = layer->_videoHidden = true;
  layer->checkIfShouldContinue();
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  EXPECT_EQ(gameOver->getDimmer()->getOpacity(), 0);
  EXPECT_EQ(gameOver->getContent()->getPositionY(), layer->_visibleSize.height);
  EXPECT_FALSE(gameOver->isVisible());
  EXPECT_TRUE(shows(hud->getScoreLabel()));
  EXPECT_TRUE(shows(hud->getCrown()));

  ASSERT_NO_FATAL_FAILURE(fallToGameOver());
  // Ads are still allowed here. The button is dimmed because the one continue of this run has been
  // used.
  EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  // The panel slides in again and takes no restart tap before it is down.
  stepSeconds(0.3f);
  ASSERT_LT(gameOver->getContent()->getPositionY(), layer->_visibleSize.height / 2)
      << "the tap must reach the panel";
  tapAt(middle());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
  EXPECT_TRUE(layer->_blackCurtain == nullptr || !layer->_blackCurtain->isVisible());
}

// ----- title menu ------------------------------------------------------------------------

TEST_F(PanelsTest, FreshInstallShowsTitleSignAndShopButtonsWithoutDifficulties) {
  boot();
  const float w = layer->_visibleSize.width, h = layer->_visibleSize.height;
  EXPECT_EQ(logo->getPosition(), Vec2(0, 0));
  EXPECT_EQ(logo->getTitle()->getPosition(), Vec2(w / 2, h - 150));
  EXPECT_EQ(logo->getTapToStart()->getPosition(), Vec2(w, h - 270));
  qe::MenuItemSprite* shop = logo->getShopButton();
  qe::MenuItemSprite* coins = logo->getFreeCoinsButton();
  // Positions are centres. For a shop button 60 wide and a coins button 80 wide they are 32 and
  // 106, so the buttons span 2 to 62 and 66 to 146, with a gap of 4 between them.
  EXPECT_EQ(shop->getPosition(), Vec2(shop->getContentSize().width / 2 + 2, h - 30));
  EXPECT_EQ(coins->getPosition(),
            Vec2(coins->getContentSize().width / 2 + shop->getContentSize().width + 6, h - 30));
  for (const qe::Node* node : std::initializer_list<const qe::Node*>{
           logo->getNormalButton(), logo->getExtremeButton(), logo->getNormalCrown(),
           logo->getExtremeCrown(), logo->getNormalBestLabel(), logo->getExtremeBestLabel()}) {
    // These items are put away by moving them far off the screen, so their position is checked and
    // not their visibility. That also keeps them out of reach of taps.
    EXPECT_EQ(node->getPosition(), Vec2(-10000, -10000));
  }
  EXPECT_FALSE(qe::Store::getInstance().hasKey("difficulty"));
  EXPECT_FALSE(layer->_extremeMode);

  // The app buttons go to the right of both buttons.
  qe::Store& store = qe::Store::getInstance();
  // With widths of 60 and 80 this gives 166, which is 20 to the right of the coins button's edge
  // at 146.
  EXPECT_FLOAT_EQ(store.getFloatForKey("vm_appButtonsPositionX"),
                  coins->getContentSize().width + shop->getContentSize().width + 26);
  EXPECT_FLOAT_EQ(store.getFloatForKey("vm_appButtonsPositionY"), h - 30);
  EXPECT_FLOAT_EQ(store.getFloatForKey("vm_visibleScreenWidth"), w);
  EXPECT_FLOAT_EQ(store.getFloatForKey("vm_visibleScreenHeight"), h);
  EXPECT_EQ(sent("updateButtonsPositions").size(), 1u);
}

TEST_F(PanelsTest, DifficultyButtonsAndCrownsShowFromABestOfTwenty) {
  for (int best : {19, 20}) {
    SCOPED_TRACE(best);
    // The extreme best is above twenty in both rounds, so the round with 19 shows that only the
    // normal best opens the difficulties.
    boot({.best = best, .extremeBest = 37});
    const float w = layer->_visibleSize.width;
    EXPECT_EQ(logo->getNormalBestLabel()->getString(), " " + std::to_string(best));
    EXPECT_EQ(logo->getExtremeBestLabel()->getString(), " 37");
    if (best < 20) {
      EXPECT_EQ(logo->getNormalButton()->getPosition(), Vec2(-10000, -10000));
      EXPECT_EQ(logo->getExtremeCrown()->getPosition(), Vec2(-10000, -10000));
    } else {
      // The two groups mirror each other around the middle of the screen. At a width of 320 the
      // buttons are at 90 and 230, and each crown sits 20 to the left of its button.
      EXPECT_EQ(logo->getNormalButton()->getPosition(), Vec2(w / 2 - 70, 90));
      EXPECT_EQ(logo->getNormalCrown()->getPosition(), Vec2(w / 2 - 90, 130));
      EXPECT_EQ(logo->getNormalBestLabel()->getPosition(), Vec2(w / 2 - 70, 128));
      EXPECT_EQ(logo->getExtremeButton()->getPosition(), Vec2(w / 2 + 70, 90));
      EXPECT_EQ(logo->getExtremeCrown()->getPosition(), Vec2(w / 2 + 50, 130));
      EXPECT_EQ(logo->getExtremeBestLabel()->getPosition(), Vec2(w / 2 + 70, 128));
    }
  }
}

TEST_F(PanelsTest, ChosenDifficultySurvivesARestartOfTheApp) {
  // A writable array is required because mkdtemp replaces the final six X characters in place. The
  // resulting name is unique, so parallel runs do not share a store.
  char dirTemplate[] = "/tmp/quillo-ui-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string storeFile = dir + "/quillo.db";

  // A best of 20 is the least that brings the difficulty buttons onto the screen, where they can
  // be tapped.
  boot({.best = 20}, storeFile);
  ASSERT_TRUE(showsFrame(logo->getNormalButton()->getNormalImage(), "hud_btn_normal_h.png"));
  tapOn(logo->getExtremeButton());
  // The default of -1 differs from both difficulties, so a key that was never written cannot pass
  // for a saved choice.
  EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("difficulty", -1), 1);
  EXPECT_TRUE(layer->_extremeMode);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady) << "a menu tap must not start a run";
  // Both images of each item are checked, since a pressed button would otherwise show the old
  // state for as long as it is held.
  for (auto* image :
       {logo->getNormalButton()->getNormalImage(), logo->getNormalButton()->getSelectedImage()}) {
    EXPECT_TRUE(showsFrame(image, "hud_btn_normal_off.png"));
  }
  for (auto* image :
       {logo->getExtremeButton()->getNormalImage(), logo->getExtremeButton()->getSelectedImage()}) {
    EXPECT_TRUE(showsFrame(image, "hud_btn_extreme_h.png"));
  }

  // Empty saved values write nothing, so the best of 20 and the chosen difficulty can only come
  // from the file.
  boot({}, storeFile);
  EXPECT_TRUE(layer->_extremeMode);
  EXPECT_TRUE(showsFrame(logo->getExtremeButton()->getNormalImage(), "hud_btn_extreme_h.png"));
  tapOn(logo->getNormalButton());
  EXPECT_FALSE(layer->_extremeMode);

  boot({}, storeFile);
  EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("difficulty", -1), 0);
  EXPECT_FALSE(layer->_extremeMode);
  // The game is shut down before the directory is removed, so that the store file is no longer in
  // use.
  _shutDown();
  std::filesystem::remove_all(dir);
}

TEST_F(PanelsTest, MenuIgnoresTapsWhileDisabled) {
  boot({.best = 20});
  logo->setEnabled(false);
  tapOn(logo->getExtremeButton());
  EXPECT_FALSE(qe::Store::getInstance().hasKey("difficulty"));
  EXPECT_FALSE(layer->_extremeMode);
  logo->setEnabled(true);
  // The same tap now works, which shows that the earlier one was refused because the menu was
  // disabled and not because it missed the button.
  tapOn(logo->getExtremeButton());
  EXPECT_TRUE(layer->_extremeMode);
}

TEST_F(PanelsTest, ShopButtonPulsesOnlyFromTheSecondPreparedRun) {
  // The pulse is stopped either by the next run's start or by a tap on the shop button.
  for (bool stopByShopTap : {false, true}) {
    SCOPED_TRACE(stopByShopTap ? "stopped by the shop tap" : "stopped by the run start");
    // The coins make something affordable, without which the pulse would not start at all. Boot
    // counts as the first preparation and only leaves the pulse pending; the return to the title
    // is the second.
    boot({.coins = 10});
    qe::MenuItemSprite* shop = logo->getShopButton();
    EXPECT_EQ(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
    EXPECT_TRUE(logo->isShopPulsePending());

    playToGameOver();
    stepSeconds(0.6f);
    restartToTitle();
    ASSERT_NE(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
    EXPECT_FALSE(logo->isShopPulsePending());
    stepSeconds(0.4f);
    // The tolerance allows for time advancing in whole frames, so the smallest scale need not be
    // hit exactly.
    EXPECT_NEAR(shop->getScale(), 0.8f, 0.01f);

    if (stopByShopTap) {
      tapOn(shop);
      ASSERT_EQ(layer->_gameState, GameLayer::kStateShop);
      EXPECT_EQ(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
      EXPECT_FLOAT_EQ(shop->getScale(), 1.0f);
      layer->_shop->dismiss();
      stepSeconds(0.6f);
      ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
      EXPECT_EQ(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
    }
    tapAt(middle());
    EXPECT_EQ(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
    // Stopping the pulse partway must also restore the size, or the button would stay shrunk at a
    // scale such as 0.8.
    EXPECT_FLOAT_EQ(shop->getScale(), 1.0f);
    // It does not come back in this launch.
    ASSERT_NO_FATAL_FAILURE(fallToGameOver());
    stepSeconds(0.6f);
    restartToTitle();
    EXPECT_EQ(shop->getActionByTag(LogoNode::kShopPulseTag), nullptr);
  }
}

TEST_F(PanelsTest, ShopButtonDoesNotPulseWhenNothingIsAffordable) {
  // No coins are saved and the fall passes no column, so the balance is still zero at the second
  // preparation.
  boot();
  playToGameOver();
  stepSeconds(0.6f);
  restartToTitle();
  EXPECT_EQ(logo->getShopButton()->getActionByTag(LogoNode::kShopPulseTag), nullptr);
  EXPECT_TRUE(logo->isShopPulsePending())
      << "the pulse stays armed for a later, richer preparation";
}

// ----- the whole loop ------------------------------------------------------------------------

TEST_F(PanelsTest, TwoWholeRunsThroughTitlePanelAndCurtain) {
  boot({.coins = 5});
  const Vec2 fishStart = layer->_fishStartPosition;
  int expectedCoins = 5;
  int expectedBest = 0;
  // The second run aims lower on purpose. With scores of exactly 3 and 1 the coins go from 5 to 8
  // to 9, while the best stays at 3.
  for (int points : {3, 1}) {
    SCOPED_TRACE(testing::Message() << "run scoring " << points);
    // Title.
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
    EXPECT_EQ(logo->getPosition(), Vec2(0, 0));
    // Written " %d" by the display during a run and "%d" by the shop's part of the scene's refresh.
    EXPECT_EQ(std::stoi(hud->getCoinsLabel()->getString()), expectedCoins);

    // Run: the first tap starts it and the menu leaves.
    tapAt(middle());
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    EXPECT_EQ(logo->getPositionY(), layer->_visibleSize.height);
    ASSERT_NO_FATAL_FAILURE(flyThrough(points));
    const int score = layer->getScore();
    expectedCoins += score;
    EXPECT_EQ(hud->getScoreLabel()->getString(), " " + std::to_string(score));
    EXPECT_EQ(hud->getCoinsLabel()->getString(), " " + std::to_string(expectedCoins));

    // Hit: no more taps, the fish falls.
    ASSERT_NO_FATAL_FAILURE(fallToGameOver());
    expectedBest = std::max(expectedBest, score);
    EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), expectedBest);
    EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), expectedCoins);

    // Panel, then the restart tap.
    stepSeconds(0.6f);
    ASSERT_TRUE(gameOver->isPresented());
    tapAt(middle());
    ASSERT_NE(layer->_blackCurtain, nullptr);
    EXPECT_TRUE(layer->_blackCurtain->isVisible());

    // Curtain: black at 0.4 s (the world is reset behind it), clear at 0.8 s.
    stepSeconds(0.45f);
    EXPECT_EQ(gameOver->getPosition(), Vec2(0, layer->_visibleSize.height));
    EXPECT_FALSE(gameOver->isVisible());
    EXPECT_EQ(layer->_fish->getPosition(), fishStart);
    stepSeconds(0.45f);
    EXPECT_FALSE(layer->_blackCurtain->isVisible());

    // Title again, with the new best and balance.
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
    EXPECT_FALSE(layer->_touchLocked);
    EXPECT_EQ(logo->getPosition(), Vec2(0, 0));
    EXPECT_EQ(logo->getNormalBestLabel()->getString(), " " + std::to_string(expectedBest));
    EXPECT_EQ(layer->getScore(), 0);
    EXPECT_EQ(layer->getCoins(), expectedCoins);
    EXPECT_FALSE(shows(hud->getScoreLabel()));
  }
  // One from each of the shop and the coins panel when they park at set-up, one per return to the title.
  EXPECT_EQ(sent("showAppButtons").size(), 4u);
}

}  // namespace
