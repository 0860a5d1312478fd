// SharedLibrary: a library loaded at run time (dlopen) and the functions
// looked up in it, for back ends whose library the program does not need at
// start (the HTTP client's, the sound mixer's). A process that never makes a
// request or never opens a sound device never maps them.
// Depends on: the system's dynamic loader (dlfcn). Any thread; a library
// stays loaded until the process ends (the back ends keep function pointers).
#pragma once

#include <initializer_list>
#include <string>

namespace qe {

class SharedLibrary {
 public:
  // Loads the first of the names (sonames, e.g. "libcurl.so.4") the loader
  // finds; false with the loader's reason in error when none loads.
  bool open(std::initializer_list<const char*> names, std::string& error);
  bool isOpen() const { return _handle != nullptr; }
  // The address of a symbol of the loaded library; nullptr (and the name
  // added to missing, space-separated) when it has none.
  void* symbol(const char* name, std::string& missing) const;
  // Stores the symbol into a typed function pointer; false when absent.
  template <typename Function>
  bool bind(Function& out, const char* name, std::string& missing) const {
    out = reinterpret_cast<Function>(symbol(name, missing));
    return out != nullptr;
  }

 private:
  void* _handle = nullptr;
};

}  // namespace qe
