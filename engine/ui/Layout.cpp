/*
 * Paints an optional solid background and can confine its subtree to the content rectangle.
 * Drawing is confined by a clip pushed and popped in visit, touches by a test registered for the
 * object's lifetime; both follow the clipping flag and the current content size.
 */
#include "engine/ui/Layout.h"

#include "engine/input/EventDispatcher.h"
#include "engine/render/RenderContext.h"

namespace qe::ui {

namespace {
bool layoutClipContains(const Node* node, const Vec2& worldPoint) {
  auto* layout = static_cast<const Layout*>(node);
  // The test is registered for every Layout, whatever its flag, so one that does not clip has to
  // let each point through.
  if (!layout->isClippingEnabled()) return true;
  const Size& size = layout->getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(layout->convertToNodeSpace(worldPoint));
}
}  // namespace

Layout::Layout() { EventDispatcher::setTouchClip(this, &layoutClipContains); }

Layout::~Layout() { EventDispatcher::clearTouchClip(this); }

Layout* Layout::create() { return initialized(new Layout(), &Layout::init); }

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  return true;
}

Color4B Layout::getBackGroundDisplayedColor() const {
  // The cast comes after the division: 128 and 128 give 16384 / 255, cut to 64.
  auto alpha = static_cast<std::uint8_t>(_backGroundOpacity * getDisplayedOpacity() / 255);
  return Color4B(_backGroundColor, alpha);
}

void Layout::draw(RenderContext& context, const AffineTransform& worldTransform) {
  if (_backGroundType != BackGroundColorType::SOLID) return;
  const Size& size = getContentSize();
  context.drawSolidRect(worldTransform, Rect(0, 0, size.width, size.height),
                        getBackGroundDisplayedColor());
}

void Layout::visit(RenderContext& context, const AffineTransform& parentToWorld) {
  if (!isVisible() || !_clippingEnabled) {
    Widget::visit(context, parentToWorld);
    return;
  }
  AffineTransform world = AffineTransform::concat(getNodeToParentTransform(), parentToWorld);
  const Size& size = getContentSize();
  context.pushClip(world, Rect(0, 0, size.width, size.height));
  Widget::visit(context, parentToWorld);
  context.popClip();
}

}  // namespace qe::ui
