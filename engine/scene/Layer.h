// Layer: a node the size of the window (design units), the usual parent of a
// screen's contents. LayerColor: a layer filled with a colour and opacity,
// of the window's size or a given size. Depends on Node.
//
#pragma once

#include "engine/scene/Node.h"  // Required for: Node

namespace qe {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

 protected:
  Layer() = default;
  ~Layer() override = default;
};

class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);

  // The fill as drawn: displayed colour and displayed opacity.
  Color4B getDisplayedColor4B() const {
    return Color4B(getDisplayedColor(), getDisplayedOpacity());
  }
  void changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
  void changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
  void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

  // Fills the content rectangle with the displayed colour and opacity.
  void draw(RenderContext& context, const AffineTransform& worldTransform) override;

 protected:
  LayerColor() = default;
  ~LayerColor() override = default;
};

}  // namespace qe
