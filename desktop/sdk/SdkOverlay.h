// SdkOverlay: draws what the SDK stand-in shows, above the game: an
// interstitial or a rewarded video as a full-screen card with a countdown,
// alerts as a box (a tap closes it), the banner strip at the bottom, the app
// buttons where the store keys put them, due notifications as a toast and an
// open leaderboard as a panel (a tap closes it), and the quit alert with its
// Yes and No buttons. Boxes are opaque, framed and shadowed, so they read over
// any scene. The leaderboard ranks the player among the friends. While an ad, an alert, the quit alert or a leaderboard is up, the
// overlay swallows every touch; the toast and the app tiles swallow the
// touches on them.
// Depends on: SdkStandIn (its View), engine scene graph (Node, LayerColor,
// Label), engine/input (touch listener), engine/app/Director.
//
// A node that the host keeps on top of the running scene (attach() each
// frame re-parents it when the scene changes). Engine thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Label;
class LayerColor;
}  // namespace qe
namespace desktop {

class SdkStandIn;

class SdkOverlay : public qe::Node {
 public:
  // Above every z-order the game uses.
  static constexpr int kZOrder = 1 << 20;
  static constexpr const char* kName = "sdkOverlay";
  // The open leaderboard's text (a label, found by name in tests).
  static constexpr const char* kBoardTextName = "sdkOverlay.boardText";

  // An autoreleased overlay showing sdk's view (sdk must outlive it).
  static SdkOverlay* create(SdkStandIn* sdk);

  // Puts the overlay on top of the running scene if it is not there yet.
  void attach();
  // Brings the drawing up to date with the stand-in's view (nothing to do on
  // a frame where nothing it shows changed).
  void refresh();
  // True while the overlay takes every touch.
  bool isModal() const;

 private:
  explicit SdkOverlay(SdkStandIn* sdk) : _sdk(sdk) {}
  bool _build();
  qe::LayerColor* _box(const qe::Color4B& color);
  qe::Label* _text(float size);
  // True when a touch at the point is the overlay's: anything modal is up, or
  // the point is on the toast or on the app tiles.
  bool _covers(const qe::Vec2& point) const;

  // Everything the drawing depends on, as of the last refresh: each value
  // refresh() reads from the stand-in's view or the director belongs here, or
  // a change of it would not be drawn.
  struct Shown {
    qe::Size size;
    qe::Vec2 origin;
    float pixelsPerUnit = 0.0f, bannerHeight = 0.0f, appButtonsX = 0.0f, appButtonsY = 0.0f;
    bool banner = false, appButtons = false, toastShown = false, alertShown = false;
    bool quitAsked = false;
    int leaderboard = -1, ad = 0, adSeconds = 0;
    std::string toast, alertTitle, alertMessage;
    bool operator==(const Shown&) const = default;
  };
  Shown _nowShowing() const;
  std::optional<Shown> _shown;

  SdkStandIn* _sdk;
  qe::LayerColor* _adCard = nullptr;
  qe::Label* _adLabel = nullptr;
  qe::LayerColor* _adCountdown = nullptr;  // framed chip in the top right corner
  qe::Label* _adSeconds = nullptr;
  qe::LayerColor* _alertBox = nullptr;
  qe::Label* _alertTitle = nullptr;
  qe::Label* _alertMessage = nullptr;
  qe::LayerColor* _banner = nullptr;
  qe::LayerColor* _appButtons = nullptr;
  qe::Label* _appNumbers[3] = {nullptr, nullptr, nullptr};  // the tiles' numbers
  qe::LayerColor* _toastBox = nullptr;
  qe::Label* _toast = nullptr;
  qe::LayerColor* _quitBox = nullptr;  // the quit alert, with its Yes and No buttons
  qe::LayerColor* _quitYes = nullptr;
  qe::LayerColor* _quitNo = nullptr;
  qe::LayerColor* _board = nullptr;
  qe::Label* _boardText = nullptr;
  int _boardShown = -1;  // the leaderboard whose text the board holds (-1: closed)
};

}  // namespace desktop
