#include "engine/base/MainThread.h"

#include <mutex>
#include <utility>
#include <vector>

namespace qe {

namespace {
// Never destroyed: workers may still post while the process exits.
struct Inbox {
  std::mutex mutex;
  MainThreadPoster poster;
  std::vector<MainThreadTask> early;  // posted before there was a poster
};
Inbox& inbox() {
  static Inbox* box = new Inbox();
  return *box;
}
}  // namespace

void setMainThreadPoster(MainThreadPoster poster) {
  Inbox& box = inbox();
  std::lock_guard<std::mutex> lock(box.mutex);
  box.poster = std::move(poster);
  if (!box.poster) return;
  for (MainThreadTask& task : box.early) box.poster(std::move(task));
  box.early.clear();
}

void postToMainThread(MainThreadTask task) {
  Inbox& box = inbox();
  std::lock_guard<std::mutex> lock(box.mutex);
  if (box.poster) {
    box.poster(std::move(task));
  } else {
    box.early.push_back(std::move(task));
  }
}

}  // namespace qe
