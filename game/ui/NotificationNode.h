// NotificationNode: the shop notice, the small modal panel shown when the
// player taps to spend coins they do not have (a shop purchase, a daily
// retry). A dimmed screen, a full-screen tap shield and a panel whose image
// carries the whole message, with an OK button; the panel slides down from
// above and back up, and the notice then removes itself.
// Depends on: engine scene graph (Sprite, Menu), actions, audio; nothing of
// the game.
//
// Lifetime: notificationNodeWithNode adds the notice to the given node and
// presents it at once; the node owns it until the end of the slide out,
// when it removes itself (with cleanup). Callers keep no reference. Several
// notices may stack, each removing itself. While it is up (until its slide
// out begins) it takes the back key, which dismisses it. Engine thread only.
#pragma once

#include <cstdint>  // Required for: std::uint8_t (opacities)

#include "engine/base/Types.h"  // Required for: qe::Size
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
class MenuItemSprite;
}  // namespace qe

class NotificationNode : public qe::Node {
 public:
  // Z-order of the notice in its parent.
  static constexpr int kZOrder = 300;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr std::uint8_t kDimOpacity = 200;

  // A notice over node, added to it at z-order 300 and presented; autoreleased.
  static NotificationNode* notificationNodeWithNode(qe::Node* node);
  // Builds the notice, adds it to node and presents it; true.
  bool initWithNode(qe::Node* node);

  // Slides the panel in over a dim that fades in.
  void present();
  // Slides the panel out while the dim fades out; then dismissed.
  void dismiss();
  // Removes the notice from its parent, with cleanup. Nothing of the notice
  // may be used after this returns.
  void dismissed(qe::Node* node);
  // The OK button: dismiss, then the click at gain 0.15.
  void didTapBackButton();
  // The full-screen tap shield: swallows the tap, does nothing.
  void didTapNothing();

  // ----- fields ---------------------------------------------------------------
  qe::Node* parentNode = nullptr;  // the node the notice is shown over; not retained
  qe::Sprite* dim = nullptr;
  qe::Node* panel = nullptr;  // holds panelImage and the OK button; it is what slides
  qe::Sprite* panelImage = nullptr;
  qe::MenuItemSprite* okButton = nullptr;
  qe::Size winSize;
  qe::Size winSizeInPixels;
  qe::Size visibleSize;

 protected:
  NotificationNode() = default;
  ~NotificationNode() override;

 private:
  bool _dismissing = false;  // the slide out has begun
};
