// Layout: a widget that can fill its content rectangle with a solid colour
// (own background opacity, times the displayed opacity) and can clip its
// children to that rectangle, for drawing and for touches. With touch
// enabled it takes (and swallows) every touch that begins on it, with or
// without a callback, so it can shield what lies behind it.
// Depends on: ui/Widget, render/RenderContext, input/EventDispatcher.
//
// Default anchor: bottom left. Touch disabled by default.
#pragma once

#include <cstdint>

#include "engine/ui/Widget.h"  // Required for: Widget

namespace qe::ui {

class Layout : public Widget {
 public:
  enum class BackGroundColorType { NONE, SOLID };

  static Layout* create();
  bool init() override;

  void setBackGroundColorType(BackGroundColorType type) { _backGroundType = type; }
  BackGroundColorType getBackGroundColorType() const { return _backGroundType; }
  void setBackGroundColor(const Color3B& color) { _backGroundColor = color; }
  const Color3B& getBackGroundColor() const { return _backGroundColor; }
  void setBackGroundColorOpacity(std::uint8_t opacity) { _backGroundOpacity = opacity; }
  std::uint8_t getBackGroundColorOpacity() const { return _backGroundOpacity; }
  // The background as drawn now (colour, background opacity x displayed opacity).
  Color4B getBackGroundDisplayedColor() const;

  // Off by default.
  void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
  bool isClippingEnabled() const { return _clippingEnabled; }

  void visit(RenderContext& context, const AffineTransform& parentToWorld) override;
  void draw(RenderContext& context, const AffineTransform& worldTransform) override;

 protected:
  Layout();
  ~Layout() override;

 private:
  BackGroundColorType _backGroundType = BackGroundColorType::NONE;
  Color3B _backGroundColor = Color3B::WHITE;
  std::uint8_t _backGroundOpacity = 255;
  bool _clippingEnabled = false;
};

}  // namespace qe::ui
