/*
 * Turns the text a tester gives for the server's time into a ServerTime, and works out the time to
 * report from it. The parser tries a keyword, a signed offset, plain seconds and then a local
 * date, and writes its result only on success. A fixed time stands still, while an offset is added
 * to the system clock at every call and so keeps running.
 */
#include "desktop/configserver/ServerTime.h"

#include <cctype>
#include <cstdio>  // Required for: sscanf
#include <limits>

#include "engine/base/Clock.h"

namespace desktop {

namespace {

// An empty range is false, which refuses a bare "+" or "+d".
bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Decimal digits to a non-negative number; false on overflow past ten digits'
// worth of years (anything this large is a typing mistake).
bool toNumber(const std::string& s, std::size_t from, std::size_t to, long long& out) {
  // At most 12 digits, so stoll cannot overflow.
  if (!allDigits(s, from, to) || to - from > 12) return false;
  out = std::stoll(s.substr(from, to - from));
  return true;
}

}  // namespace

bool ServerTime::parse(const std::string& text, ServerTime& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (text == "now" || text == "system") {
    out = system();
    return true;
  }
  if (text.empty()) return fail("empty server time");
  if (text[0] == '+' || text[0] == '-') {
    // The end of the digits, moved back over a unit letter: "+2d" reads the 2 alone and moves the
    // clock by 2 * 86400 = 172800 seconds.
    std::size_t end = text.size();
    long long unit = 1;
    switch (text.back()) {
      case 's':
        unit = 1;
        --end;
        break;
      case 'm':
        unit = 60;
        --end;
        break;
      case 'h':
        unit = 3600;
        --end;
        break;
      case 'd':
        unit = 86400;
        --end;
        break;
      default: break;
    }
    long long n = 0;
    if (!toNumber(text, 1, end, n))
      return fail("an offset is a sign, digits and an optional unit s, m, h or d");
    const long long moved = (text[0] == '-' ? -n : n) * unit;  // 12 digits of days fit
    const long long at = static_cast<long long>(std::time(nullptr)) + moved;
    if (at < 0 || at > kLatest) return fail("the offset moves the clock before 1970 or past 2038");
    out = offset(static_cast<std::time_t>(moved));
    return true;
  }
  long long n = 0;
  // A date holds dashes, so it fails here and falls through to the patterns below.
  if (toNumber(text, 0, text.size(), n)) {
    if (n > kLatest) return fail("seconds past 2038 (the game's time is 32-bit)");
    out = fixed(static_cast<std::time_t>(n));
    return true;
  }
  int y = 0, mo = 0, d = 0, h = 12, mi = 0, s = 0;
  // Filled only when text is left after the last field: "2027-01-5x" has ten characters but reads
  // four items, not three, and is refused.
  char tail = 0;
  bool dateOnly =
      text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3;
  bool dateTime =
      !dateOnly && text.size() == 19 &&
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6;
  if (!dateOnly && !dateTime)
    return fail("expected now, seconds, +/-offset, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS");
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
    return fail("date or time out of range");
  const std::time_t t = qe::Clock::makeLocalTime(y, mo, d, h, mi, s);
  if (t < 0 || t > kLatest) return fail("date or time out of range");
  // The calendar rolls 30 February over into March: a date it does not give back does not exist.
  const std::tm back = qe::Clock::localTime(t);
  // tm counts months from 0: 2027-02-30 comes back as 2 March, month 2 against the expected 1.
  if (back.tm_year != y - 1900 || back.tm_mon != mo - 1 || back.tm_mday != d)
    return fail("no such date");
  out = fixed(t);
  return true;
}

std::time_t ServerTime::now() const {
  switch (_mode) {
    case Mode::Fixed: return _value;
    case Mode::Offset: return std::time(nullptr) + _value;
    case Mode::System: break;
  }
  return std::time(nullptr);
}

}  // namespace desktop
