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

// Files decoding side by side, largest first (so that none is left to decode
// alone at the end): each worker, and a caller that helps, takes the next file
// as it finishes one. The workers only touch the jobs; the engine thread
// starts them and joins them in finish().
struct TextureCache::DecodeJob {
  std::string file, path;
  SurfaceOwner surface;
  std::string why;
};

struct TextureCache::Batch {
  using Job = DecodeJob;
  std::vector<Job> jobs;
  std::vector<std::size_t> order;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;

  explicit Batch(std::vector<Job> files) : jobs(std::move(files)) {
    std::vector<std::uintmax_t> sizes;
    for (const Job& job : jobs) {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(job.path, ec);
      sizes.push_back(ec ? 0 : size);
    }
    order.resize(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return sizes[x] > sizes[y]; });
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() { finish(); }

  void decodeNext() {
    for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
      Job& job = jobs[order[i]];
      job.surface = loadPngFile(job.path, job.why);
    }
  }
  // Starts up to `count` workers (fewer when there are fewer files). The
  // caller starts one, which starts the others: making threads costs the
  // caller a fraction of a millisecond each.
  void start(std::size_t count) {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    count = std::min<std::size_t>({count, jobs.size(), cores - 1, kMaxDecoders});
    if (count == 0) return;
    workers.emplace_back([this, count] {
      std::vector<std::thread> others;
      for (std::size_t i = 1; i < count; ++i) {
        others.emplace_back([this] {
          decodeNext();
          SDL_TLSCleanup();  // the error text SDL kept for this thread
        });
      }
      decodeNext();
      for (std::thread& other : others) other.join();
      SDL_TLSCleanup();
    });
  }
  // Decodes what no worker has taken yet on the calling thread, then waits for the workers.
  void finish() {
    decodeNext();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  }
};

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;  // a prefetch still decoding is waited for

std::vector<TextureCache::DecodeJob> TextureCache::_jobsFor(
    const std::vector<std::string>& files) const {
  std::vector<DecodeJob> jobs;
  for (const std::string& file : files) {
    if (file.empty() || getTextureForKey(file)) continue;
    const std::string found = FileUtils::getInstance()->fullPathForFilename(file);
    if (found.empty()) continue;  // addImage says it is missing
    std::string path = std::filesystem::path(found).lexically_normal().string();
    if (_byPath.count(path) || _decoded.count(path)) continue;
    bool twice = false;
    for (const DecodeJob& job : jobs) twice = twice || job.path == path;
    if (!twice) jobs.push_back(DecodeJob{file, std::move(path), nullptr, {}});
  }
  return jobs;
}

void TextureCache::prefetchImages(const std::vector<std::string>& files) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  _collectPrefetch();
  std::vector<DecodeJob> jobs = _jobsFor(files);
  if (jobs.empty()) return;
  _prefetch = std::make_unique<Batch>(std::move(jobs));
  _prefetch->start(_prefetch->jobs.size());
#else
  (void)files;  // a page without threads decodes each image when it is first asked for
#endif
}

void TextureCache::_collectPrefetch() {
  if (!_prefetch) return;
  _prefetch->finish();
  for (DecodeJob& job : _prefetch->jobs)
    _decoded[job.path] = Decoded{std::move(job.surface), std::move(job.why)};
  _prefetch.reset();
}

void TextureCache::addImages(const std::vector<std::string>& files) {
  _collectPrefetch();
  std::vector<DecodeJob> jobs = _jobsFor(files);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without threads (the web build) decodes them one by one below.
  jobs.clear();
#endif
  if (jobs.size() > 1) {
    Batch batch(std::move(jobs));
    batch.start(batch.jobs.size() - 1);  // the calling thread decodes too
    batch.finish();
    for (DecodeJob& job : batch.jobs) {
      if (Texture* texture = textureOf(std::move(job.surface), job.file, job.why))
        _byPath[job.path] = texture;
    }
  }
  for (const std::string& file : files) addImage(file);
}

Texture* TextureCache::addImage(const std::string& file) {
  if (Texture* known = getTextureForKey(file)) return known;
  if (file.empty()) return nullptr;
  _collectPrefetch();
  std::string found = FileUtils::getInstance()->fullPathForFilename(file);
  if (found.empty()) {
    logOnce(LogLevel::Warn, "TEXTURE: missing file " + file);
    return nullptr;
  }
  std::string path = std::filesystem::path(found).lexically_normal().string();
  Texture* texture = nullptr;
  if (auto it = _byPath.find(path); it != _byPath.end()) {
    texture = it->second.get();
  } else if (auto d = _decoded.find(path); d != _decoded.end()) {
    texture = textureOf(std::move(d->second.surface), file, d->second.why);
    _decoded.erase(d);
  } else {
    texture = loadTextureFromPath(path, file);
  }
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
  _collectPrefetch();
  _decoded.clear();
  _byKey.clear();
  _byPath.clear();
}

}  // namespace qe
