// DemoScene: a scene that shows the engine's widgets reacting to clicks in
// the window (hidden option --demo-widgets): two buttons (one toggles the
// other between bright and dimmed), a menu item that enables and disables
// it, and a scrolling list of rows with their own buttons, clipped by a
// clipping rectangle node. A status line says what was last tapped.
// Depends on: engine scene (Scene, LayerColor, Label, Menu, SpriteFrameCache),
// engine ui (Button, Layout, ListView, ClippingRectangleNode); the generated
// sprite sheets (missing frames show as empty sprites).
#pragma once

#include <string>

namespace qe {
class Scene;
}

namespace desktop {

// The demo's node names, for tests and screenshots.
struct DemoNames {
  static constexpr const char* status = "demo.status";
  static constexpr const char* playButton = "demo.play";
  static constexpr const char* retryButton = "demo.retry";
  static constexpr const char* menuItem = "demo.menuItem";
  static constexpr const char* clip = "demo.clip";
  static constexpr const char* list = "demo.list";
};

// Loads the sheets it uses, then builds the scene (autoreleased).
qe::Scene* createWidgetDemoScene();
// The status line's text.
std::string widgetDemoStatus(qe::Scene* scene);

}  // namespace desktop
