/*
 * Runs two socket servers that misbehave on request, one speaking HTTP on the loopback address and
 * one on a Unix-domain socket. Both hand a listening socket to an Acceptor, whose thread accepts
 * connections and gives each a worker thread that runs the owner's serve function and then closes
 * the descriptor. Socket waits go through waitFor, which polls in short slices, so the shared stop
 * flag ends the accept loop and the workers alike. Shutdown joins the accept thread first, then
 * the workers, and closes the listener last.
 */
#include "tests/support/HostilePeers.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qe::test {

namespace {

// Waits until fd is ready for events or stop is set; false when stopped or
// the fd failed.
bool waitFor(int fd, short events, const std::atomic<bool>& stop) {
  // The 50 ms poll timeout bounds how long a set stop flag goes unnoticed; a timeout or EINTR just
  // goes round again.
  while (!stop.load()) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, 50);
    if (n < 0 && errno != EINTR) return false;
    // A hang-up without an error counts as ready, so the caller's next recv sees the end of the
    // stream. An error that comes together with a requested event also gives true, and the next
    // socket call reports it.
    if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events);
  }
  return false;
}

// Writes all of data unless the peer goes or stop is set.
bool writeAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop,
              std::atomic<std::uint64_t>& sent) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT, stop)) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process. MSG_DONTWAIT keeps send from blocking where stop could not be seen.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    // send may take just part of the data, so sent counts bytes the kernel accepted, not bytes the
    // peer has read.
    data += n;
    size -= static_cast<std::size_t>(n);
    sent += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Reads and discards what is there; false when the peer has gone.
bool drainInput(int fd) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    // 0 is an orderly close. Running out of input shows as EAGAIN below and counts as a living
    // peer.
    if (n == 0) return false;
    return errno == EAGAIN || errno == EINTR;
  }
}

// Reads up to the end of the request's headers (or until the peer goes).
bool readRequest(int fd, const std::atomic<bool>& stop) {
  std::string got;
  char buf[4096];
  // The search covers all the text so far, so a blank line split over two reads is still found.
  while (got.find("\r\n\r\n") == std::string::npos) {
    if (!waitFor(fd, POLLIN, stop)) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    got.append(buf, static_cast<std::size_t>(n));
    // Giving up past 1 MiB bounds the memory one connection can take.
    if (got.size() > (1u << 20)) return false;
  }
  return true;
}

// Accepts connections on a listening socket and serves each on a thread of
// its own until stopped.
class Acceptor {
 public:
  using Serve = std::function<void(int fd)>;
  ~Acceptor() { stopAndJoin(); }

  // Takes over listener, which stopAndJoin closes. The fields are set before the thread starts
  // because run reads them without a lock.
  void start(int listener, Serve serve) {
    _listener = listener;
    _serve = std::move(serve);
    _thread = std::thread([this] { run(); });
  }
  // May run twice, from the owner's destructor and again from ~Acceptor: the second call finds no
  // threads to join and _listener at -1. The same holds when start was not called.
  void stopAndJoin() {
    stop.store(true);
    // Must come before the workers are joined: once run has ended, nothing adds to _workers. The
    // workers do not take _mutex, so holding it while joining them cannot deadlock.
    if (_thread.joinable()) _thread.join();
    std::lock_guard<std::mutex> lock(_mutex);
    for (std::thread& t : _workers)
      if (t.joinable()) t.join();
    _workers.clear();
    if (_listener >= 0) ::close(_listener);
    _listener = -1;
  }

  std::atomic<bool> stop{false};
  std::atomic<int> connections{0};
  std::atomic<std::uint64_t> sent{0};

 private:
  void run() {
    while (waitFor(_listener, POLLIN, stop)) {
      int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections;
      std::lock_guard<std::mutex> lock(_mutex);
      // The worker closes fd after _serve, so a serve function ends its connection simply by
      // returning.
      _workers.emplace_back([this, fd] {
        _serve(fd);
        ::close(fd);
      });
    }
  }

  int _listener = -1;
  Serve _serve;
  std::thread _thread;
  std::mutex _mutex;
  std::vector<std::thread> _workers;
};

constexpr std::uint64_t kHugeBytes = 100ull << 20;

}  // namespace

// ----- the configuration server ----------------------------------------------------------

struct HostileHttpServer::Impl {
  Mode mode;
  int port = 0;
  Acceptor acceptor;

  void serve(int fd) {
    std::atomic<bool>& stop = acceptor.stop;
    if (!readRequest(fd, stop)) return;
    const std::string time = std::to_string(kTime) + "\n";
    auto send = [&](const std::string& text) {
      return writeAll(fd, text.data(), text.size(), stop, acceptor.sent);
    };
    switch (mode) {
      case Mode::Hang:
        // The input has to be drained, since unread bytes would make poll return at once and the
        // loop spin.
        while (waitFor(fd, POLLIN, stop) && drainInput(fd)) {}
        return;
      case Mode::Good:
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(time.size()) +
             "\r\nConnection: close\r\n\r\n" + time);
        return;
      case Mode::Reset: {
        // Announces 1000 bytes but sends 11 (ten digits and a newline), so the client still
        // expects 989 when the reset comes.
        send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + time);
        // Gives the client time to read those 11 bytes, because a reset may discard data not yet
        // read. The reset itself goes out when the Acceptor's worker closes fd after this returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        linger hard{1, 0};  // close with a reset, not an orderly end
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return;
      }
      case Mode::HugeHeaders: {
        std::string head = "HTTP/1.1 200 OK\r\n";
        // A pad line is 7 + 1000 + 2 = 1009 bytes. After the 17-byte status line, 1040 of them are
        // needed to reach 1048576, which makes 1049377 bytes before Content-Length.
        const std::string pad = "X-Pad: " + std::string(1000, 'p') + "\r\n";
        while (head.size() < (1u << 20)) head += pad;
        send(head + "Content-Length: " + std::to_string(time.size()) +
             "\r\nConnection: close\r\n\r\n" + time);
        return;
      }
      case Mode::HugeBody:
      case Mode::EndlessBody: {
        const bool sized = mode == Mode::HugeBody;
        if (!send(std::string("HTTP/1.1 200 OK\r\n") +
                  (sized ? "Content-Length: " + std::to_string(kHugeBytes) + "\r\n" : "") +
                  "Connection: close\r\n\r\n" + time))
          return;
        const std::string block(64u << 10, '\n');
        // Sized: 104857600 - 11 = 104857589 bytes remain, sent as 1599 blocks of 65536 and a last
        // one of 65525, so the body matches its Content-Length. Unsized: left is not reduced, and
        // the loop ends when writeAll fails.
        for (std::uint64_t left = kHugeBytes - time.size(); !sized || left > 0;) {
          const std::size_t n = sized && left < block.size() ? left : block.size();
          if (!writeAll(fd, block.data(), n, stop, acceptor.sent)) return;
          if (sized) left -= n;
        }
        return;
      }
    }
  }
};

HostileHttpServer::HostileHttpServer(Mode mode, int port) : _impl(std::make_unique<Impl>()) {
  _impl->mode = mode;
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // getsockname overwrites addr with the bound address, which is how a request for port 0 learns
  // the port the system picked. On failure the acceptor is not started and port stays 0.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 64) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listener >= 0) ::close(listener);
    return;
  }
  _impl->port = ntohs(addr.sin_port);
  // The raw pointer stays valid because Impl lives on the heap and the destructor joins the
  // threads before it is freed.
  _impl->acceptor.start(listener, [impl = _impl.get()](int fd) { impl->serve(fd); });
}

HostileHttpServer::~HostileHttpServer() { _impl->acceptor.stopAndJoin(); }

int HostileHttpServer::port() const { return _impl->port; }
std::string HostileHttpServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(_impl->port);
}
int HostileHttpServer::connections() const { return _impl->acceptor.connections.load(); }
std::uint64_t HostileHttpServer::bytesSent() const { return _impl->acceptor.sent.load(); }

// Matches the exact lower-case name; mode is left untouched when nothing matches.
bool HostileHttpServer::parseMode(const std::string& name, Mode& mode) {
  const std::pair<const char*, Mode> names[] = {{"hang", Mode::Hang},
                                                {"huge-body", Mode::HugeBody},
                                                {"endless-body", Mode::EndlessBody},
                                                {"reset", Mode::Reset},
                                                {"huge-headers", Mode::HugeHeaders},
                                                {"good", Mode::Good}};
  for (const auto& [text, value] : names) {
    if (name == text) {
      mode = value;
      return true;
    }
  }
  return false;
}

// ----- the platform side -------------------------------------------------------------------

struct HostileSdkPeer::Impl {
  Mode mode;
  std::string path;
  Flood flood;
  bool listening = false;
  Acceptor acceptor;

  void serve(int fd) {
    std::atomic<bool>& stop = acceptor.stop;
    auto sendLine = [&](const std::string& text) {
      const std::string line = text + "\n";
      return writeAll(fd, line.data(), line.size(), stop, acceptor.sent);
    };
    switch (mode) {
      case Mode::Slam: return;
      // Sleeps instead of polling the socket, so a peer that leaves goes unnoticed and the
      // descriptor stays open until stop.
      case Mode::Mute:
        while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      case Mode::Oversize:
        // Sends 2097152 characters that are not JSON, then a newline; a reader that skips to the
        // next line finds a well-formed envelope there.
        sendLine(std::string(2 * (1u << 20), 'x'));
        sendLine(floodEnvelope(flood, 0));
        while (waitFor(fd, POLLIN, stop) && drainInput(fd)) {}
        return;
      case Mode::Flood:
        for (std::size_t i = 0; i < flood.envelopes; ++i) {
          // Takes what the game has sent meanwhile, so that its own writes can go on. The result
          // is ignored because sendLine fails once the peer is gone.
          drainInput(fd);
          if (!sendLine(floodEnvelope(flood, i))) return;
        }
        while (waitFor(fd, POLLIN, stop) && drainInput(fd)) {}
        return;
    }
  }
};

// With Flood's defaults a connection in flood mode gets 3000 lines of 1 MiB, 3145728000 bytes in
// all.
HostileSdkPeer::HostileSdkPeer(Mode mode, std::string path)
    : HostileSdkPeer(mode, std::move(path), Flood()) {}

HostileSdkPeer::HostileSdkPeer(Mode mode, std::string path, Flood flood)
    : _impl(std::make_unique<Impl>()) {
  _impl->mode = mode;
  _impl->path = std::move(path);
  _impl->flood = std::move(flood);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, so a length equal to sun_path's size is already
  // too long. This returns before the unlink, leaving any file there alone.
  if (_impl->path.size() >= sizeof(addr.sun_path)) return;
  // The unlink that follows is needed because bind fails on an existing path, even one left by a
  // process that has ended.
  std::memcpy(addr.sun_path, _impl->path.c_str(), _impl->path.size() + 1);
  ::unlink(_impl->path.c_str());
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 64) != 0) {
    if (listener >= 0) ::close(listener);
    return;
  }
  _impl->listening = true;
  _impl->acceptor.start(listener, [impl = _impl.get()](int fd) { impl->serve(fd); });
}

HostileSdkPeer::~HostileSdkPeer() {
  _impl->acceptor.stopAndJoin();
  if (_impl->listening) ::unlink(_impl->path.c_str());
}

bool HostileSdkPeer::listening() const { return _impl->listening; }
const std::string& HostileSdkPeer::path() const { return _impl->path; }
int HostileSdkPeer::connections() const { return _impl->acceptor.connections.load(); }
std::uint64_t HostileSdkPeer::bytesSent() const { return _impl->acceptor.sent.load(); }

// flood.callback is inserted without JSON escaping, so it must hold no quotes or backslashes.
std::string HostileSdkPeer::floodEnvelope(const Flood& flood, std::size_t index) {
  const std::string head = "{\"calling_method_name\":\"" + flood.callback +
                           "\",\"calling_method_params\":{\"n\":" + std::to_string(index) +
                           ",\"pad\":\"";
  const std::string tail = "\"}}";
  // One byte is left for the newline that sendLine adds. With the defaults and index 0, head is 76
  // bytes and tail 3, so pad is 1048575 - 79 = 1048496. A longer index shortens pad and the total
  // stays the same; if bytes is too small, pad is 0 and the envelope comes out longer than asked.
  const std::size_t text = flood.bytes > 0 ? flood.bytes - 1 : 0;
  const std::size_t pad = text > head.size() + tail.size() ? text - head.size() - tail.size() : 0;
  return head + std::string(pad, 'a') + tail;
}

bool HostileSdkPeer::parseMode(const std::string& name, Mode& mode) {
  const std::pair<const char*, Mode> names[] = {{"flood", Mode::Flood},
                                                {"slam", Mode::Slam},
                                                {"mute", Mode::Mute},
                                                {"oversize", Mode::Oversize}};
  for (const auto& [text, value] : names) {
    if (name == text) {
      mode = value;
      return true;
    }
  }
  return false;
}

}  // namespace qe::test
