// BridgeTransport: how envelope texts leave the engine for the platform side
// (the SDK). Interface plus the null and in-process back ends; the socket back
// end is SocketBridgeTransport. Incoming envelopes never come through this
// interface: the platform side hands them to MessageBridge::postFromPlatform,
// which delivers them on the engine's thread.
// Depends on: the standard library only.
#pragma once

#include <functional>
#include <string>

namespace qe {

class BridgeTransport {
 public:
  virtual ~BridgeTransport() = default;
  // Hands one envelope text to the platform side. Engine thread; never waits
  // for the peer (a missing peer drops the text).
  virtual void send(const std::string& envelope) = 0;
};

// No platform side: every envelope goes nowhere and nothing ever answers.
class NullBridgeTransport : public BridgeTransport {
 public:
  void send(const std::string&) override {}
};

// The platform side lives in this process: it is a function called with each
// outgoing envelope, synchronously on the engine thread. It must answer only
// through MessageBridge::postFromPlatform (never by calling game code).
class InProcessBridgeTransport : public BridgeTransport {
 public:
  using PlatformSide = std::function<void(const std::string& envelope)>;
  explicit InProcessBridgeTransport(PlatformSide platformSide)
      : _platformSide(std::move(platformSide)) {}
  void send(const std::string& envelope) override {
    if (_platformSide) _platformSide(envelope);
  }

 private:
  PlatformSide _platformSide;
};

}  // namespace qe
