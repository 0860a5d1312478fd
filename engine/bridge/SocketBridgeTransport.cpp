#include "engine/bridge/SocketBridgeTransport.h"

#include <algorithm>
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

#include "engine/base/Limits.h"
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

  // The connection the constructor made, for the thread to serve first.
  Fd first;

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

  using SteadyClock = std::chrono::steady_clock;

  // Envelopes read from the socket and not yet dispatched. Each posted
  // envelope holds a Held; its release (after dispatch, or when the engine's
  // queue is purged) gives the room back.
  struct Waiting {
    std::atomic<std::size_t> envelopes{0};
    std::atomic<std::size_t> bytes{0};
  };
  struct Held {
    Held(std::shared_ptr<Waiting> w, std::size_t n) : waiting(std::move(w)), bytes(n) {
      waiting->envelopes += 1;
      waiting->bytes += bytes;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
      waiting->envelopes -= 1;
      waiting->bytes -= bytes;
    }
    std::shared_ptr<Waiting> waiting;
    std::size_t bytes;
  };
  std::shared_ptr<Waiting> waiting = std::make_shared<Waiting>();

  // What the socket may still deliver now: both budgets refill continuously
  // up to their caps and may go below zero after a large read.
  struct Budget {
    double envelopes = static_cast<double>(limits::kMaxIncomingEnvelopesPerSecond);
    double bytes = static_cast<double>(limits::kMaxEnvelopeBytes);
    SteadyClock::time_point last = SteadyClock::now();
    void refill() {
      const auto now = SteadyClock::now();
      const double seconds = std::chrono::duration<double>(now - last).count();
      last = now;
      envelopes = std::min(envelopes + seconds * limits::kMaxIncomingEnvelopesPerSecond,
                           static_cast<double>(limits::kMaxIncomingEnvelopesPerSecond));
      bytes = std::min(bytes + seconds * limits::kMaxIncomingBytesPerSecond,
                       static_cast<double>(limits::kMaxEnvelopeBytes));
    }
    bool allows() const { return envelopes >= 1.0 && bytes >= 1.0; }
  };

  void run() {
    bool warned = false;
    int delayMs = limits::kReconnectMinMs;
    // A streak of connections that ended before they were stable, and how
    // many of them since the last log line about them.
    bool inStreak = false;
    int shortLived = 0;
    auto lastLog = SteadyClock::now() - std::chrono::milliseconds(limits::kReconnectLogIntervalMs);
    auto backOff = [&] {
      waitOrStop(delayMs);
      delayMs = std::min(delayMs * 2, limits::kReconnectMaxMs);
    };
    while (!stop.load()) {
      Fd fd = first ? std::move(first) : connectOnce();
      if (!fd) {
        if (!warned) QE_LOGW("BRIDGE: no platform side at %s yet; retrying", path.c_str());
        warned = true;
        backOff();
        continue;
      }
      warned = false;
      const auto began = SteadyClock::now();
      if (!inStreak) QE_LOGI("BRIDGE: connected to %s", path.c_str());
      connected.store(true);
      serve(fd.get());
      connected.store(false);
      {
        std::lock_guard<std::mutex> lock(mutex);
        outgoing.clear();
      }
      if (stop.load()) break;
      const auto ended = SteadyClock::now();
      if (ended - began >= std::chrono::milliseconds(limits::kStableConnectionMs)) {
        QE_LOGW("BRIDGE: the platform side at %s went away", path.c_str());
        inStreak = false;
        shortLived = 0;
        delayMs = limits::kReconnectMinMs;
        waitOrStop(delayMs);
        continue;
      }
      // Gone at once: back off, and say so once per interval with a count.
      inStreak = true;
      ++shortLived;
      if (ended - lastLog >= std::chrono::milliseconds(limits::kReconnectLogIntervalMs)) {
        QE_LOGW(
            "BRIDGE: the platform side at %s closed %d connection%s soon after accepting; "
            "retrying in %d ms",
            path.c_str(), shortLived, shortLived == 1 ? "" : "s", delayMs);
        lastLog = ended;
        shortLived = 0;
      }
      backOff();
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

  bool roomToRead() const {
    return waiting->envelopes.load() < limits::kMaxIncomingEnvelopesWaiting &&
           waiting->bytes.load() < limits::kMaxIncomingBytesWaiting;
  }

  void serve(int fd) {
    LineReader reader(limits::kMaxEnvelopeBytes);
    Budget budget;
    std::string pending;  // bytes taken from outgoing, not yet written
    char buf[65536];
    while (!stop.load()) {
      if (pending.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        pending.swap(outgoing);
      }
      budget.refill();
      // Back-pressure: past the rate or with too much waiting for the engine's
      // thread, the socket is left unread (the peer's writes then block) and
      // looked at again shortly.
      const bool reading = budget.allows() && roomToRead();
      const short events =
          static_cast<short>((reading ? POLLIN : 0) | (pending.empty() ? 0 : POLLOUT));
      pollfd p[2] = {{events ? fd : -1, events, 0}, {wakeRead.get(), POLLIN, 0}};
      if (::poll(p, 2, reading ? 1000 : 10) < 0 && errno != EINTR) return;
      if (p[1].revents & POLLIN) drainWake();
      if (p[0].revents & (POLLERR | POLLNVAL)) return;
      if (reading && (p[0].revents & (POLLIN | POLLHUP))) {
        const std::size_t most = std::min(sizeof(buf), static_cast<std::size_t>(budget.bytes));
        ssize_t n = ::read(fd, buf, most);
        if (n == 0) return;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (n > 0) {
          budget.bytes -= static_cast<double>(n);
          for (std::string& line : reader.feed(buf, static_cast<std::size_t>(n))) {
            budget.envelopes -= 1.0;
            auto held = std::make_shared<Held>(waiting, line.size());
            MessageBridge::postHeldFromPlatform(std::move(line), std::move(held));
          }
          if (reader.overlongCount() > 0)
            logOnce(LogLevel::Warn, "BRIDGE: dropped an envelope line larger than 1 MiB");
        }
      } else if (!events && (p[0].revents & POLLHUP)) {
        return;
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
  // The first attempt is made here, so that a peer already listening hears
  // what the game sends at once (a local socket connects without waiting).
  _io->first = _io->connectOnce();
  if (_io->first) _io->connected.store(true);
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
    if (_io->outgoing.size() + envelope.size() + 1 > limits::kMaxOutgoingBytes) {
      logOnce(LogLevel::Warn, "BRIDGE: the platform side is not reading; messages are dropped");
      return;
    }
    _io->outgoing += envelope;
    _io->outgoing += '\n';
  }
  _io->wake();
}

}  // namespace qe
