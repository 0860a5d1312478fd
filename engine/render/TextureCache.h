// TextureCache: loads PNG image files through
// the search paths, once each, and keeps them until removed. Also keeps
// textures added under a key (generated images). Engine thread only (addImages
// decodes on worker threads of its own and waits for them).
// Depends on: engine/render/PngFile.h, engine/base/FileUtils.h, engine/render/Texture.h.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace qe {

class TextureCache {
 public:
  static TextureCache* getInstance();

  // The texture of the file (found through the search paths), loaded on first
  // use. nullptr when the file is missing or not a PNG image (logged once with
  // "TEXTURE: "). The cache holds the texture; callers retain it to keep it
  // past removeAllTextures. A loaded file samples nearest-neighbour (pixel
  // art); setAntiAliasTexParameters switches it to linear.
  Texture* addImage(const std::string& file);
  // addImage for each file, the files not loaded yet decoded side by side by
  // the calling thread and a few workers, largest first (the images a scene
  // needs at start).
  void addImages(const std::vector<std::string>& files);
  // A texture by the name it was added under (the file name given to
  // addImage, or the key of addTexture); nullptr when absent. No loading.
  Texture* getTextureForKey(const std::string& key) const;
  // Keeps texture under key (retained), replacing what was there.
  void addTexture(const std::string& key, Texture* texture);

  // Starts decoding the files not loaded yet on worker threads and returns at
  // once (a host calls it early in start-up, before the scene that needs them
  // is built); the next addImage or addImages waits for them and takes the
  // pixels instead of decoding again. Nothing in a build without threads.
  void prefetchImages(const std::vector<std::string>& files);

  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  std::size_t size() const { return _byKey.size(); }

 private:
  struct Batch;
  struct DecodeJob;
  struct Decoded {
    SurfaceOwner surface;
    std::string why;
  };
  TextureCache();
  ~TextureCache();
  std::vector<DecodeJob> _jobsFor(const std::vector<std::string>& files) const;
  // By the name asked for, and by normalised full path so that two names of
  // one file ("fish.png" and its full path) share one texture.
  std::unordered_map<std::string, RefPtr<Texture>> _byKey;
  std::unordered_map<std::string, RefPtr<Texture>> _byPath;
  // A prefetch still decoding, and the pixels of finished ones not asked for yet (by path).
  std::unique_ptr<Batch> _prefetch;
  std::unordered_map<std::string, Decoded> _decoded;
  void _collectPrefetch();
};

// Decodes an image file from a full path into an autoreleased texture
// (nullptr with a logged reason on failure). Does not touch the cache.
Texture* loadTextureFromPath(const std::string& path, const std::string& name);

}  // namespace qe
