#include "engine/render/TextureCache.h"

#include <SDL.h>  // Required for: SDL_TLSCleanup

#include <filesystem>  // Required for: lexically_normal
#include <thread>      // Required for: the decoding workers of addImages

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/PngFile.h"

namespace qe {

TextureCache* TextureCache::getInstance() {
  static TextureCache cache;
  return &cache;
}

namespace {

// The texture of decoded pixels (nullptr: logged with why the file did not decode).
Texture* textureOf(SurfaceOwner surface, const std::string& name, const std::string& why) {
  if (!surface) {
    logOnce(LogLevel::Warn, "TEXTURE: cannot decode " + name + ": " + why);
    return nullptr;
  }
  Texture* texture = Texture::createWithSurface(std::move(surface), name);
  // Image files are pixel art: sampled nearest-neighbour unless a caller asks for linear.
  if (texture) texture->setAliasTexParameters();
  return texture;
}

}  // namespace

Texture* loadTextureFromPath(const std::string& path, const std::string& name) {
  std::string why;
  SurfaceOwner surface = loadPngFile(path, why);
  return textureOf(std::move(surface), name, why);
}

void TextureCache::addImages(const std::vector<std::string>& files) {
  struct Job {
    std::string file, path;
    SurfaceOwner surface;
    std::string why;
  };
  std::vector<Job> jobs;
  for (const std::string& file : files) {
    if (file.empty() || getTextureForKey(file)) continue;
    const std::string found = FileUtils::getInstance()->fullPathForFilename(file);
    if (found.empty()) continue;  // addImage below says it is missing
    std::string path = std::filesystem::path(found).lexically_normal().string();
    if (_byPath.count(path) == 0) jobs.push_back(Job{file, std::move(path), nullptr, {}});
  }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without threads (the web build) decodes them one by one below.
  jobs.clear();
#endif
  if (jobs.size() > 1) {
    std::vector<std::thread> workers;
    for (Job& job : jobs) {
      workers.emplace_back([&job] {
        job.surface = loadPngFile(job.path, job.why);
        SDL_TLSCleanup();  // the error text SDL kept for this thread
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (Job& job : jobs) {
      if (_byPath.count(job.path)) continue;  // two names of one file
      if (Texture* texture = textureOf(std::move(job.surface), job.file, job.why))
        _byPath[job.path] = texture;
    }
  }
  for (const std::string& file : files) addImage(file);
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
