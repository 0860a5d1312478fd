// Store: persistence across reopen, type rules, recovery from a damaged file,
// an intact file on a read-only directory or a full disk, another process's
// write lock, the process-wide instance, and atomic flushes under SIGKILL.
#include <fcntl.h>  // Required for: O_CREAT, O_ACCMODE (the file system faults)
#include <gtest/gtest.h>
#include <signal.h>    // Required for: kill, SIGKILL
#include <sqlite3.h>   // Required for: a second connection holding the write lock
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: fork, pipe, _exit

#include <cfloat>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/store/MemoryStore.h"
#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"

namespace fs = std::filesystem;
using qe::SqliteStore;

namespace {

std::vector<std::string>& logLines() {
  static std::vector<std::string> lines;
  return lines;
}
void captureLog(qe::LogLevel, const std::string& line) { logLines().push_back(line); }

// A fault of the file system under SQLite's unix back end, installed through
// its system-call hooks for the life of the object: a read-only directory
// (nothing can be created, existing files open read only) or a full disk
// (nothing can be written).
class FileSystemFault {
 public:
  enum Kind { ReadOnlyDirectory, FullDisk };
  explicit FileSystemFault(Kind kind) : _vfs(sqlite3_vfs_find("unix")) {
    gKind = kind;
    gOpen = reinterpret_cast<OpenFn>(_vfs->xGetSystemCall(_vfs, "open"));
    if (kind == ReadOnlyDirectory) {
      _vfs->xSetSystemCall(_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&faultyOpen));
    } else {
      _vfs->xSetSystemCall(_vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&noSpaceWrite));
      _vfs->xSetSystemCall(_vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&noSpacePwrite));
      _vfs->xSetSystemCall(_vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&noSpacePwrite));
    }
  }
  ~FileSystemFault() {
    for (const char* name : {"open", "write", "pwrite", "pwrite64"})
      _vfs->xSetSystemCall(_vfs, name, nullptr);  // back to the real call
  }

 private:
  using OpenFn = int (*)(const char*, int, int);
  static int faultyOpen(const char* path, int flags, int mode) {
    if (((flags & O_CREAT) && ::access(path, F_OK) != 0) || (flags & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    return gOpen(path, flags, mode);
  }
  static ssize_t noSpaceWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
  }
  static ssize_t noSpacePwrite(int, const void*, size_t, off_t) {
    errno = ENOSPC;
    return -1;
  }
  static inline Kind gKind = ReadOnlyDirectory;
  static inline OpenFn gOpen = nullptr;
  sqlite3_vfs* _vfs;
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillo-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    _dir = tmpl;
    _path = (_dir / "save.db").string();
    logLines().clear();
    qe::setLogSink(captureLog);
  }
  void TearDown() override {
    qe::setLogSink(nullptr);
    qe::Store::close();
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  std::vector<fs::path> corruptCopies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(_dir))
      if (e.path().filename().string().rfind("save.db.corrupt-", 0) == 0) out.push_back(e.path());
    return out;
  }
  bool logged(const std::string& prefix) const {
    for (const auto& l : logLines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  fs::path _dir;
  std::string _path;
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StoreTest, EveryTypeSurvivesCloseAndReopenExactly) {
  const std::string withNul("a\0b", 3);
  {
    SqliteStore s(_path);
    ASSERT_TRUE(s.isPersistent());
    s.setIntegerForKey("int", -2147483647 - 1);
    s.setIntegerForKey("intMax", INT_MAX);
    s.setBoolForKey("bool", true);
    s.setFloatForKey("float", 0.1f);
    s.setFloatForKey("floatMin", FLT_MIN);
    s.setDoubleForKey("double", 1.0 / 3.0);
    s.setStringForKey("string", "h\xC3\xA9llo 'quoted' \"x\"");
    s.setStringForKey("empty", "");
    s.setStringForKey("nul", withNul);
    s.setIntegerForKey("gone", 5);
    s.flush();
    s.deleteValueForKey("gone");
    s.setIntegerForKey("later", 9);  // pending at close: the destructor flushes it
    EXPECT_EQ(s.getPendingCount(), 2u);
  }
  SqliteStore s(_path);
  EXPECT_EQ(s.getIntegerForKey("int"), -2147483647 - 1);
  EXPECT_EQ(s.getIntegerForKey("intMax"), INT_MAX);
  EXPECT_TRUE(s.getBoolForKey("bool"));
  EXPECT_EQ(s.getFloatForKey("float"), 0.1f);
  EXPECT_EQ(s.getFloatForKey("floatMin"), FLT_MIN);
  EXPECT_EQ(s.getDoubleForKey("double"), 1.0 / 3.0);
  EXPECT_EQ(s.getStringForKey("string"), "h\xC3\xA9llo 'quoted' \"x\"");
  EXPECT_TRUE(s.hasKey("empty"));
  EXPECT_EQ(s.getStringForKey("empty", "default"), "");
  EXPECT_EQ(s.getStringForKey("nul"), withNul);
  EXPECT_FALSE(s.hasKey("gone"));
  EXPECT_EQ(s.getIntegerForKey("gone", 77), 77);
  EXPECT_EQ(s.getIntegerForKey("later"), 9);
  EXPECT_EQ(s.getPendingCount(), 0u);
  EXPECT_TRUE(logLines().empty());
}

// A scratch is seen by reads and then dropped: nothing of it is flushed,
// and what was pending before it still is.
TEST_F(StoreTest, ScratchIsReadBackThenDroppedAndNeverReachesTheDisk) {
  {
    SqliteStore s(_path);
    s.setIntegerForKey("coins", 7);
    s.setStringForKey("name", "kept");
    s.flush();
    s.setIntegerForKey("pending", 1);  // changed before the scratch, not flushed yet
    s.beginScratch();
    EXPECT_TRUE(s.inScratch());
    s.setIntegerForKey("coins", 99);
    s.deleteValueForKey("name");
    s.setBoolForKey("new", true);
    EXPECT_EQ(s.getIntegerForKey("coins"), 99);
    EXPECT_FALSE(s.hasKey("name"));
    EXPECT_EQ(s.getStringForKey("name", "none"), "none");
    EXPECT_TRUE(s.getBoolForKey("new"));
    s.flush();  // commits "pending" only
    EXPECT_EQ(s.getPendingCount(), 0u);
    s.endScratch();
    EXPECT_FALSE(s.inScratch());
    EXPECT_EQ(s.getIntegerForKey("coins"), 7);
    EXPECT_EQ(s.getStringForKey("name"), "kept");
    EXPECT_FALSE(s.hasKey("new"));
    s.beginScratch();  // still in scratch when the store closes
    s.setIntegerForKey("coins", 5);
  }
  SqliteStore s(_path);
  EXPECT_EQ(s.getIntegerForKey("coins"), 7);
  EXPECT_EQ(s.getStringForKey("name"), "kept");
  EXPECT_EQ(s.getIntegerForKey("pending"), 1);
  EXPECT_FALSE(s.hasKey("new"));
}

// The type rules of Store.h, on both back ends and after a reopen (the type
// written is the type kept on disk).
TEST_F(StoreTest, DefaultsAndCrossTypeReads) {
  auto fill = [](qe::Store& s) {
    s.setIntegerForKey("i", 7);
    s.setIntegerForKey("neg", -3);
    s.setBoolForKey("b", true);
    s.setFloatForKey("f", 2.75f);
    s.setDoubleForKey("d", -1.5);
    s.setDoubleForKey("huge", 1e20);
    s.setStringForKey("s", "12abc");
    s.setStringForKey("word", "abc");
    s.setStringForKey("t", "true");
  };
  auto check = [](qe::Store& s, const char* where) {
    SCOPED_TRACE(where);
    // Absent keys give the caller's default, and only they do.
    EXPECT_EQ(s.getIntegerForKey("absent"), 0);
    EXPECT_EQ(s.getIntegerForKey("absent", -1), -1);
    EXPECT_FALSE(s.getBoolForKey("absent"));
    EXPECT_TRUE(s.getBoolForKey("absent", true));
    EXPECT_EQ(s.getFloatForKey("absent", 0.5f), 0.5f);
    EXPECT_EQ(s.getDoubleForKey("absent", 7.0), 7.0);
    EXPECT_EQ(s.getStringForKey("absent"), "");
    EXPECT_EQ(s.getStringForKey("absent", "x"), "x");
    EXPECT_EQ(s.getIntegerForKey("word", 42), 0);  // present: converted, not defaulted

    EXPECT_EQ(s.getFloatForKey("i"), 7.0f);
    EXPECT_EQ(s.getDoubleForKey("i"), 7.0);
    EXPECT_TRUE(s.getBoolForKey("i"));
    EXPECT_EQ(s.getStringForKey("i"), "7");
    EXPECT_EQ(s.getStringForKey("neg"), "-3");
    EXPECT_EQ(s.getIntegerForKey("b"), 1);
    EXPECT_EQ(s.getStringForKey("b"), "true");
    EXPECT_EQ(s.getIntegerForKey("f"), 2);
    EXPECT_EQ(s.getDoubleForKey("f"), 2.75);
    EXPECT_EQ(s.getIntegerForKey("d"), -1);
    EXPECT_EQ(s.getFloatForKey("d"), -1.5f);
    EXPECT_EQ(s.getIntegerForKey("huge"), INT_MAX);
    EXPECT_EQ(s.getIntegerForKey("s"), 12);
    EXPECT_TRUE(s.getBoolForKey("t"));
    EXPECT_FALSE(s.getBoolForKey("word"));
  };
  qe::MemoryStore memory;
  fill(memory);
  check(memory, "memory");
  {
    SqliteStore s(_path);
    fill(s);
    check(s, "sqlite before flush");
    s.flush();
  }
  SqliteStore reopened(_path);
  check(reopened, "sqlite reopened");
}

TEST_F(StoreTest, GarbageFileIsMovedAsideAndAFreshOneStarted) {
  const std::string garbage =
      "this is not a database, just some bytes that happen to be here\n" + std::string(5000, 'x');
  writeFile(_path, garbage);
  {
    SqliteStore s(_path);
    EXPECT_TRUE(s.isPersistent());
    EXPECT_FALSE(s.hasKey("coins"));
    s.setIntegerForKey("coins", 12);
    s.flush();
  }
  auto copies = corruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(std::regex_match(copies[0].filename().string(),
                               std::regex(R"(save\.db\.corrupt-\d{8}-\d{6})")))
      << copies[0];
  EXPECT_EQ(readFile(copies[0]), garbage);
  EXPECT_TRUE(logged("STORE: ")) << (logLines().empty() ? "" : logLines()[0]);

  SqliteStore again(_path);
  EXPECT_EQ(again.getIntegerForKey("coins"), 12);
  EXPECT_EQ(corruptCopies().size(), 1u);
}

TEST_F(StoreTest, DamagedDatabaseIsMovedAsideTwiceWithDistinctNames) {
  auto makeDamaged = [&] {
    {
      SqliteStore s(_path);
      for (int i = 0; i < 2000; ++i)
        s.setStringForKey("key" + std::to_string(i), std::string(100, 'v'));
      s.flush();
    }
    // Keep the valid header page, wreck the pages after it.
    std::string bytes = readFile(_path);
    ASSERT_GT(bytes.size(), 20000u);
    for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
    writeFile(_path, bytes);
  };
  makeDamaged();
  {
    SqliteStore s(_path);
    EXPECT_TRUE(s.isPersistent());
    EXPECT_FALSE(s.hasKey("key1"));
  }
  makeDamaged();
  { SqliteStore s(_path); }
  auto copies = corruptCopies();
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_TRUE(logged("STORE: "));
}

TEST_F(StoreTest, UnusablePathKeepsValuesInMemory) {
  fs::create_directories(_path);  // a directory where the file should be
  SqliteStore s(_path);
  EXPECT_FALSE(s.isPersistent());
  s.setIntegerForKey("coins", 3);
  s.flush();
  EXPECT_EQ(s.getIntegerForKey("coins"), 3);
  EXPECT_TRUE(logged("STORE: "));
  EXPECT_TRUE(fs::is_directory(_path));  // nothing was moved or deleted
}

// Another connection holds the write lock: the flush fails, is logged,
// keeps its changes pending and commits them at the next flush.
TEST_F(StoreTest, FailedFlushKeepsChangesForTheNextOne) {
  SqliteStore s(_path);
  s.setIntegerForKey("coins", 1);
  s.flush();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(_path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s.setIntegerForKey("coins", 2);
  s.setStringForKey("name", "x");
  s.flush();
  EXPECT_EQ(s.getPendingCount(), 2u);
  EXPECT_EQ(s.getIntegerForKey("coins"), 2);
  int warnings = 0;
  for (const auto& l : logLines()) warnings += l.rfind("STORE: could not save", 0) == 0;
  EXPECT_EQ(warnings, 1);
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  s.flush();
  EXPECT_EQ(s.getPendingCount(), 0u);
  SqliteStore reopened(_path);
  EXPECT_EQ(reopened.getIntegerForKey("coins"), 2);
  EXPECT_EQ(reopened.getStringForKey("name"), "x");
}

TEST_F(StoreTest, AnIntactFileThatCannotBeWrittenShowsItsValuesAndSavesOnceItCan) {
  for (FileSystemFault::Kind kind :
       {FileSystemFault::ReadOnlyDirectory, FileSystemFault::FullDisk}) {
    SCOPED_TRACE(kind == FileSystemFault::ReadOnlyDirectory ? "read-only directory" : "full disk");
    fs::remove(_path);
    logLines().clear();
    {
      SqliteStore s(_path);
      s.setIntegerForKey("coins", 420);
      s.setIntegerForKey("bestScore", 30);
    }
    {
      auto fault = std::make_unique<FileSystemFault>(kind);
      SqliteStore s(_path);
      EXPECT_TRUE(s.isPersistent());
      EXPECT_TRUE(s.isReadOnly());
      EXPECT_EQ(s.getIntegerForKey("coins"), 420);
      EXPECT_EQ(s.getIntegerForKey("bestScore"), 30);
      // Every save is tried and kept waiting; it is said once.
      for (int coins : {421, 422}) {
        s.setIntegerForKey("coins", coins);
        s.flush();
        EXPECT_EQ(s.getPendingCount(), 1u);
      }
      int said = 0;
      for (const auto& l : logLines()) said += l.rfind("STORE: ", 0) == 0;
      EXPECT_EQ(said, 1) << ::testing::PrintToString(logLines());
      // The disk comes back: the next save goes through.
      fault.reset();
      s.flush();
      EXPECT_EQ(s.getPendingCount(), 0u);
      EXPECT_FALSE(s.isReadOnly());
    }
    SqliteStore reopened(_path);
    EXPECT_EQ(reopened.getIntegerForKey("coins"), 422);
    EXPECT_EQ(reopened.getIntegerForKey("bestScore"), 30);
    EXPECT_TRUE(corruptCopies().empty()) << "an intact file is never moved aside";
  }
}

TEST_F(StoreTest, TheReadableRowsOfADamagedFileAreSalvagedAndItsCopyStays) {
  {
    SqliteStore s(_path);
    s.setIntegerForKey("coins", 420);
    s.setStringForKey("hashedCoins", "digest");
  }
  // Damage another table of the file: the check fails, the values still read.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(_path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE other(x);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 500) INSERT INTO other SELECT randomblob(100) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'other'", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int root = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::string bytes = readFile(_path);
    for (std::size_t i = 0; i < 4096; ++i)
      bytes[static_cast<std::size_t>(root - 1) * 4096 + i] = static_cast<char>(0xA5);
    writeFile(_path, bytes);
  }
  const std::string damaged = readFile(_path);
  {
    SqliteStore s(_path);
    EXPECT_FALSE(s.hasKey("coins")) << "the fresh file starts empty";
    const qe::ValueMap salvaged = s.takeSalvaged();
    EXPECT_EQ(salvaged,
              (qe::ValueMap{{"coins", qe::Value(420)}, {"hashedCoins", qe::Value("digest")}}));
    EXPECT_TRUE(s.takeSalvaged().empty()) << "handed over once";
  }
  auto copies = corruptCopies();
  ASSERT_EQ(copies.size(), 1u) << "nothing but the copy beside the file";
  EXPECT_TRUE(readFile(copies[0]) == damaged) << "the copy is left as it was";
}

// Another process holds the write lock for a second: the last flush, when
// the store closes, waits for it instead of losing the changes.
TEST_F(StoreTest, TheLastFlushWaitsForAnotherProcesssWriteLock) {
  static_assert(qe::limits::kStoreFinalFlushTimeoutMs > 1500);
  { SqliteStore s(_path); }
  auto s = std::make_unique<SqliteStore>(_path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(_path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s->setIntegerForKey("coins", 7);
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  s.reset();
  holder.join();
  sqlite3_close(other);
  SqliteStore reopened(_path);
  EXPECT_EQ(reopened.getIntegerForKey("coins"), 7);
}

TEST_F(StoreTest, ProcessWideInstanceFollowsOpenAndClose) {
  qe::Store::getInstance().setIntegerForKey("before", 1);  // in memory until a file is opened
  qe::SqliteStore::openFile(_path);
  EXPECT_FALSE(qe::Store::getInstance().hasKey("before"));
  qe::Store::getInstance().setStringForKey("name", "quillo");
  qe::Store::close();  // flushes
  EXPECT_FALSE(qe::Store::getInstance().hasKey("name"));
  qe::SqliteStore::openFile(_path);
  EXPECT_EQ(qe::Store::getInstance().getStringForKey("name"), "quillo");
  qe::Store::openMemory();
  EXPECT_FALSE(qe::Store::getInstance().hasKey("name"));
}

// A child process flushes generation g into every key, over and over, and
// reports each completed flush; the parent kills it at a random moment. The
// reopened file must hold one generation in every key: the last one reported,
// or the one whose flush was under way.
TEST_F(StoreTest, KilledInTheMiddleOfAFlushLeavesOneWholeGeneration) {
  constexpr int kKeys = 40;
  std::mt19937 rng(1234);
  int kills = 0, landedOnInFlight = 0;
  for (int round = 0; round < 8; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SqliteStore s(_path);
      if (!s.isPersistent()) _exit(2);
      int g = s.getIntegerForKey("gen");
      for (;;) {
        ++g;
        for (int k = 0; k < kKeys; ++k) {
          s.setIntegerForKey("i" + std::to_string(k), g);
          s.setStringForKey("s" + std::to_string(k),
                            std::string(150, static_cast<char>('a' + g % 26)) + std::to_string(g));
        }
        s.setIntegerForKey("gen", g);
        s.flush();
        if (write(fds[1], &g, sizeof g) != sizeof g) _exit(3);
      }
    }
    close(fds[1]);
    int acked = 0;
    ASSERT_EQ(read(fds[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;
    ++kills;
    int g;
    while (read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g)) acked = g;
    close(fds[0]);

    SqliteStore s(_path);
    ASSERT_TRUE(s.isPersistent());
    int gen = s.getIntegerForKey("gen");
    ASSERT_TRUE(gen == acked || gen == acked + 1)
        << "round " << round << ": gen " << gen << ", acked " << acked;
    if (gen == acked + 1) ++landedOnInFlight;
    for (int k = 0; k < kKeys; ++k) {
      ASSERT_EQ(s.getIntegerForKey("i" + std::to_string(k)), gen)
          << "round " << round << " key " << k;
      ASSERT_EQ(s.getStringForKey("s" + std::to_string(k)),
                std::string(150, static_cast<char>('a' + gen % 26)) + std::to_string(gen));
    }
  }
  EXPECT_EQ(kills, 8);
  EXPECT_TRUE(corruptCopies().empty());
  RecordProperty("killsAfterCommitBeforeAck", landedOnInFlight);
}

}  // namespace
