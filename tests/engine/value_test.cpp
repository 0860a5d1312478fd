// Value: lenient conversions between kinds, containers, copies and moves.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/base/Value.h"

using namespace qe;

namespace {

// Pins how one value reads as each kind, first through a table of conversions, then through
// containers and finally through copies, moves and comparison. Reads never fail: a kind that
// doesn't fit yields 0, false, an empty string, an empty container or null. Mutable container
// access is different, since it changes the value's own kind.
TEST(Value, ConversionsBetweenKinds) {
  struct Case {
    const char* name;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
  };
  // Conversions don't imply one another: "true" is 0 as a number yet true as a bool, while "0" is
  // false. Text is read up to its first non-numeric character, so "8px" gives 8.
  const Case cases[] = {
      {"none", Value(), 0, 0.0, false, ""},
      {"int", Value(42), 42, 42.0, true, "42"},
      {"negative int", Value(-7), -7, -7.0, true, "-7"},
      {"zero int", Value(0), 0, 0.0, false, "0"},
      {"float", Value(2.5f), 2, 2.5, true, "2.5"},
      {"double keeps all digits", Value(1767225600.0), 1767225600, 1767225600.0, true,
       "1767225600"},
      {"double fraction", Value(0.1), 0, 0.1, true, "0.1"},
      {"double truncates toward zero", Value(-3.9), -3, -3.9, true, "-3.9"},
      {"huge double saturates", Value(1e20), INT_MAX, 1e20, true, "1e+20"},
      {"bool true", Value(true), 1, 1.0, true, "true"},
      {"bool false", Value(false), 0, 0.0, false, "false"},
      {"numeric string", Value("12"), 12, 12.0, true, "12"},
      {"decimal string", Value("3.75"), 3, 3.75, true, "3.75"},
      {"string with a tail", Value("8px"), 8, 8.0, true, "8px"},
      {"text string", Value("hello"), 0, 0.0, false, "hello"},
      {"\"true\" string", Value("true"), 0, 0.0, true, "true"},
      {"\"0\" string", Value("0"), 0, 0.0, false, "0"},
      {"out-of-range string saturates", Value("99999999999"), INT_MAX, 99999999999.0, true,
       "99999999999"},
      {"negative out-of-range string", Value("-99999999999"), INT_MIN, -99999999999.0, true,
       "-99999999999"},
      {"empty string", Value(""), 0, 0.0, false, ""},
      {"vector", Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
      {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.asInt(), c.asInt) << c.name;
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.name;
    // The expected double is narrowed first, so 0.1 is compared as the nearest float.
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble)) << c.name;
    EXPECT_EQ(c.value.asBool(), c.asBool) << c.name;
    EXPECT_EQ(c.value.asString(), c.asString) << c.name;
  }
  // Widened to double, this float would print as about 0.3333333432674408.
  EXPECT_EQ(Value(1.0f / 3.0f).asString(), "0.33333334")
      << "a float prints as a float, not as its double";
}

TEST(Value, ContainersAndMissingKeys) {
  ValueMap m;
  m["n"] = Value(5);
  m["list"] = Value(ValueVector{Value("a"), Value(2)});
  Value v(m);
  EXPECT_EQ(v["n"].asInt(), 5);
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_EQ(v["missing"].asInt(), 0);
  EXPECT_EQ(v["missing"].asString(), "");
  EXPECT_EQ(v["list"].asValueVector().size(), 2u);
  EXPECT_TRUE(v["n"].asValueVector().empty()) << "another kind reads as an empty container";
  EXPECT_TRUE(Value(3)["x"].isNull()) << "indexing a non-map gives null";

  // Mutable access turns the value into the container.
  Value w(7);
  w.asValueMap()["k"] = Value(true);
  EXPECT_EQ(w.getType(), Value::Type::MAP);
  EXPECT_TRUE(w["k"].asBool());
  // w holds a map here, so this call drops "k" and starts an empty vector before the push.
  w.asValueVector().push_back(Value(1));
  EXPECT_EQ(w.getType(), Value::Type::VECTOR);

  // Also proves the reads above left v alone: "missing" was not inserted and "n" is still 5, not a
  // vector. Keys come out sorted, although "n" was added first.
  EXPECT_EQ(v.getDescription(), "{\"list\": [\"a\", 2], \"n\": 5}");
}

TEST(Value, CopiesAreDeepAndMovesLeaveNull) {
  Value a(ValueMap{{"s", Value("text")}});
  Value b = a;
  // With shared storage, this write would show up in a as well.
  b.asValueMap()["s"] = Value("changed");
  EXPECT_EQ(a["s"].asString(), "text");
  EXPECT_NE(a, b);
  Value c = std::move(b);
  EXPECT_TRUE(b.isNull());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(c["s"].asString(), "changed");
  // The reference aliases a, so an assignment that released the old map before copying would lose
  // "text".
  const Value& self = a;
  a = self;  // self-assignment keeps the value
  EXPECT_EQ(a["s"].asString(), "text");
  a = Value(3);
  EXPECT_EQ(a, Value(3));
  // Both read as 3 through asInt(), but equality does not convert.
  EXPECT_NE(Value(3), Value(3.0)) << "kinds differ";
}

}  // namespace
