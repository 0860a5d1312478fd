// ServerTime: what the configuration server reports as "now": the system
// clock, a fixed time, or the system clock moved by an offset, so a tester can
// play any day. Plain value; any thread.
// Depends on: engine/base/Clock (local calendar for dates).
#pragma once

#include <ctime>
#include <string>

namespace desktop {

class ServerTime {
 public:
  enum class Mode { System, Fixed, Offset };

  ServerTime() = default;
  static ServerTime system() { return ServerTime(); }
  static ServerTime fixed(std::time_t t) { return ServerTime(Mode::Fixed, t); }
  static ServerTime offset(std::time_t seconds) { return ServerTime(Mode::Offset, seconds); }

  // The latest time reported: the game reads the server time as a signed
  // 32-bit number of seconds (early 2038).
  static constexpr std::time_t kLatest = 2147483647;

  // Reads "now"; a number of seconds since the epoch ("1767225600"); an
  // offset with a sign and an optional unit s, m, h or d ("+2d", "-3600");
  // or a local date, optionally with a time ("2027-01-05",
  // "2027-01-05T08:30:00"; a date alone means local noon). False on anything
  // else, and on a time (or the clock moved by the offset) before 1970 or
  // after kLatest.
  static bool parse(const std::string& text, ServerTime& out, std::string* error = nullptr);

  // The time to report, in seconds since the epoch.
  std::time_t now() const;
  Mode mode() const { return _mode; }
  std::time_t value() const { return _value; }

 private:
  ServerTime(Mode m, std::time_t v) : _mode(m), _value(v) {}
  Mode _mode = Mode::System;
  std::time_t _value = 0;
};

}  // namespace desktop
