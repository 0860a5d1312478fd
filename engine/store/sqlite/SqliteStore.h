// SqliteStore: the SQLite back end of Store. Every value of the file is read
// into the in-memory cache when the store opens; reads and writes then touch
// only the cache, and flush() writes the changed keys (and deletes the removed
// ones) in one transaction. The file is in WAL mode with synchronous NORMAL:
// a commit is atomic and survives a process kill; a power cut may lose the
// last commits but never tears one.
//
// Opening never fails and never hides an intact file:
// - a file that cannot be opened for writing in WAL mode (a read-only
//   directory, a full disk, no shared memory) is opened as it is (without
//   WAL), and failing that read only: its values are shown, every flush tries
//   again to open it for writing and keeps the changes pending until it can;
//   this is logged once.
// - an unreadable or corrupt file is moved aside as
//   "<path>.corrupt-YYYYMMDD-HHMMSS" (with its "-wal"), logged, and a fresh
//   file started; the rows still readable from the moved-aside copy are kept
//   for takeSalvaged(), and the copy itself stays where it is.
// - when no file can be used at all the store logs it and keeps the values in
//   memory only.
// Another process holding the write lock makes a flush wait up to
// limits::kStoreBusyTimeoutMs (then its changes stay pending for the next);
// the destructor's last flush waits up to kStoreFinalFlushTimeoutMs.
// Engine thread only; one SqliteStore per file per process.
//
// Depends on: MemoryStore (the cache), SQLite (libsqlite3), engine/base/Log and Limits.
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

  ValueMap takeSalvaged() override;

  const std::string& getPath() const { return _path; }
  // False when no database could be opened and values live in memory only.
  bool isPersistent() const { return _db != nullptr || _readOnly; }
  // True while the file could be read but not written (each flush retries).
  bool isReadOnly() const { return _readOnly; }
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
  // How a file is opened: for writing in WAL mode, for writing in the mode the
  // file has, or read only (immutable: no lock, journal or shared memory).
  enum class OpenMode { Wal, AsIs, ReadOnly };

  void _open();
  OpenResult _tryOpen(OpenMode mode, bool loadValues, std::string& error);
  bool _reopenForWriting();
  bool _moveAside(std::string& movedTo);
  void _salvageFrom(const std::string& movedTo);
  void _close();
  bool _writePending(std::string& error);

  std::string _path;
  std::unordered_set<std::string> _pending;
  bool _readOnly = false;
  ValueMap _salvaged;
  // Declared before the statements so that it is destroyed after them.
  DbHandle _db;
  Statement _begin, _commit, _rollback, _upsert, _delete;
};

}  // namespace qe
