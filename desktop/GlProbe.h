// GlProbe: which GL renderer a window of this machine would get, asked in a
// short-lived child process (this program again, with --probe-gl), so the GL
// driver a window then does not use (a CPU rasteriser: tens of MB of Mesa)
// never loads into the game's process.
// Depends on: POSIX (posix_spawn, pipes, poll, waitpid), SDL2 video in the
// child, engine/render/sdl (SdlRenderer).
//
// probeGlRenderer blocks the calling thread until the child answers, exits or
// takes longer than its time limit (then it is killed); any thread.
#pragma once

#include <string>

namespace desktop {

constexpr int kProbeTimeoutMs = 5000;

// The accelerated SDL renderer's driver name and GL renderer string, as
// "DRIVER: GL RENDERER" ("DRIVER" alone when it is not OpenGL), from a child
// process (`program --probe-gl`); empty when the child could not tell (no
// display, no accelerated renderer, no answer within timeoutMs, or this
// platform cannot run one).
std::string probeGlRenderer(const std::string& program = "/proc/self/exe",
                            int timeoutMs = kProbeTimeoutMs);

// The child's side (--probe-gl): opens a hidden window with an accelerated
// renderer and prints its answer on standard output. 0 when it has one.
int runGlProbe();

}  // namespace desktop
