// SpriteFrame: a rectangle of a texture that a sprite shows, with the trim
// data of atlas packers (offset and untrimmed size) and the rotated flag.
// Stored in texture pixels; the design-unit getters divide by the director's
// content scale factor (0.5: one pixel covers two design units).
// Depends on: engine/base (Ref, Types), engine/render/Texture.h, engine/scene/SceneHost.h.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture.h"

namespace qe {

class SpriteFrame : public Ref {
 public:
  // rectInPixels: where the frame is in the texture, as its unrotated size (a
  // rotated frame covers rect.height x rect.width texture pixels, turned 90
  // degrees clockwise). offsetInPixels: centre of the trimmed rectangle
  // relative to the untrimmed image's centre, y up. texture may be nullptr (an
  // atlas whose image is missing): such a frame has a size and draws nothing.
  static SpriteFrame* createWithTexture(Texture* texture, const Rect& rectInPixels, bool rotated,
                                        const Vec2& offsetInPixels,
                                        const Size& originalSizeInPixels);
  // The whole rectangle untrimmed, unrotated.
  static SpriteFrame* createWithTexture(Texture* texture, const Rect& rectInPixels);

  Texture* getTexture() const { return _texture.get(); }
  const Rect& getRectInPixels() const { return _rectInPixels; }
  bool isRotated() const { return _rotated; }
  const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
  const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }

  // The same in design units.
  Rect getRect() const;
  Vec2 getOffset() const;
  Size getOriginalSize() const;

  SpriteFrame* clone() const;

 protected:
  SpriteFrame() = default;
  ~SpriteFrame() override = default;

 private:
  RefPtr<Texture> _texture;
  Rect _rectInPixels;
  bool _rotated = false;
  Vec2 _offsetInPixels;
  Size _originalSizeInPixels;
};

// Image pixels per design unit (the director's content scale factor; 1 when unset or invalid).
float contentScaleFactor();

}  // namespace qe
