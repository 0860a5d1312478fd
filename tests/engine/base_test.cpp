// Base types and file lookup: affine transform algebra, rectangles,
// FileUtils' search paths and reads, the factory helpers of Ref, and the
// one-time log lines' bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

TEST(AffineTransform, ConcatAppliesFirstThenSecondAndInvertUndoes) {
  AffineTransform scale = AffineTransform::scaling(2, 3);
  AffineTransform move = AffineTransform::translation(10, -5);
  AffineTransform turn = AffineTransform::rotation(3.14159265f / 2);  // counter-clockwise
  Vec2 p(1, 2);
  Vec2 scaledThenMoved = AffineTransform::concat(scale, move).apply(p);
  EXPECT_EQ(scaledThenMoved, Vec2(12, 1));
  Vec2 movedThenScaled = AffineTransform::concat(move, scale).apply(p);
  EXPECT_EQ(movedThenScaled, Vec2(22, -9));
  Vec2 turned = turn.apply(Vec2(1, 0));
  EXPECT_NEAR(turned.x, 0, 1e-6);
  EXPECT_NEAR(turned.y, 1, 1e-6);

  AffineTransform all = AffineTransform::concat(AffineTransform::concat(scale, turn), move);
  Vec2 back = all.invert().apply(all.apply(p));
  EXPECT_NEAR(back.x, p.x, 1e-5);
  EXPECT_NEAR(back.y, p.y, 1e-5);
  // A flip inverts too; a zero scale gives the zero map instead of dividing by zero.
  AffineTransform flip = AffineTransform::scaling(-1, 1);
  EXPECT_EQ(flip.invert().apply(Vec2(4, 5)), Vec2(-4, 5));
  EXPECT_EQ(AffineTransform::scaling(0, 1).invert().apply(Vec2(4, 5)), Vec2(0, 0));
  // Bounding box of a turned rectangle.
  Rect box = turn.apply(Rect(0, 0, 4, 2));
  EXPECT_NEAR(box.size.width, 2, 1e-5);
  EXPECT_NEAR(box.size.height, 4, 1e-5);
  EXPECT_NEAR(box.getMinX(), -2, 1e-5);
}

// Recordings, replays and the web build's comparison with the desktop hold
// only if a seed draws the same numbers with every standard library.
TEST(Random, ASeedDrawsTheSameNumbersEverywhere) {
  qe::Random::seed(5);
  const int expected[] = {476726705, 118498407, 1869883383, 1785262942};
  for (int value : expected) EXPECT_EQ(qe::Random::next(), value);
  qe::Random::seed(5);
  EXPECT_EQ(qe::Random::next01(), static_cast<float>(476726705 >> 7) / 16777216.0f);
}

TEST(Rect, ContainmentIntersectionAndUnion) {
  Rect r(10, 10, 20, 10);
  EXPECT_TRUE(r.containsPoint(Vec2(10, 10))) << "edges are inside";
  EXPECT_TRUE(r.containsPoint(Vec2(30, 20)));
  EXPECT_FALSE(r.containsPoint(Vec2(30.01f, 15)));
  EXPECT_TRUE(r.intersectsRect(Rect(29, 19, 5, 5)));
  EXPECT_FALSE(r.intersectsRect(Rect(31, 0, 5, 50)));
  EXPECT_EQ(r.unionWithRect(Rect(0, 0, 1, 1)), Rect(0, 0, 30, 20));
  EXPECT_EQ(r.getMidX(), 20);
}

// Counts live instances so a test sees whether a failed init freed its object.
struct Counted : Ref {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  bool init(bool ok) { return ok; }
};

TEST(Ref, InitializedAutoreleasesOnSuccessAndFreesOnFailure) {
  AutoreleasePool& pool = AutoreleasePool::getInstance();
  pool.clear();
  Counted* made = initialized(new Counted(), &Counted::init, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getReferenceCount(), 1u);
  EXPECT_EQ(pool.size(), 1u) << "the factory's object belongs to the pool";
  EXPECT_EQ(initialized(new Counted(), &Counted::init, false), nullptr);
  EXPECT_EQ(Counted::alive, 1) << "a failed init frees the object";
  EXPECT_EQ(pool.size(), 1u);
  pool.clear();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, AdoptTakesOverTheReferenceWithoutRetaining) {
  {
    auto owned = RefPtr<Counted>::adopt(new Counted());
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    RefPtr<Counted> shared = owned;
    EXPECT_EQ(owned->getReferenceCount(), 2u);
  }
  EXPECT_EQ(Counted::alive, 0) << "adopted and shared references were all released";
}

std::vector<std::string>& loggedLines() {
  static std::vector<std::string> lines;
  return lines;
}

// A peer that invents a new message name each time must not grow the
// remembered one-time lines without end: past the bound they stop showing,
// which is said once, and a line seen before stays quiet.
TEST(LogOnce, RemembersABoundedNumberOfLinesAndSaysOnceWhenItStops) {
  setLogSink([](LogLevel, const std::string& line) { loggedLines().push_back(line); });
  const std::size_t cap = limits::kMaxLogOnceLines;
  logOnce(LogLevel::Warn, "once: first");
  for (std::size_t i = 0; i < 3 * cap; ++i) {
    logOnce(LogLevel::Warn, "once: name " + std::to_string(i));
    logOnce(LogLevel::Warn, "once: name " + std::to_string(i));
  }
  logOnce(LogLevel::Warn, "once: first");
  setLogSink(nullptr);
  std::size_t shown = 0, notices = 0, first = 0;
  for (const std::string& line : loggedLines()) {
    if (line.rfind("once: name ", 0) == 0) ++shown;
    if (line == "once: first") ++first;
    if (line.rfind("LOG: more than", 0) == 0) ++notices;
  }
  EXPECT_EQ(first, 1u);
  EXPECT_LT(shown, cap) << "no more lines shown than remembered";
  EXPECT_GT(shown, cap - 16) << "lines under the bound still show (a few other tests' lines count)";
  EXPECT_EQ(notices, 1u);
  EXPECT_EQ(loggedLines().size(), first + shown + notices) << "each line at most once";
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillo-files-XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "Images");
    fs::create_directories(root / "Sounds");
    write(root / "Images" / "a.png", "image-a");
    write(root / "Sounds" / "a.png", "sound-a");
    write(root / "Sounds" / "jump.wav", std::string("RIFF\0\x01", 6));
    write(root / "top.txt", "top");
    files->setAssetRoot(root.string());
  }
  void TearDown() override {
    files->reset();
    fs::remove_all(root);
  }
  static void write(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
  }
  fs::path root;
  FileUtils* files = FileUtils::getInstance();
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
  files->setSearchPaths({"Images", "Sounds"});
  EXPECT_EQ(files->getStringFromFile("a.png"), "image-a");
  EXPECT_EQ(files->fullPathForFilename("jump.wav"), (root / "Sounds" / "jump.wav").string());
  EXPECT_EQ(files->getStringFromFile("top.txt"), "top");
  EXPECT_EQ(files->getDataFromFile("jump.wav").size(), 6u) << "binary data is read whole";
  files->addSearchPath("Sounds", true);
  EXPECT_EQ(files->getStringFromFile("a.png"), "sound-a");
  EXPECT_TRUE(files->isFileExist("a.png"));
  // An absolute path is used as is.
  EXPECT_EQ(files->getStringFromFile((root / "top.txt").string()), "top");
}

TEST_F(FileUtilsTest, MissingFilesReadEmptyAndLaterFilesAreFound) {
  files->setSearchPaths({"Images"});
  EXPECT_FALSE(files->isFileExist("late.png"));
  EXPECT_TRUE(files->getDataFromFile("late.png").empty());
  EXPECT_EQ(files->fullPathForFilename(""), "");
  write(root / "Images" / "late.png", "late");
  EXPECT_EQ(files->getStringFromFile("late.png"), "late");
  EXPECT_FALSE(files->isFileExist("Images")) << "a directory is not a file";
}

}  // namespace
