/*
 * Answers wall time and engine time from two independent sets of unlocked file-wide state, where a
 * flag decides on each read whether the stored value or the system's clock is returned.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <cstdlib>  // Required for: setenv

namespace qe {
namespace {
bool g_nowFixed = false;
std::time_t g_now = 0;
bool g_millisFixed = false;
std::int64_t g_millis = 0;
std::time_t g_nowOffset = 0;
}  // namespace

std::time_t Clock::now() {
  if (g_nowFixed) return g_now;
  return std::time(nullptr) + g_nowOffset;
}

void Clock::setNowOffset(std::time_t seconds) { g_nowOffset = seconds; }
std::time_t Clock::nowOffset() { return g_nowOffset; }

std::int64_t Clock::millis() {
  if (g_millisFixed) return g_millis;
  using namespace std::chrono;
  // The epoch of steady_clock is unspecified, so only the difference between two readings means
  // anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm Clock::localTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

// Taken by value because mktime normalises the struct it is given.
std::time_t Clock::makeLocalTime(std::tm tm) { return std::mktime(&tm); }

std::time_t Clock::makeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0: year 2024, month 13 becomes 124 and 12, which
  // mktime rolls over to January 2025.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void Clock::setNow(std::time_t t) {
  g_nowFixed = true;
  g_now = t;
}
void Clock::advanceNow(std::time_t seconds) {
  if (g_nowFixed) g_now += seconds;
}
void Clock::clearNow() { g_nowFixed = false; }
bool Clock::isNowFixed() { return g_nowFixed; }

void Clock::setMillis(std::int64_t ms) {
  g_millisFixed = true;
  g_millis = ms;
}
void Clock::advanceMillis(std::int64_t ms) {
  if (g_millisFixed) g_millis += ms;
}
void Clock::clearMillis() { g_millisFixed = false; }

void Clock::setTimeZone(const char* tz) {
  if (tz)
    setenv("TZ", tz, 1);
  else
    unsetenv("TZ");
  // localtime_r need not reread TZ by itself, so the change is applied here.
  tzset();
}

}  // namespace qe
