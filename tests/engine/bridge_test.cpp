// Message bridge: JSON <-> Value conversion, envelopes, dispatch rules of the
// callback list, malformed input, delivery from another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/bridge/Envelope.h"
#include "engine/bridge/JsonValue.h"
#include "engine/bridge/MessageBridge.h"

using qe::Envelope;
using qe::MessageBridge;
using qe::Value;
using qe::ValueMap;
using qe::ValueVector;

namespace {

// Checks the JSON conversion and the envelope codec on plain text and values, then drives the
// shared message bridge. Incoming envelopes enter through receive() or postFromPlatform(), pass
// the callback list by name and end up in calls; outgoing ones end up in a vector filled by an
// in-process transport. The bridge and the Director are singletons, so the fixture clears both
// before and after each test. Without that, entries, a transport or posted envelopes of one test
// could show up in the next.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::Director::getInstance()->purge();
    bridge()->reset();
  }
  void TearDown() override {
    // Recorded entries capture this, so they have to go before the fixture is destroyed.
    bridge()->reset();
    qe::Director::getInstance()->purge();
  }
  static MessageBridge* bridge() { return MessageBridge::getInstance(); }
  // Adds an entry that records the value it receives under tag.
  void record(const std::string& name, const std::string& tag, MessageBridge::Lifetime lifetime) {
    // Every entry uses the same group and no target, which is why the callable expects a null Ref.
    // Entries may share a name; the tag then tells which of them ran.
    bridge()->addCallback(
        "G", name,
        [this, tag](qe::Ref* o, const Value& v) {
          EXPECT_EQ(o, nullptr);
          calls.push_back({tag, v});
        },
        nullptr, lifetime);
  }
  // Tag and value of each delivery, in the order the callables ran.
  std::vector<std::pair<std::string, Value>> calls;
};

// Adds nothing to Ref; it exists so that a test can watch the reference count of a callback
// target.
class Target : public qe::Ref {};

}  // namespace

TEST(JsonValue, WritesCompactWithNonAsciiEscaped) {
  ValueMap m;
  m["int"] = Value(-7);
  m["real"] = Value(1.5);
  m["float"] = Value(0.25f);
  m["bool"] = Value(false);
  // Bytes C3 A9 are U+00E9 and become one escape. F0 9F 90 9F is U+1F41F, above FFFF, so it takes
  // a surrogate pair: 1F41F - 10000 = F41F, the upper ten bits 3D give D83D and the lower ten bits
  // 1F give DC1F.
  m["text"] = Value(std::string("caf\xC3\xA9 \xF0\x9F\x90\x9F \"q\"\n"));
  // A null member of a map is left out of the text, while the null inside the list below is
  // written, since dropping it would shift the later elements.
  m["none"] = Value();
  m["list"] = Value(ValueVector{Value(1), Value(), Value("a")});
  m["map"] = Value(ValueMap{});
  EXPECT_EQ(
      qe::jsonFromValue(Value(m)),
      "{\"bool\":false,\"float\":0.25,\"int\":-7,\"list\":[1,null,\"a\"],\"map\":{},\"real\":1.5,"
      "\"text\":\"caf\\u00E9 \\uD83D\\uDC1F \\\"q\\\"\\n\"}");
}

TEST(JsonValue, WritesInvalidUtf8AndNonFiniteSafely) {
  // FF can never start a UTF-8 sequence and the final C3 lacks its second byte, so each becomes
  // U+FFFD. The literal is split because the hex escape would otherwise swallow the b as another
  // digit.
  EXPECT_EQ(qe::jsonFromValue(Value(std::string("a\xFF"
                                                "b\xC3"))),
            "\"a\\uFFFDb\\uFFFD\"");
  EXPECT_EQ(qe::jsonFromValue(Value(std::string("\xED\xA0\x80"))),
            "\"\\uFFFD\\uFFFD\\uFFFD\"");  // a surrogate
  // The division gives infinity, which JSON cannot express, so null takes its place.
  EXPECT_EQ(qe::jsonFromValue(Value(ValueVector{Value(1.0 / 0.0)})), "[null]");
}

TEST(JsonValue, ReadsEveryKind) {
  Value v;
  ASSERT_TRUE(qe::valueFromJson(
      R"({"i":42,"n":-3,"big":9999999999,"neg":-9999999999,"r":2.5,"t":true,"s":"\u00e9","z":null,"a":[{}],"o":{"k":1},"k":1,"k":2})",
      v));
  EXPECT_EQ(v["i"], Value(42));
  EXPECT_EQ(v["n"], Value(-3));
  // Integers beyond 32 bits are clamped to the nearest limit, not wrapped: 9999999999 reads as
  // 2147483647.
  EXPECT_EQ(v["big"], Value(2147483647));
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  EXPECT_EQ(v["neg"], Value(-2147483647 - 1));
  EXPECT_EQ(v["r"], Value(2.5));
  EXPECT_EQ(v["t"], Value(true));
  EXPECT_EQ(v["s"], Value(std::string("\xC3\xA9")));
  // Reading keeps a null member as a present key, unlike writing, which leaves it out.
  EXPECT_TRUE(v.asValueMap().count("z") == 1 && v["z"].isNull());
  EXPECT_EQ(v["a"], Value(ValueVector{Value(ValueMap{})}));
  EXPECT_EQ(v["o"]["k"], Value(1));
  EXPECT_EQ(v["k"], Value(2));  // the last duplicate wins
  ASSERT_TRUE(qe::valueFromJson(" 7 ", v));
  EXPECT_EQ(v, Value(7));
}

TEST(JsonValue, RejectsMalformedText) {
  // The explicit lengths keep the embedded NUL bytes in the strings. For example, the object with
  // a = 1 is 7 characters and the NUL is the eighth, so a parser that stopped at NUL would wrongly
  // accept it. The last case is balanced and fails only because it is one level too deep.
  const std::string cases[] = {
      "",
      "not json",
      "{",
      "{\"a\":1,}",
      "[1] [2]",
      "{\"a\":1}x",
      std::string("{\"a\":1}\0", 8),
      "\"\xFF\"",       // invalid UTF-8
      "{\"a\":\"\xEB",  // a truncated sequence at the very end
      std::string("{\"a\":\"c\xEB\n-8\0\n\\\\", 16),
      std::string(100000, '['),  // far deeper than the limit
      std::string(qe::kMaxJsonDepth + 1, '[') + std::string(qe::kMaxJsonDepth + 1, ']'),
  };
  for (const std::string& text : cases) {
    // Starts from 5 so that a parser writing a partial result before failing would be noticed.
    Value v(5);
    std::string error;
    EXPECT_FALSE(qe::valueFromJson(text, v, &error)) << text.substr(0, 40);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(v, Value(5)) << "out must stay untouched";
  }
  Value v;
  // Exactly the limit is still accepted; together with the last case above this pins the boundary.
  EXPECT_TRUE(qe::valueFromJson(
      std::string(qe::kMaxJsonDepth, '[') + std::string(qe::kMaxJsonDepth, ']'), v));
}

TEST(Envelope, EncodesAndDecodes) {
  // Null params leave the member out altogether, whereas an empty map is a real value and is
  // written as {}.
  EXPECT_EQ(qe::encodeEnvelope("didInitReceiver", Value()),
            "{\"calling_method_name\":\"didInitReceiver\"}");
  EXPECT_EQ(qe::encodeEnvelope("x", Value(ValueMap{})),
            "{\"calling_method_name\":\"x\",\"calling_method_params\":{}}");

  Envelope e;
  // Members are found by key, so params may come before the name.
  ASSERT_TRUE(
      qe::decodeEnvelope(R"({"calling_method_params":[1,"a"],"calling_method_name":"cb"})", e));
  EXPECT_EQ(e.name, "cb");
  EXPECT_EQ(e.params, Value(ValueVector{Value(1), Value("a")}));
  // The same envelope is reused on purpose: the list from the previous decode has to be replaced
  // by null.
  ASSERT_TRUE(
      qe::decodeEnvelope(R"({"calling_method_name":"cb","calling_method_params":null})", e));
  EXPECT_TRUE(e.params.isNull());

  // The root must be an object and the name must be present and a string.
  for (const char* bad :
       {"[]", "{}", R"({"calling_method_name":5})", R"({"calling_method_name":null})", "\"cb\""}) {
    EXPECT_FALSE(qe::decodeEnvelope(bad, e)) << bad;
  }
}

TEST_F(BridgeTest, SendsEnvelopesThroughTheTransport) {
  std::vector<std::string> sent;
  bridge()->setTransport(std::make_unique<qe::InProcessBridgeTransport>(
      [&](const std::string& t) { sent.push_back(t); }));
  bridge()->sendMessage("a");
  bridge()->sendMessage("b", Value(ValueMap{{"k", Value(1)}}));
  bridge()->sendMessage("", Value(ValueMap{{"k", Value(1)}}));  // not sent
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "{\"calling_method_name\":\"a\"}");
  EXPECT_EQ(sent[1], "{\"calling_method_name\":\"b\",\"calling_method_params\":{\"k\":1}}");
}

TEST_F(BridgeTest, SendFilterDropsOrChangesMessagesUntilRemoved) {
  std::vector<std::string> sent;
  bridge()->setTransport(std::make_unique<qe::InProcessBridgeTransport>(
      [&](const std::string& t) { sent.push_back(t); }));
  // The filter gets the params by reference: false drops the message, true sends whatever the
  // filter left in them. So "keep", sent without params, goes out with seen = true.
  bridge()->setSendFilter([](const std::string& name, Value& params) {
    if (name != "keep") return false;
    params = Value(ValueMap{{"seen", Value(true)}});
    return true;
  });
  bridge()->sendMessage("drop", Value(ValueMap{{"k", Value(1)}}));
  bridge()->sendMessage("keep");
  // A null filter removes the old one, so "drop" now passes, and without params as it was sent.
  bridge()->setSendFilter(nullptr);
  bridge()->sendMessage("drop");
  EXPECT_EQ(sent,
            (std::vector<std::string>{
                "{\"calling_method_name\":\"keep\",\"calling_method_params\":{\"seen\":true}}",
                "{\"calling_method_name\":\"drop\"}"}));
}

TEST_F(BridgeTest, FirstMatchingEntryRunsAndOneShotsGoInOrder) {
  // Both entries match, but the first one registered takes each message; s2 stays in the list and
  // is not reached.
  record("standing", "s1", MessageBridge::Lifetime::Standing);
  record("standing", "s2", MessageBridge::Lifetime::Standing);
  // A one-shot leaves the list when it runs, which lets o2 take the second message and leaves
  // nobody for the third.
  record("once", "o1", MessageBridge::Lifetime::OneShot);
  record("once", "o2", MessageBridge::Lifetime::OneShot);

  bridge()->receive(R"({"calling_method_name":"standing","calling_method_params":{"x":1}})");
  bridge()->receive(R"({"calling_method_name":"standing"})");
  bridge()->receive(R"({"calling_method_name":"once","calling_method_params":1})");
  bridge()->receive(R"({"calling_method_name":"once","calling_method_params":2})");
  bridge()->receive(
      R"({"calling_method_name":"once","calling_method_params":3})");  // no entry left: dropped
  bridge()->receive(R"({"calling_method_name":"nobody"})");

  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].first, "s1");
  EXPECT_EQ(calls[0].second, Value(ValueMap{{"x", Value(1)}}));
  EXPECT_EQ(calls[1].first, "s1");
  // An envelope without params still reaches the callable, with a null value.
  EXPECT_TRUE(calls[1].second.isNull());
  EXPECT_EQ(calls[2], std::make_pair(std::string("o1"), Value(1)));
  EXPECT_EQ(calls[3], std::make_pair(std::string("o2"), Value(2)));
  EXPECT_EQ(bridge()->callbackCount("once"), 0u);
  EXPECT_EQ(bridge()->callbackCount("standing"), 2u);
}

TEST_F(BridgeTest, CallableMayAddEntriesAndTheTargetLivesThroughTheCall) {
  auto* target = new Target();
  bridge()->addCallback(
      "G", "once",
      [&](qe::Ref*, const Value&) {
        // Re-registering from inside the handler: the new entry survives the removal of the old one.
        record("once", "again", MessageBridge::Lifetime::OneShot);
        // One reference is the test's own and at least one more is held during the call, so the
        // target cannot die under its handler. The lower bound leaves open when the entry itself
        // is taken off the list.
        EXPECT_GE(target->getReferenceCount(), 2u);
      },
      target, MessageBridge::Lifetime::OneShot);
  EXPECT_EQ(target->getReferenceCount(), 2u);  // retained with the entry
  bridge()->receive(R"({"calling_method_name":"once"})");
  EXPECT_EQ(target->getReferenceCount(), 1u);  // released with the entry
  // Goes to the entry added inside the handler; the first one-shot is already gone.
  bridge()->receive(R"({"calling_method_name":"once","calling_method_params":"x"})");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "again");
  target->release();
}

TEST_F(BridgeTest, MalformedEnvelopesAreDroppedWithoutHarm) {
  record("cb", "cb", MessageBridge::Lifetime::Standing);
  // The case of kMaxEnvelopeBytes letters is valid JSON with a registered name, so only the size
  // check can stop it: its string alone fills the limit and the wrapper goes over. In the last
  // case 28 characters of valid envelope, a NUL and 7 more characters make 36.
  const std::string cases[] = {
      "not json",
      "[1,2]",
      R"({"calling_method_name":["cb"]})",
      R"({"calling_method_params":{}})",
      std::string(200000, '['),
      std::string(200000, '{'),
      "{\"calling_method_name\":\"cb\",\"calling_method_params\":\"" +
          std::string(MessageBridge::kMaxEnvelopeBytes, 'a') + "\"}",
      std::string(MessageBridge::kMaxEnvelopeBytes + 10, 'x'),
      std::string("{\"calling_method_name\":\"cb\"}\0garbage", 36),
  };
  for (const std::string& text : cases) bridge()->receive(text);
  EXPECT_TRUE(calls.empty());
  // A good envelope afterwards shows that the rejected ones left the entry and the bridge working.
  bridge()->receive(R"({"calling_method_name":"cb","calling_method_params":[[[[1]]]]})");
  ASSERT_EQ(calls.size(), 1u);
}

TEST_F(BridgeTest, PlatformEnvelopesArriveOnTheEngineThreadAtTheNextTick) {
  std::thread::id engineThread = std::this_thread::get_id();
  std::thread::id ranOn;
  bridge()->addCallback(
      "G", "cb",
      [&](qe::Ref*, const Value& v) {
        ranOn = std::this_thread::get_id();
        calls.push_back({"cb", v});
      },
      nullptr, MessageBridge::Lifetime::Standing);
  std::thread platform([] {
    for (int i = 0; i < 3; ++i) MessageBridge::postFromPlatform(qe::encodeEnvelope("cb", Value(i)));
  });
  // Joining first means all three envelopes are queued before the check and the tick, so the
  // result does not depend on thread timing.
  platform.join();
  EXPECT_TRUE(calls.empty()) << "nothing runs before the engine's tick";
  qe::Director::getInstance()->tick();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(ranOn, engineThread);
  // The third delivery carries 2, so posting order is kept.
  EXPECT_EQ(calls[2].second, Value(2));
}
