#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>  // Required for: dlopen, dlsym, dlerror

namespace qe {

bool SharedLibrary::open(std::initializer_list<const char*> names, std::string& error) {
  error.clear();
  for (const char* name : names) {
    // Local: the library's symbols do not join the program's global scope.
    _handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (_handle) return true;
    const char* why = dlerror();
    if (!error.empty()) error += "; ";
    error += why ? why : name;
  }
  return false;
}

void* SharedLibrary::symbol(const char* name, std::string& missing) const {
  void* address = _handle ? dlsym(_handle, name) : nullptr;
  if (!address) missing += missing.empty() ? name : std::string(" ") + name;
  return address;
}

}  // namespace qe
