/*
 * Keeps values in a map and, between beginScratch and endScratch, sends sets and deletes to a
 * second map laid over it. The getters and hasKey go through _read, which asks the overlay first.
 * Ending scratch mode drops the overlay, so the stored values show again.
 */
#include "engine/store/MemoryStore.h"

#include <utility>

namespace qe {

const Value* MemoryStore::_find(const std::string& key) const {
  auto it = _values.find(key);
  return it == _values.end() ? nullptr : &it->second;
}

// Writes straight to the stored values, even in scratch mode, and does not call _didChange.
void MemoryStore::_load(const std::string& key, Value value) { _values[key] = std::move(value); }

const Value* MemoryStore::_read(const std::string& key) const {
  if (_scratching) {
    auto it = _scratch.find(key);
    // An overlay entry without a value marks a deleted key, so it must hide the stored value
    // rather than fall through to it.
    if (it != _scratch.end()) return it->second ? &*it->second : nullptr;
  }
  return _find(key);
}

void MemoryStore::beginScratch() {
  _scratching = true;
  // Scratch mode does not nest: a second begin discards the writes made so far.
  _scratch.clear();
}

void MemoryStore::endScratch() {
  _scratching = false;
  _scratch.clear();
}

void MemoryStore::_set(const std::string& key, Value value) {
  if (_scratching) {
    // If a stored 5 is set to 9 here, reads give 9 until endScratch and 5 afterwards, with no
    // _didChange call.
    _scratch[key] = std::move(value);
    return;
  }
  _values[key] = std::move(value);
  _didChange(key);
}

int MemoryStore::getIntegerForKey(const std::string& key, int defaultValue) {
  const Value* v = _read(key);
  return v ? v->asInt() : defaultValue;
}

bool MemoryStore::getBoolForKey(const std::string& key, bool defaultValue) {
  const Value* v = _read(key);
  return v ? v->asBool() : defaultValue;
}

float MemoryStore::getFloatForKey(const std::string& key, float defaultValue) {
  const Value* v = _read(key);
  return v ? v->asFloat() : defaultValue;
}

double MemoryStore::getDoubleForKey(const std::string& key, double defaultValue) {
  const Value* v = _read(key);
  return v ? v->asDouble() : defaultValue;
}

std::string MemoryStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
  const Value* v = _read(key);
  return v ? v->asString() : defaultValue;
}

void MemoryStore::setIntegerForKey(const std::string& key, int value) { _set(key, Value(value)); }
void MemoryStore::setBoolForKey(const std::string& key, bool value) { _set(key, Value(value)); }
void MemoryStore::setFloatForKey(const std::string& key, float value) { _set(key, Value(value)); }
void MemoryStore::setDoubleForKey(const std::string& key, double value) { _set(key, Value(value)); }
void MemoryStore::setStringForKey(const std::string& key, const std::string& value) {
  _set(key, Value(value));
}

bool MemoryStore::hasKey(const std::string& key) { return _read(key) != nullptr; }

void MemoryStore::deleteValueForKey(const std::string& key) {
  if (_scratching) {
    _scratch[key] = std::nullopt;
    return;
  }
  // erase returns the number of entries removed, so deleting an absent key reports no change.
  if (_values.erase(key)) _didChange(key);
}

}  // namespace qe
