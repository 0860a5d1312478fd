/*
 * Limits drawing and touches of a subtree to one rectangle in the node's own space. The
 * constructor registers a touch test with EventDispatcher under this node's address and the
 * destructor takes it out again, while visit puts a clip around the drawing of the subtree. Both
 * read the same region and enabled flag.
 */
#include "engine/ui/ClippingRectangleNode.h"

#include "engine/input/EventDispatcher.h"
#include "engine/render/RenderContext.h"

namespace qe {

namespace {
bool clipContains(const Node* node, const Vec2& worldPoint) {
  return static_cast<const ClippingRectangleNode*>(node)->containsWorldPoint(worldPoint);
}
}  // namespace

ClippingRectangleNode::ClippingRectangleNode() {
  EventDispatcher::setTouchClip(this, &clipContains);
}

ClippingRectangleNode::~ClippingRectangleNode() { EventDispatcher::clearTouchClip(this); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
  return initialized(new ClippingRectangleNode(), [&](ClippingRectangleNode* node) {
    node->_region = region;
    return node->init();
  });
}

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::ZERO); }

bool ClippingRectangleNode::containsWorldPoint(const Vec2& worldPoint) const {
  if (!_clippingEnabled) return true;
  return _region.containsPoint(convertToNodeSpace(worldPoint));
}

void ClippingRectangleNode::visit(RenderContext& context, const AffineTransform& parentToWorld) {
  if (!isVisible() || !_clippingEnabled) {
    Node::visit(context, parentToWorld);
    return;
  }
  // This transform serves the clip alone; Node::visit is still given the parent's transform.
  AffineTransform world = AffineTransform::concat(getNodeToParentTransform(), parentToWorld);
  context.pushClip(world, _region);
  Node::visit(context, parentToWorld);
  context.popClip();
}

}  // namespace qe
