// BankNode: the coins panel opened by the title menu's free-coins button.
// It slides down from above over the scene's dimming backdrop, shows the
// coin balance in its title bar and offers one row: watch a rewarded video
// to get 10 coins. The reward itself is paid by the scene when the platform
// reports it (the pending reward "coins"); the panel only asks for the video.
// Depends on: engine scene graph (Sprite, Label), UI widgets (Button,
// Layout), actions, audio; SaveHelper (the balance); GameLayer (state,
// backdrop, fish, environment, title menu, pending reward); VelmoFWHelper
// (the video, the app buttons).
//
// Lifetime: made once by bankNodeWithNode during the scene's set-up, a child
// of the scene's layer at z-order 501 for the layer's life, parked at
// (0, 5 x window height in pixels) and hidden between uses. Engine thread only.
#pragma once

#include "engine/base/Types.h"  // Required for: qe::Size
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)
#include "engine/ui/Widget.h"   // Required for: Widget::TouchEventType (button handlers)

namespace qe {
class Sprite;
class Label;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace qe
class GameLayer;

class BankNode : public qe::Node {
 public:
  static constexpr int kZOrder = 501;
  static constexpr float kSlideSeconds = 0.5f;
  // Height of the panel in points.
  static constexpr float kPanelHeight = 324.0f;
  // Coins one rewarded video pays (the scene pays them).
  static constexpr int kVideoReward = 10;
  static constexpr const char* kVideoRowName = "videoIncentButtonRow";

  // Makes the panel over scene (added at z-order 501, parked); autoreleased.
  static BankNode* bankNodeWithNode(GameLayer* scene);
  // Builds the panel, adds it to scene and parks it with dismissed; true.
  bool initWithNode(GameLayer* scene);

  // Slides the panel in over the fading-in backdrop. The caller has set the
  // scene's state to 4, disabled the title menu and hidden the app buttons.
  void present();
  // Refreshes the fish and the environment and slides the panel out; dismissed follows.
  void dismiss();
  // Parks the panel, hides the backdrop and gives control back to the title screen.
  void dismissed(qe::Node* node);
  // Button handlers; they act on the touch-ended event only.
  void didTapVideoButton(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  void didTapBackButton(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  // Shows the decimal text of coins.
  void updateCoinsLabel(int coins);
  // The same with the saved balance.
  void updateCoins();

  void createBorder();
  void createTopBar();
  void createBankItems();

  // The parked position: far above the screen.
  qe::Vec2 parkedPosition() const { return qe::Vec2(0, 5 * winSizeInPixels.height); }
  // Where the panel rests while open.
  qe::Vec2 openPosition() const {
    return qe::Vec2(0, -(visibleSize.height - 47.5f - kPanelHeight) / 2);
  }

  // ----- fields ---------------------------------------------------------------------
  bool isPresented = false;
  qe::Size winSize;
  qe::Size winSizeInPixels;
  qe::Size visibleSize;
  GameLayer* gameLayer = nullptr;  // owner; not retained
  qe::Sprite* base = nullptr;
  qe::Sprite* borderTop = nullptr;
  qe::Sprite* borderLeft = nullptr;
  qe::Sprite* borderRight = nullptr;
  qe::Sprite* borderBottom = nullptr;
  qe::Node* topBar = nullptr;
  qe::Sprite* titleBar = nullptr;
  qe::Label* coinsLabel = nullptr;
  // Not in the panel's own data: kept so that tests and tools can reach them.
  qe::ui::Button* closeButton = nullptr;
  qe::ui::Layout* videoRow = nullptr;
  qe::ui::Button* videoButton = nullptr;

 protected:
  BankNode() = default;
  ~BankNode() override;
};
