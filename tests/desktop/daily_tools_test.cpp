// The daily level tools as a user runs them: --daily-preview prints the day's
// list, length and dressing and writes one long picture; --verify-daily flies
// the days and reports each.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int status;
  std::string out;
};

CommandRun runQuillo(const std::string& env, const std::string& args) {
  const std::string command = env + " " + QUILLO_BINARY_DIR + "/quillo " + args + " 2>/dev/null";
  CommandRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("quillo-daily-tools-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / name;
}

TEST(DailyPreview, PrintsTheDayAndWritesAStripAsLongAsTheLevel) {
  struct Case {
    const char* tz;
    const char* date;
    const char* dayValue;
    const char* sequences;
    const char* length;
    const char* columns;
  };
  // The day is the date in the local calendar, whatever the zone.
  const Case cases[] = {
      {"UTC", "2024-03-15", "2100", "24,17,19,26,9,2,41", "4310", "medievalcolumn_up.png"},
      {"Pacific/Kiritimati", "2024-03-15", "2100", "24,17,19,26,9,2,41", "4310",
       "medievalcolumn_up.png"},
      {"America/Los_Angeles", "2019-01-01", "2019", "28,25,18,31,32,22,41", "3946",
       "mariocolumn_up.png"},
      {"UTC", "2018-12-31", "2393", "16,27,26,3,39,20,41", "5460", "spacecolumn_up.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.date);
    const fs::path png = scratch(std::string("strip-") + c.date + ".png");
    const CommandRun run =
        runQuillo(std::string("TZ=") + c.tz,
                  std::string("--daily-preview ") + c.date + " --out " + png.string());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::string("day value   ") + c.dayValue + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(std::string("sequences   ") + c.sequences + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(std::string("length      ") + c.length + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(c.columns), std::string::npos) << run.out;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> picture(IMG_Load(png.c_str()),
                                                                 SDL_FreeSurface);
    ASSERT_TRUE(picture);
    // 2 pixels a point: the level's length plus the screen before it, 960 high.
    EXPECT_GE(picture->w, 2 * (std::stoi(c.length) + 160));
    EXPECT_EQ(picture->h, 960);
  }
  // The 15 March dressing, as the mission puts it on.
  const CommandRun run =
      runQuillo("TZ=UTC", "--daily-preview 2024-03-15 --out " + scratch("dressing.png").string());
  EXPECT_NE(run.out.find("background christmas, foreground space"), std::string::npos);
  EXPECT_NE(run.out.find("skin greentripskin, hat cowboyhat, fin firefin, glasses aviatorgoggles"),
            std::string::npos);
}

TEST(DailyPreview, RefusesWhatIsNotADay) {
  for (const char* bad : {"2024-13-01", "tomorrow", "+2d"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(runQuillo("", std::string("--daily-preview ") + bad).status, 2);
  }
}

TEST(VerifyDaily, ReportsEveryDayAndRepeatsAnEarlierLevelsFigures) {
  // 2 January 2019 and 1 January 2020 share a day value and so a level.
  const CommandRun a = runQuillo("TZ=UTC", "--verify-daily 2019-01-02 2019-01-03");
  const CommandRun b = runQuillo("TZ=UTC", "--verify-daily 2019-12-31 2020-01-01");
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string first = a.out.substr(0, a.out.find('\n'));
  const std::string last = b.out.substr(b.out.find('\n') + 1);
  EXPECT_EQ(first.substr(0, 4), "2019");
  EXPECT_NE(first.find("passed"), std::string::npos) << first;
  // The same list and figures, ten characters (the date) on.
  EXPECT_EQ(first.substr(10), last.substr(10, last.find('\n') - 10));
  EXPECT_NE(b.out.find("2 days, 2 distinct levels, 0 days failed"), std::string::npos) << b.out;
  EXPECT_EQ(runQuillo("", "--verify-daily 2024-02-01 2024-01-01").status, 2);
  EXPECT_EQ(runQuillo("", "--verify-daily 2024-02-01").status, 2);
}

}  // namespace
