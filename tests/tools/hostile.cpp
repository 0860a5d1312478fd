// hostile: runs a hostile configuration server or platform side from the
// command line, for trials outside the test suite (see tests/support/HostilePeers.h).
//   hostile http MODE [PORT]
//   hostile sdk MODE SOCKET_PATH [ENVELOPES [BYTES]]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "tests/support/HostilePeers.h"

namespace {

// volatile sig_atomic_t is the type a signal handler may portably write; the loop in serve polls
// it.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// Bad arguments exit with 2, a failed listen with 1.
int usage() {
  std::fprintf(stderr,
               "usage: hostile http hang|huge-body|endless-body|reset|huge-headers|good [PORT]\n"
               "       hostile sdk flood|slam|mute|oversize SOCKET_PATH [ENVELOPES [BYTES]]\n");
  return 2;
}

// strtoull alone would accept leading blanks, a sign or an empty string, so the first character
// must be a digit; the check on end refuses text such as "12x". out is written even when the
// result is false.
bool number(const char* text, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return *text >= '0' && *text <= '9' && *end == '\0';
}

template <class Peer>
int serve(const Peer& peer, const std::string& where) {
  // The handlers are in place before the ready line, so a script that waits for that line can
  // signal at once.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::printf("ready %s\n", where.c_str());
  // Piped output is buffered, and without the flush the reader would not see the line while the
  // loop runs.
  std::fflush(stdout);
  while (!gStop) ::usleep(50000);
  std::printf("connections %d bytes %llu\n", peer.connections(),
              static_cast<unsigned long long>(peer.bytesSent()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using qe::test::HostileHttpServer;
  using qe::test::HostileSdkPeer;
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  if (kind == "http" && argc <= 4) {
    HostileHttpServer::Mode mode;
    // 0 stays when no port is given and asks for a free one.
    unsigned long long port = 0;
    if (!HostileHttpServer::parseMode(argv[2], mode) || (argc == 4 && !number(argv[3], port)) ||
        port > 65535)
      return usage();
    HostileHttpServer server(mode, static_cast<int>(port));
    if (server.port() == 0) {
      std::fprintf(stderr, "hostile: cannot listen on port %llu\n", port);
      return 1;
    }
    return serve(server, server.baseUrl());
  }
  if (kind == "sdk" && argc >= 4 && argc <= 6) {
    HostileSdkPeer::Mode mode;
    HostileSdkPeer::Flood flood;
    unsigned long long n = 0;
    if (!HostileSdkPeer::parseMode(argv[2], mode)) return usage();
    // "flood PATH 10 100" sends ten lines of 100 bytes to each connection. Zero envelopes is
    // accepted, zero bytes is not.
    if (argc >= 5) {
      if (!number(argv[4], n)) return usage();
      flood.envelopes = n;
    }
    if (argc == 6) {
      if (!number(argv[5], n) || n == 0) return usage();
      flood.bytes = n;
    }
    HostileSdkPeer peer(mode, argv[3], flood);
    if (!peer.listening()) {
      std::fprintf(stderr, "hostile: cannot listen on %s\n", argv[3]);
      return 1;
    }
    return serve(peer, peer.path());
  }
  return usage();
}
