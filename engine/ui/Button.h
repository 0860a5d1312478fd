// Button: a widget showing one of three images: normal, pressed (while
// highlighted) and disabled (while disabled or dimmed). Images come from
// sprite frames or image files; a missing name shows the normal image, a
// missing frame an empty sprite (logged once by the sprite). Touch enabled
// by default, so it swallows the touches it takes.
// Depends on: ui/Widget, scene/Sprite.
#pragma once

#include <string>

#include "engine/ui/Widget.h"  // Required for: Widget

namespace qe {
class Sprite;
}

namespace qe::ui {

class Button : public Widget {
 public:
  static Button* create();
  static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                        const std::string& disabledImage = "",
                        TextureResType type = TextureResType::LOCAL);
  bool init() override;

  // Empty names keep the normal image for that state. The content size becomes the normal image's.
  void loadTextures(const std::string& normal, const std::string& pressed,
                    const std::string& disabled, TextureResType type = TextureResType::LOCAL);
  void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

  // The image sprites (children of the button); exactly one is visible.
  Sprite* getNormalImage() const { return _normal; }
  Sprite* getPressedImage() const { return _pressed; }
  Sprite* getDisabledImage() const { return _disabled; }

  void setContentSize(const Size& size) override;

 protected:
  Button() = default;
  void _onStateChanged() override;

 private:
  void _load(Sprite* sprite, const std::string& name, TextureResType type);
  void _layoutImages();

  Sprite* _normal = nullptr;
  Sprite* _pressed = nullptr;
  Sprite* _disabled = nullptr;
  bool _pressedLoaded = false;
  bool _disabledLoaded = false;
  std::string _normalName;
  TextureResType _normalType = TextureResType::LOCAL;
};

}  // namespace qe::ui
