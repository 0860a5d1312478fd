// MessageBridge: the engine's end of the message bridge to the platform SDK.
// Sends messages as envelopes through a BridgeTransport and dispatches
// incoming envelopes to a list of named callbacks.
// Depends on: base (Ref, Value, Log, MainThread: what brings incoming
// envelopes onto the engine's thread), Envelope.
//
// Dispatch: the list is searched in order of registration for the first entry
// whose name equals the envelope's "calling_method_name"; its callable runs
// synchronously with a null object and the params (none when absent or null).
// A one-shot entry is removed after its callable returns; a standing entry
// stays. Envelopes that are malformed, too large or unaddressed are dropped
// (logged with the "BRIDGE: " prefix) and never crash.
//
// Threading: everything but postFromPlatform is engine thread only. A callable
// may send messages and add callbacks while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Limits.h"             // Required for: limits::kMaxEnvelopeBytes
#include "engine/base/Ref.h"                // Required for: Ref, RefPtr (the entry's target)
#include "engine/base/Value.h"              // Required for: Value (params)
#include "engine/bridge/BridgeTransport.h"  // Required for: BridgeTransport

namespace qe {

class MessageBridge {
 public:
  using Callable = std::function<void(Ref* object, const Value& value)>;
  enum class Lifetime { Standing, OneShot };
  // Incoming envelopes longer than this are dropped unread.
  static constexpr std::size_t kMaxEnvelopeBytes = limits::kMaxEnvelopeBytes;

  static MessageBridge* getInstance();

  // Takes ownership; nullptr installs the null transport. The initial transport is null.
  void setTransport(std::unique_ptr<BridgeTransport> transport);
  BridgeTransport* getTransport() const { return _transport.get(); }

  // Appends an entry; target (may be null) is retained with the entry.
  // owner (not retained) lets an object that the callable binds remove its
  // entries before it goes (removeCallbacksOf).
  void addCallback(const std::string& group, const std::string& name, Callable callable,
                   Ref* target, Lifetime lifetime, const void* owner = nullptr);
  // Removes every entry added with this owner.
  void removeCallbacksOf(const void* owner);

  // Sends {"calling_method_name": name, "calling_method_params": params};
  // params that are none are left out; an empty name sends nothing.
  void sendMessage(const std::string& name, const Value& params = Value());

  // Parses one incoming envelope and dispatches it (engine thread).
  void receive(const std::string& envelope);

  // Any thread: queues the text for receive() at the start of a frame (the
  // director's queue runs a bounded number of tasks per frame, in order).
  static void postFromPlatform(std::string envelope);
  // The same; `held` is released once the envelope has been dispatched or the
  // queue discarded it, so a transport can count what is still waiting.
  static void postHeldFromPlatform(std::string envelope, std::shared_ptr<void> held);

  // Sees every envelope sent and received (before dispatch), for logs and tools.
  using EnvelopeTap = std::function<void(bool outgoing, const std::string& envelope)>;
  void setEnvelopeTap(EnvelopeTap tap) { _tap = std::move(tap); }
  // Decides on every message before it is sent: false drops it; the params
  // may be changed. None (the default) sends everything as it is.
  using SendFilter = std::function<bool(const std::string& name, Value& params)>;
  void setSendFilter(SendFilter filter) { _sendFilter = std::move(filter); }

  std::size_t callbackCount() const { return _entries.size(); }
  std::size_t callbackCount(const std::string& name) const;
  // Removes every entry and installs the null transport (tests, shutdown).
  void reset();

 private:
  MessageBridge();

  struct Entry {
    std::uint64_t id;
    std::string group;
    std::string name;
    Callable callable;
    RefPtr<Ref> target;
    Lifetime lifetime;
    const void* owner;
  };

  std::vector<Entry> _entries;
  std::uint64_t _nextId = 1;
  std::unique_ptr<BridgeTransport> _transport;
  EnvelopeTap _tap;
  SendFilter _sendFilter;
};

}  // namespace qe
