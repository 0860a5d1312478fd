// GameOverNode: the panel's set-up, its slide-in, the blinking message, the
// restart tap and the video and leaderboard buttons.
#include "game/ui/GameOverNode.h"

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "game/app/QuilloApp.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"

namespace {

// Offers a restart, a continue video and a coin-doubling video over a darkened scene. One node is
// reused for each game over: present slides it in, presented opens it to restart taps, and the
// scene parks it again behind the restart curtain. Two separate gates guard the taps: _presented
// governs the restart, while a video button refuses taps whenever its opacity equals
// DIMMED_OPACITY. The video buttons pay nothing themselves; they leave a pending reward in the
// scene and ask the platform for the video.
constexpr int kZOrder = 13;
constexpr float kSlideSeconds = 0.5f;
// Holds only until the first present, which takes the dimmer to 0 and fades it to the shown value.
constexpr std::uint8_t kDimmerSetUpOpacity = 128;
constexpr std::uint8_t kDimmerShownOpacity = 200;

// One frame serves all three button states, so refusal is shown by opacity, not by a disabled
// image.
qe::ui::Button* videoButton(const char* frameName) {
  return qe::ui::Button::create(frameName, frameName, frameName,
                                qe::ui::Widget::TextureResType::PLIST);
}

}  // namespace

GameOverNode* GameOverNode::gameOverNodeWithNode(GameLayer* scene) {
  return qe::initialized(new GameOverNode(), &GameOverNode::initWithNode, scene);
}

GameOverNode::~GameOverNode() = default;

bool GameOverNode::initWithNode(GameLayer* scene) {
  Node::init();
  _gameLayer = scene;
  qe::Director* director = qe::Director::getInstance();
  _winSize = director->getWinSize();
  _winSizeInPixels = director->getWinSizeInPixels();
  _visibleSize = director->getVisibleSize();
  const float w = _visibleSize.width, h = _visibleSize.height;

  _dimmer = qe::Sprite::create("blackDot.png", qe::Rect(0, 0, w, h));
  _dimmer->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  _dimmer->setPosition(0, h);
  _dimmer->setOpacity(kDimmerSetUpOpacity);
  addChild(_dimmer);

  // Kept apart from the dimmer so that the text and buttons can slide while the darkness fades in
  // where it stands.
  _content = qe::Node::create();
  addChild(_content);

  _title = qe::Sprite::createWithSpriteFrameName("game_over@2x.png");
  _title->setAnchorPoint(qe::Vec2(0.5f, 0));
  _title->setPosition(w / 2, h / 2 + 70);
  _content->addChild(_title);

  // Everything added after the restart area lies over it and takes its own taps.
  _restartArea = qe::ui::Layout::create();
  _restartArea->setContentSize(qe::Size(w, h));
  _restartArea->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  _restartArea->setPosition(qe::Vec2(w / 2, h / 2));
  _restartArea->setTouchEnabled(true);
  // The event type is dropped, so the first event to arrive can restart; didTapRestart relies on
  // _presented to let only one through.
  _restartArea->addTouchEventListener(
      [this](qe::Ref*, qe::ui::Widget::TouchEventType) { didTapRestart(); });
  _content->addChild(_restartArea);

  _messageLabel = qe::Label::createWithBMFont("RidozIdavirad18.ivu", "TAP TO RESTART");
  _messageLabel->setAnchorPoint(qe::Vec2(0.5f, 0));
  _messageLabel->setPosition(w / 2, h / 2 + 40);
  _messageLabel->setScale(0.5f);
  _content->addChild(_messageLabel);

  _leaderboardItem =
      qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName("playgames.png"),
                                 qe::Sprite::createWithSpriteFrameName("playgames.png"),
                                 [this](qe::Ref*) { gameCenterButtonPressed(); });
  _leaderboardMenu = qe::Menu::createWithItem(_leaderboardItem);
  _leaderboardMenu->setPosition(_leaderboardItem->getContentSize().width / 2 + 10, h - 25);
  _content->addChild(_leaderboardMenu);

  _continueButton = videoButton("button_game_over_continue.png");
  _continueButton->setAnchorPoint(qe::Vec2(1, 1));
  // The right edge of this button and the left edge of the double button lie 10 points either side
  // of the centre, leaving a gap of 20.
  _continueButton->setPosition(qe::Vec2(w / 2 - 10, h / 2 + 5));
  _continueButton->addTouchEventListener(
      [this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
        didTapContinueVideoButton(sender, type);
      });
  _content->addChild(_continueButton);

  _doubleButton = videoButton("button_game_over_double.png");
  _doubleButton->setAnchorPoint(qe::Vec2(0, 1));
  _doubleButton->setPosition(qe::Vec2(w / 2 + 10, h / 2 + 5));
  _doubleButton->addTouchEventListener(
      [this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
        didTapDoubleVideoButton(sender, type);
      });
  _content->addChild(_doubleButton);

  // Parked before it joins the scene, so the panel is not visible at set-up.
  park();
  scene->addChild(this, kZOrder);
  return true;
}

void GameOverNode::present() {
  // A panel left presented by a continue must not take taps while it slides in again.
  _presented = false;
  setVisible(true);
  setPosition(0, 0);
  // Only the content starts a window height up; the node itself is already at (0, 0), which lets
  // the message blink during the slide.
  _content->setPosition(0, _winSize.height);
  _content->runAction(qe::Sequence::create(
      qe::EaseSineOut::create(qe::MoveTo::create(kSlideSeconds, qe::Vec2(0, 0))),
      qe::CallFuncN::create([this](qe::Node* sender) { presented(sender); })));
  _dimmer->setOpacity(0);
  _dimmer->runAction(qe::FadeTo::create(kSlideSeconds, kDimmerShownOpacity));
  _messageLabel->setVisible(true);
  _blinkCountdown = _blinkPeriod;

  // A daily run offers neither video. Returning here skips the opacity rules below, which do not
  // matter for hidden, disabled buttons.
  if (_gameLayer->_dailyMode) {
    for (qe::ui::Button* button : {_continueButton, _doubleButton}) {
      button->setVisible(false);
      button->setEnabled(false);
    }
    return;
  }
  // Undoes the hiding that an earlier daily run may have left on this reused panel.
  for (qe::ui::Button* button : {_continueButton, _doubleButton}) {
    button->setVisible(true);
    button->setEnabled(true);
  }
  const bool ads = _gameLayer->_canShowAds;
  // A continue is offered once per run: after it has been used, or without ads, the button is
  // dimmed.
  _continueButton->setOpacity(_gameLayer->_hasContinued || !ads ? DIMMED_OPACITY : 255);
  // Doubling needs coins collected in this run, as twice nothing is nothing.
  _doubleButton->setOpacity(_gameLayer->_runCoins != 0 && ads ? 255 : DIMMED_OPACITY);
}

// The offset matters as well as the hiding: update compares the position with (0, 0) and so stops
// blinking while parked.
void GameOverNode::park() {
  setPosition(0, _visibleSize.height);
  setVisible(false);
}

// Called at the end of the slide; until then a tap on the restart area does nothing.
void GameOverNode::presented(qe::Node*) { _presented = true; }

void GameOverNode::didTapRestart() {
  if (!_presented) return;
  // An interstitial may be due: its overlay comes at once or after the pre-loading delay.
  _gameLayer->showInterstitialIfDue(this);
  _gameLayer->_hud->hideMissionProgressBar();
  _gameLayer->restartGame();
  // Later events of the same touch, and further taps, do nothing.
  _presented = false;
  // The run is over for good: a continue video asked for behind the curtain
  // would pay out on the title screen and start a run without columns.
  _continueButton->setOpacity(DIMMED_OPACITY);
}

// The opacity doubles as the button's state, so a fade or any other opacity change on these
// buttons also changes which taps they accept.
bool GameOverNode::_isDimmed(const qe::Node* button) {
  return button->getOpacity() == DIMMED_OPACITY;
}

void GameOverNode::didTapContinueVideoButton(qe::Ref*, qe::ui::Widget::TouchEventType type) {
  if (type != qe::ui::Widget::TouchEventType::ENDED || _isDimmed(_continueButton)) return;
  _gameLayer->_pendingReward = "continue";
  // Clears what an earlier video may have left behind, so that only the one requested now can
  // count towards continuing.
  _gameLayer->_continueRewarded = false;
  _gameLayer->_videoHidden = false;
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showIncentVideo();
}

void GameOverNode::didTapDoubleVideoButton(qe::Ref*, qe::ui::Widget::TouchEventType type) {
  if (type != qe::ui::Widget::TouchEventType::ENDED || _isDimmed(_doubleButton)) return;
  _gameLayer->_pendingReward = "doubleCoins";
  // Choosing to double gives up the continue, and dimming both buttons prevents a second request
  // until present sets the opacities again.
  _continueButton->setOpacity(DIMMED_OPACITY);
  _doubleButton->setOpacity(DIMMED_OPACITY);
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showIncentVideo();
}

void GameOverNode::gameCenterButtonPressed() {
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->openAllLeaderboards();
}

// Counts calls, not seconds, and ignores the time argument. With a _blinkPeriod of 60 the message
// shows for 60 calls and hides for 30.
void GameOverNode::update(float) {
  if (getPosition() != qe::Vec2(0, 0)) return;
  // The old value is tested, so a countdown of 1 flips the message on this very call.
  const int before = _blinkCountdown;
  _blinkCountdown = before - 1;
  if (before > 1) return;
  if (_messageLabel->isVisible()) {
    _messageLabel->setVisible(false);
    _blinkCountdown = _blinkPeriod / 2;
  } else {
    _messageLabel->setVisible(true);
    _blinkCountdown = _blinkPeriod;
  }
}
