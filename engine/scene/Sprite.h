// Sprite: a node that shows one sprite frame (a texture rectangle) over its
// content size, tinted by its displayed colour and opacity. Made from a frame
// of the SpriteFrameCache, from an image file, or from an image file with a
// texture rectangle. Factories never return nullptr: a missing frame or file
// is logged once and gives an empty sprite (no texture, size 0) that draws
// nothing. Depends on: Node, SpriteFrame(Cache), engine/render (Texture,
// TextureCache, RenderContext).
//
// Units: texture rectangles passed here are in design units (image pixels /
// content scale factor). A rectangle that reaches past the image stretches the
// image over it instead of repeating it, so a 1 x 1 image with a screen-sized
// rectangle covers the screen in its colour.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace qe {

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& imageFile);
  static Sprite* create(const std::string& imageFile, const Rect& rect);
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& frameName);

  bool init() override;
  bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
  bool initWithSpriteFrame(SpriteFrame* frame);

  // Shows another frame; the content size becomes the frame's untrimmed size.
  // nullptr (or a missing name, logged) empties the sprite.
  void setSpriteFrame(SpriteFrame* frame);
  void setSpriteFrame(const std::string& frameName);
  // A frame describing what the sprite shows now (nullptr when empty).
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  Texture* getTexture() const { return _texture.get(); }
  // Shows the whole texture (nullptr empties the sprite).
  void setTexture(Texture* texture);
  void setTexture(const std::string& imageFile);
  // rect in design units; the content size becomes its size.
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  // The rectangle shown, in design units.
  Rect getTextureRect() const;
  bool isTextureRectRotated() const { return _rectRotated; }

  void setFlippedX(bool flipped) { _flippedX = flipped; }
  void setFlippedY(bool flipped) { _flippedY = flipped; }
  bool isFlippedX() const { return _flippedX; }
  bool isFlippedY() const { return _flippedY; }

  void draw(RenderContext& context, const AffineTransform& worldTransform) override;

 protected:
  Sprite() = default;
  ~Sprite() override = default;

  void _setFrameGeometry(Texture* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& originalSizeInPixels);

  RefPtr<Texture> _texture;
  Rect _rectInPixels;  // in the texture, unrotated size
  bool _rectRotated = false;
  Vec2 _offsetInPixels;        // trim offset, y up
  Size _originalSizeInPixels;  // untrimmed size
  bool _flippedX = false;
  bool _flippedY = false;
};

}  // namespace qe
