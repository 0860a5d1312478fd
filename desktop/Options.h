// Options: the desktop host's command line. One table lists every option
// (name, kind, value name, help, range); parsing, validation and --help are
// driven by it, so a new option is one new row in Options.cpp.
// Depends on: desktop/configserver/ServerTime and desktop/sdk/SdkSettings
// (to check --server-time and --friends the way they are read later).
//
// Accepted forms: "--name value" and "--name=value"; flags take no value.
// Values are checked as they are read, so a bad command line fails before
// anything starts: directories exist (--asset-dir; --data-dir when it
// exists), socket paths fit a Unix socket address, --screenshot names a
// .png file, --server-time, --friends and --config-server are well formed,
// and options that modify another (--port, --autoplay-give-up) come with it.
// Relative --asset-dir paths are made absolute.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace desktop {

// PAIR takes two values ("--name A B"), kept as "A B".
enum class OptionKind { FLAG, INT, STRING, PAIR };

struct OptionSpec {
  const char* name;  // with the dashes: "--frames"
  OptionKind kind;
  const char* valueName;  // shown in --help ("N", "DIR"); "" for flags
  const char* help;
  long long min = 0;  // INT only: accepted range
  long long max = 0;
  bool hidden = false;  // accepted but left out of --help (developer aids)
};

// Every option the host knows, in --help order.
const std::vector<OptionSpec>& optionTable();

class Options {
 public:
  // Parses argv[1..]; on failure returns false and sets error to one line
  // ("unknown option --x", "--frames needs a value", "--frames: not a number: x",
  // "--port only works with --serve-config or --serve-web").
  bool parse(int argc, const char* const* argv, std::string& error);

  bool has(const std::string& name) const { return _values.count(name) != 0; }
  // The value given, or fallback when the option was absent.
  std::string getString(const std::string& name, const std::string& fallback = "") const;
  long long getInt(const std::string& name, long long fallback = 0) const;

  // The --help text: a usage line and one line per option of the table.
  static std::string helpText();

 private:
  std::map<std::string, std::string> _values;
};

}  // namespace desktop
