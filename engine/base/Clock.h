// Clock: the one source of "now" (seconds since the epoch), the engine's
// milliseconds, and local calendar conversions (localtime_r / mktime, TZ).
// Tests and the headless runner may fix or advance both clocks.
#pragma once

#include <cstdint>
#include <ctime>

namespace qe {

class Clock {
 public:
  // Seconds since the epoch: the system clock, or the fixed value if set.
  static std::time_t now();
  // Engine time in milliseconds (monotonic), or the fixed value if set.
  static std::int64_t millis();

  // Local broken-down time of t (localtime_r, honouring TZ).
  static std::tm localTime(std::time_t t);
  // Inverse of localTime (mktime; tm_isdst -1 lets the library decide).
  static std::time_t makeLocalTime(std::tm tm);
  // The moment of a local calendar date and time (month 1-12; out-of-range
  // fields roll over as mktime does), daylight saving decided by the library.
  static std::time_t makeLocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                                   int second = 0);

  // Moves the system clock's "now" by seconds (0: the true time), so the
  // device clock can follow a server that reports another day. A fixed
  // "now" is not moved.
  static void setNowOffset(std::time_t seconds);
  static std::time_t nowOffset();

  // Fixes "now" to t; clearNow() returns to the system clock.
  static void setNow(std::time_t t);
  static void advanceNow(std::time_t seconds);
  static void clearNow();
  static bool isNowFixed();

  // Fixes the engine's milliseconds to ms; advanceMillis moves a fixed value on.
  static void setMillis(std::int64_t ms);
  static void advanceMillis(std::int64_t ms);
  static void clearMillis();

  // Sets TZ for this process (e.g. "Europe/Paris", "UTC") and calls tzset().
  static void setTimeZone(const char* tz);
};

}  // namespace qe
