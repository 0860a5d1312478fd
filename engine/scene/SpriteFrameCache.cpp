#include "engine/scene/SpriteFrameCache.h"

#include <filesystem>  // Required for: path (directory of the atlas)

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/formats/Atlas.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {

// The texture an atlas names, beside the atlas first, then through the search paths.
Texture* atlasTexture(const std::string& plistPath, const std::string& textureFile) {
  namespace fs = std::filesystem;
  fs::path beside = fs::path(plistPath).parent_path() / textureFile;
  std::error_code ec;
  if (!textureFile.empty() && fs::is_regular_file(beside, ec)) {
    return TextureCache::getInstance()->addImage(beside.lexically_normal().string());
  }
  return TextureCache::getInstance()->addImage(textureFile);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache cache;
  return &cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  return _addAtlas(plist, "", nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
  return _addAtlas(plist, textureFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
  return _addAtlas(plist, "", texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedFiles.count(plist) != 0;
}

bool SpriteFrameCache::_addAtlas(const std::string& plist, const std::string& textureFile,
                                 Texture* texture) {
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(plist);
  if (path.empty()) {
    logOnce(LogLevel::Warn, "SPRITE: missing atlas " + plist);
    return false;
  }
  Atlas atlas;
  std::string error;
  if (!parseAtlas(files->getStringFromFile(path), atlas, error)) {
    logOnce(LogLevel::Warn, "SPRITE: malformed atlas " + plist + ": " + error);
    return false;
  }
  if (!error.empty()) logOnce(LogLevel::Warn, "SPRITE: " + plist + ": " + error);

  if (!texture) {
    std::string name = textureFile;
    if (name.empty()) name = atlas.textureFileName;
    if (name.empty())
      name = std::filesystem::path(plist).replace_extension(".png").filename().string();
    texture = atlasTexture(path, name);
    if (!texture)
      logOnce(LogLevel::Warn,
              "SPRITE: texture " + name + " of " + plist + " is missing; its frames draw nothing");
  }
  for (const AtlasFrame& f : atlas.frames) {
    addSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(f.x, f.y, f.w, f.h), f.rotated,
                                       Vec2(f.offsetX, f.offsetY), Size(f.sourceW, f.sourceH)),
        f.name);
  }
  _loadedFiles.insert(plist);
  return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame) _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
  auto it = _frames.find(name);
  return it == _frames.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  SpriteFrame* frame = findSpriteFrame(name);
  if (!frame) logOnce(LogLevel::Warn, "SPRITE: missing frame " + name);
  return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
  _frames.clear();
  _loadedFiles.clear();
}

}  // namespace qe
