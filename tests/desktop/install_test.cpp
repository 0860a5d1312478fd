// make install's layout: the binary, the assets, the desktop entry, the icon
// and the man page under the prefix, and the installed game runs from there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Installs the built tree under a temporary prefix named after the process id, checks for a sample
// of the installed files, then runs the game from there and looks for its screenshot.
TEST(Install, PutsEverythingUnderThePrefixAndTheGameRunsFromThere) {
  const fs::path prefix =
      fs::temp_directory_path() / ("quillo-install-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  const std::string install = "cmake --install " + std::string(QUILLO_BINARY_DIR) + " --prefix " +
                              prefix.string() + " >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  for (const char* file :
       {"bin/quillo", "share/quillo/assets/Images/fish.plist",
        "share/quillo/assets/Sounds/coin.wav", "share/applications/quillo.desktop",
        "share/icons/hicolor/256x256/apps/quillo.png", "share/man/man6/quillo.6"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  // The stamp must stay out of the installed assets.
  EXPECT_FALSE(fs::exists(prefix / "share/quillo/assets/.stamp"));
  const fs::path shot = prefix / "title.png";
  // Starting in / without the asset variable means the game has to find its assets from the
  // install itself. The dummy video driver needs no display, and the data directory lies under the
  // prefix, so the final removal covers it.
  const std::string run = "cd / && env -u QUILLO_ASSET_DIR SDL_VIDEODRIVER=dummy " +
                          (prefix / "bin/quillo").string() + " --offline --data-dir " +
                          (prefix / "data").string() + " --screenshot " + shot.string() +
                          " --frames 30 >/dev/null 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0);
  // A missing screenshot makes file_size throw, which also fails the test.
  EXPECT_GT(fs::file_size(shot), 10000u);
  fs::remove_all(prefix);
}

}  // namespace
