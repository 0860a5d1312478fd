/*
 * Translates SDL events into injected touches, back-key presses and wheel scrolls, with positions
 * converted to the scene's design units. handleEvent is the entry point; it tells by its result
 * whether the event was consumed. Mouse, fingers and virtual presses (keys and controller buttons)
 * each keep a record of the touch they hold down, so that a later move or release reaches the same
 * touch id and a release without a press is ignored. _freeTouchId consults all these records,
 * which keeps a new finger or virtual press off an id already in use.
 */
#include "desktop/InputMapper.h"

#include <algorithm>  // Required for: std::min

#include "engine/app/Director.h"
#include "engine/base/Log.h"

namespace desktop {

using qe::Director;
using qe::EventKeyboard;
using qe::Vec2;

namespace {
// Sources of the touches held down by keys and controller buttons.
constexpr int kKeySource = 1;
// Differs from kKeySource so that a held key and a held controller button each keep their own
// entry, and their own touch, in _virtualTouches.
constexpr int kControllerSource = 2;
}  // namespace

InputMapper::InputMapper(qe::EventDispatcher* dispatcher)
    : _dispatcher(dispatcher ? dispatcher : qe::EventDispatcher::getInstance()) {}

InputMapper::~InputMapper() = default;

// Until a positive size is set here, windowToDesign and the finger events use the director's frame
// size instead.
void InputMapper::setWindowSize(int width, int height) {
  _windowWidth = width;
  _windowHeight = height;
}

void InputMapper::setFrameRectInWindow(const qe::Rect& rect) {
  _frameRect = rect;
  // A rectangle without area switches back to the whole window, which also keeps windowToDesign
  // from dividing by its zero width or height.
  _hasFrameRect = rect.size.width > 0 && rect.size.height > 0;
}

Vec2 InputMapper::windowToDesign(float x, float y) const {
  Director* director = Director::getInstance();
  const qe::Size frame = director->getFrameSize();
  // Window units -> frame pixels.
  qe::Rect inWindow =
      _hasFrameRect
          ? _frameRect
          : qe::Rect(0, 0, _windowWidth > 0 ? static_cast<float>(_windowWidth) : frame.width,
                     _windowHeight > 0 ? static_cast<float>(_windowHeight) : frame.height);
  // Example: a 640x960 frame shown in a 320x480 window doubles both coordinates, so (160, 120)
  // becomes pixel (320, 240). With a viewport covering the frame and a scale of 2, the result is
  // (160, 360), as y is then measured from the bottom: (960 - 240) / 2.
  float px = (x - inWindow.origin.x) * frame.width / inWindow.size.width;
  float py = (y - inWindow.origin.y) * frame.height / inWindow.size.height;
  // Frame pixels -> the scene's design units through the director's viewport (y flips).
  const qe::Rect viewport = director->getViewportRect();
  return Vec2((px - viewport.origin.x) / director->getScaleX(),
              (viewport.origin.y + viewport.size.height - py) / director->getScaleY());
}

Vec2 InputMapper::screenMiddle() const {
  Director* director = Director::getInstance();
  const qe::Size visible = director->getVisibleSize();
  const Vec2 origin = director->getVisibleOrigin();
  return Vec2(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
}

void InputMapper::enableGameControllers() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    qe::logOnce(qe::LogLevel::Warn, std::string("INPUT: no game controllers: ") + SDL_GetError());
    return;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    // Joysticks for which SDL has no controller mapping are passed over.
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* controller = SDL_GameControllerOpen(i)) {
      _controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] =
          ControllerOwner(controller);
    }
  }
}

// Returns the lowest id held neither in the dispatcher nor in this mapper's own records. With the
// mouse button down and nothing else, the first finger gets 1, because 0 belongs to the mouse.
int InputMapper::_freeTouchId() const {
  for (int id = 0;; ++id) {
    if (!_dispatcher->isTouchDown(id) && !(id == 0 && _mouseDown)) {
      bool taken = false;
      for (const auto& [finger, touchId] : _fingers) taken = taken || touchId == id;
      for (const auto& [source, touchId] : _virtualTouches) taken = taken || touchId == id;
      if (!taken) return id;
    }
  }
}

void InputMapper::_virtualDown(int source) {
  if (_virtualTouches.count(source)) return;  // key repeat or a second button: already down
  int id = _freeTouchId();
  // The id is remembered because _virtualUp must end this very touch, whatever other touches have
  // come or gone since.
  _virtualTouches[source] = id;
  _dispatcher->injectTouchBegan(id, screenMiddle());
}

// Does nothing when the source holds no touch, so callers need not check first; the removal of a
// controller relies on this.
void InputMapper::_virtualUp(int source) {
  auto it = _virtualTouches.find(source);
  if (it == _virtualTouches.end()) return;
  _dispatcher->injectTouchEnded(it->second, screenMiddle());
  _virtualTouches.erase(it);
}

void InputMapper::_backKey(bool pressed) {
  if (pressed) {
    _dispatcher->injectKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
  } else {
    _dispatcher->injectKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
  }
}

void InputMapper::_threeFingerGesture() {
  // All three land in the same frame, so the game sees them 0 ms apart.
  const Vec2 middle = screenMiddle();
  const Vec2 points[3] = {middle + Vec2(-20, 0), middle, middle + Vec2(20, 0)};
  // Two loops, not one: all three touches begin before the first ends, so they are down together.
  for (int id = 0; id < 3; ++id) _dispatcher->injectTouchBegan(id, points[id]);
  for (int id = 0; id < 3; ++id) _dispatcher->injectTouchEnded(id, points[id]);
}

bool InputMapper::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (event.type == SDL_MOUSEMOTION ? event.motion.which == SDL_TOUCH_MOUSEID
                                        : event.button.which == SDL_TOUCH_MOUSEID) {
        return false;  // the finger events below already carry it
      }
      if (event.type == SDL_MOUSEMOTION) {
        // Movement without the button held is hovering and has no touch to move.
        if (!_mouseDown) return false;
        _dispatcher->injectTouchMoved(0, windowToDesign(static_cast<float>(event.motion.x),
                                                        static_cast<float>(event.motion.y)));
        return true;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      Vec2 at =
          windowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A repeated press is consumed without beginning touch 0 a second time.
        if (_mouseDown) return true;
        _mouseDown = true;
        _dispatcher->injectTouchBegan(0, at);
      } else {
        // The press was not seen here, so there is no touch to end.
        if (!_mouseDown) return false;
        _mouseDown = false;
        _dispatcher->injectTouchEnded(0, at);
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      float notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0.0f) return false;  // a sideways scroll: the lists only go up and down
      _dispatcher->injectMouseScroll(windowToDesign(static_cast<float>(event.wheel.mouseX),
                                                    static_cast<float>(event.wheel.mouseY)),
                                     notches);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      float w = _windowWidth > 0 ? static_cast<float>(_windowWidth)
                                 : Director::getInstance()->getFrameSize().width;
      float h = _windowHeight > 0 ? static_cast<float>(_windowHeight)
                                  : Director::getInstance()->getFrameSize().height;
      // Scaling to window units first lets fingers share the mouse's conversion: x = 0.5 in a
      // window 320 wide becomes 160.
      Vec2 at = windowToDesign(event.tfinger.x * w, event.tfinger.y * h);
      auto it = _fingers.find(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) {
        if (it != _fingers.end()) return true;
        int id = _freeTouchId();
        _fingers[event.tfinger.fingerId] = id;
        _dispatcher->injectTouchBegan(id, at);
      } else if (it == _fingers.end()) {
        return false;
      } else if (event.type == SDL_FINGERMOTION) {
        _dispatcher->injectTouchMoved(it->second, at);
      } else {
        // The touch is ended before the entry is erased, since the erase invalidates the iterator
        // that holds its id.
        _dispatcher->injectTouchEnded(it->second, at);
        _fingers.erase(it);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      switch (event.key.keysym.sym) {
        case SDLK_SPACE:
        case SDLK_UP:
        // Key repeats need no check here: _virtualDown ignores a source that is already down.
        case SDLK_w: down ? _virtualDown(kKeySource) : _virtualUp(kKeySource); return true;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
          // Repeats are consumed but not injected, so holding the key gives one press and one
          // release.
          if (event.key.repeat == 0) _backKey(down);
          return true;
        case SDLK_t:
          if (down && event.key.repeat == 0) _threeFingerGesture();
          return true;
        default: return false;
      }
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event SDL puts a device index in which, while the removal event carries the
      // instance id; hence the map is keyed by instance id. If the controller is already open, SDL
      // counts a second opening, and replacing the map entry closes the earlier one.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        _controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] =
            ControllerOwner(controller);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      _controllers.erase(event.cdevice.which);
      // Lifts a touch still held by button A, which would otherwise stay down after the controller
      // is gone.
      _virtualUp(kControllerSource);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          down ? _virtualDown(kControllerSource) : _virtualUp(kControllerSource);
          return true;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: _backKey(down); return true;
        default: return false;
      }
    }
    default: return false;
  }
}

}  // namespace desktop
