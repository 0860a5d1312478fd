/*
 * Turns a file name into a path and reads the file in one piece. Both readers and the existence
 * test rely on fullPathForFilename, which tries the cache, then the search paths in order, then
 * the root. A cached hit is returned without looking at the disk again, so each method that
 * changes the root or the search paths also clears the cache.
 */
#include "engine/base/FileUtils.h"

#include <cstdlib>     // Required for: getenv
#include <filesystem>  // Required for: path joining, is_regular_file
#include <fstream>

#include "engine/base/Log.h"

namespace qe {

namespace fs = std::filesystem;

namespace {
std::string defaultRoot() {
  const char* env = std::getenv("QUILLO_ASSET_DIR");
  return env && *env ? std::string(env) : std::string(".");
}

// With the error_code overload, a path that cannot be examined counts as no file instead of
// throwing.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
}  // namespace

FileUtils::FileUtils() : _root(defaultRoot()) {}

FileUtils* FileUtils::getInstance() {
  static FileUtils utils;
  return &utils;
}

void FileUtils::setAssetRoot(const std::string& dir) {
  _root = dir.empty() ? defaultRoot() : dir;
  _cache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  _searchPaths = paths;
  _cache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (front)
    _searchPaths.insert(_searchPaths.begin(), path);
  else
    _searchPaths.push_back(path);
  _cache.clear();
}

void FileUtils::reset() {
  _root = defaultRoot();
  _searchPaths.clear();
  _cache.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return std::string();
  auto cached = _cache.find(filename);
  if (cached != _cache.end()) return cached->second;

  std::string found;
  fs::path name(filename);
  if (name.is_absolute()) {
    if (isFile(name)) found = filename;
  } else {
    fs::path root(_root);
    for (const std::string& sp : _searchPaths) {
      fs::path dir(sp);
      fs::path candidate = (dir.is_absolute() ? dir : root / dir) / name;
      if (isFile(candidate)) {
        // Root ".", search path "Images" and name "a.png" give "./Images/a.png", normalised to
        // "Images/a.png".
        found = candidate.lexically_normal().string();
        break;
      }
    }
    if (found.empty() && isFile(root / name)) found = (root / name).lexically_normal().string();
  }
  // Only hits are cached: a file written later (tests, downloads) is still found.
  if (!found.empty()) _cache.emplace(filename, found);
  return found;
}

bool FileUtils::isFileExist(const std::string& filename) const {
  if (_cache.count(filename) != 0) return true;  // a found file, without copying its path
  return !fullPathForFilename(filename).empty();
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
  std::vector<unsigned char> data;
  std::string path = fullPathForFilename(filename);
  if (path.empty()) {
    logOnce(LogLevel::Warn, "FILE: not found: " + filename);
    return data;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logOnce(LogLevel::Warn, "FILE: cannot open: " + path);
    return data;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, so this test keeps both that and an empty file away from resize;
  // the caller then gets an empty vector, just as for a missing file.
  if (size > 0) {
    data.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), size);
    // A read that comes up short sets the stream's fail state; the partial bytes are dropped so
    // that callers see the whole file or nothing.
    if (!in) {
      logOnce(LogLevel::Warn, "FILE: read failed: " + path);
      data.clear();
    }
  }
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::vector<unsigned char> data = getDataFromFile(filename);
  // Built from a range, so zero bytes inside the file are kept.
  return std::string(data.begin(), data.end());
}

}  // namespace qe
