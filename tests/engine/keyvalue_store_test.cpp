// KeyValueStore: values and their types across a reopen, one write per flush,
// a refused write (a full quota), and texts that do not decode.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/keyvalue/KeyValueStore.h"

using qe::KeyValueStore;

namespace {

// The place the text lives, shared by the stores a test opens on it.
struct Place {
  // Kept apart from text, so that a stored empty text differs from nothing stored at all.
  bool has = false;
  std::string text;
  // Counts accepted writes only; a refused one leaves it as it was.
  int writes = 0;
  bool refuse = false;
  std::vector<std::string> asides;
};

// Holds the place by reference, so the text outlives the store that owns this backing. The place
// must outlive every store opened on it.
class FakeBacking : public qe::KeyValueBacking {
 public:
  explicit FakeBacking(Place& place) : _place(place) {}
  bool read(std::string& text) override {
    if (!_place.has) return false;
    text = _place.text;
    return true;
  }
  bool write(const std::string& text, std::string& error) override {
    // A refusal returns before anything is touched, so the text of the last accepted write
    // remains.
    if (_place.refuse) {
      error = "QuotaExceededError: the quota has been exceeded";
      return false;
    }
    _place.has = true;
    _place.text = text;
    ++_place.writes;
    return true;
  }
  void keepAside(const std::string& text) override { _place.asides.push_back(text); }

 private:
  Place& _place;
};

// Static because the log sink is a plain function and cannot reach the fixture. The lines would
// carry over from test to test, so SetUp clears them.
std::vector<std::string>& warnings() {
  static std::vector<std::string> lines;
  return lines;
}
void captureLog(qe::LogLevel level, const std::string& line) {
  // Lines below Warn are dropped, so that tests can count warnings exactly.
  if (level >= qe::LogLevel::Warn) warnings().push_back(line);
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    warnings().clear();
    qe::setLogSink(captureLog);
  }
  void TearDown() override { qe::setLogSink(nullptr); }
  // Each call builds a new store on the same place, as a restart of the program would. A second
  // store opened beside the first sees only what has been written, not the values the first still
  // holds in memory.
  std::unique_ptr<KeyValueStore> open() {
    return std::make_unique<KeyValueStore>(std::make_unique<FakeBacking>(place));
  }
  Place place;
};

TEST_F(KeyValueStoreTest, EveryTypeAndAnyBytesReadBackExactlyAfterAReopen) {
  // The explicit length is needed because the text contains a NUL, at which a plain conversion
  // would stop. It counts the literal's 14 characters and its closing NUL, so the value has 70015
  // bytes. The colons, digits and newline look like the format's own separators, so a reader must
  // go by lengths and not search for them.
  const std::string bytes = std::string("a:1\n2:b\0\xff\xfe end", 15) + std::string(70000, 'x');
  {
    // The inner scope destroys this store before the writes are counted and the text is read
    // again.
    auto store = open();
    // The lowest int has no positive counterpart in int, so a parser that reads the digits first
    // and negates afterwards would overflow.
    store->setIntegerForKey("int", INT_MIN);
    store->setIntegerForKey("int2", 2147483647);
    store->setBoolForKey("bool", true);
    store->setFloatForKey("float", 0.1f);
    store->setFloatForKey("tiny", FLT_MIN);
    store->setDoubleForKey("double", 0.1);
    store->setDoubleForKey("big", -DBL_MAX);
    store->setStringForKey("text", bytes);
    store->setStringForKey("", "empty key");
    store->setStringForKey("key:with\nodd bytes", "");
    store->setStringForKey("gone", "soon");
    store->deleteValueForKey("gone");
    EXPECT_FALSE(place.has) << "nothing is written before flush";
    store->flush();
    EXPECT_TRUE(store->isSaved());
  }
  EXPECT_EQ(place.writes, 1) << "the destructor had nothing left to write";
  auto store = open();
  EXPECT_EQ(store->getIntegerForKey("int"), INT_MIN);
  EXPECT_EQ(store->getIntegerForKey("int2"), 2147483647);
  EXPECT_TRUE(store->getBoolForKey("bool"));
  // Exact comparison is intended: the stored text must carry enough digits to give back the very
  // same value.
  EXPECT_EQ(store->getFloatForKey("float"), 0.1f);
  EXPECT_EQ(store->getFloatForKey("tiny"), FLT_MIN);
  EXPECT_EQ(store->getDoubleForKey("double"), 0.1);
  EXPECT_EQ(store->getDoubleForKey("big"), -DBL_MAX);
  EXPECT_EQ(store->getStringForKey("text"), bytes);
  EXPECT_EQ(store->getStringForKey(""), "empty key");
  // The value under this key is empty, so hasKey is what tells it from an absent key.
  EXPECT_TRUE(store->hasKey("key:with\nodd bytes"));
  EXPECT_FALSE(store->hasKey("gone"));
  // The types survive: a float written as a float reads as a string by the float's text.
  EXPECT_EQ(store->getStringForKey("float"), "0.1");
  EXPECT_EQ(store->getStringForKey("bool"), "true");
}

TEST_F(KeyValueStoreTest, AFlushWritesOnlyWhenSomethingChanged) {
  auto store = open();
  // A store opened on an empty place has nothing to save, so this flush must not create a text.
  store->flush();
  EXPECT_EQ(place.writes, 0);
  store->setIntegerForKey("coins", 5);
  store->flush();
  store->flush();
  EXPECT_EQ(place.writes, 1);
  store->deleteValueForKey("absent");
  store->flush();
  EXPECT_EQ(place.writes, 1) << "deleting an absent key changes nothing";
  // Removing a key that exists is a change, unlike the absent one above, so the count goes from 1
  // to 2.
  store->deleteValueForKey("coins");
  store->flush();
  EXPECT_EQ(place.writes, 2);
  EXPECT_FALSE(open()->hasKey("coins"));
}

TEST_F(KeyValueStoreTest, ARefusedWriteIsSaidOnceAndTheValuesAreWrittenWhenThePlaceTakesThemAgain) {
  auto store = open();
  store->setIntegerForKey("coins", 7);
  store->flush();
  place.refuse = true;
  store->setIntegerForKey("coins", 8);
  // This flush and the next are both refused, with 8 and then 9 in memory, yet only one warning
  // may come of them.
  store->flush();
  store->setIntegerForKey("coins", 9);
  store->flush();
  EXPECT_FALSE(store->isSaved());
  EXPECT_EQ(store->getIntegerForKey("coins"), 9) << "the game plays on with its values";
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("QuotaExceededError"), std::string::npos) << warnings()[0];
  EXPECT_EQ(open()->getIntegerForKey("coins"), 7) << "the last accepted write stays whole";

  place.refuse = false;
  // No value is set in between: the refused change must still count as unsaved, or this flush
  // would write nothing and 7 would remain.
  store->flush();
  EXPECT_TRUE(store->isSaved());
  EXPECT_EQ(open()->getIntegerForKey("coins"), 9);
}

TEST_F(KeyValueStoreTest, ATextThatDoesNotDecodeIsKeptAsideAndTheStoreStartsEmpty) {
  // A single entry keeps the expected text fixed, since an unordered map promises no order.
  const std::string good = [] {
    std::unordered_map<std::string, qe::Value> values{{"coins", qe::Value(3)}};
    return KeyValueStore::encode(values);
  }();
  // After the header line comes one record: the type i, the key's length 5, a colon and the key,
  // then the value's length 1, a colon and the value.
  ASSERT_EQ(good, "qkv1\ni5:coins1:3");
  // Variations on the good text, each meant for one check. In the 3x case the length 2 is right,
  // so only the number check can refuse it.
  const std::vector<std::string> bad = {
      "",                             // no header
      "qkv2\ni5:coins1:3",            // another format
      "qkv1\ni5:coins1:",             // value cut short
      "qkv1\ni5:coins9:3",            // length past the end
      "qkv1\ni99999999999:coins1:3",  // absurd length
      "qkv1\nx5:coins1:3",            // unknown type
      "qkv1\ni5:coins2:3x",           // not a whole number
      "qkv1\ni5:coins10:9999999999",  // out of the int range
      "qkv1\nb5:coins1:2",            // a bool is 0 or 1
      "qkv1\nf5:coins3:abc",          // not a float
      "qkv1\ni5:coins1:3i",           // a record cut after its type
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    // A fresh place also empties the asides and the write count, so the counts below belong to
    // this text alone.
    place = Place{};
    place.has = true;
    place.text = text;
    warnings().clear();
    auto store = open();
    EXPECT_FALSE(store->hasKey("coins"));
    ASSERT_EQ(place.asides.size(), 1u);
    EXPECT_EQ(place.asides[0], text);
    EXPECT_EQ(warnings().size(), 1u);
    store->setIntegerForKey("coins", 1);
    store->flush();
    EXPECT_EQ(open()->getIntegerForKey("coins"), 1) << "a fresh text replaces the bad one";
  }
}

}  // namespace
