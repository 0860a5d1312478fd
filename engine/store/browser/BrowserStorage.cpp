#include "engine/store/browser/BrowserStorage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>  // Required for: free

namespace qe {
namespace {

// The item's bytes in a malloc'd buffer (the caller frees it; *size set), or
// null when absent or unreadable. Items hold one character per byte (codes
// 0-255), so any bytes, valid UTF-8 or not, come back as they were written.
// clang-format off (the JavaScript is stringified by the preprocessor: no
// comments, and == in place of ===)
EM_JS(char*, qe_storage_get, (const char* item, int* size), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(item));
    if (text == null) return 0;
    const bytes = _malloc(text.length + 1);
    for (let i = 0; i < text.length; ++i) HEAPU8[bytes + i] = text.charCodeAt(i) & 255;
    HEAP32[size >> 2] = text.length;
    return bytes;
  } catch (e) { return 0; }
});
// clang-format on

// Null when written, else the reason in a malloc'd buffer.
// clang-format off
EM_JS(char*, qe_storage_set, (const char* item, const char* bytes, int size), {
  try {
    let text = "";
    for (let i = 0; i < size; i += 8192)
      text += String.fromCharCode.apply(
          null, HEAPU8.subarray(bytes + i, bytes + Math.min(size, i + 8192)));
    window.localStorage.setItem(UTF8ToString(item), text);
    return 0;
  } catch (e) {
    return stringToNewUTF8((e && e.name ? e.name + ": " : "") + (e && e.message || e));
  }
});
// clang-format on

}  // namespace

bool BrowserStorage::read(std::string& text) {
  int size = 0;
  char* stored = qe_storage_get(_item.c_str(), &size);
  if (!stored) return false;
  text.assign(stored, static_cast<std::size_t>(size));
  std::free(stored);
  return true;
}

bool BrowserStorage::write(const std::string& text, std::string& error) {
  char* failure = qe_storage_set(_item.c_str(), text.c_str(), static_cast<int>(text.size()));
  if (!failure) return true;
  error = failure;
  std::free(failure);
  return false;
}

void BrowserStorage::keepAside(const std::string& text) {
  char* failure =
      qe_storage_set((_item + ".unreadable").c_str(), text.c_str(), static_cast<int>(text.size()));
  std::free(failure);
}

}  // namespace qe
