// Fuzz target: the built-in SDK's settings file (--sdk-config) and the
// --friends list. Any text must be read or refused with a reason. The first
// input byte picks which.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>
#include <vector>

#include "desktop/sdk/SdkSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string error;
  if (data[0] == 'F') {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<desktop::SdkFriend> friends;
    if (!desktop::SdkSettings::parseFriends(text, friends, error) && error.empty()) std::abort();
    return 0;
  }
  const std::string path = fuzz::writeScratch("sdk.conf", data + 1, size - 1);
  desktop::SdkSettings settings;
  if (!settings.loadFile(path, error) && error.empty()) std::abort();
  return 0;
}
