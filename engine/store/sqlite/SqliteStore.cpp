/*
 * Stores the values in a SQLite table and serves reads from the cache inherited from MemoryStore.
 * Opening checks the file and loads its rows with _load(); later changes gather as keys in
 * _pending until flush() writes them in one transaction. _open() works down a ladder: WAL, the
 * file as it is, read only, and at last memory alone, with a corrupt file moved aside and salvaged
 * on the way. A null _db with _readOnly set tells flush() to reopen first; without it, changes
 * live in the cache alone.
 */
#include "engine/store/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <climits>     // Required for: INT_MAX, INT_MIN
#include <cstdio>      // Required for: snprintf
#include <ctime>       // Required for: gmtime_r
#include <filesystem>  // Required for: create_directories, rename, remove
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"

namespace qe {

// The old store is closed first so that its flush lands and its file is released before the new
// one loads; setInstance() alone would destroy it after the new store had read the file.
void SqliteStore::openFile(const std::string& path) {
  Store::close();
  Store::setInstance(std::make_unique<SqliteStore>(path));
}
namespace {

// Type codes kept on disk beside each value; never renumber them.
enum DiskType : int {
  kDiskInt = 1,
  kDiskBool = 2,
  kDiskFloat = 3,
  kDiskDouble = 4,
  kDiskString = 5
};

// value has no declared type, so SQLite keeps it in the storage class it was bound with; the type
// column tells apart what shares a class, such as int and bool.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

bool isCorruption(int rc) {
  // Extended result codes keep the primary one in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
  // is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int clampToInt(sqlite3_int64 v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

Value readColumn(sqlite3_stmt* stmt, int typeCol, int valueCol) {
  switch (sqlite3_column_int(stmt, typeCol)) {
    case kDiskInt: return Value(clampToInt(sqlite3_column_int64(stmt, valueCol)));
    case kDiskBool: return Value(sqlite3_column_int64(stmt, valueCol) != 0);
    case kDiskFloat: return Value(static_cast<float>(sqlite3_column_double(stmt, valueCol)));
    case kDiskDouble: return Value(sqlite3_column_double(stmt, valueCol));
    default: break;
  }
  // A string, or a type code this build does not know: go by SQLite's storage class.
  switch (sqlite3_column_type(stmt, valueCol)) {
    case SQLITE_INTEGER: return Value(clampToInt(sqlite3_column_int64(stmt, valueCol)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, valueCol));
    case SQLITE_NULL: return Value(std::string());
    default: {
      // Text is fetched before its byte count, as the fetch may convert the value and change the
      // length; the count keeps embedded null bytes.
      const unsigned char* text = sqlite3_column_text(stmt, valueCol);
      int bytes = sqlite3_column_bytes(stmt, valueCol);
      return Value(std::string(text ? reinterpret_cast<const char*>(text) : "",
                               static_cast<std::size_t>(bytes)));
    }
  }
}

void bindValue(sqlite3_stmt* stmt, int typeIdx, int valueIdx, const Value& v) {
  switch (v.getType()) {
    case Value::Type::INTEGER:
      sqlite3_bind_int(stmt, typeIdx, kDiskInt);
      sqlite3_bind_int64(stmt, valueIdx, v.asInt());
      break;
    case Value::Type::BOOLEAN:
      sqlite3_bind_int(stmt, typeIdx, kDiskBool);
      sqlite3_bind_int64(stmt, valueIdx, v.asBool() ? 1 : 0);
      break;
    case Value::Type::FLOAT:
      sqlite3_bind_int(stmt, typeIdx, kDiskFloat);
      sqlite3_bind_double(stmt, valueIdx, v.asFloat());
      break;
    case Value::Type::DOUBLE:
      sqlite3_bind_int(stmt, typeIdx, kDiskDouble);
      sqlite3_bind_double(stmt, valueIdx, v.asDouble());
      break;
    default: {
      std::string s = v.asString();
      sqlite3_bind_int(stmt, typeIdx, kDiskString);
      // SQLite must copy the bytes, because s is gone before the statement is stepped.
      sqlite3_bind_text(stmt, valueIdx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// Runs a statement to completion; returns the last result code (SQLITE_DONE on success).
int stepAll(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
  // The reset makes the statement ready for its next use; clearing drops the key pointer that
  // _writePending() binds without a copy.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

std::string dated(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

void SqliteStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

SqliteStore::SqliteStore(std::string path) : _path(std::move(path)) { _open(); }

SqliteStore::~SqliteStore() {
  // The last chance to save: wait longer for another process's write lock.
  if (_db) sqlite3_busy_timeout(_db.get(), limits::kStoreFinalFlushTimeoutMs);
  flush();
  // A store without a usable file has had _pending emptied by flush(), so what is left here was
  // meant for a file.
  if (!_pending.empty())
    QE_LOGW("STORE: %zu changes could not be saved to %s", _pending.size(), _path.c_str());
  _close();
}

void SqliteStore::_close() {
  // Statements go before the connection they belong to; sqlite3_close_v2 would otherwise keep it
  // alive until the last one is finalized.
  _begin.reset();
  _commit.reset();
  _rollback.reset();
  _upsert.reset();
  _delete.reset();
  _db.reset();
}

void SqliteStore::_open() {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(_path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::string error;
  OpenResult result = _tryOpen(OpenMode::Wal, true, error);
  if (result == OpenResult::Corrupt) {
    _close();
    // The load may have stopped partway, and rows already cached must not mix with a later
    // attempt.
    _clearCache();
    std::string movedTo;
    if (_moveAside(movedTo)) {
      QE_LOGW("STORE: %s is not a readable database (%s); moved it to %s and started a fresh one",
              _path.c_str(), error.c_str(), movedTo.c_str());
      _salvageFrom(movedTo);
      result = _tryOpen(OpenMode::Wal, true, error);
    } else {
      QE_LOGW("STORE: %s is not a readable database (%s) and could not be moved aside",
              _path.c_str(), error.c_str());
      result = OpenResult::Failed;
    }
  }
  if (result == OpenResult::Failed) {
    // Intact but not writable as it is wanted: take it as it is, else read it only.
    const std::string writeError = error;
    _close();
    _clearCache();
    result = _tryOpen(OpenMode::AsIs, true, error);
    // SQLite may open a write-protected file read-only although asked for writing, so success
    // alone does not prove that flushes can work.
    if (result == OpenResult::Ok && sqlite3_db_readonly(_db.get(), "main") == 1)
      result = OpenResult::Failed;
    if (result != OpenResult::Ok) {
      _close();
      _clearCache();
      result = _tryOpen(OpenMode::ReadOnly, true, error);
      if (result == OpenResult::Ok) {
        _close();  // everything is in the cache; each flush tries to open it for writing
        _readOnly = true;
        logOnce(LogLevel::Warn, "STORE: cannot write to " + _path + " (" + writeError +
                                    "); showing the saved values and trying again at every save");
        return;
      }
    }
  }
  // Leaves _db null without setting _readOnly, so flush() drops the pending keys and the store
  // acts as a memory store.
  if (result != OpenResult::Ok) {
    _close();
    _clearCache();
    QE_LOGW("STORE: cannot use %s (%s); values are kept in memory only", _path.c_str(),
            error.c_str());
  }
}

namespace {

// The path as a URI file name: the characters a URI gives meaning to are escaped.
std::string fileUri(const std::string& path, const char* query) {
  // The path 50%.db with the query immutable=1 gives file:50%25.db?immutable=1. The loop takes
  // unsigned bytes so that non-ASCII ones compare as 0x80 and above and are escaped too.
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + query;
}

}  // namespace

// Leaves its handles in _db and the statement members even when it fails, so callers run _close()
// before another attempt. loadValues also turns on the integrity check; ReadOnly prepares no write
// statements.
SqliteStore::OpenResult SqliteStore::_tryOpen(OpenMode mode, bool loadValues, std::string& error) {
  sqlite3* raw = nullptr;
  // immutable=1 makes SQLite skip locks, the write-ahead log and the shared-memory index, so
  // reading needs no write access to the directory.
  int rc = mode == OpenMode::ReadOnly
               ? sqlite3_open_v2(fileUri(_path, "immutable=1").c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
               : sqlite3_open_v2(_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
  // Owned before rc is looked at: a failed open usually still returns a handle that must be
  // closed.
  _db.reset(raw);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return OpenResult::Failed;
  }
  // A flush waits this long for another process's write lock; a failed one is retried later.
  sqlite3_busy_timeout(raw, limits::kStoreBusyTimeoutMs);

  // Every step below reads the file; a garbage or damaged file fails here with
  // SQLITE_NOTADB or SQLITE_CORRUPT. A damaged schema makes a prepare fail.
  bool schemaStage = false;
  // A plain SQLITE_ERROR counts as corruption just from the schema stage on, where it points at a
  // schema that does not fit the SQL; before that it gives Failed, which leaves the file in place.
  auto fail = [&](int code) {
    error = sqlite3_errmsg(raw);
    return (isCorruption(code) || (schemaStage && (code & 0xff) == SQLITE_ERROR))
               ? OpenResult::Corrupt
               : OpenResult::Failed;
  };

  if (mode == OpenMode::Wal) {
    if ((rc = sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
      return fail(rc);
  }
  if ((rc = sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);

  if (loadValues) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &check, nullptr);
    Statement owner(check);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* text = sqlite3_column_text(check, 0);
    std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    if (verdict != "ok") {
      for (char& c : verdict)
        if (c == '\n') c = ' ';
      error = "integrity check: " + verdict.substr(0, 160);
      return OpenResult::Corrupt;
    }
  }

  schemaStage = true;
  if (mode != OpenMode::ReadOnly &&
      (rc = sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);

  auto prepare = [&](Statement& into, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int prc = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    into.reset(stmt);
    return prc;
  };
  if (mode != OpenMode::ReadOnly) {
    // IMMEDIATE takes the write lock when the transaction begins, so a competing writer is met
    // before any row has been changed.
    if ((rc = prepare(_begin, "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
    if ((rc = prepare(_commit, "COMMIT")) != SQLITE_OK) return fail(rc);
    if ((rc = prepare(_rollback, "ROLLBACK")) != SQLITE_OK) return fail(rc);
    if ((rc = prepare(_upsert, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)")) !=
        SQLITE_OK)
      return fail(rc);
    if ((rc = prepare(_delete, "DELETE FROM kv WHERE key = ?1")) != SQLITE_OK) return fail(rc);
  }
  // A reopen stops here: the cache holds changes newer than the file, and loading would overwrite
  // them.
  if (!loadValues) return OpenResult::Ok;

  Statement select;
  if ((rc = prepare(select, "SELECT key, type, value FROM kv")) != SQLITE_OK) return fail(rc);
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(select.get(), 0);
    int keyBytes = sqlite3_column_bytes(select.get(), 0);
    _load(std::string(key ? reinterpret_cast<const char*>(key) : "",
                      static_cast<std::size_t>(keyBytes)),
          readColumn(select.get(), 1, 2));
  }
  if (rc != SQLITE_DONE) return fail(rc);
  return OpenResult::Ok;
}

bool SqliteStore::_reopenForWriting() {
  std::string error;
  for (OpenMode mode : {OpenMode::Wal, OpenMode::AsIs}) {
    // Opened without loading, and checked for read-only. On failure _readOnly stays set and _db
    // null, so the next flush() with pending changes tries again.
    if (_tryOpen(mode, false, error) == OpenResult::Ok &&
        sqlite3_db_readonly(_db.get(), "main") == 0) {
      _readOnly = false;
      QE_LOGI("STORE: %s can be written again; saving", _path.c_str());
      return true;
    }
    _close();
  }
  return false;
}

void SqliteStore::_salvageFrom(const std::string& movedTo) {
  // Read only, so the copy stays as it was: with its write-ahead log when it
  // has one (the shared-memory index this needs is removed afterwards), else
  // immutable. Rows are read forwards and then backwards, so a damaged page in
  // the middle hides as few of them as possible.
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool withLog = fs::exists(movedTo + "-wal", ec);
  const bool hadIndex = fs::exists(movedTo + "-shm", ec);
  {
    // This block closes the connection before the index file is removed below.
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(fileUri(movedTo, withLog ? "mode=ro" : "immutable=1").c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DbHandle db(raw);
    for (const char* sql : {"SELECT key, type, value FROM kv ORDER BY key",
                            "SELECT key, type, value FROM kv ORDER BY key DESC"}) {
      sqlite3_stmt* stmt = nullptr;
      if (rc != SQLITE_OK || sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        continue;
      }
      Statement owner(stmt);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(stmt, 0);
        if (!key) continue;
        // emplace keeps the first value of a key, so the backward pass adds just the rows that the
        // forward one did not reach.
        _salvaged.emplace(std::string(reinterpret_cast<const char*>(key),
                                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))),
                          readColumn(stmt, 1, 2));
      }
    }
  }
  if (withLog && !hadIndex) fs::remove(movedTo + "-shm", ec);
  if (!_salvaged.empty())
    QE_LOGI("STORE: %zu values could still be read from %s", _salvaged.size(), movedTo.c_str());
}

ValueMap SqliteStore::takeSalvaged() {
  ValueMap out;
  out.swap(_salvaged);
  return out;
}

bool SqliteStore::_moveAside(std::string& movedTo) {
  namespace fs = std::filesystem;
  std::string base = _path + ".corrupt-" + dated(Clock::now());
  movedTo = base;
  std::error_code ec;
  for (int n = 2; fs::exists(movedTo, ec) && n < 1000; ++n)
    movedTo = base + "-" + std::to_string(n);
  // Needs the database closed beforehand, as _open() does. The main file goes first: if it cannot
  // be moved, the log and index stay untouched beside it.
  fs::rename(_path, movedTo, ec);
  if (ec) return false;
  // A write-ahead log belongs to the file it was written for: keep it with it,
  // and drop the shared-memory index, so the fresh file starts clean.
  if (fs::exists(_path + "-wal", ec)) fs::rename(_path + "-wal", movedTo + "-wal", ec);
  // Removes a log that could not be moved; SQLite finds a log by name and could otherwise take it
  // for the fresh file's own.
  fs::remove(_path + "-wal", ec);
  fs::remove(_path + "-shm", ec);
  return true;
}

bool SqliteStore::_writePending(std::string& error) {
  sqlite3* raw = _db.get();
  int rc = stepAll(_begin.get());
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(raw);
    return false;
  }
  for (const std::string& key : _pending) {
    // Only the key is pending, so the cache supplies its latest value at this moment; none there
    // means that the key was deleted.
    const Value* value = _find(key);
    sqlite3_stmt* stmt = value ? _upsert.get() : _delete.get();
    // No copy is needed: the key stays in _pending until stepAll() has cleared the binding.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) bindValue(stmt, 2, 3, *value);
    rc = stepAll(stmt);
    if (rc != SQLITE_DONE) {
      // Copied before the rollback, whose own result would replace the connection's message.
      error = sqlite3_errmsg(raw);
      stepAll(_rollback.get());
      return false;
    }
  }
  rc = stepAll(_commit.get());
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(raw);
    // A commit refused for a lock leaves the transaction open, while some errors have already
    // rolled it back. Autocommit being off shows that one is still open, which would make the next
    // BEGIN fail.
    if (!sqlite3_get_autocommit(raw)) stepAll(_rollback.get());
    return false;
  }
  return true;
}

void SqliteStore::flush() {
  if (_pending.empty()) return;
  if (_readOnly) {
    // Said once when the store opened; the changes wait until the file can be written.
    if (!_reopenForWriting()) return;
  }
  if (!_db) {
    // No file to save to: the values stay in the cache, and emptying the list keeps it from
    // growing.
    _pending.clear();
    return;
  }
  std::string error;
  // Cleared after a commit; a failure keeps every key, as the rollback undid those already
  // written.
  if (_writePending(error)) {
    _pending.clear();
    return;
  }
  logOnce(LogLevel::Warn,
          "STORE: could not save to " + _path + " (" + error + "); will retry at the next flush");
}

}  // namespace qe
