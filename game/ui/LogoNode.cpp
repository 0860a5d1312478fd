// LogoNode: set-up, presentation and the buttons of the title menu, and the
// daily mission panel (its bars, the streak, the countdown, the reminder).
#include "game/ui/LogoNode.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/BankNode.h"
#include "game/ui/NotificationNode.h"
#include "game/ui/ShopNode.h"

namespace {

// One step above the in-play display, which sits at 10 in the same layer.
constexpr int kZOrder = 11;
// Store key for the chosen difficulty: 0 or no entry means normal, any other value extreme.
constexpr const char* kDifficultyKey = "difficulty";
constexpr const char* kBestFont = "RidozIdavirad18.ivu";
// Elements are taken out of view by moving them here instead of hiding them, so each has to be
// given a real position again before it can be seen.
const qe::Vec2 kOffScreen(-10000, -10000);

// The daily panel.
constexpr int kRetryPrice = 5;
// The streak stops counting here. _getLastMissionConsecutive starts it over once a later day
// follows the fifth.
constexpr int kLongestStreak = 5;
// Scheduling and unscheduling share this tag, which is how a new reminder replaces the earlier
// one.
constexpr const char* kMissionsTag = "missions";
constexpr const char* kReminderText =
    "Every day is a good day for splashing.\nA new mission is available!";
constexpr int kReminderDelay = 86400;  // seconds: a day after the mission was started

// " %d": a space, then the number.
void setNumber(qe::Label* label, int n) { label->setString(" " + std::to_string(n)); }

qe::Label* bestLabel(int best) {
  qe::Label* label = qe::Label::createWithBMFont(kBestFont, "");
  setNumber(label, best);
  label->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  label->setScale(0.5f);
  return label;
}

qe::ui::Button* panelButton(const char* normal, const char* pressed, const char* disabled) {
  return qe::ui::Button::create(normal, pressed, disabled, qe::ui::Widget::TextureResType::PLIST);
}

void playEffect(const char* file) {
  qe::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// Splits server seconds into a calendar date in the device's zone. The recorded mission day and
// the countdown both come from this conversion, so they agree on where a day begins.
std::tm serverDate(int remoteTimestamp) {
  return qe::Clock::localTime(static_cast<std::time_t>(remoteTimestamp));
}

}  // namespace

LogoNode* LogoNode::logoNodeWithNode(GameLayer* layer) {
  return qe::initialized(new LogoNode(), &LogoNode::initWithNode, layer);
}

LogoNode::~LogoNode() = default;

// The callback holds a plain pointer to this node, so an item must not outlive it. The items made
// here belong to _menu, a child of this node.
qe::MenuItemSprite* LogoNode::_menuItem(const char* normalFrame, const char* selectedFrame,
                                        void (LogoNode::*handler)()) {
  return qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName(normalFrame),
                                    qe::Sprite::createWithSpriteFrameName(selectedFrame),
                                    [this, handler](qe::Ref*) { (this->*handler)(); });
}

// Each state gets its own sprite of the same frame. The picture therefore tells which difficulty
// is selected and does not change during a press.
void LogoNode::_setItemImages(qe::MenuItemSprite* item, const char* frameName) {
  item->setNormalImage(qe::Sprite::createWithSpriteFrameName(frameName));
  item->setSelectedImage(qe::Sprite::createWithSpriteFrameName(frameName));
}

void LogoNode::_placeCrownAndLabel(qe::Sprite* crown, qe::Label* label,
                                   const qe::Vec2& crownPosition) {
  crown->setPosition(crownPosition);
  label->setPosition(crownPosition.x + 20, crownPosition.y - 2);
}

// The order matters: present, called at the end, uses the buttons, the crowns, the labels and the
// daily bars, so all of them must exist by then. The layer must not be null, and its coins, flags
// and timestamp are read during this call.
bool LogoNode::initWithNode(GameLayer* layer) {
  Node::init();
  qe::Director* director = qe::Director::getInstance();
  _winSize = director->getWinSize();
  _winSizeInPixels = director->getWinSizeInPixels();
  _visibleSize = director->getVisibleSize();
  _parentNode = layer;
  _gameLayer = layer;
  const float w = _visibleSize.width, h = _visibleSize.height;

  _title = qe::Sprite::createWithSpriteFrameName("title@2x.png");
  _title->setPosition(w * 0.5f, h - 150);
  addChild(_title);

  // Drawn before the menu is added, and needed by the present call below, which ends in
  // showDailyHud.
  _drawDaily();

  _normalButton =
      _menuItem("hud_btn_normal_off.png", "hud_btn_normal_off.png", &LogoNode::didTapStart);
  _normalButton->setPosition(w * 0.5f - 70, 140);
  _extremeButton =
      _menuItem("hud_btn_extreme_off.png", "hud_btn_extreme_off.png", &LogoNode::didTapExtreme);
  _extremeButton->setPosition(w * 0.5f + 70, 140);
  _freeCoinsButton = _menuItem("hud_button_more_coins.png", "hud_button_more_coins_h.png",
                               &LogoNode::didTapFreeCoins);
  _freeCoinsButton->setPosition(kOffScreen);
  _shopButton = _menuItem("hud_btn_shop.png", "hud_btn_shop_h.png", &LogoNode::didTapShop);
  _shopButton->setPosition(_shopButton->getContentSize().width * 0.5f + 2, h - 30);

  _menu = qe::Menu::create({_normalButton, _extremeButton, _shopButton, _freeCoinsButton});
  // With the menu at the origin, the positions of its items are also positions within this node.
  _menu->setPosition(0, 0);
  addChild(_menu);

  _tapToStart = qe::Sprite::createWithSpriteFrameName("tap_to_start.png");
  _tapToStart->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  _tapToStart->setPosition(_winSize.width, _title->getPositionY() - 120);
  addChild(_tapToStart);

  SaveHelper* save = SaveHelper::getInstance();
  _normalCrown = qe::Sprite::createWithSpriteFrameName("hud_crown_normal.png");
  _normalBestLabel = bestLabel(save->getBestScore());
  _placeCrownAndLabel(
      _normalCrown, _normalBestLabel,
      qe::Vec2(_normalButton->getPositionX() - 20, _normalButton->getPositionY() - 40));
  addChild(_normalCrown);
  addChild(_normalBestLabel);

  _extremeCrown = qe::Sprite::createWithSpriteFrameName("hud_crown_extreme.png");
  _extremeBestLabel = bestLabel(save->getBestExtremeScore());
  _placeCrownAndLabel(
      _extremeCrown, _extremeBestLabel,
      qe::Vec2(_extremeButton->getPositionX() - 20, _extremeButton->getPositionY() - 40));
  addChild(_extremeCrown);
  addChild(_extremeBestLabel);

  // The node adds itself to the layer here, so the factory's caller must not add it again.
  layer->addChild(this, kZOrder);
  updateDiffButton();
  present();

  // Puts the platform's own buttons 20 units to the right of the coins button. With both buttons
  // 50 wide, the shop spans 2 to 52, the coins button 56 to 106, and the result is 126.
  const float appButtonsX =
      _freeCoinsButton->getContentSize().width + _shopButton->getContentSize().width + 26;
  // The helper can be null, in which case the title menu works without the platform's buttons.
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) {
    helper->setAppButtonsPosition(qe::Vec2(appButtonsX, h - 30), w, h);
  }
  return true;
}

// Brings the title back with fresh numbers, and can be called repeatedly. Whatever dismiss or an
// earlier presentation moved is given its position again here. It does not set _enabled, so taps
// blocked by the shop or the bank are not released by this call.
void LogoNode::present() {
  const float w = _visibleSize.width;
  SaveHelper* save = SaveHelper::getInstance();
  checkForFreeCoinsButtonShow();
  setPosition(0, 0);
  const int best = save->getBestScore();
  setNumber(_normalBestLabel, best);
  setNumber(_extremeBestLabel, save->getBestExtremeScore());
  _tapToStart->setPosition(_winSize.width, _title->getPositionY() - 120);

  // Until the normal best reaches kDifficultyChoiceBest the player gets no choice of difficulty,
  // so both buttons go off screen with their crowns and numbers. updateDiffButton below still
  // applies the stored difficulty.
  if (best < kDifficultyChoiceBest) {
    for (qe::Node* node :
         std::initializer_list<qe::Node*>{_normalButton, _normalCrown, _normalBestLabel,
                                          _extremeButton, _extremeCrown, _extremeBestLabel}) {
      node->setPosition(kOffScreen);
    }
  } else {
    // The buttons sit 70 to either side of the centre, at 90 and 230 on a screen 320 wide. Their
    // crowns go 40 above them here, not below as in the first layout.
    _normalButton->setPosition(w * 0.5f - 70, 90);
    _placeCrownAndLabel(
        _normalCrown, _normalBestLabel,
        qe::Vec2(_normalButton->getPositionX() - 20, _normalButton->getPositionY() + 40));
    _extremeButton->setPosition(w * 0.5f + 70, 90);
    _placeCrownAndLabel(
        _extremeCrown, _extremeBestLabel,
        qe::Vec2(_extremeButton->getPositionX() - 20, _extremeButton->getPositionY() + 40));
  }
  updateDiffButton();
  showDailyHud();
}

// Moves the whole node up by one screen height instead of removing it. The countdown is stopped so
// that it neither redraws nor asks for the server time while out of sight; showDailyHud starts it
// again when the next-mission bar is due.
void LogoNode::dismiss() {
  setPosition(0, _visibleSize.height);
  _timerLabel->stopAllActions();
}

// The one place in this class where the stored difficulty becomes the layer's _extremeMode. The
// tap handlers write the store first and then call this, so the pictures, the flag and the saved
// choice stay in step.
void LogoNode::updateDiffButton() {
  if (qe::Store::getInstance().getIntegerForKey(kDifficultyKey, 0) != 0) {
    _setItemImages(_normalButton, "hud_btn_normal_off.png");
    _setItemImages(_extremeButton, "hud_btn_extreme_h.png");
    _gameLayer->_extremeMode = true;
  } else {
    _setItemImages(_normalButton, "hud_btn_normal_h.png");
    _setItemImages(_extremeButton, "hud_btn_extreme_off.png");
    _gameLayer->_extremeMode = false;
  }
}

// Selects normal difficulty and starts no run.
void LogoNode::didTapStart() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  qe::Store::getInstance().setIntegerForKey(kDifficultyKey, 0);
  updateDiffButton();
}

void LogoNode::didTapExtreme() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  qe::Store::getInstance().setIntegerForKey(kDifficultyKey, 1);
  updateDiffButton();
}

// Needs the layer's _shop to exist already. Clearing _enabled makes the four menu handlers ignore
// further taps while the shop is up, and the pulse ends because the player has followed it.
void LogoNode::didTapShop() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  _gameLayer->_gameState = GameLayer::kStateShop;
  _gameLayer->_shop->present();
  _enabled = false;
  stopPulsingShop();
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->hideAppButtons();
}

// Same steps as for the shop, but a running shop pulse is left alone.
void LogoNode::didTapFreeCoins() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  _gameLayer->_gameState = GameLayer::kStateBank;
  _gameLayer->_bank->present();
  _enabled = false;
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->hideAppButtons();
}

void LogoNode::checkForFreeCoinsButtonShow() {
  // Leaves a gap of 4 after the shop button: with both buttons 50 wide the centre is at 81 and the
  // left edge at 56, while the shop ends at 52.
  _freeCoinsButton->setPosition(
      _freeCoinsButton->getContentSize().width * 0.5f + _shopButton->getContentSize().width + 6,
      _visibleSize.height - 30);
}

// Pulses once per pending request. The request is cleared only when the pulse really starts, so a
// call made with too few coins leaves it waiting for a later one.
void LogoNode::pulseShopButtonIfNeeded() {
  if (!_shopPulsePending) return;
  if (!ShopData::getInstance()->canBuyAnyItemWithCoins(_gameLayer->getCoins())) return;
  stopPulsingShop();
  _shopPulsePending = false;
  auto* pulse = qe::RepeatForever::create(
      qe::Sequence::create(qe::EaseSineInOut::create(qe::ScaleTo::create(0.4f, 0.8f)),
                           qe::EaseSineInOut::create(qe::ScaleTo::create(0.4f, 1.0f))));
  // The tag lets stopPulsingShop end this action without touching others on the button.
  pulse->setTag(kShopPulseTag);
  _shopButton->runAction(pulse);
}

void LogoNode::stopPulsingShop() {
  _shopButton->stopActionByTag(kShopPulseTag);
  // The pulse may be cut off at any size between 0.8 and 1, so the full size is put back by hand.
  _shopButton->setScale(1.0f);
}

// Covers the four menu buttons only; the title, the crowns with their numbers and the daily panel
// are not in _menu.
void LogoNode::hideHudButtons() { _menu->setVisible(false); }
void LogoNode::showHudButtons() { _menu->setVisible(true); }
void LogoNode::dismissed(qe::Node*) {}

// ----- the daily mission panel -----------------------------------------------------

void LogoNode::_drawDaily() {
  // Builds both bars at the same place, hidden; showDailyHud picks between them. Ticks, buttons
  // and canvas are children of their bar, so sliding or fading the bar carries them along.
  const float w = _visibleSize.width, h = _visibleSize.height;
  _missionBar = qe::Node::create();
  _missionBar->setPosition(0, h - 85);
  _nextMissionBar = qe::Node::create();
  _nextMissionBar->setPosition(0, h - 85);
  // Added first so that the mission bar lies on top while both are visible during the change in
  // _animateLatestCheckBox.
  addChild(_nextMissionBar);
  addChild(_missionBar);

  _missionCanvas = panelButton("mission_canvas.png", "mission_canvas.png", "mission_canvas.png");
  _missionCanvas->setPosition(qe::Vec2(w * 0.5f, 0));
  _missionBar->addChild(_missionCanvas);

  _playButton = panelButton("button_play_mission_up.png", "button_play_mission_down.png",
                            "button_play_mission_up.png");
  const float playWidth = _playButton->getContentSize().width;
  _playButton->setPosition(qe::Vec2(playWidth * 0.5f + 2, 0));
  _playButton->addTouchEventListener([this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
    _startDailyCallback(sender, type);
  });
  _missionBar->addChild(_playButton);

  _retryButton = panelButton("button_retry_mission_up.png", "button_retry_mission_down.png",
                             "button_retry_mission_disabled.png");
  // Takes the same spot as the play button, so showDailyHud must show one and hide the other.
  _retryButton->setPosition(qe::Vec2(playWidth * 0.5f + 2, 0));
  _retryButton->addTouchEventListener(
      [this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) { _canReplay(sender, type); });
  _missionBar->addChild(_retryButton);

  _checkBoxFrame = qe::Sprite::createWithSpriteFrameName("square_box.png");
  _checkBoxFrame->setPosition(playWidth + _checkBoxFrame->getContentSize().width * 0.5f + 6, 3);
  _missionBar->addChild(_checkBoxFrame);

  _nextMissionCanvas =
      panelButton("next_mission_canvas.png", "next_mission_canvas.png", "next_mission_canvas.png");
  _nextMissionCanvas->setPosition(qe::Vec2(_nextMissionCanvas->getContentSize().width * 0.5f, 0));
  _nextMissionBar->addChild(_nextMissionCanvas);

  _timerLabel = qe::Label::createWithBMFont("quillo_pixel.fnt", "", qe::TextHAlignment::LEFT);
  _timerLabel->setColor(qe::Color3B(73, 227, 255));
  _timerLabel->setPosition(70, -10);
  _nextMissionBar->addChild(_timerLabel);

  _missionBar->setVisible(false);
  _nextMissionBar->setVisible(false);
}

// Picks the panel's state in order: a mission just completed plays its tick animation; otherwise
// the mission bar shows if the daily can be played, with either play or retry; otherwise the
// countdown to the next one.
void LogoNode::showDailyHud() {
  if (_gameLayer->_dailyCompleted) {
    // Cleared before the animation, so the next presentation goes through the normal choice below.
    _gameLayer->_dailyCompleted = false;
    _animateLatestCheckBox();
    return;
  }
  if (_gameLayer->canShowPlayDaily()) {
    _missionBar->setVisible(true);
    // Undoes the slide of 600 to the left that ends the completion animation.
    _missionBar->setPositionX(0);
    _nextMissionBar->setVisible(false);
    if (_gameLayer->showPlayButton()) {
      _retryButton->setVisible(false);
      _retryButton->setEnabled(false);
      _playButton->setVisible(true);
      _playButton->setEnabled(true);
      // Reset before _drawDailyCheckBox, whose streak check sets it to 1 again if the recorded
      // mission day began less than 24 hours ago.
      _gameLayer->_dailyStarted = 0;
    } else {
      _retryButton->setVisible(true);
      _retryButton->setEnabled(true);
      _playButton->setVisible(false);
      _playButton->setEnabled(false);
      // Dimmed without the coins, but still enabled: the tap shows the shop notice.
      _retryButton->setBright(_gameLayer->getCoins() >= kRetryPrice);
    }
    _drawDailyCheckBox();
  } else {
    _missionBar->setVisible(false);
    _nextMissionBar->setVisible(true);
    _startNextTimer();
  }
  // A timestamp of 0 means the server time is not known yet. It is requested, and both bars are
  // hidden whatever was chosen above, since no day can be worked out without it.
  if (_gameLayer->_remoteTimestamp == 0) {
    _gameLayer->getRemoteTimestamp();
    _missionBar->setVisible(false);
    _nextMissionBar->setVisible(false);
  }
}

void LogoNode::_drawDailyCheckBox() {
  // Must come first: besides the count, this call can set _dailyStarted, which decides below
  // whether the last tick starts invisible.
  const int consecutive = _getLastMissionConsecutive();
  for (qe::Sprite* tick : _ticks) tick->removeFromParent();
  _ticks.clear();
  for (int k = 0; k < consecutive; ++k) {
    qe::Sprite* tick = qe::Sprite::createWithSpriteFrameName("tick_box.png");
    // Ticks are 40 apart from 145, so a streak of 3 puts them at 145, 185 and 225, and a full
    // streak of 5 ends at 305.
    tick->setPosition(145.0f + 40.0f * static_cast<float>(k), 6.0f);
    _missionBar->addChild(tick);
    _ticks.pushBack(tick);
  }
  // Today's tick waits for its animation.
  if (_gameLayer->_dailyStarted == 1 && !_ticks.empty()) _ticks.back()->setOpacity(0);
}

void LogoNode::_animateLatestCheckBox() {
  _missionBar->setVisible(true);
  _missionBar->setOpacity(255);
  _missionBar->setPositionX(0);
  _drawDailyCheckBox();
  _retryButton->setBright(false);
  _retryButton->setEnabled(false);
  // Today's mission is done: the play button must not start it a second time
  // while the bar is still on screen.
  _playButton->setEnabled(false);
  _nextMissionBar->setVisible(true);
  // Lets the bar's opacity reach its canvas and timer label; otherwise they would show at once
  // instead of fading in with the bar.
  _nextMissionBar->setCascadeOpacityEnabled(true);
  _nextMissionBar->setOpacity(0);
  // Started while the bar is still transparent, so the time is already right when it fades in.
  _startNextTimer();

  auto slideAway = qe::CallFunc::create([this] {
    _nextMissionBar->runAction(qe::FadeIn::create(1.0f));
    // A relative move, which is why the bar was put back to x = 0 above.
    _missionBar->runAction(qe::MoveBy::create(1.0f, qe::Vec2(-600, 0)));
    playEffect("F_menu_out.wav");
  });
  // A streak of 0 leaves no tick to animate. The change then runs on the other bar after 2
  // seconds, the same wait as the tick sequence of 0.5 + 1 + 0.5.
  if (_ticks.empty()) {
    _nextMissionBar->runAction(qe::Sequence::create(qe::DelayTime::create(2.0f), slideAway));
    return;
  }
  _ticks.back()->runAction(qe::Sequence::create(
      qe::DelayTime::create(0.5f), qe::CallFunc::create([] { playEffect("F_medal.wav"); }),
      qe::FadeIn::create(1.0f), qe::DelayTime::create(0.5f), slideAway));
}

void LogoNode::_startNextTimer() {
  // Prevents a second refresh loop from piling up when the timer is started again.
  _timerLabel->stopAllActions();
  // Fills in the text at once, as the loop waits a second before its first update.
  _timerLabel->setString(_timeLeft());
  _timerLabel->runAction(qe::RepeatForever::create(
      qe::Sequence::create(qe::DelayTime::create(1.0f),
                           qe::CallFunc::create([this] { _timerLabel->setString(_timeLeft()); }))));
}

std::string LogoNode::_timeLeft() {
  std::tm end = serverDate(_gameLayer->_remoteTimestamp);
  // Hour 24 is out of range on purpose: the calendar conversion turns it into midnight at the
  // start of the next day, also across the end of a month or year.
  end.tm_hour = 24;
  end.tm_min = 0;
  end.tm_sec = 0;
  // Leaves it to the zone's rules whether that midnight falls in daylight-saving time.
  end.tm_isdst = -1;
  const long long seconds = static_cast<long long>(qe::Clock::makeLocalTime(end)) -
                            static_cast<long long>(qe::Clock::now());
  // Midnight has passed. Stopping the label's actions keeps the loop from requesting the server
  // time every second; exactly 0 seconds still goes through the normal formatting.
  if (seconds <= -1) {
    _timerLabel->stopAllActions();
    _gameLayer->getRemoteTimestamp();
    return "0H 0M 0S";
  }
  char text[64];
  // At 14:30:15 there are 34185 seconds left: 34185 / 3600 is 9, the remaining 1785 / 60 is 29,
  // and 45 are left over, giving "9H 29M 45S".
  std::snprintf(text, sizeof text, "%lldH %lldM %lldS", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

// More than a getter: it can reset the saved streak and set _dailyStarted. The count depends on
// whole hours since the recorded day began. After a mission on Monday, Monday 20:00 gives 20 (same
// day), Tuesday 20:00 gives 44 (streak kept) and Wednesday 01:00 gives 49 (streak lost).
int LogoNode::_getLastMissionConsecutive() {
  SaveHelper* save = SaveHelper::getInstance();
  const int consecutive = save->getLastMissionConsecutive();
  const int now = _gameLayer->_remoteTimestamp;
  // Midnight of the recorded day, by the zone's own daylight-saving rule for
  // that date (taken as standard time, summer midnights came an hour late).
  std::tm recordedDate = save->getLastMissionDate();
  recordedDate.tm_isdst = -1;
  const std::time_t recorded = qe::Clock::makeLocalTime(recordedDate);
  const long long hours = (static_cast<long long>(now) - static_cast<long long>(recorded)) / 3600;
  if (hours >= 49) {
    // A day was missed. Yesterday's day of the month may be 0: the calendar
    // conversion reads it as the last day of the month before.
    std::tm yesterday = serverDate(now);
    yesterday.tm_mday -= 1;
    // Recording yesterday, not today, keeps the hour count above 23 on the next call, so today's
    // mission is not taken for one already started.
    save->setLastMissionPlayed(yesterday, 0, 0, 0);
    return 0;
  }
  // The test on now matters while the server time is unknown: with 0 the hours come out far below
  // zero and would pass as the same day.
  if (now >= 1 && hours <= 23) _gameLayer->_dailyStarted = 1;
  // A new day after a fifth day starts the streak again.
  if (consecutive == kLongestStreak && hours > 24) return 0;
  return consecutive;
}

// Starts a new daily mission. The streak must be read before setLastMissionPlayed replaces the
// recorded date, because it is worked out from that date.
void LogoNode::_startDailyCallback(qe::Ref* /*sender*/, qe::ui::Widget::TouchEventType type) {
  if (type != qe::ui::Widget::TouchEventType::ENDED) return;
  _scheduleMissionNotifications();
  const int consecutive = _getLastMissionConsecutive();
  // A fresh mission starts this counter at 0, whereas a retry loads the saved one.
  _gameLayer->_simplifierCounter = 0;
  SaveHelper::getInstance()->setLastMissionPlayed(
      serverDate(_gameLayer->_remoteTimestamp),
      consecutive < kLongestStreak ? consecutive + 1 : consecutive, 0, 0);
  _gameLayer->startDailyMission();
}

// Replays today's mission for kRetryPrice coins: with 5 coins the run starts and leaves 0, with 4
// only the notice and the sound follow. The recorded date and streak are not written here, so a
// retry cannot lengthen the streak.
void LogoNode::_canReplay(qe::Ref* /*sender*/, qe::ui::Widget::TouchEventType type) {
  if (type != qe::ui::Widget::TouchEventType::ENDED) return;
  const int coins = _gameLayer->getCoins();
  if (coins >= kRetryPrice) {
    _gameLayer->_simplifierCounter = SaveHelper::getInstance()->getLastMissionSimplifierCounter();
    // Saved now: the run may never end (the app quit, a completion), and the
    // restart reloads the saved balance.
    _gameLayer->setCoins(coins - kRetryPrice);
    SaveHelper::getInstance()->setNumberOfCoins(_gameLayer->getCoins());
    _gameLayer->updateCoinsLabels();
    _gameLayer->startDailyMission();
  } else {
    NotificationNode::notificationNodeWithNode(_gameLayer);
    playEffect("F_wrong.wav");
  }
}

void LogoNode::_scheduleMissionNotifications() {
  VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper();
  if (!helper) return;
  // Withdraws the reminder set by an earlier mission, so starting on several days does not pile
  // them up.
  helper->unscheduleLocalNotifications(kMissionsTag);
  helper->scheduleLocalNotification(
      kReminderText, static_cast<int>(qe::Clock::now()) + kReminderDelay, kMissionsTag, "");
}

// A false result also sends a request for the time, so the caller can simply ask again later.
bool LogoNode::_isRemoteTimestampAvailable() {
  if (_gameLayer->_remoteTimestamp != 0) return true;
  _gameLayer->getRemoteTimestamp();
  return false;
}

void LogoNode::setDailyCompleted() {}
