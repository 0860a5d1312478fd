/*
 * Formats log lines and passes them through emit, which serves the sink and stderr under one mutex
 * so that lines from different threads do not mix. The sink pointer shares that mutex, while the
 * level is atomic and can be set or read without it. logOnce guards its set of seen lines with the
 * same mutex but lets go before calling emit, which locks it again.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>  // Required for: va_list
#include <cstdio>   // Required for: vsnprintf, fputs
#include <cstdlib>  // Required for: getenv
#include <cstring>  // Required for: strcmp
#include <mutex>
#include <unordered_set>

#include "engine/base/Limits.h"

namespace qe {
namespace {

LogLevel initialLevel() {
  const char* env = std::getenv("QUILLO_LOG");
  if (!env) return LogLevel::Info;
  if (!std::strcmp(env, "debug")) return LogLevel::Debug;
  if (!std::strcmp(env, "warn")) return LogLevel::Warn;
  if (!std::strcmp(env, "error")) return LogLevel::Error;
  if (!std::strcmp(env, "silent")) return LogLevel::Silent;
  return LogLevel::Info;
}

std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
std::atomic<LogLevel> g_level{initialLevel()};  // read by every thread that logs
LogSink g_sink = nullptr;

void emit(LogLevel level, const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex());
  // Called before the level test, so a sink also receives lines too low for stderr. The mutex is
  // held here and is not recursive, so a sink must not log or call setLogSink.
  if (g_sink) g_sink(level, line);
  if (level < g_level) return;
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

void setLogLevel(LogLevel level) { g_level = level; }
LogLevel logLevel() { return g_level; }
void setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  g_sink = sink;
}

void log(LogLevel level, const char* fmt, ...) {
  char buf[2048];
  va_list args;
  va_start(args, fmt);
  // Longer text is cut to 2047 characters plus the terminator.
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  emit(level, buf);
}

void logOnce(LogLevel level, const std::string& line) {
  static std::unordered_set<std::string> seen;
  static bool full = false;
  bool sayFull = false;
  {
    std::lock_guard<std::mutex> lock(logMutex());
    if (seen.count(line)) return;
    // With 256 lines remembered, the 257th different one sets both flags and causes the notice;
    // later new ones return silently.
    if (seen.size() >= limits::kMaxLogOnceLines) {
      if (full) return;
      full = sayFull = true;
    } else {
      seen.insert(line);
    }
  }
  if (sayFull) {
    emit(LogLevel::Warn, "LOG: more than " + std::to_string(limits::kMaxLogOnceLines) +
                             " different one-time lines; the rest are not shown");
    return;
  }
  emit(level, line);
}

}  // namespace qe
