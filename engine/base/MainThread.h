// MainThread: how work from other threads reaches the engine thread. The app
// gives the engine one function that queues a task for the start of the next
// frame (the Director installs its own queue when it is made); modules that
// finish work on a worker (HTTP answers, bridge envelopes) call
// postToMainThread and never see who runs the frame.
// Depends on: nothing. Both functions are thread-safe; the poster runs under
// a lock, so it must only queue.
#pragma once

#include <functional>

namespace qe {

using MainThreadTask = std::function<void()>;
using MainThreadPoster = std::function<void(MainThreadTask)>;

// Installs the function that queues tasks for the engine thread (an empty
// one removes it).
void setMainThreadPoster(MainThreadPoster poster);
// Queues task to run on the engine thread at the start of the next frame.
// Tasks posted before a poster is installed wait and go to the first one.
void postToMainThread(MainThreadTask task);

}  // namespace qe
