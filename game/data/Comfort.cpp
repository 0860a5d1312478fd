/*
 * Reads fall back to false when a key is absent, and both setters go through save, which flushes
 * at once so that no later step has to.
 */
#include "game/data/Comfort.h"

#include "engine/store/Store.h"

namespace Comfort {

namespace {
void save(const char* key, bool on) {
  qe::Store& store = qe::Store::getInstance();
  store.setBoolForKey(key, on);
  store.flush();
}
}  // namespace

bool reducedMotion() { return qe::Store::getInstance().getBoolForKey(kReducedMotionKey, false); }
void setReducedMotion(bool on) { save(kReducedMotionKey, on); }
bool muted() { return qe::Store::getInstance().getBoolForKey(kMutedKey, false); }
void setMuted(bool on) { save(kMutedKey, on); }

}  // namespace Comfort
