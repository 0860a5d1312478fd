// Store: the persistent key-value store (integer, bool, float, double and
// string by key). Writes land in an in-memory cache at once and are read back
// from it; flush() commits every pending change in one SQLite transaction
// (WAL, synchronous NORMAL), so a crash leaves each key at its old or its new
// value, and never a mix of two flushes. Engine thread only.
//
// Back ends: SQLite (SqliteStore, a file; the host opens it with
// SqliteStore::openFile) and memory (MemoryStore: tests, --headless with no
// data dir, and the store until the host installs another). A file that can
// be read but not written is shown as it is and saving is retried at each
// flush; an unreadable or corrupt database file is moved aside under a dated
// name, logged ("STORE: ..."), what can still be read from it offered by
// takeSalvaged(), and a fresh one started; if even that fails the store keeps
// working in memory.
//
// Type rules. Each value is kept with the type it was written with (setBool
// stores a bool, setFloat a float, ...). A read with the same type gives the
// value back exactly. A read with another type converts leniently, as
// qe::Value does: int, bool, float and double convert among each other
// (true is 1, a non-zero number is true, floating values truncate towards
// zero, clamped to the int range), a string reads as the number it starts
// with (else 0; "true" reads as true), and a number read as a string gives its
// decimal text. The default is returned only when the key is absent.
//
// Depends on: engine/base (Value, Log).
#pragma once

#include <memory>
#include <string>

#include "engine/base/Value.h"  // Required for: ValueMap (salvaged values)

namespace qe {

class Store {
 public:
  virtual ~Store() = default;

  // The process-wide store. Before open...() is called it is an in-memory store.
  // The reference stays valid until the next openFile/openMemory/close.
  static Store& getInstance();
  // Flushes the current store and replaces it with a fresh, empty in-memory one.
  static void openMemory();
  // Flushes and closes the process-wide store (an empty in-memory one takes its place).
  static void close();
  // Flushes the current store and installs the given back end (tests: a
  // recording or failing store). Takes ownership; null installs a memory store.
  static void setInstance(std::unique_ptr<Store> store);

  virtual int getIntegerForKey(const std::string& key, int defaultValue = 0) = 0;
  virtual bool getBoolForKey(const std::string& key, bool defaultValue = false) = 0;
  virtual float getFloatForKey(const std::string& key, float defaultValue = 0.0f) = 0;
  virtual double getDoubleForKey(const std::string& key, double defaultValue = 0.0) = 0;
  virtual std::string getStringForKey(const std::string& key,
                                      const std::string& defaultValue = "") = 0;

  virtual void setIntegerForKey(const std::string& key, int value) = 0;
  virtual void setBoolForKey(const std::string& key, bool value) = 0;
  virtual void setFloatForKey(const std::string& key, float value) = 0;
  virtual void setDoubleForKey(const std::string& key, double value) = 0;
  virtual void setStringForKey(const std::string& key, const std::string& value) = 0;

  virtual bool hasKey(const std::string& key) = 0;
  virtual void deleteValueForKey(const std::string& key) = 0;

  // Commits every change since the last flush, atomically. A failed commit is
  // logged once and the changes stay pending for the next flush.
  virtual void flush() = 0;

  // The values still readable from a damaged file that was moved aside when
  // the store opened (the fresh file does not hold them); empty when there
  // was none. The values are handed over once: a second call gives nothing.
  virtual ValueMap takeSalvaged() { return {}; }

  // Scratch: from beginScratch() to endScratch() every write and delete is
  // seen by the reads but kept apart from the stored values, and never
  // reaches the disk (a flush meanwhile commits only what was pending
  // before); endScratch() drops it all, so the store reads as it did before
  // beginScratch(). For demonstrations that must leave no trace.
  virtual void beginScratch() = 0;
  virtual void endScratch() = 0;
  virtual bool inScratch() const = 0;
};

}  // namespace qe
