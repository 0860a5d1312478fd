// GameLayer: the one layer of the one game scene. It owns everything the
// player sees (the world: fish, columns, ground, background; every panel:
// title menu, in-play display, game-over panel, shop, coins panel, daily
// reward popups) and runs the play state machine and the per-frame update.
// Depends on: engine scene graph, actions, physics, input, audio, store;
// game world (Fish, Column, BackgroundNode), data (SaveHelper) and the
// panels of game/ui.
//
// Lifetime: created once by createScene() at launch and lives until the
// process ends; a new run reuses it. Engine thread only.
// The implementation is split by concern: GameLayer.cpp (set-up and
// notifications), GameLayerStates.cpp (states, input, restart),
// GameLayerColumns.cpp, GameLayerGround.cpp, GameLayerCollisions.cpp
// (contacts, scoring, end of run, continue), GameLayerSounds.cpp,
// GameLayerAds.cpp, GameLayerFriends.cpp, GameLayerDaily.cpp (the daily
// mission flow) and GameLayerRewards.cpp (its prize popups).
//
// Fields are public: the panels (HUDNode, GameOverNode, LogoNode, ShopNode,
// BankNode) and the daily flow read and set them by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"     // Required for: qe::Vector (retaining lists)
#include "engine/base/Types.h"   // Required for: qe::Vec2, qe::Size
#include "engine/base/Value.h"   // Required for: qe::Value (bridge answers)
#include "engine/input/Event.h"  // Required for: EventKeyboard::KeyCode
#include "engine/scene/Layer.h"  // Required for: qe::LayerColor (base class)
#include "engine/ui/Widget.h"  // Required for: Widget::TouchEventType (the prize button's handler)

namespace qe {
class Scene;
class Sprite;
class SpriteBatchNode;
class Touch;
class AudioEngine;
class Store;
class PhysicsContact;
class HttpClient;
class HttpResponse;
namespace ui {
class Layout;
}
}  // namespace qe

class Fish;
class Column;
struct ColumnArt;
class BackgroundNode;
class HUDNode;
class ShopNode;
class BankNode;
class GameOverNode;
class LogoNode;
class SpecialPlatform;
class DailyGhost;
class RandomNumbers;
class Friend;
class SaveHelper;
class QuilloApp;

class GameLayer : public qe::LayerColor {
 public:
  // Play states held in _gameState.
  static constexpr int kStateReady = 0;
  static constexpr int kStatePlaying = 1;
  static constexpr int kStateOver = 2;
  static constexpr int kStateShop = 3;
  static constexpr int kStateBank = 4;

  // Tags of the layer and of the nodes that carry physics bodies.
  static constexpr int kLayerTag = 1;
  static constexpr int kFishTag = 1001;
  static constexpr int kColumnPieceTag = 1002;
  static constexpr int kGroundTag = 1003;
  static constexpr int kCenterNodeTag = 1004;
  static constexpr int kDailyPortalTag = 1006;

  // ----- set-up (GameLayer.cpp) ---------------------------------------------
  // A scene with a physics world holding a new layer under tag 1.
  static qe::Scene* createScene();
  // Allocates, constructs and initialises a layer; nullptr when init fails.
  static GameLayer* create();
  bool init() override;
  void onEnter() override;
  void update(float dt) override;
  void onKeyReleased(qe::EventKeyboard::KeyCode keyCode, qe::Event* event);

  // The images the title shows or builds at start (sheets, font pages, fills),
  // by the names the search paths find.
  static const std::vector<std::string>& startupImages();
  // The sheets' atlases, loaded with them.
  static const std::vector<std::string>& startupAtlases();
  static void _loadSheets();
  void _initVars();
  void _initNotifications();
  // height: the banner's height in screen pixels (0: no banner).
  void adjustSafeArea(float height);
  void initTouchListener();
  void bannerLoadCallback(qe::Ref* object);
  void applicationWillEnterForegroundNotificationHandler(qe::Ref* object);
  // Server time: sends the timestamp request (unless one is out or a retry
  // waits); its answer sets _remoteTimestamp. Asked for again while an answer
  // is handled, it retries after 1 s, doubling to 60 s.
  void getRemoteTimestamp();
  void remoteTimestampCallbackListener(qe::HttpClient* client, qe::HttpResponse* response);
  void _sendTimestampRequest();
  bool _timestampInFlight = false;
  bool _handlingTimestampAnswer = false;
  bool _timestampRetryWanted = false;  // asked for again while an answer was handled
  float _timestampRetryDelay = 1.0f;   // seconds before the next retry
  // Observer of "CONFIG_LOAD_NOTIFICATION": re-reads the two ad delays.
  void remoteConfigCallback(qe::Ref* object);
  // Label refresh of the in-play display (and the shop's and coins panel's labels).
  void updateBestScoreLabel();
  void updateExtremeBestScoreLabel();
  void updateCoinsLabels();

  // ----- states and input (GameLayerStates.cpp) ---------------------------------
  // Began handler of the one-by-one touch listener; always claims the touch.
  bool touchBegan(qe::Touch* touch, qe::Event* event);
  void startGame();
  void jumpFish();
  void startFloatingFish();
  void stopFloatingFish();
  void prepareToStartGame();
  void restartGame();
  void blackViewForRestartDidFinish();
  void changeStateToPreCallback();
  void hideBlackCallback();
  void resetParametersAndPositions();
  // The engine's current time in milliseconds.
  double getTimeMilliseconds();
  // Tilts the fish by its vertical speed, once per frame while its gravity is on.
  void rotateFishIfNeeded();

  // ----- columns (GameLayerColumns.cpp) ------------------------------------------
  void startGeneratingColumns();
  void generateNewColumn();
  void generateNewColumnIfNeeded();
  void updateColumns(float dt);

  // ----- ground and environment (GameLayerGround.cpp) ------------------------------
  void updateGroundAndItems(float dt);
  void generateNewGroundItem();
  void generateNewGroundItemIfNeeded();
  void startGeneratingGroundItems();
  void _clearGroundItems();
  // name: a foreground/background theme; empty means the equipped one.
  void updateEnvironment(const std::string& name);
  void _resetTexture();

  // ----- collisions, scoring, end of run (GameLayerCollisions.cpp) -------------------
  // Contact-begin handler; always false (contacts never respond physically).
  bool onContactBegin(qe::PhysicsContact& contact);
  void collisionDetectedWithGround(bool isGround);
  void collisionDetectedWithCenterNode();
  void setScore(int score);
  int getScore();
  void setCoins(int coins);
  int getCoins();
  void addCoinsNumber(int coins);
  void checkAndUpdateBestScore();
  void saveAndSubmitBestScore();
  // True when the run counts for the extreme best and leaderboard: extreme is
  // chosen and the run is not a daily mission (those count as normal).
  bool _scoresAsExtreme() const { return _extremeMode && !_dailyMode; }
  void blinkWhiteView();
  void blinkWhiteViewCallback();
  // Reduced motion: a short dimming of the screen where the hit shakes it.
  void _fadeInsteadOfShake();
  static constexpr int kComfortFadeTag = 1011;
  static constexpr std::uint8_t kReducedFlashOpacity = 110;
  static constexpr std::uint8_t kReducedFadeOpacity = 110;
  void showGameOver();
  void stopAnimatingColumns();
  void updateShake(float dt);
  void checkIfShouldContinue();

  // ----- sounds and floating labels (GameLayerSounds.cpp) ---------------------------
  void preloadSounds();
  void preload8BitSounds();
  bool is8BitSoundEnabled();
  void enableDisable8BitSounds();
  void enable8BitSounds();
  void disable8BitSounds();
  void showLabelWithText(const std::string& text);
  void labelAnimationDone(qe::Node* label);
  void playClickSound();
  // Plays the 8-bit or the 16-bit file of a gameplay effect by the setting.
  void _playEffect(const char* sixteenBitFile, const char* eightBitFile);
  // The three-finger switch of the sound set (touch id, time in ms).
  void _checkSoundSetGesture(int touchId, double timeMillis);

  // ----- ads: polling, interstitial pacing and overlay, rewarded videos (GameLayerAds.cpp)
  // Clears _canShowAds, asks at once, then every 5 s under "canShowAdsUpdate" until a true answer.
  void startUpdatingCanShowAds();
  void canShowAdsUpdate(float dt);
  void canShowAdsCallback(qe::Ref* object, const qe::Value& value);
  // Counts a run ("plays") and asks for an interstitial three runs before one is due.
  void addMatch();
  // "vm_interstitialFrequency" as a whole number of runs; 0 (no interstitials) below 1.
  int _interstitialFrequency();
  // The restart's check: when an interstitial is due and loaded, shows the
  // overlay after _preLoadingDelay seconds (run on `runner`) or at once.
  void showInterstitialIfDue(qe::Node* runner);
  // Shows the overlay now, or, with a run under way, at that run's end.
  void _showInterstitialWhenNoRun();
  void interstitialLoadCallback(qe::Ref* object);
  // Builds the overlay (tag 1001, z-order 1001 in the scene) and asks for the
  // interstitial; the overlay removes itself _interstitialDelay + 0.1 s later.
  void showInterstitialLoading(qe::Node* node);
  void showInterstitial(qe::Node* node);
  // Pays _pendingReward ("coins", "continue", "doubleCoins"), then clears it.
  void rewarder(qe::Ref* object);
  void unityAdsDidHideCallback(qe::Ref* object);

  // ----- friends' scores (GameLayerFriends.cpp) -------------------------------------------
  // One-shot answer to getFriendsScoreAndNames.
  void getFriendsScoreCallback(qe::Ref* object, const qe::Value& value);

  // ----- daily mission flow (GameLayerDaily.cpp) ------------------------------------------
  // The server's local date (_remoteTimestamp) is later than the recorded
  // mission's, compared field by field: a new mission is available.
  bool showPlayButton();
  // A new mission, or today's recorded mission not completed yet.
  bool canShowPlayDaily();
  // Asks the server time again, dresses the scene, plays the intro, which starts the run.
  void startDailyMission();
  // What the day dresses the fish and the scene in (item short names; empty: none).
  struct DailyDressing {
    std::string hat, fin, glasses, skin, background, foreground;
  };
  // Seeds the day's random numbers from _remoteTimestamp and draws the dressing.
  DailyDressing _dailyDressing();
  // Dresses the fish and the scene by the day (nothing while _remoteTimestamp is 0).
  void _dailyRandomizer();
  void _showDailyIntro();
  // The fish reached the finish portal: record, prize popup, analytics.
  void setDailyCompleted();

  // ----- daily rewards (GameLayerRewards.cpp) ---------------------------------------------
  // The coin prize popup; amount is paid and saved at once.
  void _drawDailyPrize(int amount);
  // The fifth-day popup with its gift panel (the coin prize of 250 when every gift skin is owned).
  void _drawDailyPrize5();
  void _drawPrizeGiftPanel();
  // The prize button's handler: acts when a touch begins on it.
  void _hideRewardPopup(qe::Ref* sender, qe::ui::Widget::TouchEventType type, int amount);
  void _giftSelected(qe::Ref* sender);
  // Leaves the fifth-day popup once a present was opened; does nothing before.
  void goBackToGame(qe::Ref* sender);
  // Fades a visible node out (then hides it), or an invisible one in to 180.
  void _fadeElement(qe::Node* node, float duration, float delay);
  // Drops node from y 1000 to target (0, 0: the middle of the visible area) with a bounce.
  void _slideDownElement(qe::Node* node, const qe::Vec2& target);

  // ----- fields, in declaration order --------------------------------------------------
  float _safeAreaBottom = 0.0f;
  bool _dailyCompleted = false;
  qe::Vec2 _fishStartPosition;
  qe::SpriteBatchNode* _texturesBatch = nullptr;
  qe::SpriteBatchNode* _foregroundsBatch = nullptr;
  QuilloApp* _app = nullptr;
  int _remoteTimestamp = 0;
  qe::Size _visibleSize;
  Fish* _fish = nullptr;
  BackgroundNode* _background = nullptr;
  HUDNode* _hud = nullptr;
  ShopNode* _shop = nullptr;
  BankNode* _bank = nullptr;
  qe::ui::Layout* _dimmingBackdrop = nullptr;
  GameOverNode* _gameOver = nullptr;
  LogoNode* _logo = nullptr;
  qe::Sprite* _groundA = nullptr;
  qe::Sprite* _groundB = nullptr;
  qe::Node* _groundNode = nullptr;
  qe::Sprite* _extremeSign = nullptr;
  qe::Sprite* _bannerContainer = nullptr;
  qe::Sprite* _whiteFlash = nullptr;
  qe::Sprite* _blackCurtain = nullptr;
  std::string _scoreText = "ql0";
  std::string _coinsText = "ql0";
  int _columnsGenerated = 0;
  Column* _lastPassedColumn = nullptr;
  qe::Vector<Column*> _columns;
  std::unique_ptr<ColumnArt> _columnArt;  // made with the first column
  qe::Vector<qe::Sprite*> _groundItems;
  qe::Vector<Friend*> _friendMarkers;
  int _groundItemCountdown = 0;
  float _speedFactor = 1.0f;
  bool _interstitialLoaded = false;
  bool _interstitialAwaitsRunEnd = false;  // a delayed overlay fell due during a run
  float _preLoadingDelay = 0.0f;
  float _interstitialDelay = 0.5f;
  int _gameState = kStateReady;
  bool _hasContinued = false;
  bool _touchLocked = false;
  bool _groundMoving = false;
  bool _newBestCelebrated = false;
  bool _extremeMode = false;
  int _runCoins = 0;
  SpecialPlatform* _specialPlatform = nullptr;
  RandomNumbers* _randomNumbers = nullptr;
  int _simplifierCounter = 0;
  int _dailyStarted = 0;
  bool _continueRewarded = false;
  bool _videoHidden = false;
  std::string _pendingReward;
  bool _canShowAds = false;
  bool _columnHitSoundArmed = true;
  float _scrollStep = 0.0f;  // set by the first run start
  bool _dailyMode = false;
  qe::AudioEngine* _audio = nullptr;
  SaveHelper* _saveHelper = nullptr;
  qe::Store* _store = nullptr;
  double _firstTouchTime = 0.0;
  int _shakeFrames = 0;
  int _shakeAmplitude = 1;
  qe::Node* _dailyContainer = nullptr;
  qe::Node* _giftPanel = nullptr;
  qe::Vector<qe::Node*> _giftButtons;
  qe::Node* _rewardLayer = nullptr;
  qe::Node* _rewardPanel = nullptr;
  qe::Node* _superRewardPanel = nullptr;
  qe::Node* _rewardAmountLabel = nullptr;
  qe::Node* _rewardCoinIcon = nullptr;
  qe::Node* _rewardDimmer = nullptr;
  qe::Node* _superheroSprite = nullptr;
  qe::Node* _rewardPanelSprite = nullptr;
  qe::Node* _rewardButton = nullptr;
  qe::Node* _congratulationsSprite = nullptr;
  bool _giftChosen = false;
  // The ghost of the day's last daily try (beside the fields above, which it never changes).
  DailyGhost* _dailyGhost = nullptr;

 protected:
  GameLayer();
  ~GameLayer() override;
};
