// Application: the game's entry object. The game subclasses it once; the host
// (desktop/main.cpp) creates that object, calls applicationDidFinishLaunching,
// runs the frames, and reports the app going to and coming from the
// background. Depends on nothing else in the engine.
#pragma once

namespace qe {

class Application {
 public:
  // The one live application object, or nullptr before it is constructed.
  static Application* getInstance();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Before launch: the host asks for drawing-surface attributes (default: none).
  virtual void initSurfaceAttributes() {}
  // Set up the director and run the first scene; false aborts the host.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

 protected:
  // Registers this as the instance (asserts there is no other).
  Application();
};

}  // namespace qe
