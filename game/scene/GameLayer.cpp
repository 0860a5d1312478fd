// GameLayer set-up: the scene, construction, initialisation in its fixed
// order, the sheets, the notifications, the banner safe area and the touch,
// key and contact listeners.
#include "game/scene/GameLayer.h"

#include <algorithm>

#include "engine/actions/Animate.h"  // Required for: qe::Animation (_columnArt)
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "engine/ui/Layout.h"
#include "game/app/QuilloApp.h"
#include "game/daily/DailyGhost.h"
#include "game/daily/RandomNumbers.h"
#include "game/daily/SpecialPlatform.h"
#include "game/data/FriendsData.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/platform/RemoteConfig.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/ui/BankNode.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopNode.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "game/world/Friend.h"

// The scene is returned even when the layer could not be created. Its gravity pulls bodies down
// unless they opt out, as the fish does in init.
qe::Scene* GameLayer::createScene() {
  qe::Scene* scene = qe::Scene::createWithPhysics();
  GameLayer* layer = GameLayer::create();
  if (layer) {
    layer->setTag(kLayerTag);
    scene->addChild(layer);
  }
  if (qe::PhysicsWorld* world = scene->getPhysicsWorld())
    world->setGravity(qe::Vec2(0.0f, -1150.0f));
  return scene;
}

GameLayer* GameLayer::create() { return qe::initialized(new GameLayer(), &GameLayer::init); }

// Runs before init, so the salvage and import are done by the time init reads coins, best scores
// and the foreground name from the save.
GameLayer::GameLayer() {
  SaveHelper::getInstance()->salvageDamagedSave();
  SaveHelper::getInstance()->importSaves();
  ShopData::getInstance()->checkSpecialPromotions();
  FriendsData::getInstance();
}

// The observers' lambdas capture this layer, so they must be gone before it is.
GameLayer::~GameLayer() { qe::NotificationCenter::getInstance()->removeAllObservers(this); }

// The order follows the dependencies: sheets first, then variables, then the nodes, which look up
// frames by name and are laid out from _visibleSize. The game is prepared once the nodes exist,
// and the labels are filled after that.
bool GameLayer::init() {
  _randomNumbers = RandomNumbers::getInstance();
  _columnHitSoundArmed = true;
  if (!qe::LayerColor::init()) return false;

  qe::EventListenerKeyboard* keys = qe::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](qe::EventKeyboard::KeyCode key, qe::Event* event) {
    onKeyReleased(key, event);
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, this);

  RemoteConfig::getInstance()->loadRemoteConfig(false);

  _loadSheets();
  _initVars();
  _initNotifications();

  _dailyMode = false;
  _dailyStarted = 0;
  _dailyCompleted = false;
  _safeAreaBottom = 0.0f;
  _simplifierCounter = 0;

  _dailyContainer = qe::Node::create();
  addChild(_dailyContainer, 4);
  _specialPlatform = SpecialPlatform::createWithNode(this, _dailyContainer);
  _dailyGhost = DailyGhost::createWithLayer(this);

  _rewardLayer = qe::Node::create();
  addChild(_rewardLayer, 13);
  _rewardPanel = qe::Node::create();
  _rewardLayer->addChild(_rewardPanel, 1);
  _superRewardPanel = qe::Node::create();
  _rewardLayer->addChild(_superRewardPanel, 1);

  // Alias sampling keeps pixel edges sharp when the art is scaled; the texture test covers a sheet
  // that did not load.
  _foregroundsBatch = qe::SpriteBatchNode::create("foregrounds.png", 29);
  if (_foregroundsBatch->getTexture()) _foregroundsBatch->getTexture()->setAliasTexParameters();
  addChild(_foregroundsBatch, 4);
  _texturesBatch = qe::SpriteBatchNode::create("textures.png", 29);
  if (_texturesBatch->getTexture()) _texturesBatch->getTexture()->setAliasTexParameters();
  addChild(_texturesBatch, 7);

  _background = BackgroundNode::backgroundNodeWithNode(this);
  _hud = HUDNode::hudNodeWithNode(this);
  _logo = LogoNode::logoNodeWithNode(this);
  _gameOver = GameOverNode::gameOverNodeWithNode(this);
  _shop = ShopNode::shopNodeWithNode(this);

  // Covers the whole visible area in black at 192 of 255, about 75 percent, and is touch-enabled
  // so that it can catch touches meant for what lies beneath.
  _dimmingBackdrop = qe::ui::Layout::create();
  _dimmingBackdrop->setBackGroundColorType(qe::ui::Layout::BackGroundColorType::SOLID);
  _dimmingBackdrop->setBackGroundColor(qe::Color3B::BLACK);
  _dimmingBackdrop->setBackGroundColorOpacity(192);
  _dimmingBackdrop->setContentSize(_visibleSize);
  _dimmingBackdrop->setPosition(qe::Vec2(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f));
  _dimmingBackdrop->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  _dimmingBackdrop->setTouchEnabled(true);
  addChild(_dimmingBackdrop, 500);
  _bank = BankNode::bankNodeWithNode(this);

  // The title logo stands at H - 150 in the title menu.
  float logoY = _visibleSize.height - 150.0f;
  // The title's real position wins when there is one. With a height of 568 and no title, logoY is
  // 418 and the fish starts at y 298.
  if (_logo && _logo->getTitle()) logoY = _logo->getTitle()->getPositionY();
  _fishStartPosition = qe::Vec2(76.0f, logoY - 120.0f);

  // An unseen floor kept apart from the sand sprites, so moving the art does not move it. The box
  // is 45 high and centred at y 45, spanning 22.5 to 67.5; at 1.2 times the screen width it
  // overhangs each side by a tenth.
  qe::PhysicsBody* groundBody =
      qe::PhysicsBody::createBox(qe::Size(1.2f * _visibleSize.width, 45.0f));
  _groundNode = qe::Node::create();
  _groundNode->setVisible(false);
  _groundNode->setPosition(_visibleSize.width / 2.0f, 45.0f);
  groundBody->setDynamic(false);
  groundBody->setCollisionBitmask(16);
  groundBody->setContactTestBitmask(16);
  _groundNode->setPhysicsBody(groundBody);
  _groundNode->setTag(kGroundTag);
  addChild(_groundNode);

  const std::string sand = _saveHelper->getStringForFg() + "sand.png";
  _groundA = qe::Sprite::createWithSpriteFrameName(sand);
  const qe::Size sizeA = _groundA->getContentSize();
  _groundA->setPosition(sizeA.width / 2.0f, sizeA.height / 2.0f - 40.0f);
  _groundB = qe::Sprite::createWithSpriteFrameName(sand);
  const qe::Size sizeB = _groundB->getContentSize();
  // Starts where the first tile ends, so the two join without a gap: for tiles 336 wide the
  // centres are 168 and 504. Both are sunk 40 units below the bottom edge.
  _groundB->setPosition(sizeA.width + sizeB.width / 2.0f, sizeB.height / 2.0f - 40.0f);
  _foregroundsBatch->addChild(_groundA, 8);
  _foregroundsBatch->addChild(_groundB, 8);

  _fish = Fish::fishWithNode(this);
  addChild(_fish, 12);
  _fish->setPosition(_fishStartPosition);
  qe::PhysicsBody* fishBody = qe::PhysicsBody::createCircle(15.0f);
  // Gravity is off so that the fish hovers at its start position and does not fall as soon as the
  // scene runs.
  fishBody->setGravityEnable(false);
  // 17 is 16 + 1, so both masks include the 16 set on the ground body; a change to one side has to
  // be matched on the other.
  fishBody->setContactTestBitmask(17);
  fishBody->setCollisionBitmask(17);
  _fish->setPhysicsBody(fishBody);

  _bannerContainer = qe::Sprite::createWithSpriteFrameName("banner_container.png");
  // With the anchor at the top centre, the position gives the top edge, so y 0 puts the sprite
  // wholly below the screen.
  _bannerContainer->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  _bannerContainer->setPosition(_visibleSize.width / 2.0f, -10.0f);
  adjustSafeArea(0.0f);
  _texturesBatch->addChild(_bannerContainer, 11);

  scheduleUpdate();

  prepareToStartGame();
  if (_logo) _logo->setShopPulsePending(true);

  initTouchListener();

  updateBestScoreLabel();
  updateCoinsLabels();
  updateExtremeBestScoreLabel();

  preloadSounds();
  preload8BitSounds();

  // Sent once the observers and nodes are in place, so what the SDK reports in answer finds
  // something to act on.
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->didInit();

  qe::EventListenerPhysicsContact* contacts = qe::EventListenerPhysicsContact::create();
  contacts->onContactBegin = [this](qe::PhysicsContact& contact) {
    return onContactBegin(contact);
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(contacts, this);
  return true;
}

// Runs on every entry, where init runs once, so the ad check is started again each time.
void GameLayer::onEnter() {
  qe::LayerColor::onEnter();
  startUpdatingCanShowAds();
}

const std::vector<std::string>& GameLayer::startupImages() {
  // The sheets, and the other images the title shows or builds: the pages of
  // its bitmap fonts, the plain fills, the shop's base.
  static const std::vector<std::string> images = {"fish.png",
                                                  "backgrounds.png",
                                                  "foregrounds.png",
                                                  "textures.png",
                                                  "daily.png",
                                                  "MinerCraftory30_0.png",
                                                  "quillo_minercraftory_numbers_0.png",
                                                  "quillo_pixel_0.png",
                                                  "Minecraftia8_0.png",
                                                  "RidozIdavirad18_0.png",
                                                  "whiteDot.png",
                                                  "blackDot.png",
                                                  "shop_base.png"};
  return images;
}

// Each atlas has an image of the same name in startupImages; an atlas added here needs its image
// added there to be loaded along with the others.
const std::vector<std::string>& GameLayer::startupAtlases() {
  static const std::vector<std::string> atlases = {
      "fish.plist", "backgrounds.plist", "foregrounds.plist", "textures.plist", "daily.plist"};
  return atlases;
}

void GameLayer::_loadSheets() {
  qe::SpriteFrameCache* frames = qe::SpriteFrameCache::getInstance();
  qe::TextureCache* textures = qe::TextureCache::getInstance();
  // They decode side by side (or were prefetched by the host); the atlases,
  // labels and sprites below then find them loaded.
  textures->addImages(startupImages());
  for (const std::string& atlas : startupAtlases()) frames->addSpriteFramesWithFile(atlas);
}

// _saveHelper has to be set before setCoins reads the saved amount at the end, and _store before
// the two delays are read.
void GameLayer::_initVars() {
  _remoteTimestamp = 0;
  getRemoteTimestamp();
  _audio = qe::AudioEngine::getInstance();
  _saveHelper = SaveHelper::getInstance();
  _visibleSize = qe::Director::getInstance()->getVisibleSize();
  _app = QuilloApp::getInstance();
  _store = &qe::Store::getInstance();
  // The stored delays, or 0 and 0.5 when the keys are absent, serve until remoteConfigCallback
  // hands both to RemoteConfig to be updated.
  _preLoadingDelay = _store->getFloatForKey("pre_loading_delay", 0.0f);
  _interstitialDelay = _store->getFloatForKey("vm_interstitialDelay", 0.5f);
  _columns.clear();
  _groundItems.clear();
  _friendMarkers.clear();
  _touchLocked = false;
  _groundMoving = false;
  _newBestCelebrated = false;
  _scoreText = "ql0";
  _coinsText = "ql0";
  _groundItemCountdown = 0;
  _firstTouchTime = 0.0;
  _interstitialLoaded = false;
  _columnsGenerated = 0;
  _hasContinued = false;
  _shakeFrames = 0;
  _shakeAmplitude = 1;
  _speedFactor = 1.0f;
  setCoins(_saveHelper->getNumberOfCoins());
}

// The names must match the posted ones letter for letter; bannerLoad, interstitialLoad and the two
// unityAds names come from VelmoFWHelper's handlers.
void GameLayer::_initNotifications() {
  qe::NotificationCenter* center = qe::NotificationCenter::getInstance();
  center->addObserver(this, "bannerLoad", [this](qe::Ref* object) { bannerLoadCallback(object); });
  center->addObserver(this, "interstitialLoad",
                      [this](qe::Ref* object) { interstitialLoadCallback(object); });
  center->addObserver(this, RemoteConfig::kLoadedNotification,
                      [this](qe::Ref* object) { remoteConfigCallback(object); });
  center->addObserver(this, "unityAdsRewardCallback",
                      [this](qe::Ref* object) { rewarder(object); });
  center->addObserver(this, "unityAdsDidHide",
                      [this](qe::Ref* object) { unityAdsDidHideCallback(object); });
  center->addObserver(this, "applicationWillEnterForegroundNotification", [this](qe::Ref* object) {
    applicationWillEnterForegroundNotificationHandler(object);
  });
}

// The height is in frame pixels, and r is the number of those per design unit. On a 640-wide frame
// with a 320-wide design r is 2, so a 100-pixel banner gives a safe area of 50 and puts the
// container's top edge at 60.
void GameLayer::adjustSafeArea(float height) {
  qe::Director* director = qe::Director::getInstance();
  const float r = director->getFrameSize().width / director->getDesignResolutionSize().width;
  // Zero means no banner, whether it comes from init or from a bannerLoad notification.
  if (height == 0.0f) {
    _bannerContainer->setPosition(director->getFrameSize().width / 2.0f / r, 0.0f);
    _bannerContainer->setVisible(false);
  } else {
    _bannerContainer->setPosition(160.0f, height / r + 10.0f);
    _bannerContainer->setVisible(true);
  }
  _safeAreaBottom = height / r;
}

void GameLayer::initTouchListener() {
  qe::EventListenerTouchOneByOne* listener = qe::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](qe::Touch* touch, qe::Event* event) {
    return touchBegan(touch, event);
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, this);
}

void GameLayer::bannerLoadCallback(qe::Ref* object) {
  // The cast gives null for a missing object or another type, and the safe area then stays as it
  // was.
  if (auto* boxed = dynamic_cast<qe::Float*>(object)) adjustSafeArea(boxed->getValue());
}

// The server time may have gone stale in the background. The request rules below still apply, so
// frequent switching does not pile up requests.
void GameLayer::applicationWillEnterForegroundNotificationHandler(qe::Ref* /*object*/) {
  getRemoteTimestamp();
}

namespace {
constexpr const char* kTimestampRetryKey = "timestampRetry";
constexpr float kTimestampFirstRetry = 1.0f;  // seconds; doubles with each retry in a row
// Retries in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds, since doubling 32 would pass the
// limit.
constexpr float kTimestampLongestRetry = 60.0f;
}  // namespace

// The server time is asked for by several callers and again by the title menu
// whenever an answer leaves it unsettled (a body that is not a time, a device
// clock past the end of the server's day). So: one request at a time (a caller
// while one is out is served by its answer), and a request asked for while an
// answer is handled is a retry, sent after a pause that doubles up to a minute
// and falls back once an answer asks for nothing more.
void GameLayer::getRemoteTimestamp() {
  // The client answers every request once, unless its back end was replaced
  // and the request abandoned: with nothing pending, nothing is out.
  if (_timestampInFlight && qe::HttpClient::getInstance()->pendingCount() == 0)
    _timestampInFlight = false;
  // A scheduled retry counts like a request already out: it will ask by itself, and sending now
  // would defeat the pause.
  if (_timestampInFlight || isScheduled(kTimestampRetryKey)) return;
  // Reached when the handling of an answer asks again. Only the wish is noted, because sending
  // here could loop without a pause while the answer stays unsettled.
  if (_handlingTimestampAnswer) {
    _timestampRetryWanted = true;
    return;
  }
  _sendTimestampRequest();
}

void GameLayer::_sendTimestampRequest() {
  // Raised before sending, so that an answer delivered within the call clears it for good.
  _timestampInFlight = true;
  RemoteConfig::sendTimestampRequest(this,
                                     [this](qe::HttpClient* client, qe::HttpResponse* response) {
                                       remoteTimestampCallbackListener(client, response);
                                     });
}

void GameLayer::remoteTimestampCallbackListener(qe::HttpClient* /*client*/,
                                                qe::HttpResponse* response) {
  // Cleared first: were it still set, a request made during the handling could return early in
  // getRemoteTimestamp and the retry would be lost.
  _timestampInFlight = false;
  _handlingTimestampAnswer = true;
  _timestampRetryWanted = false;
  // The response is read into _remoteTimestamp before showDailyHud runs, so the display can work
  // from the new time.
  if (RemoteConfig::readTimestampResponse(response, _remoteTimestamp) && _logo)
    _logo->showDailyHud();
  _handlingTimestampAnswer = false;
  if (!_timestampRetryWanted) {
    _timestampRetryDelay = kTimestampFirstRetry;
    return;
  }
  // The key is the one getRemoteTimestamp tests, so other callers hold off until this fires. The
  // timer sends directly and does not pass through that test.
  scheduleOnce([this](float) { _sendTimestampRequest(); }, _timestampRetryDelay,
               kTimestampRetryKey);
  // Doubled after scheduling, so the new delay applies to the next retry and not to this one.
  _timestampRetryDelay = std::min(_timestampRetryDelay * 2.0f, kTimestampLongestRetry);
}

void GameLayer::remoteConfigCallback(qe::Ref* /*object*/) {
  RemoteConfig::readDelays(_preLoadingDelay, _interstitialDelay);
}

// The label follows the running score once it passes the record: with a best of 12 and a score of
// 15 it reads 15, though nothing is saved here.
void GameLayer::updateBestScoreLabel() {
  if (_hud) _hud->updateBestScoreLabel(std::max(_saveHelper->getBestScore(), getScore()));
}

void GameLayer::updateExtremeBestScoreLabel() {
  if (_hud)
    _hud->updateExtremeBestScoreLabel(std::max(_saveHelper->getBestExtremeScore(), getScore()));
}

// Gives the same amount to the three displays so that they agree, and skips one that does not
// exist.
void GameLayer::updateCoinsLabels() {
  if (_hud) _hud->updateCoinsLabel(getCoins());
  if (_shop) _shop->updateCoinsLabel(getCoins());
  if (_bank) _bank->updateCoinsLabel(getCoins());
}
