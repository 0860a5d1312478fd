// makeConfigServer in the game binary: the server comes from its module,
// quillo-configserver.so, beside the binary (a build) or in PREFIX/lib/quillo
// (an installed game), loaded on the first call.
#include <filesystem>  // Required for: read_symlink

#include "desktop/configserver/ConfigServer.h"
#include "engine/base/SharedLibrary.h"

namespace desktop {

namespace {

using Factory = ConfigService* (*)(const ConfigServer::Settings*);

Factory loadFactory(std::string& error) {
  static std::string why;
  static const Factory factory = [] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::path(".") : self.parent_path();
    const std::string beside = (dir / "quillo-configserver.so").string();
    const std::string installed =
        (dir.parent_path() / "lib/quillo/quillo-configserver.so").string();
    qe::SharedLibrary module;
    if (!module.open({beside.c_str(), installed.c_str()}, why)) return Factory(nullptr);
    Factory made = nullptr;
    std::string missing;
    if (!module.bind(made, "quillo_make_config_server", missing))
      why = "quillo-configserver.so has no " + missing;
    return made;
  }();
  if (!factory) error = "cannot load the configuration server (" + why + ")";
  return factory;
}

}  // namespace

std::unique_ptr<ConfigService> makeConfigServer(const ConfigServer::Settings& settings,
                                                std::string& error) {
  const Factory factory = loadFactory(error);
  return std::unique_ptr<ConfigService>(factory ? factory(&settings) : nullptr);
}

}  // namespace desktop
