// makeConfigServer where ConfigServer is linked in (the tests, and the module itself).
#include "desktop/configserver/ConfigServer.h"

namespace desktop {

std::unique_ptr<ConfigService> makeConfigServer(const ConfigServer::Settings& settings,
                                                std::string& /*error*/) {
  return std::make_unique<ConfigServer>(settings);
}

}  // namespace desktop
