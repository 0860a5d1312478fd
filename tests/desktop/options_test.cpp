// The host's command line: forms, validation and the help text.
#include <gtest/gtest.h>

#include <unistd.h>  // Required for: getpid

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/FrameLoop.h"
#include "desktop/Options.h"

namespace {

// Parses made-up command lines into an options object and checks the stored values, or the error
// text when a line is refused. This helper puts the program name in front, as argv[0], and works
// on its own copy of the list. The tests go from accepted forms to refused values, then to the
// help text built from the option table, and last to the separate window size parser.
bool parse(std::vector<const char*> args, desktop::Options& options, std::string& error) {
  args.insert(args.begin(), "quillo");
  return options.parse(static_cast<int>(args.size()), args.data(), error);
}

TEST(Options, AcceptedForms) {
  desktop::Options o;
  std::string error;
  // Covers a bare flag, a value in the next argument and a value joined with an equals sign.
  ASSERT_TRUE(
      parse({"--headless", "--frames", "600", "--seed=42", "--data-dir", "/tmp/x"}, o, error))
      << error;
  EXPECT_TRUE(o.has("--headless"));
  EXPECT_EQ(o.getInt("--frames"), 600);
  EXPECT_EQ(o.getInt("--seed"), 42);
  EXPECT_EQ(o.getString("--data-dir"), "/tmp/x");
  EXPECT_FALSE(o.has("--help"));
  // The second argument is the fallback for an option that was not given.
  EXPECT_EQ(o.getInt("--absent", 7), 7);
}

// Messages are compared whole. A number must use up its entire text, so 12x is refused rather than
// read as 12. The -1 after --frames is taken as its value, not as another option, and so fails on
// range. The seed's limit is tested one step past 4294967295.
TEST(Options, RejectedInputSaysWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--frames", "ten"}, "--frames: not a number: ten"},
      {{"--frames", "12x"}, "--frames: not a number: 12x"},
      {{"--frames", "-1"}, "--frames: out of range (0 to 1000000000): -1"},
      {{"--seed", "4294967296"}, "--seed: out of range (0 to 4294967295): 4294967296"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--data-dir="}, "--data-dir needs a non-empty value (DIR)"},
  };
  for (const Case& c : cases) {
    desktop::Options o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// Values that would only fail once the game runs (or never) are refused while parsing.
TEST(Options, ValuesAreCheckedBeforeAnythingStarts) {
  namespace fs = std::filesystem;
  // The directory holds a subdirectory, a plain file and a name that does not exist, which are the
  // three cases a path option must tell apart.
  const fs::path dir = fs::temp_directory_path() / ("quillo-options-" + std::to_string(::getpid()));
  fs::create_directories(dir / "art");
  std::ofstream(dir / "file").put('x');
  const std::string art = (dir / "art").string(), file = (dir / "file").string(),
                    missing = (dir / "missing").string();
  // This makes 5 + 110 = 115 bytes, over the 107 that fit a Unix socket address on Linux beside
  // its closing zero.
  const std::string longSocket = "/tmp/" + std::string(110, 's');
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" : accepted
  };
  // A missing data directory is accepted while a missing asset directory is not. --port comes
  // before the option it depends on and is still accepted, so such pairs can only be judged once
  // all arguments are read. The .png ending counts in either case but needs a name in front of it.
  // Each row needs at least two strings, since the failure message prints the second.
  const Case cases[] = {
      {{"--friends", ""}, ""},
      {{"--friends", "Ann"}, "--friends: "},
      {{"--asset-dir", art}, ""},
      {{"--asset-dir", missing}, "--asset-dir: not a directory: "},
      {{"--asset-dir", file}, "--asset-dir: not a directory: "},
      {{"--data-dir", missing}, ""},
      {{"--data-dir", "/dev/null"}, "--data-dir: not a directory: /dev/null"},
      {{"--data-dir", file}, "--data-dir: not a directory: "},
      {{"--sdk-socket", "/tmp/q.sock"}, ""},
      {{"--sdk-socket", longSocket}, "--sdk-socket: socket path longer than 107 bytes"},
      {{"--serve-sdk", longSocket}, "--serve-sdk: socket path longer than 107 bytes"},
      {{"--server-time", "+2d"}, ""},
      {{"--server-time", "2030-06-01"}, ""},
      {{"--server-time", "-999999999999d"}, "--server-time: the offset moves the clock"},
      {{"--server-time", "+999999999d"}, "--server-time: the offset moves the clock"},
      {{"--server-time", "99999999999"}, "--server-time: seconds past 2038"},
      {{"--server-time", "2100-01-01"}, "--server-time: date or time out of range"},
      {{"--config-server", "http://127.0.0.1:8765"}, ""},
      {{"--config-server", "https://[::1]:443/base/"}, ""},
      {{"--config-server", "http://example.test"}, ""},
      {{"--config-server", "ftp://example.test"}, "--config-server: expected http://"},
      {{"--config-server", "http://"}, "--config-server: expected http://"},
      {{"--config-server", "http://host:0"}, "--config-server: expected http://"},
      {{"--config-server", "http://host:99999"}, "--config-server: expected http://"},
      {{"--config-server", "http://host:"}, "--config-server: expected http://"},
      {{"--config-server", "http://ho st"}, "--config-server: expected http://"},
      {{"--config-server", "http://[::1"}, "--config-server: expected http://"},
      {{"--port", "9000"}, "--port only works with --serve-config or --serve-web"},
      {{"--port", "9000", "--serve-config"}, ""},
      {{"--port", "9000", "--serve-web", art}, ""},
      {{"--autoplay-give-up", "5"}, "--autoplay-give-up only works with --autoplay"},
      {{"--autoplay-give-up", "5", "--autoplay"}, ""},
      {{"--screenshot", "shot.png"}, ""},
      {{"--screenshot", "SHOT.PNG"}, ""},
      {{"--screenshot", "x.txt"}, "--screenshot: the screenshot is a PNG file"},
      {{"--screenshot", ".png"}, "--screenshot: the screenshot is a PNG file"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args;
    // The pointers refer to strings inside the table, so the loop must use references; a copy
    // would be gone before parsing.
    for (const std::string& a : c.args) args.push_back(a.c_str());
    desktop::Options o;
    std::string error;
    const bool ok = parse(args, o, error);
    EXPECT_EQ(ok, *c.error == '\0') << c.args[0] << " " << c.args[1] << ": " << error;
    // This tests for a prefix, so rows can leave out the part of a message that changes per run,
    // such as the temporary path.
    if (!ok) { EXPECT_EQ(error.rfind(c.error, 0), 0u) << error; }
  }

  // A relative asset directory is kept as the absolute path it names now.
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  desktop::Options o;
  std::string error;
  EXPECT_TRUE(parse({"--asset-dir", "art"}, o, error)) << error;
  // The working directory belongs to the whole process, so it is put back. Doing so before the
  // value is read also shows that the path was resolved during parsing.
  fs::current_path(before);
  EXPECT_EQ(o.getString("--asset-dir"), art);
  fs::remove_all(dir);
}

TEST(Options, HelpListsEveryOptionOfTheTable) {
  std::string help = desktop::Options::helpText();
  for (const desktop::OptionSpec& spec : desktop::optionTable()) {
    if (spec.hidden) {  // developer aids stay out of the help
      // The search matches any part of the text, so a hidden name that is contained in a visible
      // option's name would fail here too.
      EXPECT_EQ(help.find(spec.name), std::string::npos) << spec.name;
      continue;
    }
    EXPECT_NE(help.find(spec.name), std::string::npos) << spec.name;
    EXPECT_NE(help.find(spec.help), std::string::npos) << spec.name;
  }
  EXPECT_NE(help.find("--frames N"), std::string::npos);
}

}  // namespace

// The table sits on the limits: width 100 passes and 99 fails, height 8192 passes and 8193 fails.
// The separator must be a single lower-case x with a number on both sides, and a width too large
// for an int is refused rather than wrapped.
TEST(Options, WindowSizeIsWidthByHeightInAUsableRange) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  } cases[] = {
      {"640x960", true, 640, 960}, {"320x693", true, 320, 693}, {"100x8192", true, 100, 8192},
      {"99x500", false, 0, 0},     {"640x8193", false, 0, 0},   {"640", false, 0, 0},
      {"x960", false, 0, 0},       {"640x", false, 0, 0},       {"-640x960", false, 0, 0},
      {"640x960x2", false, 0, 0},  {"640X960", false, 0, 0},    {"99999999999x1", false, 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(desktop::parseWindowSize(c.text, w, h), c.ok) << c.text;
    // After a refusal the two outputs are not checked, so callers should go by the return value.
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.text;
    }
  }
}
