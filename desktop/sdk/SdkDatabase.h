// SdkDatabase: what the SDK stand-in keeps between runs, in one SQLite file
// beside the game's store ("sdk.db"): the player's best score per
// leaderboard with its context, the friends' entries, and the scheduled local
// notifications. An unusable file is logged once ("SDK: ...") and an
// in-memory database used instead. The earliest due time of the scheduled
// notifications is kept in memory (this object writes every change through),
// so asking for due notifications costs no SQL until one is due.
// One thread at a time; one SdkDatabase per file.
// Depends on: SdkSettings (SdkFriend), engine/base/Log, SQLite.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/sdk/SdkSettings.h"  // Required for: SdkFriend

struct sqlite3;

namespace desktop {

class SdkDatabase {
 public:
  struct Score {
    std::int64_t score = 0;
    std::uint64_t context = 0;
  };
  struct Notification {
    std::int64_t id = 0;
    std::string text;
    std::time_t fireTime = 0;
    std::string tag;
    std::string extra;
  };

  // path "" opens an in-memory database.
  explicit SdkDatabase(const std::string& path);
  ~SdkDatabase();
  SdkDatabase(const SdkDatabase&) = delete;
  SdkDatabase& operator=(const SdkDatabase&) = delete;

  // Keeps the higher of the stored and the submitted score (with its context).
  void submitScore(int leaderboard, std::int64_t score, std::uint64_t context);
  std::optional<Score> bestScore(int leaderboard) const;

  // Replaces every friend entry.
  void setFriends(const std::vector<SdkFriend>& friends);
  // The friends of a leaderboard, best score first.
  std::vector<SdkFriend> friends(int leaderboard) const;

  void scheduleNotification(const std::string& text, std::time_t fireTime, const std::string& tag,
                            const std::string& extra);
  void unscheduleNotifications(const std::string& tag);
  // Removes and returns the notifications due at now, earliest first.
  std::vector<Notification> takeDueNotifications(std::time_t now);
  std::vector<Notification> scheduledNotifications() const;

 private:
  // True when the table holds exactly these friends, as friends() would give them.
  bool _holdsFriends(const std::vector<SdkFriend>& wanted) const;
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  bool _exec(const char* sql) const;
  std::unique_ptr<sqlite3, Closer> _db;
  // The earliest fire time scheduled (nullopt: none), valid while _nextDueKnown.
  std::optional<std::time_t> _nextDue;
  bool _nextDueKnown = false;
};

}  // namespace desktop
