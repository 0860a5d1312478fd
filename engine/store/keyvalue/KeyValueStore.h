// KeyValueStore: a Store back end over a place that keeps one text under one
// name (the browser's local storage, or anything like it): the whole set of
// values is one record text, read once when the store opens and written whole
// by flush(). Because one text holds every value, a flush lands entirely or
// not at all, as a transaction does; the place's own write is synchronous, so
// the values are kept when flush() returns.
//
// The record text ("qkv1\n" then one record per key, in key order):
//   <type><key bytes>:<key><value bytes>:<value>
// with type i (int), b (bool), f (float), d (double) or s (string); floats
// and doubles are written with enough digits to read back exactly.
//
// A text that does not decode is kept aside (KeyValueBacking::keepAside),
// logged, and the store starts empty. A refused write (a full or denied
// quota) is logged once per store; the values stay pending and the game
// plays on.
//
// Depends on: MemoryStore (the cache), engine/base (Value, Log). Engine
// thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/store/MemoryStore.h"

namespace qe {

// Where the record text lives.
class KeyValueBacking {
 public:
  virtual ~KeyValueBacking() = default;
  // The stored text; false when there is none (a first start).
  virtual bool read(std::string& text) = 0;
  // Replaces the stored text; false with a reason when the place refuses it.
  virtual bool write(const std::string& text, std::string& error) = 0;
  // Keeps an undecodable text under a second name for a person to look at.
  virtual void keepAside(const std::string& text) {}
};

class KeyValueStore : public MemoryStore {
 public:
  explicit KeyValueStore(std::unique_ptr<KeyValueBacking> backing);
  ~KeyValueStore() override;

  void flush() override;

  // True when every change has been written.
  bool isSaved() const { return !_dirty; }

  // The record text of values, and back; decode is false (out untouched) on
  // a text that is not one.
  static std::string encode(const std::unordered_map<std::string, Value>& values);
  static bool decode(const std::string& text, std::unordered_map<std::string, Value>& out);

 protected:
  void _didChange(const std::string&) override { _dirty = true; }

 private:
  std::unique_ptr<KeyValueBacking> _backing;
  bool _dirty = false;
  bool _warned = false;  // a refused write was logged: later ones are not
};

}  // namespace qe
