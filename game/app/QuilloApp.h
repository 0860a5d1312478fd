// QuilloApp: the game's application object. The host constructs exactly one,
// calls applicationDidFinishLaunching once, and reports the app going to and
// coming back from the background. It owns the single VelmoFWHelper (the
// bridge to the platform SDK), constructed and destroyed with it.
// Depends on: engine app (Application, Director), base (FileUtils,
// NotificationCenter), audio; game platform (VelmoFWHelper, RemoteConfig),
// data (ShopData), scene (GameLayer).
//
// Engine thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/app/Application.h"  // Required for: qe::Application (base class)
#include "engine/base/Ref.h"         // Required for: qe::RefPtr (the helper)

class VelmoFWHelper;

class QuilloApp : public qe::Application {
 public:
  // Frame size and title of a window the game creates itself.
  static constexpr int kFrameWidth = 640;
  static constexpr int kFrameHeight = 960;
  static constexpr const char* kWindowTitle = "Quillo";

  // Creates the host's view (window) with a title and a frame size in
  // pixels. Installed by a host that can make one; launch calls it only when
  // the host has not made a view yet.
  using ViewFactory = std::function<void(const std::string& title, int width, int height)>;

  QuilloApp();
  ~QuilloApp() override;

  // The running application object (nullptr before one is constructed, or when the
  // running one is not the game's) and its helper.
  static QuilloApp* getInstance();
  static VelmoFWHelper* getVelmoFWHelper();
  // Starts decoding the images and parsing the atlases the game needs at
  // launch (a host calls it as early as it can, before it opens the saved
  // data and the platform).
  static void prefetchStartupAssets();
  VelmoFWHelper* getHelper() const { return _velmoFWHelper.get(); }

  // The host says whether it has a view already, or how to make one.
  void setViewFactory(ViewFactory factory) { _viewFactory = std::move(factory); }
  void setHasView(bool hasView) { _hasView = hasView; }

  // 8 bits of red, green, blue, alpha; 24-bit depth; 8-bit stencil.
  struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
  };
  void initSurfaceAttributes() override;
  const SurfaceAttributes& getSurfaceAttributes() const { return _surface; }

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Posts "bannerLoad" with the height (screen pixels) boxed as a float.
  void bannerLoad(float height);

 private:
  qe::RefPtr<VelmoFWHelper> _velmoFWHelper;
  ViewFactory _viewFactory;
  bool _hasView = false;
  SurfaceAttributes _surface;
};
