/*
 * Plays the platform side of the message bridge inside the test process. Text the game sends
 * arrives in _onEnvelope, which records it and runs the rule set for its name; replies go back
 * encoded through postFromPlatform. Direct calls take another path, through a proxy object whose
 * methods log their arguments and return fixed results.
 */
#include "tests/support/ScriptedSdkPeer.h"

#include <memory>
#include <tuple>

#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SdkProxy.h"
#include "quillo/BuildSettings.h"  // Required for: kSdkProxyClass

namespace qe::test {

ScriptedSdkPeer::ScriptedSdkPeer() {
  MessageBridge::getInstance()->setTransport(std::make_unique<InProcessBridgeTransport>(
      [this](const std::string& text) { _onEnvelope(text); }));
}

ScriptedSdkPeer::~ScriptedSdkPeer() {
  // The transport's callback holds this, as do the proxy methods, so both are taken down before
  // the members go.
  MessageBridge::getInstance()->setTransport(nullptr);
  SdkProxy::getInstance()->removeClass(quillo::settings::kSdkProxyClass);
}

void ScriptedSdkPeer::_onEnvelope(const std::string& text) {
  _texts.push_back(text);
  Envelope e;
  if (!decodeEnvelope(text, e)) {
    e.name = "<malformed>";
    e.params = Value(text);
  }
  _received.push_back(e);
  auto rule = _rules.find(e.name);
  if (rule == _rules.end()) return;
  for (const Envelope& reply : rule->second(e)) answer(reply.name, reply.params);
}

std::vector<Envelope> ScriptedSdkPeer::receivedNamed(const std::string& name) const {
  std::vector<Envelope> out;
  for (const Envelope& e : _received)
    if (e.name == name) out.push_back(e);
  return out;
}

// Rules and recorded direct calls are kept.
void ScriptedSdkPeer::clearReceived() {
  _received.clear();
  _texts.clear();
}

void ScriptedSdkPeer::on(const std::string& name, Rule rule) { _rules[name] = std::move(rule); }

void ScriptedSdkPeer::answer(const std::string& callbackName, const Value& params) {
  MessageBridge::postFromPlatform(encodeEnvelope(callbackName, params));
}

void ScriptedSdkPeer::answerRaw(const std::string& text) { MessageBridge::postFromPlatform(text); }

void ScriptedSdkPeer::offerProxy(
    const std::vector<std::tuple<std::string, std::string, Value>>& methods, bool withInstance) {
  SdkProxy* proxy = SdkProxy::getInstance();
  // Drops what an earlier offerProxy registered, so calls do not add up.
  proxy->removeClass(quillo::settings::kSdkProxyClass);
  if (!withInstance) {
    proxy->setStaticObjectMethod(quillo::settings::kSdkProxyClass, "getJniInstanceMissing", "()V",
                                 nullptr);
    return;
  }
  auto instance = std::make_shared<SdkObject>();
  for (const auto& [name, signature, result] : methods) {
    instance->setMethod(
        name, signature,
        [this, name = name, signature = signature, result = result](const ValueVector& args) {
          _directCalls.push_back(DirectCall{name, signature, args});
          return result;
        });
  }
  // The lambda shares ownership of instance, keeping it alive after this function returns.
  proxy->setStaticObjectMethod(quillo::settings::kSdkProxyClass, "getJniInstance",
                               "()Ljava/lang/Object;", [instance] { return instance; });
}

}  // namespace qe::test
