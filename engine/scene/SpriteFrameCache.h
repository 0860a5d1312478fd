// SpriteFrameCache: every sprite frame by name, loaded from .plist atlases
// (with their texture) or added by hand. One namespace of names for all
// sheets: a later sheet replaces a frame of the same name. Engine thread only.
// Depends on: engine/render (Atlas, TextureCache), engine/base/FileUtils.h, SpriteFrame.
#pragma once

#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace qe {

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();

  // Loads the atlas and its texture (named in the atlas' metadata, else the
  // .plist name with .png; looked up beside the atlas first, then through the
  // search paths). Returns false, logged once ("SPRITE: "), when the atlas is
  // missing or malformed. When only the texture is missing, the frames are
  // still added (with their sizes) and draw nothing. A second call for the
  // same file does nothing.
  bool addSpriteFramesWithFile(const std::string& plist);
  // The same with the texture given.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  // Reads the atlases and starts parsing them on a thread of its own, then
  // returns (a host calls it early in start-up); addSpriteFramesWithFile of
  // one of them later takes the parsed frames instead of parsing again. An
  // atlas that does not parse is parsed (and reported) again when it is
  // added. Nothing in a build without threads.
  void prefetchAtlases(const std::vector<std::string>& plists);

  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // The frame, or nullptr (logged once as a missing frame).
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // The same without the log line (probing).
  SpriteFrame* findSpriteFrame(const std::string& name) const;

  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  std::size_t size() const { return _frames.size(); }

 private:
  struct Parsed;
  SpriteFrameCache();
  ~SpriteFrameCache();
  bool _addAtlas(const std::string& plist, const std::string& textureFile, Texture* texture);
  // Waits for a prefetch still parsing.
  void _joinPrefetch();

  std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
  std::set<std::string> _loadedFiles;
  // Atlases parsed ahead (by normalised path), and the thread parsing them.
  std::vector<Parsed> _parsed;
  std::thread _parsing;
};

}  // namespace qe
