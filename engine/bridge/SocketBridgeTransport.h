// SocketBridgeTransport: the bridge over a Unix-domain stream socket, one
// envelope per line in each direction, so the platform side can be another
// process written in any language. The engine is the client: it connects to
// the socket path (the first attempt in the constructor, so a peer already
// listening hears what is sent at once), and reconnects when the peer is not there yet or goes
// away, backing off from limits::kReconnectMinMs to kReconnectMaxMs while
// attempts fail or connections end at once (and logging such a streak once
// per kReconnectLogIntervalMs). While disconnected, envelopes are dropped, as
// with a missing platform side. Incoming lines go to
// MessageBridge::postFromPlatform, at most at the rate and with at most the
// amount waiting for the engine's thread that limits:: allows: past those the
// socket is simply not read until there is room, so the peer is slowed down
// and nothing it sent is lost.
// Depends on: BridgeTransport, LineReader, MessageBridge, base/Limits, POSIX sockets.
//
// One I/O thread; send() only queues (up to limits::kMaxOutgoingBytes) and never waits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/bridge/BridgeTransport.h"

namespace qe {

class SocketBridgeTransport : public BridgeTransport {
 public:
  explicit SocketBridgeTransport(std::string path);
  ~SocketBridgeTransport() override;

  void send(const std::string& envelope) override;
  // True while a peer is connected (any thread).
  bool isConnected() const;

 private:
  struct Io;
  std::unique_ptr<Io> _io;
};

}  // namespace qe
