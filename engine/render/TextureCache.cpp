#include "engine/render/TextureCache.h"

#include <SDL_image.h>  // Required for: IMG_LoadPNG_RW

#include <filesystem>  // Required for: lexically_normal

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace qe {

TextureCache* TextureCache::getInstance() {
  static TextureCache cache;
  return &cache;
}

Texture* loadTextureFromPath(const std::string& path, const std::string& name) {
  // PNG only: the asset files are PNG, and SDL2_image's other decoders (its
  // SVG reader among them) leak on malformed files.
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  SurfaceOwner surface(stream ? IMG_LoadPNG_RW(stream) : nullptr);
  if (stream) SDL_RWclose(stream);
  if (!surface) {
    logOnce(LogLevel::Warn, "TEXTURE: cannot decode " + name + ": " + IMG_GetError());
    return nullptr;
  }
  Texture* texture = Texture::createWithSurface(std::move(surface), name);
  // Image files are pixel art: sampled nearest-neighbour unless a caller asks for linear.
  if (texture) texture->setAliasTexParameters();
  return texture;
}

Texture* TextureCache::addImage(const std::string& file) {
  if (Texture* known = getTextureForKey(file)) return known;
  if (file.empty()) return nullptr;
  std::string found = FileUtils::getInstance()->fullPathForFilename(file);
  if (found.empty()) {
    logOnce(LogLevel::Warn, "TEXTURE: missing file " + file);
    return nullptr;
  }
  std::string path = std::filesystem::path(found).lexically_normal().string();
  auto it = _byPath.find(path);
  Texture* texture = it != _byPath.end() ? it->second.get() : loadTextureFromPath(path, file);
  if (!texture) return nullptr;
  _byPath[path] = texture;
  _byKey[file] = texture;
  return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = _byKey.find(key);
  return it == _byKey.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
  if (texture)
    _byKey[key] = texture;
  else
    _byKey.erase(key);
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = _byKey.find(key);
  if (it == _byKey.end()) return;
  Texture* texture = it->second.get();
  for (auto p = _byPath.begin(); p != _byPath.end();) {
    p = p->second.get() == texture ? _byPath.erase(p) : std::next(p);
  }
  _byKey.erase(it);
}

void TextureCache::removeAllTextures() {
  _byKey.clear();
  _byPath.clear();
}

}  // namespace qe
