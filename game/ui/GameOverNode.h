// GameOverNode: the panel that slides down over the world when a run ends:
// a dimmed screen, the game-over title, a blinking message ("TAP TO RESTART",
// or "TAP TO CONTINUE" after a daily mission), the leaderboard button and the
// two rewarded-video buttons (continue the run, double the run's coins). A tap
// anywhere else on the panel restarts, once the slide-in has finished.
// Depends on: engine scene graph, actions, menus and ui widgets; GameLayer
// (its owner: the run's flags, the restart); VelmoFWHelper (leaderboards,
// rewarded videos).
//
// Lifetime: made once by gameOverNodeWithNode, owned by the scene's layer
// (child at z-order 13). Its update(dt) is called by the scene every frame;
// the panel does not schedule itself.
#pragma once

#include <cstdint>

#include "engine/base/Types.h"  // Required for: qe::Size
#include "engine/scene/Node.h"  // Required for: qe::Node
#include "engine/ui/Widget.h"   // Required for: qe::ui::Widget::TouchEventType

namespace qe {
class Sprite;
class Label;
class Menu;
class MenuItemSprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace qe
class GameLayer;

class GameOverNode : public qe::Node {
 public:
  // Opacity of a video button that ignores taps.
  static constexpr std::uint8_t DIMMED_OPACITY = 100;

  // Creates and initialises the panel, adds it to scene at z-order 13 (at
  // (0, window height), out of sight) and autoreleases it.
  static GameOverNode* gameOverNodeWithNode(GameLayer* scene);
  bool initWithNode(GameLayer* scene);

  // Slides the panel in and sets up its buttons for the run that just ended.
  void present();
  // Above the screen and hidden, so the frame's walk skips it, until present.
  void park();
  // End of the slide: restart taps are accepted from now on.
  void presented(qe::Node* sender);
  // The restart tap; does nothing until the panel has been presented.
  void didTapRestart();
  // Video buttons: act on a touch's end only, and not while dimmed.
  void didTapContinueVideoButton(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  void didTapDoubleVideoButton(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  void gameCenterButtonPressed();
  // The message's blinking; the frame time is not used.
  void update(float dt) override;

  bool isPresented() const { return _presented; }
  qe::Sprite* getDimmer() const { return _dimmer; }
  qe::Sprite* getTitle() const { return _title; }
  qe::Label* getMessageLabel() const { return _messageLabel; }
  qe::Node* getContent() const { return _content; }
  qe::ui::Layout* getRestartArea() const { return _restartArea; }
  qe::ui::Button* getContinueButton() const { return _continueButton; }
  qe::ui::Button* getDoubleButton() const { return _doubleButton; }
  qe::MenuItemSprite* getLeaderboardItem() const { return _leaderboardItem; }
  qe::Menu* getLeaderboardMenu() const { return _leaderboardMenu; }

 protected:
  GameOverNode() = default;
  ~GameOverNode() override;

 private:
  static bool _isDimmed(const qe::Node* button);

  GameLayer* _gameLayer = nullptr;  // owner; not retained
  qe::Sprite* _dimmer = nullptr;
  qe::Sprite* _title = nullptr;
  qe::Label* _messageLabel = nullptr;
  qe::Node* _content = nullptr;
  qe::Size _winSize;
  qe::Size _winSizeInPixels;
  qe::Size _visibleSize;
  bool _presented = false;
  int _blinkCountdown = 60;
  int _blinkPeriod = 60;
  qe::ui::Button* _continueButton = nullptr;
  qe::ui::Button* _doubleButton = nullptr;
  qe::MenuItemSprite* _leaderboardItem = nullptr;
  qe::Menu* _leaderboardMenu = nullptr;
  qe::ui::Layout* _restartArea = nullptr;
};
