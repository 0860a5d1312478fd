// The application object: launch (search paths, resolution, the scene),
// background and foreground, and the banner height it passes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NotificationCenter.h"
#include "engine/net/HttpBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/platform/RemoteConfig.h"
#include "game/scene/GameLayer.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

namespace {

// The sprite must not be null, as it is used without a check.
bool shows(qe::Sprite* sprite, const std::string& frame) {
  return sprite->isFrameDisplayed(qe::SpriteFrameCache::getInstance()->findSpriteFrame(frame));
}

// Fails every request like the offline back end, remembering the paths asked for.
class RecordingBackend : public qe::HttpBackend {
 public:
  // The list is shared because the HTTP client takes ownership of the backend, while the test goes
  // on reading and clearing the paths.
  explicit RecordingBackend(std::shared_ptr<std::vector<std::string>> paths)
      : _paths(std::move(paths)) {}
  // The failure is reported before start returns, and it carries the job's id so that the result
  // can be matched to its request.
  void start(qe::HttpJob job, Done done) override {
    // The search starts after the scheme's two slashes, so the next slash ends the host. What is
    // kept includes the query, as in "/product/QL/config.php?os=and"; a URL without a path is
    // recorded whole.
    const std::size_t host = job.url.find('/', job.url.find("//") + 2);
    _paths->push_back(host == std::string::npos ? job.url : job.url.substr(host));
    qe::HttpResult result;
    result.id = job.id;
    result.error = "network disabled";
    done(std::move(result));
  }

 private:
  std::shared_ptr<std::vector<std::string>> _paths;
};

}  // namespace

TEST(App, LaunchSetsTheSearchPathsAndTheScreenThenRunsTheGameScene) {
  GameHarness h;
  const auto& paths = qe::FileUtils::getInstance()->getSearchPaths();
  // Stops the test before the two indexed reads if a path is missing.
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], "Images");
  EXPECT_EQ(paths[1], "Sounds");
  qe::Director* director = qe::Director::getInstance();
  EXPECT_EQ(director->getDesignResolutionSize(), qe::Size(320.0f, 480.0f));
  EXPECT_EQ(director->getResolutionPolicy(), qe::ResolutionPolicy::FIXED_WIDTH);
  EXPECT_EQ(director->getContentScaleFactor(), 0.5f);
  EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
  ASSERT_NE(h.layer(), nullptr);
  EXPECT_EQ(QuilloApp::getInstance(), h.app());
  EXPECT_NE(QuilloApp::getVelmoFWHelper(), nullptr);
}

TEST(App, TallScreensShowMoreHeight) {
  GameHarnessOptions options;
  options.frameSize = qe::Size(640.0f, 1136.0f);
  GameHarness h(options);
  // The width stays fixed at 320, so the scale is 640 / 320 = 2 and the height becomes 1136 / 2 =
  // 568.
  EXPECT_EQ(h.layer()->_visibleSize, qe::Size(320.0f, 568.0f));
}

TEST(App, BackgroundStopsTheFramesAndForegroundResumesAndRefreshesASeasonalPreset) {
  GameHarnessOptions options;
  options.now = 1780315200;  // 1 June 2026: no season
  GameHarness h(options);
  GameLayer* game = h.layer();
  ASSERT_TRUE(shows(game->_groundA, "basesand.png"));
  int foregroundPosts = 0;
  // The counter's address serves as the observer's key. The observer has to be removed before the
  // test ends, since the notification centre would otherwise keep a callback that refers to a dead
  // local.
  qe::NotificationCenter::getInstance()->addObserver(&foregroundPosts,
                                                     "applicationWillEnterForegroundNotification",
                                                     [&](qe::Ref*) { ++foregroundPosts; });

  h.app()->applicationDidEnterBackground();
  EXPECT_FALSE(qe::Director::getInstance()->isAnimating());
  h.app()->applicationWillEnterForeground();
  EXPECT_TRUE(qe::Director::getInstance()->isAnimating());
  EXPECT_EQ(foregroundPosts, 1);
  EXPECT_TRUE(shows(game->_groundA, "basesand.png"));  // nothing seasonal yet

  // The clock jumps while the game is running, and the preset is applied by the next return to the
  // foreground; no relaunch is needed for the ground, hat and background to change.
  qe::Clock::setNow(1792497600);  // 20 October 2026: the Halloween preset
  h.app()->applicationWillEnterForeground();
  EXPECT_EQ(SaveHelper::getInstance()->getStringForFg(), "halloween");
  EXPECT_TRUE(shows(game->_groundA, "halloweensand.png"));
  EXPECT_TRUE(shows(game->_groundB, "halloweensand.png"));
  EXPECT_TRUE(shows(game->_fish->_hat, "prop_witchhat.png"));
  EXPECT_TRUE(shows(game->_background->_bgSprite, "halloweenbg.png"));
  qe::NotificationCenter::getInstance()->removeAllObservers(&foregroundPosts);
}

TEST(App, TheBannerHeightMovesTheBannerFrame) {
  GameHarness h;
  GameLayer* game = h.layer();
  h.app()->bannerLoad(50.0f);
  // The height of 50 comes out halved in scene units, and the banner frame sits 10 above it: 25 +
  // 10 = 35.
  EXPECT_EQ(game->_safeAreaBottom, 25.0f);
  EXPECT_EQ(game->_bannerContainer->getPosition(), qe::Vec2(160.0f, 35.0f));
  EXPECT_TRUE(game->_bannerContainer->isVisible());
  h.app()->bannerLoad(0.0f);
  EXPECT_EQ(game->_safeAreaBottom, 0.0f);
  // Without a banner the extra 10 is dropped as well, so the hidden frame rests at 0 and not at
  // 10.
  EXPECT_EQ(game->_bannerContainer->getPosition(), qe::Vec2(160.0f, 0.0f));
  EXPECT_FALSE(game->_bannerContainer->isVisible());
}

TEST(App, EveryResumeReloadsTheConfigurationEvenWhenLoadedAndAsksTheServerTime) {
  GameHarness h;
  auto paths = std::make_shared<std::vector<std::string>>();
  // Installed after the launch, so requests made while starting up are not in the list.
  qe::HttpClient::getInstance()->setBackend(std::make_unique<RecordingBackend>(paths));
  // Written in sorted order, with the capital Q before the small g, to match the sorted record
  // below; the order of the two requests is left open.
  const std::vector<std::string> oneResume = {"/product/QL/config.php?os=and",
                                              "/product/generic/timestamp.php"};
  for (int resume = 1; resume <= 2; ++resume) {
    SCOPED_TRACE(resume);
    // Forced to loaded before each resume, because the offline backend never delivers a
    // configuration and the case of interest is a reload of one already present.
    RemoteConfig::getInstance()->state = RemoteConfig::kStateLoaded;
    // Cleared for each round, so the second resume must make both requests again by itself.
    paths->clear();
    h.app()->applicationWillEnterForeground();
    std::sort(paths->begin(), paths->end());
    EXPECT_EQ(*paths, oneResume);
    h.step(1);  // the answers come in; a resume while one is out is served by its answer
  }
}
