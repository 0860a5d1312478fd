// SocketBridgeTransport: the bridge over a Unix-domain stream socket, one
// envelope per line in each direction, so the platform side can be another
// process written in any language. The engine is the client: it connects to
// the socket path, and reconnects (every half second) when the peer is not
// there yet or goes away. While disconnected, envelopes are dropped, as with a
// missing platform side. Incoming lines go to MessageBridge::postFromPlatform.
// Depends on: BridgeTransport, LineReader, MessageBridge, POSIX sockets.
//
// One I/O thread; send() only queues (up to kMaxQueuedBytes) and never waits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/bridge/BridgeTransport.h"

namespace qe {

class SocketBridgeTransport : public BridgeTransport {
 public:
  static constexpr std::size_t kMaxQueuedBytes = 8u << 20;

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
