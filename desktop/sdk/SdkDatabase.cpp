/*
 * Stores scores, friends and notifications in SQLite through short-lived prepared statements, one
 * or more per call. The constructor opens the file or falls back to memory; if both fail the
 * handle is null, prepare() returns null and the calls become no-ops or give empty results.
 * Friends are rewritten as a whole, and only when the stored list differs. Notifications keep a
 * cached earliest due time, which scheduling updates, unscheduling discards and
 * takeDueNotifications() rebuilds from the table.
 */
#include "desktop/sdk/SdkDatabase.h"

#include <algorithm>  // Required for: std::min, std::stable_sort
#include <cstdlib>    // Required for: strtoull

#include <sqlite3.h>

#include "engine/base/Log.h"

namespace desktop {

namespace {

// Finalizes a statement when it leaves scope, early returns included. sqlite3_close() refuses to
// close a connection that still has open statements.
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Returns null on a missing database or bad SQL, so callers test the result before binding. The
// message is read before finalizing, and finalizing a null statement does nothing.
Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (!db || sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    qe::logOnce(qe::LogLevel::Warn, std::string("SDK: database statement failed: ") +
                                        (db ? sqlite3_errmsg(db) : "no database"));
    sqlite3_finalize(s);
    return nullptr;
  }
  return Statement(s);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because some callers pass
// temporaries such as std::to_string(context). Parameters count from 1, while result columns count
// from 0.
void bindText(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its byte count, so that the count is for the UTF-8 form. SQL NULL
// becomes an empty string.
std::string columnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

// Runs at each open, hence IF NOT EXISTS. context and skin are unsigned 64-bit values kept as
// decimal text, because an SQLite integer is signed and cannot hold values from 2^63 up.
// best_scores has one row per leaderboard through its primary key; friends has no key, so equal
// entries can stand side by side.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS best_scores(leaderboard INTEGER PRIMARY KEY, score INTEGER NOT "
    "NULL, context TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS friends(leaderboard INTEGER NOT NULL, name TEXT NOT NULL, score "
    "INTEGER NOT NULL, skin TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT "
    "NULL, fire_time INTEGER NOT NULL, tag TEXT NOT NULL, extra TEXT NOT NULL);";

}  // namespace

void SdkDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

SdkDatabase::SdkDatabase(const std::string& path) {
  auto open = [this](const std::string& p) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(p.empty() ? ":memory:" : p.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Taken over even when rc is an error, because SQLite usually hands back a handle then that
    // still needs closing. On the second try the reset also closes the first handle.
    _db.reset(db);
    // WAL with synchronous NORMAL, as the game's store: a commit is written to
    // the log without waiting for the disk, so a killed process keeps it (only
    // a power cut may lose the last ones), and a score submitted at the end of
    // a run costs the engine thread no fsync.
    return rc == SQLITE_OK && _exec("PRAGMA journal_mode=WAL;") &&
           _exec("PRAGMA synchronous=NORMAL;") && _exec(kSchema);
  };
  if (!open(path)) {
    qe::logOnce(qe::LogLevel::Warn,
                "SDK: cannot use " + path + "; leaderboards and notifications live in memory");
    // With no database at all, a null handle is the one state that prepare() and _exec() check
    // for.
    if (!open("")) _db.reset();
  }
}

SdkDatabase::~SdkDatabase() = default;

// Runs the statements of sql in order and stops at the first that fails. False also when there is
// no database. SQLite allocates the error text, so sqlite3_free() must release it.
bool SdkDatabase::_exec(const char* sql) const {
  char* err = nullptr;
  bool ok = _db && sqlite3_exec(_db.get(), sql, nullptr, nullptr, &err) == SQLITE_OK;
  if (err) {
    qe::logOnce(qe::LogLevel::Warn, std::string("SDK: database: ") + err);
    sqlite3_free(err);
  }
  return ok;
}

// One statement inserts or updates, and the WHERE keeps the row unless the new score is strictly
// higher. With 500 stored, 480 and another 500 change nothing, the old context included, while 520
// replaces both score and context.
void SdkDatabase::submitScore(int leaderboard, std::int64_t score, std::uint64_t context) {
  Statement s = prepare(
      _db.get(),
      "INSERT INTO best_scores(leaderboard, score, context) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(leaderboard) DO UPDATE SET score = excluded.score, context = excluded.context "
      "WHERE excluded.score > best_scores.score");
  if (!s) return;
  sqlite3_bind_int(s.get(), 1, leaderboard);
  sqlite3_bind_int64(s.get(), 2, score);
  bindText(s.get(), 3, std::to_string(context));
  sqlite3_step(s.get());
}

// nullopt stands for no stored score and also for a failed query.
std::optional<SdkDatabase::Score> SdkDatabase::bestScore(int leaderboard) const {
  Statement s = prepare(_db.get(), "SELECT score, context FROM best_scores WHERE leaderboard = ?1");
  if (!s) return std::nullopt;
  sqlite3_bind_int(s.get(), 1, leaderboard);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  Score out;
  out.score = sqlite3_column_int64(s.get(), 0);
  // Reverses the decimal text written by submitScore() over the full unsigned range.
  out.context = std::strtoull(columnText(s.get(), 1).c_str(), nullptr, 10);
  return out;
}

// Lets setFriends() skip the write. It compares the stored rows with what a rewrite would give, so
// the sort here must match the ORDER BY in friends().
bool SdkDatabase::_holdsFriends(const std::vector<SdkFriend>& wanted) const {
  // Only leaderboards 0 and 1 are compared below, so a list with any other number is reported as
  // not held and gets rewritten.
  for (const SdkFriend& f : wanted)
    if (f.leaderboard != 0 && f.leaderboard != 1) return false;
  // The total also catches rows stored under other leaderboards: three wanted entries against four
  // stored rows is a difference, even if the loop below would find both boards equal.
  Statement count = prepare(_db.get(), "SELECT count(*) FROM friends");
  if (!count || sqlite3_step(count.get()) != SQLITE_ROW ||
      sqlite3_column_int64(count.get(), 0) != static_cast<std::int64_t>(wanted.size()))
    return false;
  for (int leaderboard = 0; leaderboard < 2; ++leaderboard) {
    // What friends() would give after a rewrite: best score first, ties in the given order.
    std::vector<SdkFriend> expected;
    for (const SdkFriend& f : wanted)
      if (f.leaderboard == leaderboard) expected.push_back(f);
    // A stable sort keeps equal scores in the given order, as the rowid does in the table, where
    // rows are inserted in that same order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SdkFriend& a, const SdkFriend& b) { return a.score > b.score; });
    const std::vector<SdkFriend> stored = friends(leaderboard);
    if (stored.size() != expected.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (stored[i].name != expected[i].name || stored[i].score != expected[i].score ||
          stored[i].skinId != expected[i].skinId)
        return false;
    }
  }
  return true;
}

void SdkDatabase::setFriends(const std::vector<SdkFriend>& friends) {
  // A start with the list the file holds already writes nothing (no transaction to sync).
  if (_holdsFriends(friends)) return;
  // The delete and the inserts share one transaction, so a process killed before the COMMIT leaves
  // the old list in place, and the log takes one commit instead of one per friend.
  _exec("BEGIN; DELETE FROM friends;");
  for (const SdkFriend& f : friends) {
    Statement s = prepare(
        _db.get(), "INSERT INTO friends(leaderboard, name, score, skin) VALUES(?1, ?2, ?3, ?4)");
    if (!s) break;
    sqlite3_bind_int(s.get(), 1, f.leaderboard);
    bindText(s.get(), 2, f.name);
    sqlite3_bind_int64(s.get(), 3, f.score);
    bindText(s.get(), 4, std::to_string(f.skinId));
    sqlite3_step(s.get());
  }
  _exec("COMMIT;");
}

// The rowid breaks ties by insertion order: A 90, B 120, C 90 come back as B, A, C. A failed query
// gives an empty list.
std::vector<SdkFriend> SdkDatabase::friends(int leaderboard) const {
  std::vector<SdkFriend> out;
  Statement s = prepare(
      _db.get(),
      "SELECT name, score, skin FROM friends WHERE leaderboard = ?1 ORDER BY score DESC, rowid");
  if (!s) return out;
  sqlite3_bind_int(s.get(), 1, leaderboard);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    SdkFriend f;
    f.name = columnText(s.get(), 0);
    f.score = sqlite3_column_int64(s.get(), 1);
    f.skinId = std::strtoull(columnText(s.get(), 2).c_str(), nullptr, 10);
    f.leaderboard = leaderboard;
    out.push_back(f);
  }
  return out;
}

// Adds a row without looking for an equal one, so scheduling twice gives two notifications.
void SdkDatabase::scheduleNotification(const std::string& text, std::time_t fireTime,
                                       const std::string& tag, const std::string& extra) {
  Statement s = prepare(
      _db.get(), "INSERT INTO notifications(text, fire_time, tag, extra) VALUES(?1, ?2, ?3, ?4)");
  if (!s) return;
  bindText(s.get(), 1, text);
  sqlite3_bind_int64(s.get(), 2, static_cast<sqlite3_int64>(fireTime));
  bindText(s.get(), 3, tag);
  bindText(s.get(), 4, extra);
  // The cached time can only move earlier here: with 1000 cached, 800 becomes the new value and
  // 1200 leaves it. If the cache is not known or the insert failed, it stays or becomes unknown
  // and the table is read at the next look.
  if (sqlite3_step(s.get()) == SQLITE_DONE && _nextDueKnown)
    _nextDue = _nextDue ? std::min(*_nextDue, fireTime) : fireTime;
  else
    _nextDueKnown = false;
}

// Deletes each row with this tag. One of them may have been the earliest, so the cached time
// cannot be kept.
void SdkDatabase::unscheduleNotifications(const std::string& tag) {
  Statement s = prepare(_db.get(), "DELETE FROM notifications WHERE tag = ?1");
  if (!s) return;
  bindText(s.get(), 1, tag);
  sqlite3_step(s.get());
  _nextDueKnown = false;  // found again at the next look
}

// Reads without removing. The id settles equal fire times in the order they were scheduled.
std::vector<SdkDatabase::Notification> SdkDatabase::scheduledNotifications() const {
  std::vector<Notification> out;
  Statement s =
      prepare(_db.get(),
              "SELECT id, text, fire_time, tag, extra FROM notifications ORDER BY fire_time, id");
  if (!s) return out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    Notification n;
    n.id = sqlite3_column_int64(s.get(), 0);
    n.text = columnText(s.get(), 1);
    n.fireTime = static_cast<std::time_t>(sqlite3_column_int64(s.get(), 2));
    n.tag = columnText(s.get(), 3);
    n.extra = columnText(s.get(), 4);
    out.push_back(n);
  }
  return out;
}

// The cache starts unknown, so the first call reads the table and finds what an earlier run
// scheduled. After that, calls return here without SQL until the earliest time is reached.
std::vector<SdkDatabase::Notification> SdkDatabase::takeDueNotifications(std::time_t now) {
  std::vector<Notification> due;
  if (_nextDueKnown && (!_nextDue || *_nextDue > now)) return due;
  std::optional<std::time_t> next;
  for (Notification& n : scheduledNotifications()) {
    // A fire time equal to now is due. With times 100, 200 and 300 and now at 200, the first two
    // are taken and 300 becomes next.
    if (n.fireTime <= now)
      due.push_back(std::move(n));
    else if (!next || n.fireTime < *next)
      next = n.fireTime;
  }
  bool removed = true;
  for (const Notification& n : due) {
    Statement s = prepare(_db.get(), "DELETE FROM notifications WHERE id = ?1");
    if (!s) {
      removed = false;
      break;
    }
    sqlite3_bind_int64(s.get(), 1, n.id);
    // The step stands left of &&, so each delete is still carried out after an earlier one has
    // failed.
    removed = sqlite3_step(s.get()) == SQLITE_DONE && removed;
  }
  _nextDue = next;
  _nextDueKnown = removed;  // a failed delete is looked at again next time
  return due;
}

}  // namespace desktop
