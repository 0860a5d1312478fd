#include "engine/scene/Sprite.h"

#include <SDL.h>  // Required for: SDL_CreateRGBSurfaceWithFormat (upright copies of rotated frames)

#include <algorithm>  // Required for: std::clamp, std::swap
#include <cstring>    // Required for: memcpy
#include <map>
#include <tuple>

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

// Rotated atlas frames are drawn from an upright copy of their pixels, made
// once per texture and frame: the software renderer cannot turn an image
// inside an upright quad, and rotated frames are rare.
Texture* uprightCopy(Texture* texture, const Rect& rectInPixels) {
  using Key = std::tuple<std::uint64_t, int, int, int, int>;
  static auto* copies = new std::map<Key, RefPtr<Texture>>();
  const int x = static_cast<int>(rectInPixels.origin.x),
            y = static_cast<int>(rectInPixels.origin.y);
  const int w = static_cast<int>(rectInPixels.size.width),
            h = static_cast<int>(rectInPixels.size.height);
  Key key{texture->id(), x, y, w, h};
  auto it = copies->find(key);
  if (it != copies->end()) return it->second.get();
  // The region is h x w pixels, turned clockwise: upright (ux, uy) is stored at (x + h - 1 - uy, y + ux).
  SDL_Surface* source = texture->surface();
  SurfaceOwner upright(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                      SDL_PIXELFORMAT_RGBA32));
  if (!upright) return nullptr;
  for (int uy = 0; uy < h; ++uy) {
    for (int ux = 0; ux < w; ++ux) {
      int sx = x + h - 1 - uy, sy = y + ux;
      if (sx < 0 || sy < 0 || sx >= source->w || sy >= source->h) continue;
      std::memcpy(static_cast<Uint8*>(upright->pixels) + uy * upright->pitch + ux * 4,
                  static_cast<const Uint8*>(source->pixels) + sy * source->pitch + sx * 4, 4);
    }
  }
  Texture* copy = Texture::createWithSurface(std::move(upright), texture->getName() + ":upright");
  (*copies)[key] = copy;
  return copy;
}

}  // namespace

Sprite* Sprite::create() { return initialized(new Sprite(), &Sprite::init); }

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
  // A missing texture still gives a sprite: an empty one, as a missing frame does.
  return initialized(new Sprite(), [&](Sprite* sprite) {
    sprite->initWithTexture(texture, rect, rotated);
    return true;
  });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  // A missing frame still gives a sprite: the empty one.
  return initialized(new Sprite(), [&](Sprite* sprite) {
    sprite->initWithSpriteFrame(frame);
    return true;
  });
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
  return SpriteFrame::createWithTexture(_texture.get(), _rectInPixels, _rectRotated,
                                        _offsetInPixels, _originalSizeInPixels);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == _texture.get() &&
         frame->getRectInPixels() == _rectInPixels && frame->isRotated() == _rectRotated &&
         frame->getOffsetInPixels() == _offsetInPixels;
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
             ((_originalSizeInPixels.height - size.height) * 0.5f + oy) / f, size.width / f,
             size.height / f);

  // Texture coordinates, clamped to the image so an oversized rectangle stretches it.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (_rectRotated) {
    texture = uprightCopy(texture, _rectInPixels);
    if (!texture) return;
    texture->setFilter(_texture->getFilter());
  } else {
    u0 = std::clamp(_rectInPixels.origin.x / tw, 0.0f, 1.0f);
    v0 = std::clamp(_rectInPixels.origin.y / th, 0.0f, 1.0f);
    u1 = std::clamp((_rectInPixels.origin.x + size.width) / tw, 0.0f, 1.0f);
    v1 = std::clamp((_rectInPixels.origin.y + size.height) / th, 0.0f, 1.0f);
    // A rectangle one texel across (a colour stretched over a whole backdrop)
    // samples that texel's centre: a GPU interpolating towards the texel's
    // edge lands a hair outside it, in an atlas frame's transparent padding,
    // which the stretch makes rows of nothing along the screen's edge.
    // (Under 1.5 texels: the span of 286/428 to 287/428 is not exactly one.)
    if ((u1 - u0) * tw < 1.5f) u0 = u1 = (u0 + u1) * 0.5f;
    if ((v1 - v0) * th < 1.5f) v0 = v1 = (v0 + v1) * 0.5f;
  }
  QuadTexCoords uv = QuadTexCoords::upright(u0, v0, u1, v1);
  if (_flippedX) {
    std::swap(uv.bl, uv.br);
    std::swap(uv.tl, uv.tr);
  }
  if (_flippedY) {
    std::swap(uv.bl, uv.tl);
    std::swap(uv.br, uv.tr);
  }
  context.drawQuad(texture, worldTransform, local, uv,
                   Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace qe
