// FuzzSupport: what several fuzz targets share: a private scratch directory
// for inputs that the code under test reads from files, and splitting one
// input into parts. Depends on the standard library only.
//
// One thread (libFuzzer runs one input at a time). The scratch directory is
// made once per process under $TMPDIR (or /tmp) and removed at exit.
#pragma once

#include <unistd.h>  // Required for: getpid

#include <cstdint>
#include <cstdlib>  // Required for: getenv, abort
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline const std::string& scratchDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path p = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                              ("quillo-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    static struct Remover {
      std::filesystem::path path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{p};
    return p.string();
  }();
  return dir;
}

// Writes bytes to name inside the scratch directory; returns the full path.
inline std::string writeScratch(const std::string& name, const std::uint8_t* data,
                                std::size_t size) {
  std::string path = scratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();  // the harness itself failed, not the code under test
  return path;
}

// The input cut at each occurrence of separator (a separator nobody types,
// so a seed can hold several texts).
inline std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size,
                                           std::string_view separator = "\n--\n") {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (;;) {
    std::size_t at = all.find(separator);
    parts.emplace_back(all.substr(0, at));
    if (at == std::string_view::npos) break;
    all.remove_prefix(at + separator.size());
  }
  return parts;
}

}  // namespace fuzz
