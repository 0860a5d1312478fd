// The entry of the configuration server's module (quillo-configserver.so),
// which the game binary loads (ConfigServerLoader.cpp). The module takes the
// engine's log and clock from the binary that loads it.
#include "desktop/configserver/ConfigServer.h"

extern "C" __attribute__((visibility("default"))) desktop::ConfigService* quillo_make_config_server(
    const desktop::ConfigServer::Settings* settings) {
  return settings ? new desktop::ConfigServer(*settings) : nullptr;
}
