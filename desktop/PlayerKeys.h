// PlayerKeys: the desktop's keys and signs for the player's own settings,
// beside the window's keys (F11, F12, M) and the input mapper's (touches and
// the back key):
//   - G: show or hide the ghost of the day's last daily try;
//   - R: reduced motion on or off (a hit dims the screen instead of shaking it);
//   - M (the window mutes): the choice is kept, and applied at the next start.
// The comfort signs: a small "MUTED" sign while the sound is off, and a
// "PAUSED" sign while the game waits in the background (the window lost
// the focus or was minimised), so a still screen never looks broken. They
// sit at the top of the running scene and touch nothing in the game.
// Depends on: SDL2 (events); engine (scene, labels, audio); desktop
// (GameSession for the running layer); game (GameLayer, DailyGhost, Comfort).
//
// Engine thread only.
#pragma once

#include <string>

union SDL_Event;

namespace desktop {

class Options;

// --reduced-motion on|off and --mute on|off are kept as the player's
// choices; the kept mute applies to the sound at once. False with a message
// for another value.
bool applyComfortOptions(const Options& options, std::string& error);

// Handles a key press or window event meant for these settings; false
// (let others have it) for every other event, and for window events.
bool handlePlayerKey(const SDL_Event& event);

// Shows the signs for the sound's state and `paused` in the running scene.
void updateComfortSigns(bool paused);

// Tags of the two signs under the running scene.
constexpr int kMutedSignTag = 7301;
constexpr int kPausedSignTag = 7302;

}  // namespace desktop
