// LogoNode: the title menu over the scene while the game waits for the first
// tap of a run: the title logo, the tap-to-start sign, the two difficulty
// buttons with a crown and the best score of each difficulty (shown from a
// normal best of 20), the shop button (which pulses when something is
// affordable) and the free-coins button. It does not start a run: a tap on
// the play area does (GameLayer::touchBegan), and the menu is then moved off
// screen. The chosen difficulty is saved as "difficulty" (0 normal,
// 1 extreme) and mirrored in GameLayer::_extremeMode.
//
// Below the title, the daily mission panel: the mission bar (a play button
// for a new mission or a retry button for 5 coins, and one tick per day of
// the streak) or, once today's mission is completed, the next-mission bar
// counting down to the end of the server's day. The panel keeps the streak
// in the mission record and schedules the reminder notification "missions".
// It stays hidden while the server time (GameLayer::_remoteTimestamp) is unknown.
// Depends on: engine scene graph, actions and menus; qe::Store ("difficulty");
// SaveHelper (best scores); ShopData (affordability); GameLayer (its owner);
// VelmoFWHelper (the platform's app buttons, the reminder notification);
// qe::Clock (the device time of the countdown, the local calendar).
//
// Lifetime: made once by logoNodeWithNode, owned by the scene's layer (child
// at z-order 11). present / dismiss move it at once; there is no animation.
#pragma once

#include <string>

#include "engine/base/Ref.h"    // Required for: qe::Vector (the streak ticks)
#include "engine/base/Types.h"  // Required for: qe::Size, qe::Vec2
#include "engine/scene/Node.h"  // Required for: qe::Node
#include "engine/ui/Widget.h"   // Required for: Widget::TouchEventType (the panel's buttons)

namespace qe {
class Sprite;
class Label;
class Menu;
class MenuItemSprite;
namespace ui {
class Button;
}
}  // namespace qe
class GameLayer;

class LogoNode : public qe::Node {
 public:
  // Action tag of the shop button's pulse.
  static constexpr int kShopPulseTag = 1001;
  // The normal best from which the difficulty buttons and crowns show.
  static constexpr int kDifficultyChoiceBest = 20;

  static LogoNode* logoNodeWithNode(GameLayer* layer);
  // Builds the menu, adds it to layer at z-order 11, presents it and places
  // the platform's app buttons; true.
  bool initWithNode(GameLayer* layer);

  // Shows the menu at (0, 0) with fresh best labels and the difficulty
  // buttons placed for the saved best.
  void present();
  // Moves the menu above the visible area.
  void dismiss();
  // Button images and GameLayer::_extremeMode from the saved "difficulty".
  void updateDiffButton();
  void didTapStart();
  void didTapExtreme();
  void didTapShop();
  void didTapFreeCoins();
  // Places the free-coins button to the right of the shop button.
  void checkForFreeCoinsButtonShow();
  // Starts the shop button's pulse when armed and an item is affordable;
  // disarms it, so the pulse starts at most once.
  void pulseShopButtonIfNeeded();
  void stopPulsingShop();
  // _menu invisible / visible.
  void hideHudButtons();
  void showHudButtons();
  // End of a closing animation; does nothing.
  void dismissed(qe::Node* sender);

  // ----- the daily mission panel ---------------------------------------------------
  // Builds both bars, hidden; once, from initWithNode.
  void _drawDaily();
  // Shows the bar for the mission record and the server time; animates the
  // newest tick after a completed mission; hides both and asks for the server
  // time while it is unknown. Called by present and by each server-time answer.
  void showDailyHud();
  // One tick per day of the streak; today's waits at opacity 0 once started.
  void _drawDailyCheckBox();
  void _animateLatestCheckBox();
  // Shows _timeLeft now and again every second.
  void _startNextTimer();
  // "%dH %dM %dS" until the local midnight ending the server's day, by the
  // device clock; "0H 0M 0S" once past it (the countdown then stops and the
  // server time is asked for again).
  std::string _timeLeft();
  // The current streak. Finds a missed day (49 hours or more since the
  // recorded day's midnight) and then records the streak as broken.
  int _getLastMissionConsecutive();
  // Play button: schedules the reminder, records today's new mission, starts it.
  void _startDailyCallback(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  // Retry button: replays today's mission for 5 coins, or shows the shop notice.
  void _canReplay(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  // Replaces the "missions" reminder by one a day from now.
  void _scheduleMissionNotifications();
  // True when the server time is known; otherwise asks for it and gives false.
  bool _isRemoteTimestampAvailable();
  // Does nothing.
  void setDailyCompleted();

  // The shop and the coins panel set this back to true when they close.
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }
  // Armed by the scene after its first preparation of a run.
  void setShopPulsePending(bool pending) { _shopPulsePending = pending; }
  bool isShopPulsePending() const { return _shopPulsePending; }

  qe::Sprite* getTitle() const { return _title; }
  qe::Sprite* getTapToStart() const { return _tapToStart; }
  qe::MenuItemSprite* getNormalButton() const { return _normalButton; }
  qe::MenuItemSprite* getExtremeButton() const { return _extremeButton; }
  qe::MenuItemSprite* getShopButton() const { return _shopButton; }
  qe::MenuItemSprite* getFreeCoinsButton() const { return _freeCoinsButton; }
  qe::Sprite* getNormalCrown() const { return _normalCrown; }
  qe::Sprite* getExtremeCrown() const { return _extremeCrown; }
  qe::Label* getNormalBestLabel() const { return _normalBestLabel; }
  qe::Label* getExtremeBestLabel() const { return _extremeBestLabel; }
  qe::Menu* getMenu() const { return _menu; }
  qe::ui::Button* getMissionCanvas() const { return _missionCanvas; }
  qe::ui::Button* getNextMissionCanvas() const { return _nextMissionCanvas; }
  qe::Sprite* getCheckBoxFrame() const { return _checkBoxFrame; }
  qe::ui::Button* getRetryButton() const { return _retryButton; }
  qe::ui::Button* getPlayButton() const { return _playButton; }
  const qe::Vector<qe::Sprite*>& getTicks() const { return _ticks; }
  qe::Node* getMissionBar() const { return _missionBar; }
  qe::Node* getNextMissionBar() const { return _nextMissionBar; }
  qe::Label* getTimerLabel() const { return _timerLabel; }

 protected:
  LogoNode() = default;
  ~LogoNode() override;

 private:
  // A menu item whose normal and selected images are new sprites of the frames.
  qe::MenuItemSprite* _menuItem(const char* normalFrame, const char* selectedFrame,
                                void (LogoNode::*handler)());
  // Gives item new sprites of frameName for both images.
  static void _setItemImages(qe::MenuItemSprite* item, const char* frameName);
  // Puts a crown below or above its button and the best label beside the crown.
  static void _placeCrownAndLabel(qe::Sprite* crown, qe::Label* label,
                                  const qe::Vec2& crownPosition);

  qe::Node* _parentNode = nullptr;  // the scene's layer; not retained
  qe::Sprite* _title = nullptr;
  GameLayer* _gameLayer = nullptr;  // the same layer; not retained
  qe::MenuItemSprite* _normalButton = nullptr;
  qe::MenuItemSprite* _extremeButton = nullptr;
  qe::MenuItemSprite* _shopButton = nullptr;
  qe::Sprite* _normalCrown = nullptr;
  qe::Label* _normalBestLabel = nullptr;
  qe::Sprite* _extremeCrown = nullptr;
  qe::Label* _extremeBestLabel = nullptr;
  qe::Menu* _menu = nullptr;
  qe::Sprite* _tapToStart = nullptr;
  qe::MenuItemSprite* _freeCoinsButton = nullptr;
  qe::Size _winSize;
  qe::Size _winSizeInPixels;
  qe::Size _visibleSize;
  bool _enabled = true;
  bool _shopPulsePending = false;
  // The daily mission panel.
  qe::ui::Button* _missionCanvas = nullptr;
  qe::ui::Button* _nextMissionCanvas = nullptr;
  qe::Sprite* _checkBoxFrame = nullptr;
  qe::ui::Button* _retryButton = nullptr;
  qe::ui::Button* _playButton = nullptr;
  qe::Vector<qe::Sprite*> _ticks;  // the ticks on the bar, left to right
  qe::Node* _missionBar = nullptr;
  qe::Node* _nextMissionBar = nullptr;
  qe::Label* _timerLabel = nullptr;
};
