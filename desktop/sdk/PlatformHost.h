// PlatformHost: wires the desktop's stand-ins for the world outside the game.
// It starts the configuration server in-process on 127.0.0.1 at a free port
// (or points the game at --config-server URL; an --offline run starts none), installs the bridge's
// transport (the in-process SDK stand-in, or --sdk-socket PATH), offers the
// SDK proxy for direct calls, drives the stand-in from the frame loop and
// optionally logs every envelope (--bridge-log). Also the two "serve only"
// modes: --serve-config and --serve-sdk PATH.
// Depends on: desktop/Options, ConfigServer, SdkStandIn, SdkSocketServer,
// engine/bridge, engine/net, engine/app/Director, game/platform/RemoteConfig.
//
// Engine thread only. start() before the application launches; stop() before
// the director is purged.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "desktop/sdk/SdkSettings.h"  // Required for: SdkSettings
#include "engine/base/Ref.h"          // Required for: qe::RefPtr (the overlay)

namespace desktop {

class Options;
class ConfigService;
class SdkStandIn;
class SdkOverlay;

class PlatformHost {
 public:
  PlatformHost();
  ~PlatformHost();
  PlatformHost(const PlatformHost&) = delete;
  PlatformHost& operator=(const PlatformHost&) = delete;

  // Reads the options and starts everything; false with one line in error
  // when an option is unusable (bad value, unreadable file, port taken).
  bool start(const desktop::Options& options, const std::string& dataDir, std::string& error);
  void stop();

  // The SDK asked the app to quit (the back key on the title screen).
  bool quitRequested() const { return _quit; }
  // The in-process stand-in; nullptr with --sdk-socket.
  SdkStandIn* standIn() const { return _sdk.get(); }
  // The configuration server's base address the game uses.
  const std::string& configServerUrl() const { return _configUrl; }

  // The SDK stand-in's settings as the options give them (file, then flags).
  static bool readSdkSettings(const desktop::Options& options, SdkSettings& out,
                              std::string& error);
  // quillo --serve-config [--port N]: serves until SIGINT/SIGTERM; the exit status.
  // quillo --serve-web DIR: the same server also serves the files of DIR.
  static int serveConfig(const desktop::Options& options);
  // quillo --serve-sdk PATH: the stand-in behind a socket until SIGINT/SIGTERM.
  static int serveSdk(const desktop::Options& options, const std::string& dataDir);

 private:
  std::unique_ptr<ConfigService> _configServer;
  std::unique_ptr<SdkStandIn> _sdk;
  qe::RefPtr<SdkOverlay> _overlay;
  std::string _configUrl;
  int _frameHook = 0;
  std::FILE* _bridgeLog = nullptr;
  bool _ownsBridgeLog = false;
  bool _movedClock = false;  // --server-time moved the engine's clock; stop() puts it back
  bool _quit = false;
  bool _started = false;
};

}  // namespace desktop
