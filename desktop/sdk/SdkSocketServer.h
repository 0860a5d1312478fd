// SdkSocketServer: runs the SDK stand-in behind a Unix-domain socket (one
// envelope per line each way), as a process of its own: the game started
// with --sdk-socket PATH connects to it. One client at a time; when it goes,
// the next one is accepted. Real time drives the stand-in's clock.
// Depends on: SdkStandIn, engine/bridge/LineReader, POSIX sockets.
//
// run() blocks until stop() (any thread, or a signal handler through
// requestStop's flag).
#pragma once

#include <atomic>
#include <string>

#include "desktop/sdk/SdkSettings.h"  // Required for: SdkSettings

namespace desktop {

class SdkSocketServer {
 public:
  SdkSocketServer(SdkSettings settings, std::string dataDir);
  ~SdkSocketServer();

  // Binds path (a stale socket file there is replaced; any other file is
  // left alone and run fails) and serves. False when it cannot listen.
  bool run(const std::string& path);
  void stop() { _stop.store(true); }
  // True once run() is listening (tests wait for it).
  bool isListening() const { return _listening.load(); }

 private:
  SdkSettings _settings;
  std::string _dataDir;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _listening{false};
};

}  // namespace desktop
