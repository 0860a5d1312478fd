#include "desktop/sdk/SdkSocketServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>  // Required for: memcpy, strerror

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "desktop/sdk/SdkStandIn.h"
#include "engine/base/Log.h"
#include "engine/bridge/LineReader.h"
#include "engine/bridge/MessageBridge.h"  // Required for: kMaxEnvelopeBytes

namespace desktop {

namespace {

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into an
// error return; without it SIGPIPE would end the process.
bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SdkSocketServer::SdkSocketServer(SdkSettings settings, std::string dataDir)
    : _settings(std::move(settings)), _dataDir(std::move(dataDir)) {}

SdkSocketServer::~SdkSocketServer() = default;

bool SdkSocketServer::run(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero, which the copy below includes.
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
    QE_LOGE("SDK: socket path empty or too long: %s", path.c_str());
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as a non-socket and is left alone.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      QE_LOGE("SDK: %s exists and is not a socket; not replacing it", path.c_str());
      return false;
    }
    ::unlink(path.c_str());
  }
  FdCloser listener{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (listener.fd < 0 ||
      ::bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listener.fd, 1) != 0) {
    QE_LOGE("SDK: cannot listen on %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  QE_LOGI("SDK: stand-in listening on %s", path.c_str());
  _listening.store(true);

  std::string out;
  // Created outside the loop, so timers, scores and the view carry over from one client to the
  // next.
  SdkStandIn sdk(_settings, _dataDir, [&out](const std::string& envelope) {
    out += envelope;
    out += '\n';
  });
  FdCloser client;
  qe::LineReader reader(qe::MessageBridge::kMaxEnvelopeBytes);
  auto last = std::chrono::steady_clock::now();
  char buf[65536];
  while (!_stop.load()) {
    // Only one descriptor is polled: while a client is connected, a further one waits in the
    // listen queue.
    pollfd p{client.fd >= 0 ? client.fd : listener.fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 16);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && client.fd < 0) {
      client.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client.fd >= 0) {
        QE_LOGI("SDK: game connected");
        // A fresh reader drops any partial line the previous client left behind.
        reader = qe::LineReader(qe::MessageBridge::kMaxEnvelopeBytes);
      }
    } else if (ready > 0) {
      ssize_t n = ::read(client.fd, buf, sizeof(buf));
      // A read of 0 means the peer closed; an interrupted read keeps the client.
      if (n <= 0 && !(n < 0 && errno == EINTR)) {
        QE_LOGI("SDK: game disconnected");
        ::close(client.fd);
        client.fd = -1;
        out.clear();
      } else if (n > 0) {
        for (const std::string& line : reader.feed(buf, static_cast<std::size_t>(n)))
          sdk.onEnvelope(line);
      }
    }
    auto now = std::chrono::steady_clock::now();
    sdk.update(std::chrono::duration<float>(now - last).count());
    last = now;
    if (!out.empty() && client.fd >= 0 && !writeAll(client.fd, out)) {
      ::close(client.fd);
      client.fd = -1;
    }
    out.clear();  // with no game connected, answers go nowhere
  }
  ::unlink(path.c_str());
  _listening.store(false);
  return true;
}

}  // namespace desktop
