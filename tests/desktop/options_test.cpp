// The host's command line: forms, validation and the help text.
#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

#include "desktop/FrameLoop.h"
#include "desktop/Options.h"

namespace {

bool parse(std::vector<const char*> args, desktop::Options& options, std::string& error) {
  args.insert(args.begin(), "quillo");
  return options.parse(static_cast<int>(args.size()), args.data(), error);
}

TEST(Options, AcceptedForms) {
  desktop::Options o;
  std::string error;
  ASSERT_TRUE(
      parse({"--headless", "--frames", "600", "--seed=42", "--data-dir", "/tmp/x"}, o, error))
      << error;
  EXPECT_TRUE(o.has("--headless"));
  EXPECT_EQ(o.getInt("--frames"), 600);
  EXPECT_EQ(o.getInt("--seed"), 42);
  EXPECT_EQ(o.getString("--data-dir"), "/tmp/x");
  EXPECT_FALSE(o.has("--help"));
  EXPECT_EQ(o.getInt("--absent", 7), 7);
}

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

TEST(Options, HelpListsEveryOptionOfTheTable) {
  std::string help = desktop::Options::helpText();
  for (const desktop::OptionSpec& spec : desktop::optionTable()) {
    if (spec.hidden) {  // developer aids stay out of the help
      EXPECT_EQ(help.find(spec.name), std::string::npos) << spec.name;
      continue;
    }
    EXPECT_NE(help.find(spec.name), std::string::npos) << spec.name;
    EXPECT_NE(help.find(spec.help), std::string::npos) << spec.name;
  }
  EXPECT_NE(help.find("--frames N"), std::string::npos);
}

}  // namespace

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
    if (c.ok) EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.text;
  }
}
