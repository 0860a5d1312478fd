// ClippingRectangleNode: a node whose descendants are drawn only inside a
// rectangle of its own content space, and that lets a touch begin for its
// descendants only when it lands inside that rectangle.
// Depends on: scene/Node, render/RenderContext (clip rectangles),
// input/EventDispatcher (touch clipping).
//
// Under rotation the drawn clip is the rectangle's axis-aligned hull on
// screen; the touch test uses the exact rectangle.
#pragma once

#include "engine/base/Types.h"  // Required for: Rect
#include "engine/scene/Node.h"  // Required for: Node

namespace qe {

class ClippingRectangleNode : public Node {
 public:
  // region: in this node's content space (design units).
  static ClippingRectangleNode* create(const Rect& region);
  static ClippingRectangleNode* create();

  void setClippingRegion(const Rect& region) { _region = region; }
  const Rect& getClippingRegion() const { return _region; }
  // Disabled, the node neither clips drawing nor touches. Default enabled.
  void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
  bool isClippingEnabled() const { return _clippingEnabled; }

  // True when a touch at worldPoint may reach this node's descendants.
  bool containsWorldPoint(const Vec2& worldPoint) const;

  void visit(RenderContext& context, const AffineTransform& parentToWorld) override;

 protected:
  ClippingRectangleNode();
  ~ClippingRectangleNode() override;

 private:
  Rect _region;
  bool _clippingEnabled = true;
};

}  // namespace qe
