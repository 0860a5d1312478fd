// GameLayer ads: the polling of whether rewarded videos may be offered, the
// interstitial pacing by the count of runs, the interstitial overlay that
// covers the screen while the SDK shows the ad, and the payment of rewarded
// videos (coins, a continued run, doubled run coins).
//
// The SDK writes "vm_interstitialFrequency"; a value below 1 (or not a
// number) turns interstitials off rather than dividing by zero.
#include <climits>  // Required for: INT_MAX (frequency clamp)
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"

namespace {

// Runs three ad flows that meet in GameLayer's fields. A poll sets _canShowAds from the platform
// helper's answers and ends at the first true one. Interstitials are paced by the stored "plays"
// count: addMatch asks for one ahead of time, interstitialLoadCallback marks it loaded, and a
// later showInterstitialIfDue uses it up and raises the overlay, whose own actions call the SDK
// and remove it. Rewarded videos are paid by rewarder according to _pendingReward, which must be
// set before the reward callback arrives.
constexpr const char* kPollKey = "canShowAdsUpdate";
constexpr float kPollSeconds = 5.0f;
constexpr int kOverlayTag = 1001;
constexpr int kOverlayZOrder = 1001;
constexpr std::uint8_t kOverlayDimmerOpacity = 192;
constexpr int kVideoCoins = 10;

// May return null, so callers test the pointer before use.
VelmoFWHelper* helper() { return QuilloApp::getVelmoFWHelper(); }

// format must hold exactly one %d. The longer text in use needs at most 41 characters with any
// int, so 64 bytes hold it.
void showRewardAlert(const char* format, int coins) {
  char message[64];
  std::snprintf(message, sizeof message, format, coins);
  if (VelmoFWHelper* h = helper()) h->displayAlert("WELL DONE!!!", message);
}

}  // namespace

// ----- polling ---------------------------------------------------------------------

void GameLayer::startUpdatingCanShowAds() {
  _canShowAds = false;
  canShowAdsUpdate(0.0f);
  schedule([this](float dt) { canShowAdsUpdate(dt); }, kPollSeconds, kPollKey);
}

void GameLayer::canShowAdsUpdate(float /*dt*/) {
  // Cleared before asking, so videos count as unavailable until the answer arrives, and stay so
  // when there is no helper.
  _canShowAds = false;
  if (VelmoFWHelper* h = helper()) {
    h->canShowAds(
        [this](qe::Ref* object, const qe::Value& value) { canShowAdsCallback(object, value); },
        this);
  }
}

void GameLayer::canShowAdsCallback(qe::Ref* /*object*/, const qe::Value& value) {
  // An answer of another type leaves the flag false and the poll running, so the next tick asks
  // again.
  if (value.getType() != qe::Value::Type::MAP) return;
  _canShowAds = value["canShowAds"].asBool();
  if (_canShowAds) unschedule(kPollKey);
}

// ----- interstitial pacing ---------------------------------------------------------------

int GameLayer::_interstitialFrequency() {
  const float frequency = _store->getFloatForKey("vm_interstitialFrequency", 7.0f);
  // Written as a negated comparison so that NaN also yields 0. Fractions are cut: 7.9 gives 7.
  if (!(frequency >= 1.0f)) return 0;
  if (frequency >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(frequency);
}

void GameLayer::addMatch() {
  const int plays = _store->getIntegerForKey("plays", 0);
  _store->setIntegerForKey("plays", static_cast<int>(static_cast<long long>(plays) + 1));
  _store->flush();
  const int frequency = _interstitialFrequency();
  // plays is the count before this run. With a frequency of 7, plays 3 gives 7 % 7 == 0: the ad is
  // requested as the stored count becomes 4, three runs before showInterstitialIfDue finds 7 due.
  if (frequency >= 1 && (static_cast<long long>(plays) + 4) % frequency == 0) {
    if (VelmoFWHelper* h = helper()) h->loadInterstitial();
  }
}

void GameLayer::interstitialLoadCallback(qe::Ref* /*object*/) { _interstitialLoaded = true; }

void GameLayer::showInterstitialIfDue(qe::Node* runner) {
  const int plays = _store->getIntegerForKey("plays", 0);
  const int frequency = _interstitialFrequency();
  if (frequency < 1 || plays % frequency != 0 || !_interstitialLoaded) return;
  // Used up before the overlay shows, so one load serves one overlay; the next due restart needs a
  // new load callback.
  _interstitialLoaded = false;
  if (_preLoadingDelay > 0.0f) {
    runner->runAction(
        qe::Sequence::create(qe::DelayTime::create(_preLoadingDelay),
                             qe::CallFunc::create([this] { _showInterstitialWhenNoRun(); })));
  } else {
    showInterstitialLoading(nullptr);
  }
}

void GameLayer::_showInterstitialWhenNoRun() {
  // The overlay swallows every touch: over a live run it would kill the fish.
  if (_gameState == kStatePlaying) {
    // collisionDetectedWithGround picks this up when the run ends, and shows the overlay then.
    _interstitialAwaitsRunEnd = true;
    return;
  }
  showInterstitialLoading(nullptr);
}

// ----- interstitial overlay --------------------------------------------------------------

void GameLayer::showInterstitialLoading(qe::Node* /*node*/) {
  qe::Scene* scene = getScene();
  if (!scene) return;
  const float w = _visibleSize.width, h = _visibleSize.height;
  qe::Layer* overlay = qe::Layer::create();
  overlay->setContentSize(_visibleSize);
  overlay->setTag(kOverlayTag);

  qe::Sprite* dimmer = qe::Sprite::create("blackDot.png", qe::Rect(0.0f, 0.0f, w, h));
  dimmer->setOpacity(kOverlayDimmerOpacity);
  dimmer->setPosition(w / 2.0f, h / 2.0f);
  overlay->addChild(dimmer, 1);

  qe::Sprite* spinner = qe::Sprite::createWithSpriteFrameName("loading.png");
  spinner->setScale(0.5f);
  spinner->setPosition(w / 2.0f, h / 2.0f);
  spinner->runAction(qe::RepeatForever::create(qe::RotateBy::create(2.0f, 360.0f)));
  overlay->addChild(spinner, 2);

  // A child of the scene, not of this layer, so the shake that moves the layer leaves the overlay
  // still.
  scene->addChild(overlay, kOverlayZOrder);

  // Nothing below the overlay can be tapped while it stands.
  qe::EventListenerTouchOneByOne* swallow = qe::EventListenerTouchOneByOne::create();
  swallow->setSwallowTouches(true);
  swallow->onTouchBegan = [](qe::Touch*, qe::Event*) { return true; };
  swallow->coversPoint = [](const qe::Vec2&) { return true; };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(swallow, overlay);

  if (VelmoFWHelper* hp = helper()) hp->hideAppButtons();
  QE_LOGI("post_loading_delay %f", static_cast<double>(_interstitialDelay));
  // The ad call comes first and the wait after it, so the overlay covers the gap until the ad
  // appears. With the default delay of 0.5 it goes after 0.6 s.
  overlay->runAction(qe::Sequence::create(
      qe::CallFuncN::create([this](qe::Node* n) { showInterstitial(n); }),
      qe::DelayTime::create(_interstitialDelay + 0.1f), qe::RemoveSelf::create()));
}

void GameLayer::showInterstitial(qe::Node* /*node*/) {
  if (VelmoFWHelper* h = helper()) h->displayInterstitial();
}

// ----- rewarded videos ------------------------------------------------------------------

void GameLayer::rewarder(qe::Ref* /*object*/) {
  if (_pendingReward == "coins") {
    addCoinsNumber(kVideoCoins);
    _saveHelper->setNumberOfCoins(getCoins());
    updateCoinsLabels();
    showRewardAlert("You just received %d coins!", kVideoCoins);
  } else if (_pendingReward == "continue") {
    // Half of the condition: the run resumes once unityAdsDidHideCallback has set _videoHidden
    // too, whichever comes first.
    _continueRewarded = true;
    checkIfShouldContinue();
  } else if (_pendingReward == "doubleCoins") {
    const int runCoins = _runCoins;
    // Zeroed before paying, so a second doubling of the same run adds 0. The run's coins are
    // already in the balance: 12 coins that took it from 100 to 112 now take it to 124.
    _runCoins = 0;
    addCoinsNumber(runCoins);
    _saveHelper->setNumberOfCoins(getCoins());
    updateCoinsLabels();
    showRewardAlert("You just received %d more coins!", runCoins);
  }
  // A repeated callback finds no kind to pay and does nothing.
  _pendingReward = "";
}

void GameLayer::unityAdsDidHideCallback(qe::Ref* /*object*/) {
  _videoHidden = true;
  checkIfShouldContinue();
}
