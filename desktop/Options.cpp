/*
 * Defines the command line: a table of options, the parser that checks arguments against it and
 * the help text printed from it. Options::parse looks each argument up in the table, takes its
 * value according to the option's kind, applies the number range or the text check, and stores the
 * result as text under the option's full name. Once all arguments are read, it checks that
 * dependent options came with a partner. getString and getInt read the stored text back with a
 * fallback, and the first error ends parsing with a message.
 */
#include "desktop/Options.h"

#include <sys/un.h>  // Required for: sockaddr_un (the socket path limit)

#include <algorithm>  // Required for: std::max
#include <cctype>
#include <cerrno>
#include <cstdlib>     // Required for: strtoll
#include <filesystem>  // Required for: absolute, is_directory

#include "desktop/configserver/ServerTime.h"
#include "desktop/sdk/SdkSettings.h"

namespace desktop {

// Built on the first call and kept for the life of the program, so the pointers findSpec hands out
// stay valid. Row order is the order of the help text. The two numbers after a help text are the
// inclusive range of an INT option; a final true hides the row from helpText, which is why some
// flags carry an otherwise unused 0, 0.
const std::vector<OptionSpec>& optionTable() {
  static const std::vector<OptionSpec> table = {
      {"--help", OptionKind::FLAG, "", "print this help and exit"},
      {"--version", OptionKind::FLAG, "", "print the version and exit"},
      {"--headless", OptionKind::FLAG, "",
       "run without a window, sound or real time (as fast as possible)"},
      {"--window", OptionKind::STRING, "WxH",
       "the window's size (default 640x960, made smaller when the screen is); its shape is the "
       "phone's: 640x1386 shows the tallest design, 320x693 points (--frame-height does it "
       "without a window)"},
      {"--realtime", OptionKind::FLAG, "",
       "with --headless: pace the frames at 60 a second, as a window would, so a peer on "
       "--sdk-socket has time to answer"},
      {"--draw", OptionKind::FLAG, "",
       "with --headless: draw every frame with the engine's rasteriser (to measure the drawing)"},
      {"--renderer", OptionKind::STRING, "KIND",
       "the window's drawing: auto (default: the GPU when there is a real one, else the engine's "
       "rasteriser), gpu or software"},
      {"--probe-gl", OptionKind::FLAG, "",
       "print the accelerated renderer's driver and GL renderer, and exit (the window asks a "
       "child process this way)",
       0, 0, true},
      {"--report-first-frame", OptionKind::FLAG, "",
       "print \"first-frame\" on standard output once the first frame is drawn", 0, 0, true},
      {"--frames", OptionKind::INT, "N", "run N frames, then exit (with --headless; default 600)",
       0, 1000000000},
      {"--seed", OptionKind::INT, "S",
       "seed the shared random generator with S (default: from the clock)", 0, 4294967295LL},
      {"--data-dir", OptionKind::STRING, "DIR",
       "keep the saved game in DIR/quillo.db (default: $XDG_DATA_HOME/quillo or "
       "~/.local/share/quillo)"},
      {"--asset-dir", OptionKind::STRING, "DIR",
       "load art and sound from DIR (default: $QUILLO_ASSET_DIR or the build's)"},
      {"--autoplay", OptionKind::FLAG, "",
       "let the autopilot play: it starts runs, jumps through the gaps and restarts, and flies "
       "today's daily mission from the mission panel's play button to the portal"},
      {"--autoplay-give-up", OptionKind::INT, "N",
       "with --autoplay: stop jumping once a run scores N, so runs end and restart (default: "
       "never)",
       1, 1000000},
      {"--attract-after", OptionKind::INT, "S",
       "in a window, S seconds without input on the title start a demonstration run (no coins, "
       "nothing saved; a touch ends it); 0: never (default 30; never headless)",
       0, 3600},
      {"--reduced-motion", OptionKind::STRING, "on|off",
       "a hit dims the screen briefly instead of shaking it, with a dim flash (kept; key R)"},
      {"--mute", OptionKind::STRING, "on|off", "start with the sound off or on (kept; key M)"},
      {"--no-interpolation", OptionKind::FLAG, "",
       "in a window (and in the web page), draw only the ticks (60 a second) instead of every "
       "display refresh between the last two ticks"},
      {"--record", OptionKind::STRING, "FILE",
       "record the session's touches, seed and saved values into FILE"},
      {"--replay", OptionKind::STRING, "FILE",
       "replay the session recorded in FILE on a memory store and check that it ends the same"},
      {"--dump-state", OptionKind::FLAG, "", "print the game's state as one JSON object at exit"},
      {"--screenshot", OptionKind::STRING, "FILE",
       "run the frames without a window (default 1), draw the last one into the PNG FILE and exit"},
      {"--frame-height", OptionKind::INT, "PX",
       "without a window: the screen is 640 pixels wide and PX high (default 960; 854, 1136 and "
       "1386 give 427, 568 and 693 design points)",
       480, 4096},
      {"--demo-widgets", OptionKind::FLAG, "", "show the widget demo scene instead of the game", 0,
       0, true},
      {"--open", OptionKind::STRING, "PANEL",
       "open a panel of the title screen at start: shop or coins", 0, 0, true},
      {"--config-server", OptionKind::STRING, "URL",
       "read the remote configuration and server time from URL (default: a built-in server on "
       "127.0.0.1)"},
      {"--config-file", OptionKind::STRING, "FILE",
       "the built-in configuration server answers with FILE, re-read on each request"},
      {"--server-time", OptionKind::STRING, "T",
       "server time of the built-in server, with the game's own clock moved to match (play any "
       "day): now, seconds since 1970, +/-N[s|m|h|d], YYYY-MM-DD[THH:MM:SS] (a date that does "
       "not exist is refused)"},
      {"--serve-config", OptionKind::FLAG, "",
       "only run the configuration server on 127.0.0.1 (see --port) until Ctrl-C"},
      {"--serve-web", OptionKind::STRING, "DIR",
       "serve the web version built in DIR (make web: build-web) and the configuration server's "
       "paths from one server on 127.0.0.1 (see --port, --bind) until Ctrl-C"},
      {"--port", OptionKind::INT, "N",
       "port of --serve-config and --serve-web (default 8765; 0: any free port, printed)", 0,
       65535},
      {"--bind", OptionKind::STRING, "ADDR",
       "with --serve-config or --serve-web: listen on ADDR instead of 127.0.0.1 (0.0.0.0: every "
       "network, e.g. for a phone on the same network)"},
      {"--offline", OptionKind::FLAG, "", "no network: every HTTP request fails"},
      {"--sdk-socket", OptionKind::STRING, "PATH",
       "talk to a platform SDK on the Unix socket PATH (one JSON envelope per line) instead of the "
       "built-in one"},
      {"--serve-sdk", OptionKind::STRING, "PATH",
       "only run the built-in platform SDK, listening on the Unix socket PATH"},
      {"--sdk-config", OptionKind::STRING, "FILE",
       "settings of the built-in platform SDK, one 'key = value' per line"},
      {"--no-ads", OptionKind::FLAG, "", "the built-in platform SDK never allows ads"},
      {"--video-no-reward", OptionKind::FLAG, "", "rewarded videos close without paying"},
      {"--banner", OptionKind::INT, "PX", "the built-in platform SDK shows a banner PX pixels high",
       1, 1000},
      {"--friends", OptionKind::STRING, "LIST",
       "friends' scores: name:score[:skinId[:leaderboard]],... ('' for none)"},
      {"--bridge-log", OptionKind::STRING, "FILE",
       "append every bridge message to FILE ('-': standard error)"},
      {"--daily-preview", OptionKind::STRING, "DATE",
       "draw the daily level of DATE (YYYY-MM-DD, local calendar) as one long strip into a PNG "
       "(see --out), print its sequences, length and day value, and exit"},
      {"--out", OptionKind::STRING, "FILE",
       "with --daily-preview: the PNG to write (default daily-DATE.png)"},
      {"--verify-daily", OptionKind::PAIR, "FROM TO",
       "fly every distinct daily level of the days FROM to TO in the game scene and report each "
       "day; exits 1 when a level cannot be passed with five taps a second"},
  };
  return table;
}

namespace {
// Only the full name matches, dashes included: an abbreviation such as --head is unknown and gives
// nullptr.
const OptionSpec* findSpec(const std::string& name) {
  for (const OptionSpec& spec : optionTable()) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

// Accepts a decimal number only when it makes up the whole text: "12x" fails because strtoll stops
// at the x. Leading blanks and a sign are let through, as strtoll does. The out parameter is
// written even on failure, so callers must test the result first.
bool parseInt(const std::string& text, long long& out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failure here.
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

// --- value checks: each may rewrite the value (a path made absolute) ------------

using Check = bool (*)(std::string& value, std::string& why);

bool existingDirectory(std::string& value, std::string& why) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(value, ec);
  if (ec || !std::filesystem::is_directory(p, ec)) {
    why = "not a directory: " + value;
    return false;
  }
  // Stored absolute and without dot segments, so it no longer depends on the working directory:
  // ../art given in /home/game becomes /home/art.
  value = p.lexically_normal().string();
  return true;
}

// Missing is fine (it is created); anything else that is not a directory is not.
bool directoryOrMissing(std::string& value, std::string& why) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(value, ec);
  // An error while making the path absolute or looking for it does not refuse the value. The text
  // also stays as typed, unlike in existingDirectory.
  if (!ec && std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec)) {
    why = "not a directory: " + value;
    return false;
  }
  return true;
}

bool socketPath(std::string& value, std::string& why) {
  // The limit counts the terminating zero, hence >= here and the minus one in the message: with
  // the 108-byte array of Linux, 107 bytes are the longest path accepted.
  if (value.size() >= sizeof(sockaddr_un{}.sun_path)) {
    why = "socket path longer than " + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) +
          " bytes: " + value;
    return false;
  }
  return true;
}

bool pngFile(std::string& value, std::string& why) {
  // Compares the last four characters in lower case: shot.PNG passes, while shot.jpg and a bare
  // .png with no name before it are refused. Shorter values leave the tail empty and fail too.
  std::string tail = value.size() >= 4 ? value.substr(value.size() - 4) : "";
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != ".png" || value.size() == 4 || value.back() == '/') {
    why = "the screenshot is a PNG file: name it *.png: " + value;
    return false;
  }
  return true;
}

// Parses only to validate: the parsed time is dropped and the option keeps its text.
bool serverTime(std::string& value, std::string& why) {
  ServerTime parsed;
  return ServerTime::parse(value, parsed, &why);
}

// Validates like serverTime and drops the parsed list. It runs on an empty value too, since
// --friends is the rule that allows one.
bool friendsList(std::string& value, std::string& why) {
  std::vector<SdkFriend> friends;
  return SdkSettings::parseFriends(value, friends, why);
}

// http:// or https://, a host name, IPv4 or [IPv6] address, an optional port
// 1-65535, then an optional path; no blanks or control characters anywhere.
bool serverAddress(std::string& value, std::string& why) {
  // Set in advance so that each early return below already has its message; cleared again on
  // success.
  why = "expected http://HOST[:PORT][/PATH] or https://...: " + value;
  // rfind with position 0 is a test for a prefix. The result is the index just after the scheme, 7
  // or 8; the match is case-sensitive.
  std::size_t at = value.rfind("http://", 0) == 0    ? 7
                   : value.rfind("https://", 0) == 0 ? 8
                                                     : std::string::npos;
  if (at == std::string::npos) return false;
  // As unsigned values, bytes above 0x7F do not compare as negative, so they are not mistaken for
  // control characters here.
  for (unsigned char c : value)
    if (c <= ' ' || c == 0x7F) return false;
  const std::size_t end = std::min(value.find_first_of("/?#", at), value.size());
  std::string authority = value.substr(at, end - at);
  std::string host = authority, port;
  if (!authority.empty() && authority[0] == '[') {
    // An IPv6 address contains colons itself, so the port is looked for only after the bracket: in
    // [::1]:8080 the bracket closes at index 4 and the port starts at 6. Only the characters
    // inside are checked, not whether they form a valid address.
    const std::size_t close = authority.find(']');
    if (close == std::string::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
      // A colon with nothing after it has to be refused here, because an empty port later on means
      // that none was given.
      if (port.empty()) return false;
    }
  } else {
    // Splits at the first colon; any further one lands in the port and fails the digit test below.
    // A user name before the host is refused as well, since @ is not a host character.
    if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  }
  if (!port.empty()) {
    long long n = 0;
    // Needed besides parseInt, which would also accept a sign, as in +80.
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (port.size() > 5 || !parseInt(port, n) || n < 1 || n > 65535) return false;
  }
  why.clear();
  return true;
}

// An extra check for the value of a STRING option. Options without a rule need only a non-empty
// value; emptyAllowed lifts even that, and the check then has to cope with empty text.
struct ValueRule {
  const char* name;
  Check check;
  bool emptyAllowed = false;
};

const ValueRule kValueRules[] = {
    {"--asset-dir", existingDirectory}, {"--data-dir", directoryOrMissing},
    {"--sdk-socket", socketPath},       {"--serve-sdk", socketPath},
    {"--screenshot", pngFile},          {"--server-time", serverTime},
    {"--friends", friendsList, true},   {"--config-server", serverAddress},
};

// Options that only change what another option does, and the options they
// work with (any one of them).
struct Needs {
  const char* option;
  std::vector<const char*> withAnyOf;
};
const Needs kNeeds[] = {
    {"--port", {"--serve-config", "--serve-web"}},
    {"--autoplay-give-up", {"--autoplay"}},
};

// Returns nullptr for an option without a rule, which parse treats as nothing more to check.
const ValueRule* ruleFor(const std::string& name) {
  for (const ValueRule& r : kValueRules)
    if (name == r.name) return &r;
  return nullptr;
}
}  // namespace

// Starts afresh on each call and stops at the first bad argument with error set; options read
// before it remain stored, so the values should be used only after true. An option given twice
// keeps its last value.
bool Options::parse(int argc, const char* const* argv, std::string& error) {
  _values.clear();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    // Splits --name=value at the first equals sign, so the value may contain more of them:
    // --data-dir=a=b gives a=b. Values passed as separate arguments do not come through here, as
    // the branches below skip past them.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const OptionSpec* spec = findSpec(arg);
    if (!spec) {
      error = "unknown option " + arg;
      return false;
    }
    if (spec->kind == OptionKind::FLAG) {
      if (inlineValue) {
        error = arg + " takes no value";
        return false;
      }
      // Stored as a number in text form, so getInt reads a given flag as 1.
      _values[arg] = "1";
      continue;
    }
    if (spec->kind == OptionKind::PAIR) {
      // Both values must follow as separate arguments; the inline form could carry only one. With
      // argc 4 and the option at index 1, i + 2 is 3 and just fits.
      if (inlineValue || i + 2 >= argc) {
        error = arg + " needs two values (" + spec->valueName + ")";
        return false;
      }
      // The pair is stored as one text with a space between, and neither half is checked here.
      _values[arg] = std::string(argv[i + 1]) + " " + argv[i + 2];
      i += 2;
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value (" + spec->valueName + ")";
        return false;
      }
      // The next argument is taken whatever it looks like. This lets values start with a dash, as
      // in --bridge-log - or --server-time -2h, but also means that an option name placed here
      // becomes the value.
      value = argv[++i];
    }
    if (spec->kind == OptionKind::INT) {
      long long n = 0;
      if (!parseInt(value, n)) {
        error = arg + ": not a number: " + value;
        return false;
      }
      // Both ends are allowed: --frame-height takes 480 and 4096 and refuses 479.
      if (n < spec->min || n > spec->max) {
        error = arg + ": out of range (" + std::to_string(spec->min) + " to " +
                std::to_string(spec->max) + "): " + value;
        return false;
      }
    } else {
      const ValueRule* rule = ruleFor(arg);
      // Tested before the rule's check, so that checks without emptyAllowed do not meet an empty
      // text.
      if (value.empty() && !(rule && rule->emptyAllowed)) {
        error = arg + " needs a non-empty value (" + spec->valueName + ")";
        return false;
      }
      // The check receives the value itself and may rewrite it, so it has to run before the value
      // is stored below.
      if (std::string why; rule && !rule->check(value, why)) {
        error = arg + ": " + why;
        return false;
      }
    }
    _values[arg] = value;
  }
  // Runs after the loop so that order does not matter: --port 80 may come before or after
  // --serve-web.
  for (const Needs& n : kNeeds) {
    if (!has(n.option)) continue;
    std::string names;
    bool found = false;
    for (const char* other : n.withAnyOf) {
      found = found || has(other);
      // Goes through the whole list even after a match, because the message names all the
      // partners, as in "--serve-config or --serve-web".
      names += (names.empty() ? "" : " or ") + std::string(other);
    }
    if (!found) {
      error = std::string(n.option) + " only works with " + names;
      return false;
    }
  }
  return true;
}

std::string Options::getString(const std::string& name, const std::string& fallback) const {
  auto it = _values.find(name);
  return it == _values.end() ? fallback : it->second;
}

// Parses the stored text on each call. The fallback is returned both when the option was not given
// and when its text is not a number, such as the joined values of a PAIR.
long long Options::getInt(const std::string& name, long long fallback) const {
  auto it = _values.find(name);
  long long n = 0;
  return it != _values.end() && parseInt(it->second, n) ? n : fallback;
}

// Works in two passes: the first finds the widest left column, the second pads each row to it.
// Here the widest is "--reduced-motion on|off" with 23 characters, so --help, with 6, is followed
// by 23 - 6 + 2 = 19 spaces.
std::string Options::helpText() {
  std::string out = "usage: quillo [options]\n\noptions:\n";
  std::size_t width = 0;
  auto left = [](const OptionSpec& s) {
    std::string l = s.name;
    if (s.kind != OptionKind::FLAG) l += std::string(" ") + s.valueName;
    return l;
  };
  for (const OptionSpec& s : optionTable()) {
    // Hidden options are left out of the width as they are out of the list. Both passes must skip
    // the same rows: a printed row wider than the measured width would make the unsigned
    // subtraction below wrap around.
    if (!s.hidden) width = std::max(width, left(s).size());
  }
  for (const OptionSpec& s : optionTable()) {
    if (s.hidden) continue;
    std::string l = left(s);
    out += "  " + l + std::string(width - l.size() + 2, ' ') + s.help + "\n";
  }
  return out;
}

}  // namespace desktop
