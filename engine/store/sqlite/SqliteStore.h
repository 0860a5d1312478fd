// SqliteStore: the SQLite back end of Store. Every value of the file is read
// into the in-memory cache when the store opens; reads and writes then touch
// only the cache, and flush() writes the changed keys (and deletes the removed
// ones) in one transaction. The file is in WAL mode with synchronous NORMAL:
// a commit is atomic and survives a process kill; a power cut may lose the
// last commits but never tears one.
//
// Opening never fails: an unreadable or corrupt file is moved aside as
// "<path>.corrupt-YYYYMMDD-HHMMSS" (with its "-wal"), logged, and a fresh file
// started; when no file can be used at all the store logs it and keeps the
// values in memory only. The destructor flushes. Engine thread only; one
// SqliteStore per file per process.
//
// Depends on: MemoryStore (the cache), SQLite (libsqlite3), engine/base/Log.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/store/MemoryStore.h"

struct sqlite3;       // Required for: the database handle owner below
struct sqlite3_stmt;  // Required for: the prepared statement owners below

namespace qe {

class SqliteStore : public MemoryStore {
 public:
  explicit SqliteStore(std::string path);
  ~SqliteStore() override;

  // Makes a store on the file at path (created, with its directory, when
  // missing) the process-wide Store. The current store is flushed and closed
  // first: it may be on the same file.
  static void openFile(const std::string& path);

  void flush() override;

  const std::string& getPath() const { return _path; }
  // False when no database could be opened and values live in memory only.
  bool isPersistent() const { return _db != nullptr; }
  // Keys changed since the last successful flush.
  std::size_t getPendingCount() const { return _pending.size(); }

 protected:
  void _didChange(const std::string& key) override { _pending.insert(key); }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
  using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

  enum class OpenResult { Ok, Corrupt, Failed };

  void _open();
  OpenResult _tryOpen(std::string& error);
  bool _moveAside(std::string& movedTo);
  void _close();
  bool _writePending(std::string& error);

  std::string _path;
  std::unordered_set<std::string> _pending;
  // Declared before the statements so that it is destroyed after them.
  DbHandle _db;
  Statement _begin, _commit, _rollback, _upsert, _delete;
};

}  // namespace qe
