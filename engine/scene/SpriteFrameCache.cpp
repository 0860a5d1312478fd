/*
 * Turns atlas files into named frames that share a texture, and can parse the files ahead on a
 * worker thread. A prefetch resolves the paths on the calling thread, appends an entry for each
 * file found and lets the worker fill those in. A later add waits for the worker, takes the entry
 * with its path, or else parses the file itself. The entry list has no lock: joining the worker
 * before searching or changing the list keeps the two threads apart.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <filesystem>  // Required for: path (directory of the atlas)
#include <fstream>     // Required for: the prefetch's reading
#include <iterator>    // Required for: istreambuf_iterator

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
  // An empty name would leave just the directory. With the error_code overload a failed lookup
  // counts as not found instead of throwing.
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

struct SpriteFrameCache::Parsed {
  std::string path;  // normalised
  Atlas atlas;
  std::string error;
  bool ok = false;
};

SpriteFrameCache::SpriteFrameCache() = default;
// Destroying a std::thread that is still joinable terminates the program, so the worker is waited
// for first.
SpriteFrameCache::~SpriteFrameCache() { _joinPrefetch(); }

void SpriteFrameCache::_joinPrefetch() {
  if (_parsing.joinable()) _parsing.join();
}

void SpriteFrameCache::prefetchAtlases(const std::vector<std::string>& plists) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  // An earlier worker must end first: push_back below can move the entries it is writing to, and
  // assigning to a joinable std::thread terminates the program.
  _joinPrefetch();
  FileUtils* files = FileUtils::getInstance();
  // Results not yet taken from an earlier prefetch stay: with 3 of them, the new worker starts at
  // index 3.
  const std::size_t first = _parsed.size();
  for (const std::string& plist : plists) {
    const std::string path = files->fullPathForFilename(plist);
    if (path.empty()) continue;  // said when it is added
    Parsed parsed;
    // _addAtlas normalises its path the same way before comparing, so a/./b.plist finds the entry
    // for a/b.plist.
    parsed.path = std::filesystem::path(path).lexically_normal().string();
    _parsed.push_back(std::move(parsed));
  }
  // Only the thread touches the new entries until _joinPrefetch. A file it
  // cannot read is read (and reported) again when it is added.
  _parsing = std::thread([this, first] {
    for (std::size_t i = first; i < _parsed.size(); ++i) {
      Parsed& p = _parsed[i];
      std::ifstream in(p.path, std::ios::binary);
      if (!in) continue;  // not ok
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      p.ok = parseAtlas(text, p.atlas, p.error);
    }
  });
#else
  (void)plists;  // a page without threads parses each atlas when it is added
#endif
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
  // The name is compared exactly as passed, and a loaded one returns before textureFile or texture
  // is looked at.
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(plist);
  if (path.empty()) {
    logOnce(LogLevel::Warn, "SPRITE: missing atlas " + plist);
    return false;
  }
  Atlas atlas;
  std::string error;
  bool parsed = false;
  if (!_parsed.empty() || _parsing.joinable()) {
    // The worker may still be writing, so the wait comes before the search. It lasts until the
    // whole prefetch is done, not just this atlas.
    _joinPrefetch();
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    for (auto it = _parsed.begin(); it != _parsed.end(); ++it) {
      if (it->path != normal) continue;
      if (it->ok) {
        atlas = std::move(it->atlas);
        error = std::move(it->error);
        parsed = true;
      }
      // An entry serves one add and is dropped even if its parse failed; the file is then parsed
      // again below, which fills in the error to report. erase invalidates the iterator, hence the
      // break.
      _parsed.erase(it);
      break;
    }
  }
  if (!parsed && !parseAtlas(files->getStringFromFile(path), atlas, error)) {
    logOnce(LogLevel::Warn, "SPRITE: malformed atlas " + plist + ": " + error);
    return false;
  }
  // A parse can succeed and still leave a message, which is logged without stopping the load.
  if (!error.empty()) logOnce(LogLevel::Warn, "SPRITE: " + plist + ": " + error);

  if (!texture) {
    // The caller's name wins, then the atlas's own, then one made from the plist: ui/hud.plist
    // gives hud.png.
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
  // Recorded only after the frames are in, so an atlas that could not be found or parsed can be
  // tried again, while one lacking just its texture counts as loaded.
  _loadedFiles.insert(plist);
  return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  // A null frame is ignored and leaves an existing entry of that name in place.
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

// The atlas stays in _loadedFiles, so adding it again under the same name does not bring this
// frame back; removeSpriteFrames clears both.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
  _joinPrefetch();
  _parsed.clear();
  _frames.clear();
  _loadedFiles.clear();
}

}  // namespace qe
