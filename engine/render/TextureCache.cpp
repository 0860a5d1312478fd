#include "engine/render/TextureCache.h"

#include <SDL.h>  // Required for: SDL_TLSCleanup

#include <algorithm>   // Required for: std::stable_sort
#include <atomic>      // Required for: the decoders' next file
#include <filesystem>  // Required for: lexically_normal, file_size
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

// Threads that decode beside the caller in addImages.
constexpr std::size_t kMaxDecoders = 7;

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
    // The largest files first, so that none is left to decode alone at the end;
    // a few workers and the calling thread take the next file as each finishes.
    std::vector<std::uintmax_t> sizes;
    for (const Job& job : jobs) {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(job.path, ec);
      sizes.push_back(ec ? 0 : size);
    }
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::atomic<std::size_t> next{0};
    auto decodeNext = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
        Job& job = jobs[order[i]];
        job.surface = loadPngFile(job.path, job.why);
      }
    };
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({jobs.size() - 1, cores - 1, kMaxDecoders});
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < helpers; ++i) {
      workers.emplace_back([&decodeNext] {
        decodeNext();
        SDL_TLSCleanup();  // the error text SDL kept for this thread
      });
    }
    decodeNext();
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
