/*
 * Keeps the process-wide pointer to the one live application object, set by the constructor and
 * cleared by the destructor.
 */
#include "engine/app/Application.h"

#include <cassert>

namespace qe {

namespace {
Application* g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

Application::Application() {
  assert(!g_instance && "Application: only one application object may exist");
  g_instance = this;
}

Application::~Application() {
  if (g_instance == this) g_instance = nullptr;
}

}  // namespace qe
