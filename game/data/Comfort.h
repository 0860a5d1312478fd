// Comfort: the player's comfort settings, kept in the store under keys of
// their own (beside the saved values of SaveHelper, which they never touch):
// reduced motion (a hit dims the screen briefly instead of shaking it, and
// its flash is a dim grey one instead of white) and the sound muted.
// Depends on: engine store.
//
// Engine thread only; read at each use, so a change applies at once.
#pragma once

namespace Comfort {

constexpr const char* kReducedMotionKey = "comfortReducedMotion";
constexpr const char* kMutedKey = "comfortMuted";

bool reducedMotion();
void setReducedMotion(bool on);
bool muted();
void setMuted(bool on);

}  // namespace Comfort
