// ConfigServer: the desktop configuration server. Answers
//   GET /product/QL/config.php?os=and   the remote configuration (JSON)
//   GET /product/generic/timestamp.php  the server time, decimal seconds
// The configuration is the content of a file, re-read on every request (so a
// tester may edit it while the game runs), or the built-in default when no
// file is set. Only a regular file of at most limits::kMaxConfigFileBytes is
// read, without blocking; anything else (missing, unreadable, a FIFO, a
// device, too large) is logged once and the default served.
// It may also serve the files of that directory (the web
// version's page, program and assets) at "/", so the page and the two paths
// share one origin. Binds 127.0.0.1 by default and serves on a thread of its own.
//
// The game binary does not link it: it lives, with cpp-httplib and the TLS
// libraries behind it, in a module of its own (quillo-configserver.so) that
// makeConfigServer loads when a run starts a server; a run that starts none
// (--offline, --config-server) never maps them. The tests link it directly.
// Depends on: ServerTime, engine/base/Log and Limits, cpp-httplib, POSIX files.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "desktop/configserver/ServerTime.h"  // Required for: ServerTime

namespace httplib {
class Server;
}

namespace desktop {

// What the host uses of a configuration server (see ConfigServer below).
class ConfigService {
 public:
  virtual ~ConfigService() = default;
  virtual bool serveFiles(const std::string& dir) = 0;
  virtual int start(const std::string& host, int port) = 0;
  virtual void stop() = 0;
  virtual std::string baseUrl() const = 0;
};

class ConfigServer final : public ConfigService {
 public:
  static constexpr const char* kConfigPath = "/product/QL/config.php";
  static constexpr const char* kTimestampPath = "/product/generic/timestamp.php";
  static constexpr const char* kDefaultConfig =
      "{\"status\":\"OK\",\"pre_loading_delay\":0,\"post_loading_delay\":0}";

  struct Settings {
    std::string configFile;  // "" serves kDefaultConfig
    ServerTime time;
  };

  explicit ConfigServer(Settings settings);
  // Stops the server if it is running.
  ~ConfigServer() override;
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  // Also serves the files under dir at "/" (before start); false when dir
  // cannot be served.
  bool serveFiles(const std::string& dir) override;

  // Binds host:port (0 picks a free port) and serves on a background thread.
  // Returns the bound port, or -1 when the address cannot be bound (logged).
  int start(const std::string& host = "127.0.0.1", int port = 0) override;
  // Binds and serves on the calling thread until stop() is called from
  // another thread (or a signal handler's thread). False when it cannot bind.
  bool run(const std::string& host, int port);
  void stop() override;

  int port() const { return _port; }
  // "http://HOST:PORT" once started.
  std::string baseUrl() const override;

  // The bodies the two paths answer with now.
  std::string configBody() const;
  std::string timestampBody() const;

 private:
  void _installRoutes();
  bool _bind(const std::string& host, int port);

  Settings _settings;
  std::unique_ptr<httplib::Server> _server;
  std::thread _thread;
  std::string _host;
  int _port = -1;
};

// A configuration server: in the game binary loaded from its module (nullptr
// with why in error when the module cannot be loaded); where ConfigServer is
// linked in (the tests), made directly.
std::unique_ptr<ConfigService> makeConfigServer(const ConfigServer::Settings& settings,
                                                std::string& error);

}  // namespace desktop
