/*
 * Keeps one process-wide host pointer and a queue of callbacks waiting for it; install() drains
 * the queue, and while a host is set whenInstalled() calls straight through.
 */
#include "engine/scene/SceneHost.h"

#include <cassert>
#include <utility>
#include <vector>

namespace qe {

namespace {
SceneHost* g_host = nullptr;
std::vector<std::function<void(SceneHost&)>>& waiting() {
  static std::vector<std::function<void(SceneHost&)>> fns;
  return fns;
}
}  // namespace

SceneHost* SceneHost::get() { return g_host; }

SceneHost* SceneHost::required() {
  assert(g_host && "no scene host: create the Director before the first node or scene");
  return g_host;
}

void SceneHost::install(SceneHost* host) {
  g_host = host;
  if (!host) return;
  std::vector<std::function<void(SceneHost&)>> fns;
  // Emptying the queue before the calls means a later install() cannot run them again.
  fns.swap(waiting());
  for (auto& fn : fns) fn(*host);
}

void SceneHost::whenInstalled(std::function<void(SceneHost&)> fn) {
  if (g_host) {
    fn(*g_host);
  } else {
    waiting().push_back(std::move(fn));
  }
}

}  // namespace qe
