#include "desktop/Window.h"

#include <algorithm>  // Required for: std::min
#include <ctime>      // Required for: time, localtime_r, strftime

#include "desktop/GlProbe.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/sdl/WindowSurfaceRenderer.h"
#include "engine/scene/SceneRenderer.h"

namespace desktop {

std::unique_ptr<Window> Window::open(const WindowConfig& config) {
  std::unique_ptr<Window> w(new Window());
  if (!w->_video.ok()) {
    QE_LOGE("WINDOW: no video (%s)", SDL_GetError());
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = config.width, height = config.height;
  SDL_Rect usable{};
  if (config.fitScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
      usable.h > 0) {
    // A 960-point-high window does not fit a 768 or 900 pixel screen: shrink
    // it, shape kept, to leave room for the title bar and panels.
    const double scale = std::min({1.0, 0.92 * usable.w / width, 0.92 * usable.h / height});
    width = static_cast<int>(width * scale);
    height = static_cast<int>(height * scale);
  }
  w->_window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, flags));
  if (!w->_window) {
    QE_LOGE("WINDOW: cannot open a window: %s", SDL_GetError());
    return nullptr;
  }
  w->_fullscreen = config.fullscreen;
  // The frame is the window's drawable size before any full-screen change:
  // on a high-DPI screen that is more pixels than screen coordinates.
  int dw = width, dh = height;
  SDL_GetWindowSizeInPixels(w->_window.get(), &dw, &dh);
  if (config.fullscreen) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->_window.get(), &ww, &wh);
    if (ww > 0 && wh > 0) {
      dw = dw * width / ww;
      dh = dh * height / wh;
    }
  }
  w->_frameWidth = dw > 0 ? dw : width;
  w->_frameHeight = dh > 0 ? dh : height;
  qe::WindowRenderer chosen = qe::createWindowRenderer(
      w->_window.get(), w->_frameWidth, w->_frameHeight, config.vsync, config.backEnd,
      config.probeGpu ? qe::GpuProbe([] { return probeGlRenderer(); }) : qe::GpuProbe());
  if (!chosen.renderer) {
    QE_LOGE("WINDOW: cannot draw the window: %s", chosen.description.c_str());
    return nullptr;
  }
  if (config.highDpi && dynamic_cast<qe::WindowSurfaceRenderer*>(chosen.renderer.get())) {
    // The rasteriser took over from a GPU renderer that could not be had. Its
    // window surface has the window's size in screen coordinates, which on a
    // high-DPI screen is a part of the drawable (a browser's canvas shows it
    // in its top-left corner): the window is opened again without high DPI.
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w->_window.get(), &ww, &wh);
    SDL_GetWindowSizeInPixels(w->_window.get(), &pw, &ph);
    if (ww != pw || wh != ph) {
      QE_LOGI("WINDOW: %s; opened again in screen coordinates", chosen.description.c_str());
      WindowConfig plain = config;
      plain.highDpi = false;
      chosen.renderer.reset();
      w.reset();
      return open(plain);
    }
  }
  w->_renderer = std::move(chosen.renderer);
  QE_LOGI("WINDOW: %dx%d frame drawn by %s", w->_frameWidth, w->_frameHeight,
          chosen.description.c_str());
  return w;
}

Window::~Window() {
  _renderer.reset();
  _window.reset();
}

int Window::addEventCallback(EventCallback callback) {
  _callbacks.push_back(Callback{_nextCallbackId, std::move(callback)});
  return _nextCallbackId++;
}

void Window::removeEventCallback(int id) {
  for (auto it = _callbacks.begin(); it != _callbacks.end(); ++it) {
    if (it->id == id) {
      _callbacks.erase(it);
      return;
    }
  }
}

void Window::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

void Window::_setBackground(bool background) {
  if (background == _background) return;
  _background = background;
  qe::Application* app = qe::Application::getInstance();
  if (background) {
    QE_LOGI("WINDOW: entering the background");
    if (app) app->applicationDidEnterBackground();
  } else {
    QE_LOGI("WINDOW: back in the foreground");
    if (app) app->applicationWillEnterForeground();
  }
}

void Window::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: _quit = true; break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: _minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: _minimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: _focused = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _focused = true; break;
        default: break;
      }
      _setBackground(_minimised || !_focused);
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat) break;
      if (event.key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
      } else if (event.key.keysym.sym == SDLK_F12) {
        std::string file = screenshotFileName();
        if (saveScreenshot(file)) QE_LOGI("WINDOW: screenshot saved to %s", file.c_str());
      } else if (event.key.keysym.sym == SDLK_m) {
        qe::AudioEngine* audio = qe::AudioEngine::getInstance();
        audio->setMuted(!audio->isMuted());
        QE_LOGI("WINDOW: sound %s", audio->isMuted() ? "muted" : "on");
      }
      break;
    default: break;
  }
  // Callbacks may add or remove callbacks: walk a copy.
  const SDL_Event mapped = _inFramePixels(event);
  std::vector<Callback> callbacks = _callbacks;
  for (const Callback& c : callbacks) {
    if (c.fn && c.fn(mapped)) break;
  }
}

SDL_Event Window::_inFramePixels(const SDL_Event& event) const {
  auto* surface = dynamic_cast<qe::WindowSurfaceRenderer*>(_renderer.get());
  if (!surface) return event;  // SDL's renderers map the events themselves
  SDL_Event e = event;
  auto map = [surface](Sint32& x, Sint32& y) {
    float fx = 0, fy = 0;
    surface->toFrame(static_cast<float>(x), static_cast<float>(y), fx, fy);
    x = static_cast<Sint32>(fx);
    y = static_cast<Sint32>(fy);
  };
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      const int fw = _frameWidth, vw = surface->viewport().w;
      map(e.motion.x, e.motion.y);
      if (vw > 0) {
        e.motion.xrel = e.motion.xrel * fw / vw;
        e.motion.yrel = e.motion.yrel * fw / vw;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: map(e.button.x, e.button.y); break;
    case SDL_MOUSEWHEEL: map(e.wheel.mouseX, e.wheel.mouseY); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Normalised over the window; normalised over the frame afterwards.
      int ww = 0, wh = 0;
      SDL_GetWindowSize(_window.get(), &ww, &wh);
      float fx = 0, fy = 0;
      surface->toFrame(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh),
                       fx, fy);
      e.tfinger.x = fx / static_cast<float>(_frameWidth);
      e.tfinger.y = fy / static_cast<float>(_frameHeight);
      break;
    }
    default: break;
  }
  return e;
}

void Window::drawFrame() {
  if (_minimised) return;
  qe::drawRunningScene(*_renderer);
}

void Window::toggleFullscreen() {
  SDL_Window* window = _window.get();
  // Desktop full screen is the window manager's to carry out; with none (a
  // bare X server) the window kept its size while SDL's surface took the
  // screen's, leaving a shifted part of the picture. So the window is sized
  // to the screen before, and back to its own size after; the surface, and
  // the letterbox fitted to it, follow the size.
  if (!_fullscreen) {
    SDL_GetWindowSize(window, &_windowedWidth, &_windowedHeight);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0) {
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
  }
  _fullscreen = !_fullscreen;
  if (SDL_SetWindowFullscreen(window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    QE_LOGW("WINDOW: cannot change full screen: %s", SDL_GetError());
    _fullscreen = !_fullscreen;
  }
  if (!_fullscreen && _windowedWidth > 0 && _windowedHeight > 0) {
    SDL_SetWindowSize(window, _windowedWidth, _windowedHeight);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

bool Window::saveScreenshot(const std::string& path) { return qe::saveSceneScreenshot(path); }

std::string screenshotFileName() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "quillo-%Y%m%d-%H%M%S.png", &local);
  return buf;
}

}  // namespace desktop
