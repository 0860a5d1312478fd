// Window: the desktop window and its renderer. Opens a resizable, high-DPI
// aware window ("Quillo", 640 x 960 by default, made smaller, shape kept, on a
// screen too small for it) whose frame is the drawable
// size at creation, drawn by the fastest back end the machine really has
// (engine/render/sdl/WindowBackEnd: a vsynced accelerated renderer on a real
// GPU, else the engine's rasteriser through the window's surface; the
// config can force either). Resizing or going full screen (F11) scales that
// frame and letterboxes it, so the visible area stays whole. Mouse and
// finger events reach the callbacks already in frame pixels (SDL maps them
// for its renderers; the window maps them for the surface).
// Window keys: F11 full screen, M mute/unmute, F12 screenshot (a PNG in the
// current directory). Minimising, hiding (a browser tab out of sight) or
// losing focus delivers the application's enter-background once; restoring,
// showing or regaining focus, enter-foreground.
// Depends on: SDL2, engine/render (sdl back ends), engine/scene
// (SceneRenderer), engine/audio, engine/app (Application, Director).
//
// Engine thread only. One window per process.
#pragma once

#include <SDL.h>  // Required for: SDL_Event

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl/WindowBackEnd.h"
#include "engine/sdl/SdlHandles.h"

namespace desktop {

struct WindowConfig {
  std::string title = "Quillo";
  int width = 640;  // window size in screen coordinates
  int height = 960;
  bool vsync = true;
  bool fullscreen = false;
  bool fitScreen = true;  // shrink the size (keeping its shape) to fit the screen's usable area
  // A frame of the screen's own pixels on a high-DPI screen, else of screen
  // coordinates (a browser's window surface is as big as the latter).
  bool highDpi = true;
  qe::WindowBackEnd backEnd = qe::WindowBackEnd::Auto;
  // With Auto: ask which GL driver a window gets in a child process first
  // (desktop/GlProbe), so a CPU one never loads into this one.
  bool probeGpu = true;
};

class Window {
 public:
  // Gets a callback for every event the window polls, in registration order,
  // after the window's own handling. Return true to stop later callbacks.
  using EventCallback = std::function<bool(const SDL_Event&)>;

  // nullptr (logged) when there is no display or no renderer.
  static std::unique_ptr<Window> open(const WindowConfig& config = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The frame the game draws into: drawable pixels at creation.
  int frameWidth() const { return _frameWidth; }
  int frameHeight() const { return _frameHeight; }
  qe::Renderer& renderer() const { return *_renderer; }
  SDL_Window* sdlWindow() const { return _window.get(); }

  // Returns an id for removeEventCallback.
  int addEventCallback(EventCallback callback);
  void removeEventCallback(int id);

  // Handles every pending event (window keys and life cycle, then the callbacks).
  void pollEvents();
  // The same for one event (tests and the loop's waiting path).
  void handleEvent(const SDL_Event& event);

  // Draws the running scene and shows it.
  void drawFrame();
  void toggleFullscreen();
  bool isFullscreen() const { return _fullscreen; }
  // Writes the running scene's frame to path (software back end, frame size).
  bool saveScreenshot(const std::string& path);

  bool quitRequested() const { return _quit; }
  void requestQuit() { _quit = true; }
  // Minimised, or without focus: the application is in the background.
  bool inBackground() const { return _background; }
  bool isMinimised() const { return _minimised; }

 private:
  Window() = default;
  void _setBackground(bool background);
  // Pointer and finger positions into frame pixels, for the window surface's back end.
  SDL_Event _inFramePixels(const SDL_Event& event) const;

  struct Callback {
    int id;
    EventCallback fn;
  };

  qe::SdlSubsystem _video{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
  qe::WindowOwner _window;
  std::unique_ptr<qe::Renderer> _renderer;  // destroyed before the window
  std::vector<Callback> _callbacks;
  int _nextCallbackId = 1;
  int _frameWidth = 0, _frameHeight = 0;
  bool _fullscreen = false;
  int _windowedWidth = 0, _windowedHeight = 0;  // the size before full screen, restored after
  bool _quit = false;
  bool _background = false;
  bool _minimised = false;
  bool _focused = true;
};

// "quillo-YYYYMMDD-HHMMSS.png" for the current local time.
std::string screenshotFileName();

}  // namespace desktop
