// Store: the persistent key-value store (integer, bool, float, double and
// string by key). Writes land in an in-memory cache at once and are read back
// from it; flush() commits every pending change in one SQLite transaction
// (WAL, synchronous NORMAL), so a crash leaves each key at its old or its new
// value. Engine thread only.
//
// Back ends: SQLite (a file, the default) and memory (tests, --headless with
// no data dir). An unreadable or corrupt database file is moved aside under a
// dated name, logged, and a fresh one started.
#pragma once

#include <memory>
#include <string>

namespace qe {

class Store {
 public:
  virtual ~Store() = default;

  // The process-wide store. Before open...() is called it is an in-memory store.
  static Store& getInstance();
  // Replaces the process-wide store with one on the SQLite file at path.
  static void openFile(const std::string& path);
  // Replaces the process-wide store with a fresh in-memory one.
  static void openMemory();
  // Flushes and closes the process-wide store (the in-memory one takes its place).
  static void close();

  virtual int getIntegerForKey(const std::string& key, int defaultValue = 0) = 0;
  virtual bool getBoolForKey(const std::string& key, bool defaultValue = false) = 0;
  virtual float getFloatForKey(const std::string& key, float defaultValue = 0.0f) = 0;
  virtual double getDoubleForKey(const std::string& key, double defaultValue = 0.0) = 0;
  virtual std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") = 0;

  virtual void setIntegerForKey(const std::string& key, int value) = 0;
  virtual void setBoolForKey(const std::string& key, bool value) = 0;
  virtual void setFloatForKey(const std::string& key, float value) = 0;
  virtual void setDoubleForKey(const std::string& key, double value) = 0;
  virtual void setStringForKey(const std::string& key, const std::string& value) = 0;

  virtual bool hasKey(const std::string& key) = 0;
  virtual void deleteValueForKey(const std::string& key) = 0;

  // Commits every change since the last flush, atomically.
  virtual void flush() = 0;
};

}  // namespace qe
