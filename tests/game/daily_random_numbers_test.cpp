// RandomNumbers: the xorshift128 sequence from known seeds, re-seeding, the
// singleton and its bound attributes.
#include <gtest/gtest.h>

#include <vector>

#include "game/daily/RandomNumbers.h"

namespace {

std::vector<unsigned> draws(unsigned seed, int count) {
  RandomNumbers* random = RandomNumbers::getInstance();
  random->setSeed(seed);
  std::vector<unsigned> out;
  for (int i = 0; i < count; ++i) out.push_back(random->getRandom());
  return out;
}

struct SeedCase {
  unsigned seed;
  std::vector<unsigned> expected;
};

TEST(RandomNumbers, SequencesFromKnownSeeds) {
  const SeedCase cases[] = {
      // The generator's published reference sequence (x = 123456789); seed 0 stands for it.
      {123456789u, {3701687786u, 458299110u, 2500872618u}},
      {0u, {3701687786u, 458299110u, 2500872618u}},
      {1u, {88677267u, 3267056546u, 1291458515u}},
      // The day value of 15 March 2024: ten draws, as the daily dressing takes them.
      {2100u,
       {84474374u, 3271209535u, 1287386694u, 19309673u, 1136440961u, 1421909891u, 3344587419u,
        4083919861u, 1438974887u, 95007259u}},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.seed);
    EXPECT_EQ(draws(c.seed, static_cast<int>(c.expected.size())), c.expected);
  }
}

TEST(RandomNumbers, SeedIsKeptAsPassedAndReseedingRestartsTheSequence) {
  RandomNumbers* random = RandomNumbers::getInstance();
  random->setSeed(0);
  EXPECT_EQ(random->_seed, 0u);  // not the substituted word
  EXPECT_EQ(RandomNumbers::_x, 123456789u);

  const std::vector<unsigned> first = draws(2393, 6);
  draws(77, 13);  // whatever is drawn in between
  EXPECT_EQ(draws(2393, 6), first);
  EXPECT_EQ(random->_seed, 2393u);
  // The scratch word holds t of the last step.
  random->setSeed(1);
  random->getRandom();
  EXPECT_EQ(random->_t, 1u ^ (1u << 11));
}

TEST(RandomNumbers, OneInstanceWithItsBoundAttributes) {
  RandomNumbers* random = RandomNumbers::getInstance();
  EXPECT_EQ(RandomNumbers::getInstance(), random);
  EXPECT_TRUE(random->init());
  EXPECT_EQ(random->getMax(), 3567587327u);
  EXPECT_EQ(random->getMin(), 0u);

  // The upper bound is only reported; results are never scaled into it.
  random->setMax(10);
  EXPECT_EQ(random->getMax(), 10u);
  EXPECT_EQ(draws(0, 1).front(), 3701687786u);
  random->setMax(RandomNumbers::kDefaultMax);

  // A result below the lower bound comes out one higher.
  random->setMin(100000000u);
  EXPECT_EQ(draws(1, 1).front(), 88677267u + 1u);
  EXPECT_EQ(RandomNumbers::_w, 88677267u);
  random->setMin(0);
}

}  // namespace
