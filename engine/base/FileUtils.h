// FileUtils: finds asset files under the asset root and its search paths and
// reads them whole. Depends on the standard library and Log.h. Engine thread
// only (the search-path cache is not locked).
//
// The asset root is, in order: what setAssetRoot() set, else $QUILLO_ASSET_DIR,
// else the current directory. Search paths are relative to the root (or
// absolute) and are tried in order, then the root itself.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace qe {

class FileUtils {
 public:
  static FileUtils* getInstance();

  void setAssetRoot(const std::string& dir);
  const std::string& getAssetRoot() const { return _root; }

  // Replaces the search paths ("Images", "Sounds", ...).
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

  // The full path of the first existing match; an absolute path that exists is
  // returned as is; "" when nothing matches (no log: callers decide).
  std::string fullPathForFilename(const std::string& filename) const;
  // True when fullPathForFilename finds the file.
  bool isFileExist(const std::string& filename) const;

  // The whole file, found through fullPathForFilename; empty when missing or
  // unreadable (logged once with the "FILE: " prefix).
  std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
  std::string getStringFromFile(const std::string& filename) const;

  // Forgets the root override and the search paths (tests).
  void reset();

 private:
  FileUtils();
  std::string _root;
  std::vector<std::string> _searchPaths;
  mutable std::unordered_map<std::string, std::string> _cache;
};

}  // namespace qe
