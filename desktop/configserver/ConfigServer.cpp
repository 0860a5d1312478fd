#include "desktop/configserver/ConfigServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>  // Required for: strerror

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>  // Required for: setsockopt
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Limits.h"
#include "engine/base/Log.h"

namespace desktop {

ConfigServer::ConfigServer(Settings settings)
    : _settings(std::move(settings)), _server(std::make_unique<httplib::Server>()) {
  // The library's default also sets SO_REUSEPORT, which lets a second server
  // share a taken port and silently take half of its requests: reuse the
  // address only, so a taken port fails to bind.
  _server->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // One request per connection: a kept-alive idle connection would hold
  // stop() for the library's keep-alive time-out.
  _server->set_keep_alive_max_count(1);
  // One game asks it a few things at a time: two workers, not one per core.
  _server->new_task_queue = [] { return new httplib::ThreadPool(2); };
  _installRoutes();
}

ConfigServer::~ConfigServer() { stop(); }

void ConfigServer::_installRoutes() {
  _server->Get(kConfigPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("os") != "and") {
      res.status = 404;
      res.set_content("unknown os\n", "text/plain");
      return;
    }
    res.set_content(configBody(), "application/json");
  });
  _server->Get(kTimestampPath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(timestampBody(), "text/plain");
  });
}

bool ConfigServer::serveFiles(const std::string& dir) {
  if (!_server->set_mount_point("/", dir)) return false;
  const char* types[][2] = {
      {"html", "text/html; charset=utf-8"}, {"js", "text/javascript"},
      {"wasm", "application/wasm"},         {"data", "application/octet-stream"},
      {"json", "application/json"},         {"png", "image/png"}};
  for (const auto& type : types) _server->set_file_extension_and_mimetype_mapping(type[0], type[1]);
  return true;
}

std::string ConfigServer::configBody() const {
  if (_settings.configFile.empty()) return kDefaultConfig;
  const std::string& path = _settings.configFile;
  auto refuse = [&](const std::string& why) {
    qe::logOnce(qe::LogLevel::Warn,
                "CONFIGSERVER: " + path + " " + why + "; serving the default configuration");
    return std::string(kDefaultConfig);
  };
  // Non-blocking, so a FIFO nobody writes or a device cannot hold the server:
  // only a regular file up to the size limit is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
  struct stat info {};
  std::string body;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool regular = ok;
  if (ok) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      body.append(buf, static_cast<std::size_t>(n));
      if (body.size() > qe::limits::kMaxConfigFileBytes) break;
    }
  }
  ::close(fd);
  if (!regular) return refuse("is not a regular file");
  if (body.size() > qe::limits::kMaxConfigFileBytes)
    return refuse("is larger than " + std::to_string(qe::limits::kMaxConfigFileBytes) + " bytes");
  if (!ok) return refuse("cannot be read");
  return body;
}

std::string ConfigServer::timestampBody() const {
  return std::to_string(static_cast<long long>(_settings.time.now()));
}

bool ConfigServer::_bind(const std::string& host, int port) {
  _port = port == 0 ? _server->bind_to_any_port(host.c_str())
                    : (_server->bind_to_port(host.c_str(), port) ? port : -1);
  if (_port <= 0) {
    QE_LOGE("CONFIGSERVER: cannot listen on %s:%d", host.c_str(), port);
    _port = -1;
    return false;
  }
  _host = host;
  return true;
}

int ConfigServer::start(const std::string& host, int port) {
  if (_thread.joinable()) return _port;
  if (!_bind(host, port)) return -1;
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // A stop() that comes before the server listens would be lost: wait for it.
  while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  return _port;
}

bool ConfigServer::run(const std::string& host, int port) {
  if (!_bind(host, port)) return false;
  QE_LOGI("CONFIGSERVER: serving %s and %s on http://%s:%d", kConfigPath, kTimestampPath,
          host.c_str(), _port);
  return _server->listen_after_bind();
}

void ConfigServer::stop() {
  if (_server) _server->stop();
  if (_thread.joinable()) _thread.join();
}

std::string ConfigServer::baseUrl() const {
  return "http://" + _host + ":" + std::to_string(_port);
}

}  // namespace desktop
