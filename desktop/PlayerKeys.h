// PlayerKeys: the desktop's keys for the player's own settings, beside the
// window's (F11, F12, M) and the input mapper's (touch and back keys):
//   - G: show or hide the ghost of the day's last daily try.
// They act on the running game scene and are kept by the game under keys of
// their own.
// Depends on: SDL2 (events); desktop (GameSession for the running layer);
// game (GameLayer, DailyGhost).
//
// Engine thread only.
#pragma once

#include <SDL.h>  // Required for: SDL_Event

namespace desktop {

// Handles a key press meant for these settings; false for every other event.
bool handlePlayerKey(const SDL_Event& event);

}  // namespace desktop
