#include "engine/bridge/SocketBridgeTransport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>  // Required for: strerror, memcpy
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/bridge/LineReader.h"
#include "engine/bridge/MessageBridge.h"

namespace qe {

namespace {

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : _fd(fd) {}
  Fd(Fd&& o) noexcept : _fd(o._fd) { o._fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      _fd = o._fd;
      o._fd = -1;
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }
  int get() const { return _fd; }
  explicit operator bool() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

}  // namespace

struct SocketBridgeTransport::Io {
  std::string path;
  Fd wakeRead, wakeWrite;
  std::mutex mutex;
  std::string outgoing;  // guarded by mutex
  std::atomic<bool> connected{false};
  std::atomic<bool> stop{false};
  std::thread thread;

  void wake() {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite.get(), &c, 1);
  }

  Fd connectOnce() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
      logOnce(LogLevel::Error, "BRIDGE: socket path too long: " + path);
      return Fd();
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return Fd();
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return Fd();
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    return fd;
  }

  void run() {
    bool warned = false;
    while (!stop.load()) {
      Fd fd = connectOnce();
      if (!fd) {
        if (!warned) QE_LOGW("BRIDGE: no platform side at %s yet; retrying", path.c_str());
        warned = true;
        waitOrStop(500);
        continue;
      }
      QE_LOGI("BRIDGE: connected to %s", path.c_str());
      warned = false;
      connected.store(true);
      serve(fd.get());
      connected.store(false);
      {
        std::lock_guard<std::mutex> lock(mutex);
        outgoing.clear();
      }
      if (!stop.load()) QE_LOGW("BRIDGE: the platform side at %s went away", path.c_str());
    }
  }

  // Sleeps up to ms, returning early when woken.
  void waitOrStop(int ms) {
    pollfd p{wakeRead.get(), POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) drainWake();
  }
  void drainWake() {
    char buf[64];
    while (::read(wakeRead.get(), buf, sizeof(buf)) > 0) {}
  }

  void serve(int fd) {
    LineReader reader(MessageBridge::kMaxEnvelopeBytes);
    std::string pending;  // bytes taken from outgoing, not yet written
    char buf[65536];
    while (!stop.load()) {
      if (pending.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        pending.swap(outgoing);
      }
      pollfd p[2] = {{fd, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                     {wakeRead.get(), POLLIN, 0}};
      if (::poll(p, 2, 1000) < 0 && errno != EINTR) return;
      if (p[1].revents & POLLIN) drainWake();
      if (p[0].revents & (POLLERR | POLLNVAL)) return;
      if (p[0].revents & (POLLIN | POLLHUP)) {
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n == 0) return;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (n > 0) {
          for (std::string& line : reader.feed(buf, static_cast<std::size_t>(n)))
            MessageBridge::postFromPlatform(std::move(line));
          if (reader.overlongCount() > 0)
            logOnce(LogLevel::Warn, "BRIDGE: dropped an envelope line larger than 1 MiB");
        }
      }
      if ((p[0].revents & POLLOUT) && !pending.empty()) {
        ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
      }
    }
  }
};

SocketBridgeTransport::SocketBridgeTransport(std::string path) : _io(std::make_unique<Io>()) {
  _io->path = std::move(path);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    logOnce(LogLevel::Error, std::string("BRIDGE: cannot create a pipe: ") + std::strerror(errno));
    return;
  }
  _io->wakeRead = Fd(fds[0]);
  _io->wakeWrite = Fd(fds[1]);
  _io->thread = std::thread([io = _io.get()] { io->run(); });
}

SocketBridgeTransport::~SocketBridgeTransport() {
  if (_io->thread.joinable()) {
    _io->stop.store(true);
    _io->wake();
    _io->thread.join();
  }
}

bool SocketBridgeTransport::isConnected() const { return _io->connected.load(); }

void SocketBridgeTransport::send(const std::string& envelope) {
  if (!_io->connected.load()) {
    logOnce(LogLevel::Warn, "BRIDGE: no platform side connected; messages are dropped");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_io->mutex);
    if (_io->outgoing.size() + envelope.size() + 1 > kMaxQueuedBytes) {
      logOnce(LogLevel::Warn, "BRIDGE: the platform side is not reading; messages are dropped");
      return;
    }
    _io->outgoing += envelope;
    _io->outgoing += '\n';
  }
  _io->wake();
}

}  // namespace qe
