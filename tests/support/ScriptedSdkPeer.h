// ScriptedSdkPeer: a platform side for tests. Installs itself as the message
// bridge's in-process transport, records every envelope the game sends, and
// answers through the bridge's incoming path (MessageBridge::postFromPlatform),
// either by rules set per message name or by explicit answers. It can also
// offer the SDK proxy class for direct calls and record them.
// Depends on: engine/bridge, quillo/BuildSettings (the proxy's class path).
//
// Answers are delivered on the next director tick, as a real peer's would be.
// The destructor restores the null transport and removes the proxy class.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Value.h"       // Required for: qe::Value
#include "engine/bridge/Envelope.h"  // Required for: qe::Envelope

namespace qe::test {

class ScriptedSdkPeer {
 public:
  // What a rule answers with: zero or more (callback name, value) envelopes.
  using Rule = std::function<std::vector<Envelope>(const Envelope& received)>;
  struct DirectCall {
    std::string method;
    std::string signature;
    ValueVector args;
  };

  ScriptedSdkPeer();
  ~ScriptedSdkPeer();
  ScriptedSdkPeer(const ScriptedSdkPeer&) = delete;
  ScriptedSdkPeer& operator=(const ScriptedSdkPeer&) = delete;

  // ----- outgoing ---------------------------------------------------------------
  const std::vector<Envelope>& received() const { return _received; }
  const std::vector<std::string>& receivedTexts() const { return _texts; }
  // Messages received under name, in order.
  std::vector<Envelope> receivedNamed(const std::string& name) const;
  void clearReceived();

  // ----- incoming -----------------------------------------------------------------
  // Answers every later message `name` with what rule returns.
  void on(const std::string& name, Rule rule);
  // Queues an envelope for the game (delivered on the next tick).
  void answer(const std::string& callbackName, const Value& params = Value());
  // Queues raw text for the game (malformed envelopes, oversize text...).
  void answerRaw(const std::string& text);

  // ----- direct calls -------------------------------------------------------------
  // Offers the SDK proxy class with the listed methods (name, signature,
  // result); every call is recorded. With no methods, the class exists but
  // getJniInstance is missing when withInstance is false.
  void offerProxy(const std::vector<std::tuple<std::string, std::string, Value>>& methods,
                  bool withInstance = true);
  const std::vector<DirectCall>& directCalls() const { return _directCalls; }

 private:
  void _onEnvelope(const std::string& text);

  std::vector<Envelope> _received;
  std::vector<std::string> _texts;
  std::map<std::string, Rule> _rules;
  std::vector<DirectCall> _directCalls;
};

}  // namespace qe::test
