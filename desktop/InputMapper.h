// InputMapper: turns the window's SDL events into the engine's touches,
// keys and wheel turns (EventDispatcher::inject*), converting window
// coordinates to design units through the letterbox.
//   - left mouse button: touch 0 (moves while held);
//   - mouse wheel: a scroll at the pointer, in notches, positive when turned
//     away from the player (a "natural scrolling" setting is undone so the
//     content follows the wheel the same way everywhere);
//   - touch-screen fingers: touches 0, 1, 2... given in order of landing
//     (the lowest free id), released when the finger lifts;
//   - Space, Up and W: a touch at the middle of the screen, down while the key is;
//   - Escape and Backspace: the back key (EventKeyboard::KeyCode::KEY_BACK);
//   - T: the three-finger gesture, touches 0, 1 and 2 landing together near
//     the middle (well within 100 ms of each other) and lifting at once;
//   - game controllers: A is a touch at the middle, B or Back the back key.
// Depends on: SDL2 (events, game controllers), engine input and app (Director
// for the design resolution and the viewport).
//
// Engine thread only. Input is queued and reaches listeners in the next
// frame's input phase.
#pragma once

#include <SDL.h>  // Required for: SDL_Event, SDL_GameController

#include <cstdint>
#include <map>
#include <memory>

#include "engine/base/Types.h"             // Required for: Vec2, Rect
#include "engine/input/EventDispatcher.h"  // Required for: EventDispatcher

namespace desktop {

class InputMapper {
 public:
  // nullptr: the process-wide dispatcher.
  explicit InputMapper(qe::EventDispatcher* dispatcher = nullptr);
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // The window's size in the units of its mouse events. The director's frame
  // (drawable pixels) is taken to fill the window, scaled to this size.
  void setWindowSize(int width, int height);
  // Where the director's frame lies inside the window, in mouse units, when
  // the window letterboxes it itself (default: the whole window).
  void setFrameRectInWindow(const qe::Rect& rect);
  // Window coordinates (origin top left, y down) to design units (origin bottom left, y up).
  qe::Vec2 windowToDesign(float x, float y) const;
  // The middle of the visible area, in design units: where key and button taps land.
  qe::Vec2 screenMiddle() const;

  // Opens the game controllers attached now and listens for new ones (needs
  // SDL's game-controller subsystem; logs once and carries on without it).
  void enableGameControllers();

  // Handles one event; true when it was input this mapper turned into touches, keys or scrolls.
  bool handleEvent(const SDL_Event& event);

 private:
  struct ControllerCloser {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
  };
  using ControllerOwner = std::unique_ptr<SDL_GameController, ControllerCloser>;

  int _freeTouchId() const;
  void _virtualDown(int source);
  void _virtualUp(int source);
  void _backKey(bool pressed);
  void _threeFingerGesture();

  qe::EventDispatcher* _dispatcher;
  int _windowWidth = 0, _windowHeight = 0;
  bool _hasFrameRect = false;
  qe::Rect _frameRect;
  bool _mouseDown = false;
  std::map<SDL_FingerID, int> _fingers;  // finger -> touch id
  std::map<int, int> _virtualTouches;    // source (key or button) -> touch id
  std::map<SDL_JoystickID, ControllerOwner> _controllers;
};

}  // namespace desktop
