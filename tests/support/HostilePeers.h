// HostilePeers: the outside world at its worst, for tests and long trials.
//
// HostileHttpServer: a configuration server that misbehaves on purpose, for
// tests and long trials of the HTTP path. It listens on 127.0.0.1 and answers
// every request on every path the same way, chosen by its mode:
//   hang          reads the request and never answers (the connection stays open)
//   huge-body     status 200, "Content-Length: 104857600", then a body of the
//                 server time followed by 100 MB of newlines, as fast as it is read
//   endless-body  status 200 with no length, the same body, until the peer goes
//   reset         status 200, "Content-Length: 1000", the server time, then a reset
//   huge-headers  status 200 with 1 MB of header lines, then a good body
//   good          status 200 and the server time, for comparison
// The server time in each body is kTime, so a client that took a broken
// answer as good shows it at once.
//
// Use: HostileHttpServer s(HostileHttpServer::Mode::HugeBody); then point the
// client at s.baseUrl().
//
// HostileSdkPeer: a platform side on a Unix-domain socket (the game's
// --sdk-socket) that misbehaves on purpose. Modes:
//   flood     on each connection, writes Flood::envelopes envelopes of
//             Flood::bytes bytes each (with their newline) as fast as the game
//             reads them; each calls Flood::callback with {"n": index, "pad": ...}
//   slam      accepts each connection and closes it at once
//   mute      accepts and never reads, so the game's outgoing queue fills
//   oversize  writes one line of twice the envelope limit, then one good envelope
//
// The tool hostile (tests/tools/hostile.cpp, built with the tests) runs
// either from the command line for trials outside the test suite:
//   hostile http MODE [PORT]
//   hostile sdk MODE SOCKET_PATH [ENVELOPES [BYTES]]
// It prints one line "ready URL-or-PATH", serves until SIGINT or SIGTERM,
// then prints "connections N bytes N".
//
// Depends on: POSIX sockets and threads only. One thread accepts, one thread
// serves each connection; all stop and are joined by the destructor. The
// counters may be read from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qe::test {

class HostileHttpServer {
 public:
  enum class Mode { Hang, HugeBody, EndlessBody, Reset, HugeHeaders, Good };
  static constexpr std::int64_t kTime = 1767225600;

  // Listens on 127.0.0.1:port (0: a free port); port() is 0 when binding failed.
  explicit HostileHttpServer(Mode mode, int port = 0);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  int port() const;
  // "http://127.0.0.1:PORT".
  std::string baseUrl() const;
  // Connections accepted and body or header bytes written so far.
  int connections() const;
  std::uint64_t bytesSent() const;

  // The names above; false for anything else.
  static bool parseMode(const std::string& name, Mode& mode);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

class HostileSdkPeer {
 public:
  enum class Mode { Flood, Slam, Mute, Oversize };
  struct Flood {
    std::size_t envelopes = 3000;
    std::size_t bytes = 1u << 20;
    std::string callback = "hostileFlood";
  };

  // Listens on the socket path (an old socket file there is replaced);
  // listening() is false when that failed. The file is removed at the end.
  HostileSdkPeer(Mode mode, std::string path);
  HostileSdkPeer(Mode mode, std::string path, Flood flood);
  ~HostileSdkPeer();
  HostileSdkPeer(const HostileSdkPeer&) = delete;
  HostileSdkPeer& operator=(const HostileSdkPeer&) = delete;

  bool listening() const;
  const std::string& path() const;
  int connections() const;
  std::uint64_t bytesSent() const;
  // The text of flood envelope `index` (without its newline): exactly
  // flood.bytes - 1 bytes when that is more than the smallest envelope.
  static std::string floodEnvelope(const Flood& flood, std::size_t index);
  static bool parseMode(const std::string& name, Mode& mode);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace qe::test
