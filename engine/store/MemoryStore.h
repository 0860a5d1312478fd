// MemoryStore: the in-memory back end of Store, and the value cache that the
// SQLite back end builds on. Values are qe::Value, so reads follow the type
// rules of Store.h. flush() does nothing here. Engine thread only.
//
// Depends on: engine/base/Value.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/base/Value.h"
#include "engine/store/Store.h"

namespace qe {

class MemoryStore : public Store {
 public:
  MemoryStore() = default;
  MemoryStore(const MemoryStore&) = delete;
  MemoryStore& operator=(const MemoryStore&) = delete;

  int getIntegerForKey(const std::string& key, int defaultValue = 0) override;
  bool getBoolForKey(const std::string& key, bool defaultValue = false) override;
  float getFloatForKey(const std::string& key, float defaultValue = 0.0f) override;
  double getDoubleForKey(const std::string& key, double defaultValue = 0.0) override;
  std::string getStringForKey(const std::string& key,
                              const std::string& defaultValue = "") override;

  void setIntegerForKey(const std::string& key, int value) override;
  void setBoolForKey(const std::string& key, bool value) override;
  void setFloatForKey(const std::string& key, float value) override;
  void setDoubleForKey(const std::string& key, double value) override;
  void setStringForKey(const std::string& key, const std::string& value) override;

  bool hasKey(const std::string& key) override;
  void deleteValueForKey(const std::string& key) override;

  void flush() override {}

  void beginScratch() override;
  void endScratch() override;
  bool inScratch() const override { return _scratching; }

 protected:
  // Called after every set or delete of key; the SQLite back end records it as pending.
  virtual void _didChange(const std::string& key) {}
  // The cached value of key, or nullptr when absent.
  const Value* _find(const std::string& key) const;
  // Puts a value into the cache without marking it changed (loading from disk).
  void _load(const std::string& key, Value value);
  void _clearCache() { _values.clear(); }
  // Every cached key and value, in no particular order.
  const std::unordered_map<std::string, Value>& _cachedValues() const { return _values; }

 private:
  void _set(const std::string& key, Value value);
  // What a read sees: the scratch's value (or its deletion), else the stored one.
  const Value* _read(const std::string& key) const;

  std::unordered_map<std::string, Value> _values;
  bool _scratching = false;
  std::unordered_map<std::string, std::optional<Value>> _scratch;  // nullopt: deleted
};

}  // namespace qe
