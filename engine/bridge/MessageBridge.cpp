/*
 * Encodes outgoing messages for the current transport and runs the callback an incoming envelope
 * names. On the way out a message passes the filter, the encoder and the tap before the transport
 * gets it. On the way in, the post functions queue text to the main thread, where receive() checks
 * its size, shows it to the tap, decodes it and searches the entries by name.
 */
#include "engine/bridge/MessageBridge.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"  // Required for: postToMainThread
#include "engine/bridge/Envelope.h"

namespace qe {

MessageBridge* MessageBridge::getInstance() {
  static MessageBridge instance;
  return &instance;
}

MessageBridge::MessageBridge() : _transport(std::make_unique<NullBridgeTransport>()) {}

void MessageBridge::setTransport(std::unique_ptr<BridgeTransport> transport) {
  _transport = transport ? std::move(transport) : std::make_unique<NullBridgeTransport>();
}

void MessageBridge::addCallback(const std::string& group, const std::string& name,
                                Callable callable, Ref* target, Lifetime lifetime,
                                const void* owner) {
  // Ids only grow, even across reset(), so receive() can tell the entry it ran from a same-named
  // one added during the call.
  _entries.push_back(
      Entry{_nextId++, group, name, std::move(callable), RefPtr<Ref>(target), lifetime, owner});
}

void MessageBridge::removeCallbacksOf(const void* owner) {
  // Entries added without an owner store null, so a null argument would otherwise remove all of
  // them.
  if (!owner) return;
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                [owner](const Entry& e) { return e.owner == owner; }),
                 _entries.end());
}

void MessageBridge::sendMessage(const std::string& name, const Value& params) {
  if (name.empty()) return;
  std::string text;
  if (_sendFilter) {
    // The filter edits a copy; the caller's params stay as they were.
    Value changed = params;
    if (!_sendFilter(name, changed)) return;
    text = encodeEnvelope(name, changed);
  } else {
    text = encodeEnvelope(name, params);
  }
  if (_tap) _tap(true, text);
  _transport->send(text);
}

void MessageBridge::receive(const std::string& text) {
  if (text.size() > kMaxEnvelopeBytes) {
    logOnce(LogLevel::Warn, "BRIDGE: dropped an envelope larger than 1 MiB");
    return;
  }
  // Runs before decoding, so the tap sees malformed envelopes too, but not oversized ones.
  if (_tap) _tap(false, text);
  Envelope envelope;
  std::string error;
  if (!decodeEnvelope(text, envelope, &error)) {
    logOnce(LogLevel::Warn, "BRIDGE: dropped a malformed envelope (" + error + ")");
    return;
  }
  auto it = std::find_if(_entries.begin(), _entries.end(),
                         [&](const Entry& e) { return e.name == envelope.name; });
  if (it == _entries.end()) {
    QE_LOGD("BRIDGE: no callback named \"%.64s\"", envelope.name.c_str());
    return;
  }
  // The callable may add or remove entries: run a copy and find the entry
  // again by id afterwards. The target stays alive for the call.
  const std::uint64_t id = it->id;
  const bool oneShot = it->lifetime == Lifetime::OneShot;
  Callable callable = it->callable;
  RefPtr<Ref> keepTarget = it->target;
  if (callable) callable(nullptr, envelope.params);
  if (oneShot) {
    auto done =
        std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
    // The callable may already have removed its own entry, through removeCallbacksOf() or reset().
    if (done != _entries.end()) _entries.erase(done);
  }
}

void MessageBridge::postFromPlatform(std::string envelope) {
  postToMainThread([text = std::move(envelope)] { MessageBridge::getInstance()->receive(text); });
}

void MessageBridge::postHeldFromPlatform(std::string envelope, std::shared_ptr<void> held) {
  // The lambda is mutable so that it can release held right after dispatch; if the task is
  // destroyed without running, destroying the capture releases it instead.
  postToMainThread([text = std::move(envelope), held = std::move(held)]() mutable {
    MessageBridge::getInstance()->receive(text);
    held.reset();
  });
}

std::size_t MessageBridge::callbackCount(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(),
                                                [&](const Entry& e) { return e.name == name; }));
}

// The tap stays installed.
void MessageBridge::reset() {
  _entries.clear();
  _transport = std::make_unique<NullBridgeTransport>();
  _sendFilter = nullptr;
}

}  // namespace qe
