/*
 * A layer starts at the window size and a colour layer fills its content rectangle with one
 * colour. The create and init overloads without a size funnel into initWithColor, which runs the
 * base init first. The colour is kept in the node's own colour and opacity, so cascading from a
 * parent reaches the fill.
 */
#include "engine/scene/Layer.h"

#include "engine/render/RenderContext.h"  // Required for: drawSolidRect
#include "engine/scene/SceneHost.h"       // Required for: the window size

namespace qe {

namespace {
// With no host the result is a default Size, so layers can still be created.
Size winSize() {
  SceneHost* host = SceneHost::required();
  return host ? host->getWinSize() : Size();
}
}  // namespace

Layer* Layer::create() { return initialized(new Layer(), &Layer::init); }

bool Layer::init() {
  if (!Node::init()) return false;
  setContentSize(winSize());
  return true;
}

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
  Size win = winSize();
  return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return initialized(new LayerColor(),
                     [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size win = winSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  // Replaces the window size that Layer::init has just set.
  setContentSize(Size(width, height));
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  return true;
}

void LayerColor::draw(RenderContext& context, const AffineTransform& worldTransform) {
  // A fully transparent fill, which is the default colour, issues no draw call.
  if (getDisplayedOpacity() == 0) return;
  const Size& size = getContentSize();
  context.drawSolidRect(worldTransform, Rect(0.0f, 0.0f, size.width, size.height),
                        getDisplayedColor4B());
}

}  // namespace qe
