// SHA1 and SaveHelper's digest text: FIPS 180-1 examples, agreement with the
// system's sha1sum on random inputs, the unpadded upper-case text form, and
// the corrupted state.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: mkdtemp

#include <algorithm>  // Required for: std::min
#include <cctype>     // Required for: std::toupper
#include <cstdint>
#include <cstdio>  // Required for: popen
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/SHA1.h"
#include "game/data/SaveHelper.h"

namespace {

std::string hexWords(const std::uint32_t w[5]) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x%08x", w[0], w[1], w[2], w[3], w[4]);
  return buf;
}

// The stored digest form of a 40-digit lower-case SHA-1: upper case, each
// 8-digit word without its leading zeros ("0" for a zero word).
std::string unpadded(const std::string& hex40) {
  std::string out;
  for (int i = 0; i < 5; ++i) {
    std::string word = hex40.substr(static_cast<std::size_t>(i) * 8, 8);
    std::size_t nz = word.find_first_not_of('0');
    word = nz == std::string::npos ? "0" : word.substr(nz);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += word;
  }
  return out;
}

TEST(SHA1Test, FipsExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20));
    std::uint32_t words[5];
    // One call with the whole message.
    SHA1 whole;
    whole.Input(c.message.data(), static_cast<unsigned>(c.message.size()));
    ASSERT_TRUE(whole.Result(words));
    EXPECT_EQ(hexWords(words), c.digest);
    // Byte by byte through operator<<, and in uneven chunks.
    SHA1 bytes;
    for (char ch : c.message) bytes << ch;
    ASSERT_TRUE(bytes.Result(words));
    EXPECT_EQ(hexWords(words), c.digest);
    SHA1 chunks;
    for (std::size_t i = 0; i < c.message.size(); i += 77)
      chunks.Input(reinterpret_cast<const unsigned char*>(c.message.data()) + i,
                   static_cast<unsigned>(std::min<std::size_t>(77, c.message.size() - i)));
    ASSERT_TRUE(chunks.Result(words));
    EXPECT_EQ(hexWords(words), c.digest);
  }
}

TEST(SHA1Test, ResultIsFinalAndLaterInputCorrupts) {
  SHA1 sha;
  sha << "abc";
  std::uint32_t first[5], again[5];
  ASSERT_TRUE(sha.Result(first));
  sha.Input("", 0);  // a length of 0 does nothing
  ASSERT_TRUE(sha.Result(again));
  EXPECT_EQ(hexWords(first), hexWords(again));
  sha << 'x';
  EXPECT_FALSE(sha.Result(again));
  sha.Reset();
  sha << reinterpret_cast<const unsigned char*>("abc");
  ASSERT_TRUE(sha.Result(again));
  EXPECT_EQ(hexWords(again), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Random texts of every length around the padding boundaries and beyond,
// written to files and digested by one run of the system's sha1sum.
TEST(SHA1Test, AgreesWithSystemSha1sum) {
  char tmpl[] = "/tmp/quillo-sha1-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  std::mt19937 rng(20261223);
  std::vector<std::string> texts;
  for (int i = 0; i < 320; ++i) {
    std::size_t len = i < 140 ? static_cast<std::size_t>(i)
                              : std::uniform_int_distribution<std::size_t>(0, 600)(rng);
    std::string t(len, ' ');
    for (char& c : t)
      c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));  // no zero byte
    texts.push_back(t);
    std::ofstream(dir / std::to_string(i), std::ios::binary) << t;
  }
  // Zero bytes are fine through Input(pointer, length).
  std::string binary(300, '\0');
  for (char& c : binary) c = static_cast<char>(std::uniform_int_distribution<int>(0, 3)(rng));
  std::ofstream(dir / "binary", std::ios::binary) << binary;

  std::map<std::string, std::string> expected;
  std::string cmd = "cd '" + dir.string() + "' && sha1sum *";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string hex, name;
    in >> hex >> name;
    expected[name] = hex;
  }
  ASSERT_EQ(pclose(pipe), 0);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(expected.size(), texts.size() + 1);

  int shortForms = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& hex = expected[std::to_string(i)];
    std::string text = SaveHelper::getInstance()->getSHA1(texts[i]);
    ASSERT_EQ(text, unpadded(hex)) << "text " << i << " of length " << texts[i].size();
    if (text.size() < 40) ++shortForms;
  }
  EXPECT_GT(shortForms, 0) << "the sample should include digests with leading zero digits";

  SHA1 sha;
  std::uint32_t words[5];
  sha.Input(reinterpret_cast<const unsigned char*>(binary.data()),
            static_cast<unsigned>(binary.size()));
  ASSERT_TRUE(sha.Result(words));
  EXPECT_EQ(hexWords(words), expected["binary"]);
}

TEST(SHA1Test, DigestTextStopsAtTheFirstZeroByte) {
  SaveHelper* save = SaveHelper::getInstance();
  EXPECT_EQ(save->getSHA1(std::string("abc\0def", 7)), save->getSHA1("abc"));
  EXPECT_EQ(save->getSHA1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  // The hashed text of an integer is its signed decimal text, then the salt.
  EXPECT_EQ(save->getHashForIntWithKey(25, "salt"), save->getSHA1("25salt"));
  EXPECT_EQ(save->getHashForIntWithKey(-7, "s"), save->getSHA1("-7s"));
  EXPECT_EQ(save->getHashForIntWithKey(0, ""), save->getSHA1("0"));
}

// Recent digests are remembered: asked again, in any order and after more
// pairs than are remembered, each is still the digest of its own value and salt.
TEST(SHA1Test, RememberedDigestsStayTheDigestsOfTheirOwnValueAndSalt) {
  SaveHelper* save = SaveHelper::getInstance();
  std::vector<std::pair<int, std::string>> pairs;
  for (int v : {0, 1, 2, 3, 10, 11, -1})
    for (const char* salt : {"a", "b", "ab", ""}) pairs.emplace_back(v, salt);
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const auto& [value, salt] = pairs[(i * 7 + round) % pairs.size()];
      ASSERT_EQ(save->getHashForIntWithKey(value, salt),
                save->getSHA1(std::to_string(value) + salt))
          << value << " " << salt;
    }
}

}  // namespace
