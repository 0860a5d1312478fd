// LogoNode: the title menu over the scene while the game waits for the first
// tap of a run: the title logo, the tap-to-start sign, the two difficulty
// buttons with a crown and the best score of each difficulty (shown from a
// normal best of 20), the shop button (which pulses when something is
// affordable) and the free-coins button. It does not start a run: a tap on
// the play area does (GameLayer::touchBegan), and the menu is then moved off
// screen. The chosen difficulty is saved as "difficulty" (0 normal,
// 1 extreme) and mirrored in GameLayer::_extremeMode.
// Depends on: engine scene graph, actions and menus; qe::Store ("difficulty");
// SaveHelper (best scores); ShopData (affordability); GameLayer (its owner);
// VelmoFWHelper (the platform's app buttons).
//
// Lifetime: made once by logoNodeWithNode, owned by the scene's layer (child
// at z-order 11). present / dismiss move it at once; there is no animation.
#pragma once

#include "engine/base/Types.h"  // Required for: qe::Size, qe::Vec2
#include "engine/scene/Node.h"  // Required for: qe::Node

namespace qe {
class Sprite;
class Label;
class Menu;
class MenuItemSprite;
}  // namespace qe
class GameLayer;

class LogoNode : public qe::Node {
 public:
  // Action tag of the shop button's pulse.
  static constexpr int SHOP_PULSE_TAG = 1001;
  // The normal best from which the difficulty buttons and crowns show.
  static constexpr int DIFFICULTY_CHOICE_BEST = 20;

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
  static void _placeCrownAndLabel(qe::Sprite* crown, qe::Label* label, const qe::Vec2& crownPosition);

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
  // The daily mission panel's fields follow here.
};
