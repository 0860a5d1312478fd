// NotificationCenter: named notifications with an optional boxed object
// (see Boxed.h). Observers are keyed by (target, name); a target is any
// object, never retained. Engine thread only.
//
// Posting walks a snapshot of the observers: an observer added during a post
// is not called by that post; one removed during a post is not called after
// its removal. Either never crashes the post.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"  // Required for: Ref (the posted object)

namespace qe {

class NotificationCenter {
 public:
  using Handler = std::function<void(Ref* object)>;

  static NotificationCenter* getInstance();

  // Adds an observer; a second one with the same (target, name) replaces nothing and is ignored.
  void addObserver(const void* target, const std::string& name, Handler handler);
  void removeObserver(const void* target, const std::string& name);
  // Removes every observer of target; returns how many were removed.
  int removeAllObservers(const void* target);
  void postNotification(const std::string& name, Ref* object = nullptr);

  // Removes every observer (the harness calls this between tests).
  void removeAll();

  bool hasObserver(const void* target, const std::string& name) const;
  std::size_t observerCount() const;

 private:
  struct Observer {
    const void* target;
    std::string name;
    Handler handler;
    std::shared_ptr<bool> alive;
  };
  std::vector<Observer> _observers;
};

}  // namespace qe
