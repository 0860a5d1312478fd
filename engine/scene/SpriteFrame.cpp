/*
 * Builds frames that stay in texture pixels and converts to design units on each getter call, so a
 * changed scale factor shows up without rebuilding a frame.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/SceneHost.h"  // Required for: the content scale factor

namespace qe {

float contentScaleFactor() {
  SceneHost* host = SceneHost::required();
  float f = host ? host->getContentScaleFactor() : 1.0f;
  // The getters divide by this, so zero, negative and NaN factors, which all fail the comparison,
  // become 1.
  return f > 0.0f ? f : 1.0f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rectInPixels,
                                            bool rotated, const Vec2& offsetInPixels,
                                            const Size& originalSizeInPixels) {
  auto* frame = new SpriteFrame();
  frame->_texture = texture;
  frame->_rectInPixels = rectInPixels;
  frame->_rotated = rotated;
  frame->_offsetInPixels = offsetInPixels;
  frame->_originalSizeInPixels = originalSizeInPixels;
  // Callers that keep the frame must hold their own reference, as the frame cache does with a
  // RefPtr.
  frame->autorelease();
  return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rectInPixels) {
  return createWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

Rect SpriteFrame::getRect() const {
  float f = contentScaleFactor();
  // At a factor of 0.5, a 100 x 40 pixel rectangle at (10, 20) becomes 200 x 80 at (20, 40).
  return Rect(_rectInPixels.origin / f, _rectInPixels.size / f);
}

Vec2 SpriteFrame::getOffset() const { return _offsetInPixels / contentScaleFactor(); }

Size SpriteFrame::getOriginalSize() const { return _originalSizeInPixels / contentScaleFactor(); }

SpriteFrame* SpriteFrame::clone() const {
  return createWithTexture(_texture.get(), _rectInPixels, _rotated, _offsetInPixels,
                           _originalSizeInPixels);
}

}  // namespace qe
