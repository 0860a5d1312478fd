#include "engine/scene/Sprite.h"

#include <algorithm>  // Required for: std::clamp, std::swap

#include "engine/render/RenderContext.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace qe {
namespace {

Rect wholeTexture(Texture* texture) {
  return texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                        static_cast<float>(texture->getPixelsHigh()))
                 : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
  auto* sprite = new Sprite();
  sprite->init();
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::create(const std::string& imageFile) {
  return createWithTexture(TextureCache::getInstance()->addImage(imageFile));
}

Sprite* Sprite::create(const std::string& imageFile, const Rect& rect) {
  return createWithTexture(TextureCache::getInstance()->addImage(imageFile), rect, false);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  float f = contentScaleFactor();
  Rect px = wholeTexture(texture);
  return createWithTexture(texture, Rect(px.origin / f, px.size / f), false);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
  auto* sprite = new Sprite();
  sprite->initWithTexture(texture, rect, rotated);  // a failed init leaves an empty sprite
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* sprite = new Sprite();
  sprite->initWithSpriteFrame(frame);  // a failed init leaves an empty sprite
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
  init();
  if (!texture) return false;
  float f = contentScaleFactor();
  Rect px(rect.origin * f, rect.size * f);
  _setFrameGeometry(texture, px, rotated, Vec2::ZERO, px.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  init();
  if (!frame) return false;
  setSpriteFrame(frame);
  return true;
}

void Sprite::_setFrameGeometry(Texture* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
  _texture = texture;
  _rectInPixels = rectInPixels;
  _rectRotated = rotated;
  _offsetInPixels = offsetInPixels;
  _originalSizeInPixels = originalSizeInPixels;
  setContentSize(originalSizeInPixels / contentScaleFactor());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    _setFrameGeometry(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO);
    return;
  }
  _setFrameGeometry(frame->getTexture(), frame->getRectInPixels(), frame->isRotated(),
                    frame->getOffsetInPixels(), frame->getOriginalSizeInPixels());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

SpriteFrame* Sprite::getSpriteFrame() const {
  if (!_texture && _originalSizeInPixels == Size::ZERO) return nullptr;
  return SpriteFrame::createWithTexture(_texture.get(), _rectInPixels, _rectRotated, _offsetInPixels,
                                        _originalSizeInPixels);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == _texture.get() && frame->getRectInPixels() == _rectInPixels &&
         frame->isRotated() == _rectRotated && frame->getOffsetInPixels() == _offsetInPixels;
}

void Sprite::setTexture(Texture* texture) {
  _setFrameGeometry(texture, wholeTexture(texture), false, Vec2::ZERO, wholeTexture(texture).size);
}

void Sprite::setTexture(const std::string& imageFile) {
  setTexture(TextureCache::getInstance()->addImage(imageFile));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  float f = contentScaleFactor();
  _setFrameGeometry(_texture.get(), Rect(rect.origin * f, rect.size * f), rotated, Vec2::ZERO,
                    untrimmedSize * f);
}

Rect Sprite::getTextureRect() const {
  float f = contentScaleFactor();
  return Rect(_rectInPixels.origin / f, _rectInPixels.size / f);
}

void Sprite::draw(RenderContext& context, const AffineTransform& worldTransform) {
  Texture* texture = _texture.get();
  if (!texture || _rectInPixels.size.width <= 0 || _rectInPixels.size.height <= 0) return;
  const float f = contentScaleFactor();
  const float tw = static_cast<float>(texture->getPixelsWide());
  const float th = static_cast<float>(texture->getPixelsHigh());

  // Where the (trimmed) rectangle sits in the untrimmed content, y up.
  const Size& size = _rectInPixels.size;
  float ox = _flippedX ? -_offsetInPixels.x : _offsetInPixels.x;
  float oy = _flippedY ? -_offsetInPixels.y : _offsetInPixels.y;
  Rect local(((_originalSizeInPixels.width - size.width) * 0.5f + ox) / f,
             ((_originalSizeInPixels.height - size.height) * 0.5f + oy) / f, size.width / f, size.height / f);

  // Texture coordinates, clamped to the image so an oversized rectangle stretches it.
  float sw = _rectRotated ? size.height : size.width;
  float sh = _rectRotated ? size.width : size.height;
  float u0 = std::clamp(_rectInPixels.origin.x / tw, 0.0f, 1.0f);
  float v0 = std::clamp(_rectInPixels.origin.y / th, 0.0f, 1.0f);
  float u1 = std::clamp((_rectInPixels.origin.x + sw) / tw, 0.0f, 1.0f);
  float v1 = std::clamp((_rectInPixels.origin.y + sh) / th, 0.0f, 1.0f);
  QuadTexCoords uv;
  if (_rectRotated) {
    // Stored turned 90 degrees clockwise: the frame's left edge is the region's top row.
    uv.bl = {u0, v0};
    uv.br = {u0, v1};
    uv.tl = {u1, v0};
    uv.tr = {u1, v1};
  } else {
    uv = QuadTexCoords::upright(u0, v0, u1, v1);
  }
  if (_flippedX) {
    std::swap(uv.bl, uv.br);
    std::swap(uv.tl, uv.tr);
  }
  if (_flippedY) {
    std::swap(uv.bl, uv.tl);
    std::swap(uv.br, uv.tr);
  }
  context.drawQuad(texture, worldTransform, local, uv, Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace qe
