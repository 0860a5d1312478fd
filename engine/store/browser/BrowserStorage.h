// BrowserStorage: the browser's local storage as the place of a KeyValueStore
// (WebAssembly builds). The record text is one item under a name of the
// page's origin; local storage writes are synchronous and kept by the browser
// across reloads and restarts. A refused write (quota full, storage denied or
// switched off) is reported to the store, which logs it once and plays on.
// Depends on: KeyValueStore (KeyValueBacking), Emscripten (EM_JS).
// Main thread only.
#pragma once

#include <string>

#include "engine/store/keyvalue/KeyValueStore.h"

namespace qe {

class BrowserStorage : public KeyValueBacking {
 public:
  // item: the local storage name of the record text.
  explicit BrowserStorage(std::string item) : _item(std::move(item)) {}
  bool read(std::string& text) override;
  bool write(const std::string& text, std::string& error) override;
  // Under "<item>.unreadable" (one copy, the latest).
  void keepAside(const std::string& text) override;

 private:
  std::string _item;
};

}  // namespace qe
