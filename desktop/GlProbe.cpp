/*
 * Learns which renderer a window would get by running the program again as a short-lived child and
 * reading one line from it through a pipe. probeGlRenderer is the parent's half: it starts the
 * child with --probe-gl, collects its standard output until end of file or the deadline, then
 * reaps it. runGlProbe is the child's half and answers through that output and its exit code.
 * Outside native Linux the parent's half returns an empty string at once.
 */
#include "desktop/GlProbe.h"

#include <SDL.h>  // Required for: SDL_Init, SDL_CreateWindow (the child's window)

#include <cstdio>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define QUILLO_GL_PROBE_CHILD 1
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;
#endif

#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sdl/SdlHandles.h"

namespace desktop {

std::string probeGlRenderer(const std::string& program, int timeoutMs) {
#if defined(QUILLO_GL_PROBE_CHILD)
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char name[] = "quillo", flag[] = "--probe-gl";
  char* argv[] = {name, flag, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end: while that stays open, read never reports end
  // of file and the loop would wait out the whole time limit.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return "";
  }
  std::string answer;
  bool done = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    // Reading goes on past the 4096-byte cap, with the surplus dropped, so a talkative child does
    // not block on a full pipe.
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      done = true;
    } else if (answer.size() < 4096) {
      answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(out[0]);
  if (!done) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // An answer counts only after end of file, a normal exit and code 0; partial output of a killed
  // or failed child is dropped.
  if (!done || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer.find('\n') == std::string::npos ? answer : "";
#else
  (void)program;
  (void)timeoutMs;
  return "";
#endif
}

int runGlProbe() {
  qe::SdlSubsystem video{SDL_INIT_VIDEO};
  if (!video.ok()) return 1;
  qe::WindowOwner window(SDL_CreateWindow("quillo-probe", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 16, 16, SDL_WINDOW_HIDDEN));
  if (!window) return 1;
  std::unique_ptr<qe::SdlRenderer> renderer =
      qe::SdlRenderer::createForWindow(window.get(), 16, 16, false, false, nullptr);
  if (!renderer) return 1;
  const std::string gl = renderer->glRendererString();
  std::printf("%s%s\n", renderer->driverName(), gl.empty() ? "" : (": " + gl).c_str());
  return 0;
}

}  // namespace desktop
