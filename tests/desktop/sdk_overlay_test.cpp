// The SDK stand-in's overlay on a headless engine: it sits above the running
// scene, draws the alert box, the ad card and the banner, takes every touch
// while something modal is up and lets touches through otherwise.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>
#include <vector>

#include "desktop/sdk/SdkOverlay.h"
#include "desktop/sdk/SdkStandIn.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/bridge/Envelope.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/store/Store.h"
#include "tests/support/Harness.h"

using desktop::SdkOverlay;
using desktop::SdkSettings;
using desktop::SdkStandIn;

using qe::Value;
using qe::ValueMap;

namespace {

class OverlayTest : public ::testing::Test {
 protected:
  // The harness comes first because the overlay and the layer go into its running scene. A failed
  // ASSERT here makes GoogleTest skip the test body, so the tests use overlay without checking it.
  void SetUp() override {
    harness = std::make_unique<qe::test::Harness>();
    qe::FileUtils::getInstance()->addSearchPath("Images");
    SdkSettings s;
    s.banner = true;
    s.bannerHeight = 100.0f;
    sdk =
        std::make_unique<SdkStandIn>(s, "", [this](const std::string& t) { replies.push_back(t); });
    overlay = SdkOverlay::create(sdk.get());
    ASSERT_TRUE(overlay);
    overlay->attach();
    // Something of the game's below the overlay that counts the touches it gets.
    below = qe::LayerColor::create(qe::Color4B(0, 0, 0, 255));
    harness->scene()->addChild(below, 10);
    auto* listener = qe::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so a count that stays put after a tap means that the
    // overlay took it first.
    listener->onTouchBegan = [this](qe::Touch*, qe::Event*) {
      ++touchesBelow;
      return true;
    };
    qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, below);
  }
  void TearDown() override {
    overlay = nullptr;
    sdk.reset();
    harness.reset();
  }
  void send(const std::string& name, const Value& p = Value()) {
    sdk->onEnvelope(qe::encodeEnvelope(name, p));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      sdk->update(1.0f / 60.0f);
      overlay->refresh();
      harness->step();
    }
  }
  // The colour of a screenshot of the running scene at a fraction of its
  // width and height (from the top left).
  SDL_Color pixelAt(float fx, float fy) {
    std::string path = harness->dataDir() + "/shot.png";
    EXPECT_TRUE(qe::saveSceneScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    EXPECT_TRUE(raw);
    SDL_Color c{0, 0, 0, 0};
    if (!raw) return c;
    // RGBA32 stores red, green, blue, alpha in that byte order on any machine, as the px[0] to
    // px[3] reads need. Rows are pitch bytes apart, which may be more than w * 4.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    const int x = static_cast<int>(fx * s->w), y = static_cast<int>(fy * s->h);
    const auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    c = SDL_Color{px[0], px[1], px[2], px[3]};
    SDL_FreeSurface(s);
    return c;
  }

  std::unique_ptr<qe::test::Harness> harness;
  std::unique_ptr<SdkStandIn> sdk;
  qe::RefPtr<SdkOverlay> overlay;
  qe::LayerColor* below = nullptr;
  int touchesBelow = 0;
  std::vector<std::string> replies;
};

}  // namespace

TEST_F(OverlayTest, SitsOnTopOfTheRunningScene) {
  EXPECT_EQ(overlay->getParent(), harness->scene());
  EXPECT_EQ(overlay->getLocalZOrder(), SdkOverlay::kZOrder);
  overlay->attach();  // already there: nothing changes
  EXPECT_EQ(overlay->getParent(), harness->scene());
}

TEST_F(OverlayTest, AlertBoxTakesTouchesUntilTapped) {
  harness->tap(qe::Vec2(160, 240));
  frames(1);
  EXPECT_EQ(touchesBelow, 1) << "nothing modal: touches reach the game";
  EXPECT_FALSE(overlay->isModal());

  send("displayAlertReceiver", Value(ValueMap{{"title", Value("WELL DONE!!!")},
                                              {"message", Value("You just received 10 coins!")}}));
  frames(1);
  EXPECT_TRUE(overlay->isModal());
  SDL_Color inside = pixelAt(0.15f, 0.5f);  // in the box, left of its text
  SDL_Color outside = pixelAt(0.05f, 0.5f);
  EXPECT_GT(inside.r, 150) << "the light alert box is drawn over the black scene";
  EXPECT_LT(outside.r, 50);
  harness->tap(qe::Vec2(160, 240));
  frames(1);
  EXPECT_EQ(touchesBelow, 1) << "the alert swallowed the tap";
  EXPECT_TRUE(sdk->view().alerts.empty()) << "and the tap closed it";
  EXPECT_FALSE(overlay->isModal());
}

TEST_F(OverlayTest, QuitAlertAsksWithYesAndNo) {
  int quits = 0;
  sdk->setQuitHandler([&] { ++quits; });
  send("backButtonReceiver");
  frames(1);
  ASSERT_TRUE(overlay->isModal());
  const float h = qe::Director::getInstance()->getVisibleSize().height;
  // The answers are tapped 50 units either side of x = 160, at 110 for yes and 210 for no, both at
  // h / 2 - 17, which is 47 units below the tap on the question.
  const qe::Vec2 yes(160 - 50, h / 2 - 45 + 28), no(160 + 50, h / 2 - 45 + 28);
  harness->tap(qe::Vec2(160, h / 2 + 30));  // on the question: nothing
  frames(1);
  EXPECT_TRUE(sdk->view().quitAsked);
  harness->tap(no);
  frames(1);
  EXPECT_FALSE(sdk->view().quitAsked);
  EXPECT_FALSE(overlay->isModal());
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(touchesBelow, 0) << "the alert took the taps";

  // Asked again because "no" closed the first alert.
  send("backButtonReceiver");
  frames(1);
  harness->tap(yes);
  frames(1);
  EXPECT_EQ(quits, 1);
}

TEST_F(OverlayTest, AdCardCoversTheGameWhileTheVideoPlays) {
  send("showIncentVideo");
  frames(1);
  EXPECT_TRUE(overlay->isModal());
  harness->tap(qe::Vec2(160, 240));
  frames(1);
  EXPECT_EQ(touchesBelow, 0);
  EXPECT_EQ(sdk->view().ad, SdkStandIn::View::Ad::Video) << "a tap does not close a video";
  frames(125);
  EXPECT_FALSE(overlay->isModal());
  ASSERT_EQ(replies.size(), 2u);
  harness->tap(qe::Vec2(160, 240));
  frames(1);
  EXPECT_EQ(touchesBelow, 1);
}

TEST_F(OverlayTest, BannerStripIsItsHeightInDesignUnits) {
  send("didInitReceiver");
  frames(40);
  ASSERT_TRUE(sdk->view().bannerShown);
  qe::Node* banner = nullptr;
  for (qe::Node* child : overlay->getChildren())
    if (child->getChildByName("text")) banner = child;
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->isVisible());
  const float scale = qe::Director::getInstance()->getScaleY();
  // The height in the settings is divided by the vertical scale: at a scale of 2, a setting of 100
  // would make a strip of 50 units.
  EXPECT_FLOAT_EQ(banner->getContentSize().height, 100.0f / scale);
  EXPECT_FLOAT_EQ(banner->getContentSize().width,
                  qe::Director::getInstance()->getVisibleSize().width);
}

TEST_F(OverlayTest, TheToastAndTheAppTilesTakeTheTapsOnThemAndNoOthers) {
  // A tap on a platform tile or on a notification must not also start a run below.
  qe::Store& store = qe::Store::getInstance();
  // These keys place the tiles from (100, 300), so the tap at (112, 312) is 12 units into the
  // first one and the tap at x = 230 is 130 units along, past the third.
  store.setFloatForKey("vm_appButtonsPositionX", 100.0f);
  store.setFloatForKey("vm_appButtonsPositionY", 300.0f);
  send("showAppButtons");
  qe::Clock::setNow(1767225600);
  // The notification is due one second after the set time and the clock then jumps to two seconds
  // after it, so the next frame finds it due without a real wait.
  sdk->database().scheduleNotification("A new mission is available!", 1767225600 + 1, "missions",
                                       "");
  qe::Clock::setNow(1767225600 + 2);
  frames(1);
  ASSERT_TRUE(sdk->view().appButtonsShown);
  ASSERT_FALSE(sdk->view().toasts.empty());
  EXPECT_FALSE(overlay->isModal());
  struct Case {
    qe::Vec2 at;
    bool reachesTheGame;
  };
  const Case cases[] = {
      {{112, 312}, false},  // the first tile
      {{180, 312}, false},  // the third
      {{160, 43}, false},   // the toast, near the bottom
      {{230, 312}, true},   // right of the tiles
      {{160, 240}, true},   // the open screen
      {{160, 460}, true},   // the top, where the game's buttons are
  };
  for (const Case& c : cases) {
    const int before = touchesBelow;
    harness->tap(c.at);
    frames(1);
    EXPECT_EQ(touchesBelow - before, c.reachesTheGame ? 1 : 0) << c.at.x << ", " << c.at.y;
  }
  send("hideAppButtons");
  frames(1);
  const int before = touchesBelow;
  harness->tap(qe::Vec2(112, 312));
  frames(1);
  EXPECT_EQ(touchesBelow - before, 1) << "hidden tiles take nothing";
}

TEST_F(OverlayTest, TheLeaderboardRanksThePlayerAmongTheFriends) {
  // Friends of the default settings on the normal board: Bob 12, Ann 5.
  send("submitScoreReceiver",
       Value(ValueMap{{"leaderboard", Value(0)}, {"score", Value("7")}, {"context", Value("0")}}));
  // The score is sent before the board is opened; 7 falls between 12 and 5, so the player must
  // come second.
  send("openLeaderboardReceiver", Value(ValueMap{{"leaderboard", Value(0)}}));
  frames(1);
  ASSERT_TRUE(overlay->isModal());
  qe::Label* text = nullptr;
  for (qe::Node* box : overlay->getChildren()) {
    if (qe::Node* n = box->getChildByName(SdkOverlay::kBoardTextName))
      text = dynamic_cast<qe::Label*>(n);
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "NORMAL\nBob  12\nYou  7\nAnn  5\n\n(tap to close)");
}
