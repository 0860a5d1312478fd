// Quillo desktop host: command-line entry point.
#include <cstdio>

int main() {
  std::puts("quillo: not built yet");
  return 0;
}
