/*
 * Keeps observers in one vector in the order they were added and calls the matching ones directly
 * when a notification is posted. Every entry has a shared liveness flag, which each way of
 * removing it clears before the entry goes. A post in progress works from copies and reads that
 * flag just before each call, so handlers may add or remove observers while it runs.
 */
#include "engine/base/NotificationCenter.h"

#include <algorithm>  // Required for: std::find_if, std::remove_if

namespace qe {

NotificationCenter* NotificationCenter::getInstance() {
  static NotificationCenter center;
  return &center;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, Handler handler) {
  if (hasObserver(target, name)) return;
  _observers.push_back(Observer{target, name, std::move(handler), std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
  // addObserver refuses a repeated (target, name), so there is at most one match.
  auto it = std::find_if(_observers.begin(), _observers.end(),
                         [&](const Observer& o) { return o.target == target && o.name == name; });
  if (it == _observers.end()) return;
  *it->alive = false;
  _observers.erase(it);
}

int NotificationCenter::removeAllObservers(const void* target) {
  int removed = 0;
  // The flags are cleared in a pass of their own because remove_if moves entries over one another,
  // after which the removed ones can no longer be relied on.
  for (Observer& o : _observers) {
    if (o.target == target) {
      *o.alive = false;
      ++removed;
    }
  }
  _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                  [&](const Observer& o) { return o.target == target; }),
                   _observers.end());
  return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  // The snapshot keeps each handler and its liveness flag alive even if the
  // observer is removed (or the centre's vector reallocated) by a handler.
  struct Pending {
    std::shared_ptr<bool> alive;
    Handler handler;
  };
  std::vector<Pending> snapshot;
  // With A, B and C observing this name, if A's handler removes B and adds D, B's flag is false
  // when its turn comes, D is not in the snapshot, and C still runs.
  for (const Observer& o : _observers) {
    if (o.name == name) snapshot.push_back(Pending{o.alive, o.handler});
  }
  if (snapshot.empty()) return;
  RefPtr<Ref> keep(object);  // a handler may release the last other reference
  for (Pending& p : snapshot) {
    if (*p.alive) p.handler(object);
  }
}

void NotificationCenter::removeAll() {
  for (Observer& o : _observers) *o.alive = false;
  _observers.clear();
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
  return std::any_of(_observers.begin(), _observers.end(),
                     [&](const Observer& o) { return o.target == target && o.name == name; });
}

std::size_t NotificationCenter::observerCount() const { return _observers.size(); }

}  // namespace qe
