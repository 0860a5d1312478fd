/*
 * Keeps three overlapping child sprites, one per state, and shows exactly one of them. The load
 * methods fill the sprites and remember the normal image, which stands in for a pressed or
 * disabled image that has no name of its own. Size changes go through _layoutImages to keep the
 * sprites centred, and state changes go through _onStateChanged to pick the visible one.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Sprite.h"

namespace qe::ui {

Button* Button::create() { return initialized(new Button(), &Button::init); }

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage, TextureResType type) {
  Button* button = create();
  button->loadTextures(normalImage, pressedImage, disabledImage, type);
  return button;
}

bool Button::init() {
  if (!Widget::init()) return false;
  for (Sprite** slot : {&_normal, &_pressed, &_disabled}) {
    *slot = Sprite::create();
    (*slot)->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(*slot);
  }
  setTouchEnabled(true);
  _onStateChanged();
  return true;
}

void Button::_load(Sprite* sprite, const std::string& name, TextureResType type) {
  if (type == TextureResType::PLIST) {
    sprite->setSpriteFrame(name);
  } else {
    sprite->setTexture(name);
  }
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
  // With the normal image first, an empty pressed or disabled name falls back to the new normal
  // image, not the previous one.
  loadTextureNormal(normal, type);
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
  _normalName = name;
  _normalType = type;
  if (!name.empty()) _load(_normal, name, type);
  // States without an image of their own follow each change of the normal one; a state loaded by
  // name keeps its image.
  if (!_pressedLoaded && !name.empty()) _load(_pressed, name, type);
  if (!_disabledLoaded && !name.empty()) _load(_disabled, name, type);
  Widget::setContentSize(_normal->getContentSize());
  _layoutImages();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
  _pressedLoaded = !name.empty();
  if (_pressedLoaded) {
    _load(_pressed, name, type);
  } else if (!_normalName.empty()) {
    _load(_pressed, _normalName, _normalType);
  }
  _layoutImages();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  _disabledLoaded = !name.empty();
  if (_disabledLoaded) {
    _load(_disabled, name, type);
  } else if (!_normalName.empty()) {
    _load(_disabled, _normalName, _normalType);
  }
  _layoutImages();
}

void Button::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  _layoutImages();
}

void Button::_layoutImages() {
  const Size& size = getContentSize();
  for (Sprite* sprite : {_normal, _pressed, _disabled}) {
    if (sprite) sprite->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
  }
}

void Button::_onStateChanged() {
  // The sprites are null until init has made them; init calls this again once they exist.
  if (!_normal) return;
  Sprite* shown = _normal;
  // Disabled or dimmed wins over highlighted, so such a button never shows its pressed image.
  if (!_enabled || !_bright) {
    shown = _disabled;
  } else if (_highlighted) {
    shown = _pressed;
  }
  for (Sprite* sprite : {_normal, _pressed, _disabled}) sprite->setVisible(sprite == shown);
}

}  // namespace qe::ui
